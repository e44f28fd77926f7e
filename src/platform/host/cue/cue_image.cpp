// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/cue/cue_image.h"

#include <algorithm>

#include "platform/host/disc/bin_file.h"
#include "platform/host/disc/laid_out_disc.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/disc/sheet_text.h"
#include "platform/host/sound/audio_file.h"
#include "platform/host/text/code_page_1252.h"
#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

std::string AtLine(int line) {
    return line > 0 ? "line " + std::to_string(line) + ": " : "";
}

std::string ShortFileNote(int line, const std::string& path, uint64_t missing) {
    return AtLine(line) + (line > 0 ? "\"" + path + "\" " : "") + "ends " +
           std::to_string(missing) + (missing == 1 ? " byte" : " bytes") +
           " short of a whole sector; its last sector cannot be read";
}

class CueDisc : public LaidOutDisc {
   public:
    // `sheetPath`: the sheet the disc is read from; empty for a bare BIN.
    explicit CueDisc(const std::string& sheetPath) : Sheet(sheetPath) {}

    bool Open(const CueSheet& sheet,
              const std::string& folder,
              std::string* error,
              std::vector<std::string>* notes);

    DiscLabels Labels() override { return Names; }

    std::vector<std::string> FilesRead() const override {
        std::vector<std::string> files = Paths;
        if (!Sheet.empty()) {
            files.insert(files.begin(), Sheet);
        }
        return files;
    }

   private:
    // Where the laying out of the files stands among the sheet's tracks.
    struct TrackCursor {
        size_t Next = 0;  // the next track whose first byte is still ahead
        int Open = -1;    // the track being laid

        bool NextBeginsIn(const std::vector<CueTrack>& tracks, size_t file) const {
            return Next < tracks.size() && tracks[Next].Begin.File == file;
        }
        bool NextBeginsAt(const std::vector<CueTrack>& tracks, size_t file, int64_t sector) const {
            return NextBeginsIn(tracks, file) && tracks[Next].Begin.Sector == sector;
        }
    };

    bool OpenFiles(const CueSheet& sheet, const std::string& folder, std::string* error);
    bool LayOut(const CueSheet& sheet, std::string* error, std::vector<std::string>* notes);
    bool PlaceFiles(const CueSheet& sheet, std::string* error, std::vector<std::string>* notes);
    void PlaceFile(const CueSheet& sheet,
                   size_t f,
                   TrackCursor* cursor,
                   std::vector<std::string>* notes);
    void OpenNextTrack(const std::vector<CueTrack>& tracks, TrackCursor* cursor);
    void AddSessionGap(const CueTrack& first);
    int64_t SectorsToFileEnd(const CueSheet& sheet,
                             size_t f,
                             const CueTrack& track,
                             int64_t sector,
                             uint64_t byte,
                             std::vector<std::string>* notes) const;
    bool MakeTable(const CueSheet& sheet, std::string* error);
    const Extent* ExtentHolding(const FilePlace& place) const;
    void AddExtent(int64_t count, int file, int64_t sector, uint64_t offset, TrackMode mode);
    void AddGap(int64_t count, TrackMode mode);

    std::string Sheet;
    DiscLabels Names;
};

bool CueDisc::OpenFiles(const CueSheet& sheet, const std::string& folder, std::string* error) {
    for (const CueFile& file : sheet.Files) {
        // A bare BIN comes without a folder: its name is its path.
        const std::string path = folder.empty() ? file.Name : FindNamedFile(folder, file.Name);
        std::string reason;
        bool opened;
        if (file.Kind == FileKind::Audio) {
            auto audio = std::make_unique<AudioFile>();
            opened = audio->Open(path, &reason);
            AddFile(std::move(audio), path);
        } else {
            auto bin = std::make_unique<BinFile>();
            opened = bin->Open(path, file.Kind == FileKind::Motorola, &reason);
            AddFile(std::move(bin), path);
        }
        if (!opened) {
            *error = file.Line > 0 ? AtLine(file.Line) + "cannot open \"" + path + "\": " + reason
                                   : reason;
            return false;
        }
    }
    return true;
}

void CueDisc::AddExtent(int64_t count, int file, int64_t sector, uint64_t offset, TrackMode mode) {
    LayExtent(Extent{End, count, file, sector, offset, FileSectorSize(mode), mode});
}

void CueDisc::AddGap(int64_t count, TrackMode mode) {
    AddExtent(count, Gap, 0, 0, mode);
}

// The files lie on the disc one after the other, every byte of them, and
// the table of contents points into them.
bool CueDisc::LayOut(const CueSheet& sheet, std::string* error, std::vector<std::string>* notes) {
    if (!PlaceFiles(sheet, error, notes)) {
        return false;
    }
    if (!FitsOnCd(error)) {
        *error = AtLine(sheet.Tracks.back().Line) + *error;
        return false;
    }
    return MakeTable(sheet, error);
}

// Each stretch of a file belongs to the track whose INDEX 00 (or 01) opens
// it; the start of a file to the track still open from the file before (a
// gap that a ripper put at the end of the previous file), or in the first
// file to the first track. A track's PREGAP comes before its first byte,
// its POSTGAP after its last.
bool CueDisc::PlaceFiles(const CueSheet& sheet,
                         std::string* error,
                         std::vector<std::string>* notes) {
    const std::vector<CueTrack>& tracks = sheet.Tracks;
    TrackCursor cursor;
    for (size_t f = 0; f < sheet.Files.size(); ++f) {
        if (cursor.Open < 0 && tracks[cursor.Next].Begin.File != f) {
            *error = AtLine(sheet.Files[f].Line) + "no TRACK uses this FILE";
            return false;
        }
        PlaceFile(sheet, f, &cursor, notes);
    }
    AddGap(tracks[cursor.Open].Postgap, tracks[cursor.Open].Mode);
    return true;
}

// The stretches of file `f`, from its first byte to its last.
void CueDisc::PlaceFile(const CueSheet& sheet,
                        size_t f,
                        TrackCursor* cursor,
                        std::vector<std::string>* notes) {
    const std::vector<CueTrack>& tracks = sheet.Tracks;
    uint64_t byte = 0;
    int64_t sector = 0;
    for (;;) {
        if (cursor->Open < 0 || cursor->NextBeginsAt(tracks, f, sector)) {
            OpenNextTrack(tracks, cursor);
        }
        const CueTrack& track = tracks[cursor->Open];
        const bool last = !cursor->NextBeginsIn(tracks, f);
        const int64_t count = last ? SectorsToFileEnd(sheet, f, track, sector, byte, notes)
                                   : tracks[cursor->Next].Begin.Sector - sector;
        AddExtent(count, static_cast<int>(f), sector, byte, track.Mode);
        sector += count;
        byte += static_cast<uint64_t>(count) * FileSectorSize(track.Mode);
        if (last) {
            return;
        }
    }
}

// Closes the open track, if any, with its POSTGAP and opens the next with
// its PREGAP; a track that opens a new session comes after the lead-out
// and lead-in between them.
void CueDisc::OpenNextTrack(const std::vector<CueTrack>& tracks, TrackCursor* cursor) {
    const CueTrack& next = tracks[cursor->Next];
    if (cursor->Open >= 0) {
        const CueTrack& open = tracks[cursor->Open];
        AddGap(open.Postgap, open.Mode);
        if (next.Session > open.Session) {
            AddSessionGap(next);
        }
    }
    cursor->Open = static_cast<int>(cursor->Next++);
    AddGap(next.Pregap, next.Mode);
}

// A sheet leaves the sectors between sessions out: a new session's first
// track follows the lead-out and lead-in, and its pregap, when the sheet
// gives it none (no PREGAP, no INDEX 00), is the one the Blue Book sets.
void CueDisc::AddSessionGap(const CueTrack& first) {
    const bool pregapGiven = first.Pregap > 0 || first.Begin.Sector != first.Index1.Sector ||
                             first.Begin.File != first.Index1.File;
    AddExtent(FirstLeadOutSectors + SessionLeadInSectors + (pregapGiven ? 0 : SessionPregapSectors),
              Unreadable, 0, 0, first.Mode);
}

// The sectors of `track` from `sector` (`byte`) to the end of file `f`. A
// part of a sector at the end counts as one, which fails to read; the user
// is told. A file that stops short of the track's INDEX 01 still gives the
// track the place the sheet claims; the missing sectors fail.
int64_t CueDisc::SectorsToFileEnd(const CueSheet& sheet,
                                  size_t f,
                                  const CueTrack& track,
                                  int64_t sector,
                                  uint64_t byte,
                                  std::vector<std::string>* notes) const {
    const uint32_t size = FileSectorSize(track.Mode);
    const uint64_t left = Files[f]->Size() > byte ? Files[f]->Size() - byte : 0;
    int64_t count = static_cast<int64_t>((left + size - 1) / size);
    if (left % size != 0) {
        notes->push_back(ShortFileNote(sheet.Files[f].Line, Paths[f], size - left % size));
    }
    if (track.Index1.File == f) {
        count = std::max(count, track.Index1.Sector + 1 - sector);
    }
    return count;
}

// Every track starts at the disc sector that holds its INDEX 01.
bool CueDisc::MakeTable(const CueSheet& sheet, std::string* error) {
    Table.FirstTrack = static_cast<uint8_t>(sheet.Tracks.front().Number);
    for (const CueTrack& track : sheet.Tracks) {
        const Extent* at = ExtentHolding(track.Index1);
        if (at == nullptr) {
            *error = AtLine(track.Line) + "its INDEX 01 lies in no file";
            return false;
        }
        const int64_t start = at->Start + (track.Index1.Sector - at->FileSector);
        Table.Tracks.push_back(TrackEntry{static_cast<int32_t>(start), track.Control});
    }
    Table.LeadOut = static_cast<int32_t>(End);
    return true;
}

const CueDisc::Extent* CueDisc::ExtentHolding(const FilePlace& place) const {
    for (const Extent& e : Extents) {
        if (e.File == static_cast<int>(place.File) && place.Sector >= e.FileSector &&
            place.Sector < e.FileSector + e.Count) {
            return &e;
        }
    }
    return nullptr;
}

bool CueDisc::Open(const CueSheet& sheet,
                   const std::string& folder,
                   std::string* error,
                   std::vector<std::string>* notes) {
    Names.Performer = sheet.Performer;
    for (const CueTrack& track : sheet.Tracks) {
        Names.Tracks.resize(static_cast<size_t>(track.Number) + 1);
        Names.Tracks[static_cast<size_t>(track.Number)] = TrackLabel{track.Title, track.Performer};
    }
    return OpenFiles(sheet, folder, error) && LayOut(sheet, error, notes);
}

}  // namespace

std::unique_ptr<DiscSource> OpenCueDisc(const CueSheet& sheet,
                                        const std::string& folder,
                                        std::string* error,
                                        std::vector<std::string>* notes) {
    auto disc = std::make_unique<CueDisc>("");
    if (!disc->Open(sheet, folder, error, notes)) {
        return nullptr;
    }
    return disc;
}

std::unique_ptr<DiscSource> OpenCueImage(const std::string& cuePath,
                                         std::string* error,
                                         std::vector<std::string>* notes) {
    std::string text;
    std::string problem;
    if (!ReadSheetText(cuePath, &text, &problem)) {
        *error = cuePath + ": " + problem;
        return nullptr;
    }
    // Windows rippers write their sheets in the system's "ANSI" code page
    // unless told otherwise; in Western Europe and the Americas that is 1252.
    if (!IsUtf8Text(text)) {
        text = FromCodePage1252(text);
    }
    CueSheet sheet;
    auto disc = std::make_unique<CueDisc>(cuePath);
    std::vector<std::string> found;
    if (!ParseCueSheet(text, &sheet, &problem) ||
        !disc->Open(sheet, FolderOf(cuePath), &problem, &found)) {
        *error = cuePath + " " + problem;
        disc.reset();
    }
    for (const std::string& note : found) {
        notes->push_back(cuePath + " " + note);
    }
    return disc;
}

std::unique_ptr<DiscSource> OpenBareBin(const std::string& binPath,
                                        std::string* error,
                                        std::vector<std::string>* notes) {
    CueSheet sheet;
    sheet.Files.push_back(CueFile{binPath, FileKind::Binary, 0});
    CueTrack track{};
    track.Number = 1;
    track.Mode = TrackMode::Audio;
    track.Begin = FilePlace{0, 0};
    track.Index1 = FilePlace{0, 0};
    sheet.Tracks.push_back(track);
    std::vector<std::string> found;
    std::unique_ptr<DiscSource> disc = OpenCueDisc(sheet, "", error, &found);
    if (!disc) {
        *error = binPath + ": " + *error;
    }
    for (const std::string& note : found) {
        notes->push_back(binPath + ": " + note);
    }
    return disc;
}

}  // namespace cdrom
