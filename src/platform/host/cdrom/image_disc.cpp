#include "platform/host/cdrom/image_disc.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/host/cdrom/image_file.h"

namespace cdrom {

namespace {

// A run of disc sectors that come from one place: a stretch of one file, or
// silence (PREGAP, POSTGAP) that the disc has and the file lacks.
struct Extent {
    int32_t start;       // HSG sector of the first
    int32_t count;
    int file;            // index into ImageDisc::files_, -1 for silence
    uint64_t offset;     // byte offset of the first sector in the file
    TrackMode mode;
};

// Where the user data of a cooked sector sits within what the file holds.
uint32_t CookedSkip(TrackMode mode) {
    switch (mode) {
        case TrackMode::kMode1Raw: return 16;   // sync and header
        case TrackMode::kMode2Raw: return 24;   // sync, header and XA subheader (form 1)
        default: return 0;
    }
}

class ImageDisc : public DiscSource {
public:
    bool Open(const CueSheet& sheet, std::string* error);

    DiscError Contents(bool, const TableOfContents** contents) override {
        *contents = &contents_;
        return DiscError::kNone;
    }

private:
    DiscError Read(int32_t start, uint32_t count, bool raw, uint8_t* out) override;
    const Extent* Find(int32_t sector);

    std::vector<std::unique_ptr<ImageFile>> files_;
    std::vector<Extent> extents_;
    size_t lastExtent_ = 0;
    TableOfContents contents_;
};

bool ImageDisc::Open(const CueSheet& sheet, std::string* error) {
    for (const CueFile& file : sheet.files) {
        files_.push_back(std::make_unique<ImageFile>());
        std::string reason;
        if (!files_.back()->Open(file.path, file.bigEndian, &reason)) {
            // A sheet names the file at a line; a bare BIN is the file itself.
            *error = file.line > 0 ? "line " + std::to_string(file.line) + ": cannot open \"" +
                                         file.path + "\": " + reason
                                   : reason;
            return false;
        }
    }
    contents_.firstTrack = static_cast<uint8_t>(sheet.tracks.front().number);
    int32_t disc = 0;
    uint64_t fileByte = 0;   // where the current track's data begins in its file
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& track = sheet.tracks[i];
        const bool firstInFile = i == 0 || sheet.tracks[i - 1].file != track.file;
        const bool lastInFile = i + 1 == sheet.tracks.size() || sheet.tracks[i + 1].file != track.file;
        const uint32_t size = FileSectorSize(track.mode);
        // A file's bytes all lie on the disc: its first track owns everything
        // before its INDEX 01, and later tracks begin at their INDEX 00 (or
        // 01), where the track before them ends.
        const int32_t begin = firstInFile ? 0 : (track.index0 >= 0 ? track.index0 : track.index1);
        if (firstInFile) fileByte = 0;
        int32_t end;
        if (!lastInFile) {
            const CueTrack& next = sheet.tracks[i + 1];
            end = next.index0 >= 0 ? next.index0 : next.index1;
        } else {
            uint64_t left = files_[track.file]->Size() > fileByte ? files_[track.file]->Size() - fileByte : 0;
            end = begin + static_cast<int32_t>(left / size);
            // A file that stops short of this track's INDEX 01 still gives the
            // track the place the sheet claims; its missing sectors fail.
            end = std::max(end, track.index1 + 1);
        }
        if (track.pregap > 0) {
            extents_.push_back(Extent{disc, track.pregap, -1, 0, track.mode});
            disc += track.pregap;
        }
        extents_.push_back(Extent{disc, end - begin, static_cast<int>(track.file), fileByte, track.mode});
        contents_.tracks.push_back(TrackEntry{disc + (track.index1 - begin), track.control});
        disc += end - begin;
        fileByte += static_cast<uint64_t>(end - begin) * size;
        if (track.postgap > 0) {
            extents_.push_back(Extent{disc, track.postgap, -1, 0, track.mode});
            disc += track.postgap;
        }
    }
    contents_.leadOut = disc;
    return true;
}

const Extent* ImageDisc::Find(int32_t sector) {
    // Reads run forward, so the extent of the last read is nearly always it.
    if (lastExtent_ < extents_.size()) {
        const Extent& e = extents_[lastExtent_];
        if (sector >= e.start && sector < e.start + e.count) return &e;
    }
    auto after = std::upper_bound(extents_.begin(), extents_.end(), sector,
                                  [](int32_t s, const Extent& e) { return s < e.start; });
    if (after == extents_.begin()) return nullptr;
    const Extent& e = *(after - 1);
    if (sector >= e.start + e.count) return nullptr;
    lastExtent_ = static_cast<size_t>(&e - extents_.data());
    return &e;
}

DiscError ImageDisc::Read(int32_t start, uint32_t count, bool raw, uint8_t* out) {
    const uint32_t outSize = raw ? kRawSectorSize : kCookedSectorSize;
    for (uint32_t n = 0; n < count; ++n, out += outSize) {
        const int32_t sector = start + static_cast<int32_t>(n);
        const Extent* extent = Find(sector);
        if (extent == nullptr) return DiscError::kSectorNotFound;
        // Raw needs all 2,352 bytes, which a 2,048-byte image does not keep;
        // cooked needs a data sector.
        if (raw && extent->mode == TrackMode::kMode1Cooked) return DiscError::kReadFault;
        if (!raw && extent->mode == TrackMode::kAudio) return DiscError::kReadFault;
        if (extent->file < 0) {
            memset(out, 0, outSize);
            continue;
        }
        const uint32_t fileSize = FileSectorSize(extent->mode);
        uint64_t at = extent->offset + static_cast<uint64_t>(sector - extent->start) * fileSize;
        if (!raw) at += CookedSkip(extent->mode);
        if (!files_[extent->file]->Read(at, outSize, out)) return DiscError::kReadFault;
    }
    return DiscError::kNone;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::unique_ptr<DiscSource> OpenImageDisc(const CueSheet& sheet, std::string* error) {
    auto disc = std::make_unique<ImageDisc>();
    if (!disc->Open(sheet, error)) return nullptr;
    return disc;
}

std::unique_ptr<DiscSource> OpenCueImage(const std::string& cuePath, std::string* error) {
    std::ifstream in(cuePath, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        *error = cuePath + ": cannot read: " + strerror(errno);
        return nullptr;
    }
    CueSheet sheet;
    std::string problem;
    std::unique_ptr<DiscSource> disc;
    if (ParseCueSheet(text.str(), FolderOf(cuePath), &sheet, &problem)) {
        disc = OpenImageDisc(sheet, &problem);
    }
    if (!disc) *error = cuePath + " " + problem;
    return disc;
}

std::unique_ptr<DiscSource> OpenBareBin(const std::string& binPath, std::string* error) {
    CueSheet sheet;
    sheet.files.push_back(CueFile{binPath, false, 0});
    CueTrack track{};
    track.number = 1;
    track.mode = TrackMode::kAudio;
    track.file = 0;
    track.index1 = 0;
    sheet.tracks.push_back(track);
    std::unique_ptr<DiscSource> disc = OpenImageDisc(sheet, error);
    if (!disc) *error = binPath + ": " + *error;
    return disc;
}

}  // namespace cdrom
