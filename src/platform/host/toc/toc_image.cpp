// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/toc/toc_image.h"

#include <map>
#include <utility>

#include "platform/host/disc/bin_file.h"
#include "platform/host/disc/laid_out_disc.h"
#include "platform/host/disc/msf.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/disc/sheet_text.h"
#include "platform/host/sound/audio_file.h"
#include "platform/host/toc/toc_sheet.h"
#include "platform/host/toc/toc_track_stream.h"

namespace cdrom {

namespace {

std::string AtLine(int line) {
    return "line " + std::to_string(line) + ": ";
}

// Bytes of a track that fills a whole CD with sectors of `size` bytes.
uint64_t LongestTrack(uint32_t size) {
    return static_cast<uint64_t>(LastFrame + 1) * size;
}

// Audio goes on in whole samples from piece to piece. A piece that ends
// inside a sample (a raw file of an odd size, an #offset to the file's end,
// a length in bytes) loses that part sample, as cdrdao drops the part sample
// a file ends in: kept, it would move every sample behind it off its bytes,
// and the channels would swap or turn to noise.
bool WholeSamples(const TocPiece& piece,
                  TrackPiece* out,
                  std::string* error,
                  std::vector<std::string>* notes) {
    const uint64_t part = out->Length % BytesPerSample;
    if (part == 0) {
        return true;
    }
    const std::string what = piece.Length == 0
                                 ? "\"" + out->Path + "\""
                                 : "a length of " + std::to_string(piece.Length) + " bytes";
    if (out->Length < BytesPerSample) {
        *error = AtLine(piece.Line) + what + " holds no whole sample";
        return false;
    }
    out->Length -= part;
    notes->push_back(AtLine(piece.Line) + what + " ends " + std::to_string(part) +
                     (part == 1 ? " byte into a sample; that byte is left out"
                                : " bytes into a sample; those bytes are left out"));
    return true;
}

class TocDisc : public LaidOutDisc {
   public:
    bool Open(const TocSheet& sheet,
              const std::string& tocPath,
              std::string* error,
              std::vector<std::string>* notes);

    DiscLabels Labels() override { return Names; }
    std::vector<std::string> FilesRead() const override;

   private:
    // A file as the pieces take from it, and its length: a sound file's
    // audio without the padding that makes a CUE sheet's whole sectors.
    struct WholeFile {
        std::shared_ptr<DiscFile> File;
        uint64_t Bytes = 0;
    };

    const WholeFile* Whole(const TocPiece& piece, const std::string& path, std::string* error);
    bool PieceOf(const TocTrack& track,
                 const TocPiece& piece,
                 const std::string& folder,
                 TrackPiece* out,
                 std::string* error,
                 std::vector<std::string>* notes);
    bool LayTrack(const TocTrack& track,
                  const std::string& tocPath,
                  std::string* error,
                  std::vector<std::string>* notes);

    // Each file once, however many pieces take from it; a sound file decoded.
    std::map<std::pair<std::string, bool>, WholeFile> Opened;
    DiscLabels Names;
    std::string Sheet;  // the .toc file
};

const TocDisc::WholeFile* TocDisc::Whole(const TocPiece& piece,
                                         const std::string& path,
                                         std::string* error) {
    WholeFile& whole = Opened[{path, piece.Sound}];
    if (whole.File) {
        return &whole;
    }
    std::string reason;
    bool opened;
    if (piece.Sound) {
        auto audio = std::make_shared<AudioFile>();
        opened = audio->Open(path, &reason);
        whole.Bytes = audio->SoundBytes();
        whole.File = audio;
    } else {
        auto bin = std::make_shared<BinFile>();
        opened = bin->Open(path, false, &reason);
        whole.Bytes = bin->Size();
        whole.File = bin;
    }
    if (!opened) {
        *error = AtLine(piece.Line) + "cannot open \"" + path + "\": " + reason;
        return nullptr;
    }
    return &whole;
}

// The .toc file and the files the pieces take from. Each track's pieces
// are laid out as one file under the .toc file's name, which is all that
// Paths holds.
std::vector<std::string> TocDisc::FilesRead() const {
    std::vector<std::string> files = {Sheet};
    for (const auto& opened : Opened) {
        files.push_back(opened.first.first);
    }
    return files;
}

// The bytes `piece` gives its track.
bool TocDisc::PieceOf(const TocTrack& track,
                      const TocPiece& piece,
                      const std::string& folder,
                      TrackPiece* out,
                      std::string* error,
                      std::vector<std::string>* notes) {
    *out = TrackPiece{nullptr, "", 0, piece.Length, false};
    if (piece.What == TocPiece::Kind::Zeros) {
        return true;
    }
    const std::string path = FindNamedFile(folder, piece.Name);
    const WholeFile* whole = Whole(piece, path, error);
    if (whole == nullptr) {
        return false;
    }
    const uint64_t held = whole->Bytes > piece.Offset ? whole->Bytes - piece.Offset : 0;
    if (piece.Start >= held && (piece.Length == 0 || piece.Start > held)) {
        *error = AtLine(piece.Line) + "\"" + path + "\" holds no data from there";
        return false;
    }
    if (piece.Length == 0) {
        out->Length = held - piece.Start;
    } else if (piece.Length > held - piece.Start) {
        notes->push_back(AtLine(piece.Line) + "\"" + path + "\" ends " +
                         std::to_string(piece.Length - (held - piece.Start)) +
                         " bytes short of this piece; what it lacks cannot be read");
    }
    out->File = whole->File;
    out->Path = path;
    out->Offset = piece.Offset + piece.Start;
    // Raw audio is big-endian in a .toc's files; SWAP says the other way.
    out->Swap = IsAudioMode(track.Mode) && !piece.Sound && !piece.Swap;
    return true;
}

// The track's pieces become one stretch of the disc; INDEX 01 lies where
// START puts it, at the next whole sector behind the pieces before it.
bool TocDisc::LayTrack(const TocTrack& track,
                       const std::string& tocPath,
                       std::string* error,
                       std::vector<std::string>* notes) {
    const uint32_t size = FileSectorSize(track.Mode);
    std::vector<TrackPiece> pieces(track.Pieces.size());
    uint64_t bytes = 0;
    uint64_t start = track.StartBytes;
    for (size_t p = 0; p < track.Pieces.size(); ++p) {
        if (!PieceOf(track, track.Pieces[p], FolderOf(tocPath), &pieces[p], error, notes) ||
            (IsAudioMode(track.Mode) && !WholeSamples(track.Pieces[p], &pieces[p], error, notes))) {
            return false;
        }
        // The sum, not each length, is held to what a disc holds: lengths
        // that each pass as a number can add up past 64 bits and wrap round
        // to a track of a few sectors.
        if (pieces[p].Length > LongestTrack(size) - bytes) {
            *error = AtLine(track.Pieces[p].Line) + "with this piece the track is longer than a CD";
            return false;
        }
        bytes += pieces[p].Length;
        if (track.StartGiven && track.StartAfter == p + 1) {
            start = (bytes + size - 1) / size * size;
        }
    }
    if (start >= bytes) {
        *error = AtLine(track.Line) + "its START lies at or behind the track's end";
        return false;
    }
    const int64_t first = End;
    auto file = std::make_unique<TocTrackStream>(std::move(pieces), size);
    const int64_t sectors = static_cast<int64_t>(file->Size() / size);
    LayExtent(Extent{first, sectors, AddFile(std::move(file), tocPath), 0, 0, size, track.Mode});
    Table.Tracks.push_back(TrackEntry{
        static_cast<int32_t>(first + static_cast<int64_t>(start / size)), track.Control});
    return true;
}

bool TocDisc::Open(const TocSheet& sheet,
                   const std::string& tocPath,
                   std::string* error,
                   std::vector<std::string>* notes) {
    Sheet = tocPath;
    Table.FirstTrack = static_cast<uint8_t>(sheet.FirstTrack);
    Names.Performer = sheet.Performer;
    Names.Tracks.resize(static_cast<size_t>(sheet.FirstTrack));
    for (const TocTrack& track : sheet.Tracks) {
        Names.Tracks.push_back(TrackLabel{track.Title, track.Performer});
        if (!LayTrack(track, tocPath, error, notes)) {
            return false;
        }
        if (!FitsOnCd(error)) {
            *error = AtLine(track.Line) + *error;
            return false;
        }
    }
    Table.LeadOut = static_cast<int32_t>(End);
    return true;
}

}  // namespace

std::unique_ptr<DiscSource> OpenTocImage(const std::string& tocPath,
                                         std::string* error,
                                         std::vector<std::string>* notes) {
    std::string text;
    std::string problem;
    if (!ReadSheetText(tocPath, &text, &problem)) {
        *error = tocPath + ": " + problem;
        return nullptr;
    }
    TocSheet sheet;
    auto disc = std::make_unique<TocDisc>();
    std::vector<std::string> found;
    if (!ParseTocSheet(text, &sheet, &problem) || !disc->Open(sheet, tocPath, &problem, &found)) {
        *error = tocPath + " " + problem;
        return nullptr;
    }
    for (const std::string& note : found) {
        notes->push_back(tocPath + " " + note);
    }
    return disc;
}

}  // namespace cdrom
