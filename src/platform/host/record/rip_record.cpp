// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/rip_record.h"

#include <optional>
#include <vector>

#include "common/disc_units.h"
#include "common/track_data.h"
#include "common/track_name.h"
#include "git_version.h"
#include "platform/host/record/accuraterip_sums.h"
#include "platform/host/record/crc32.h"
#include "platform/host/record/dbar_file.h"
#include "platform/host/record/disc_ids.h"
#include "platform/host/record/log_lines.h"
#include "platform/host/record/rip_log.h"
#include "platform/host/record/track_names.h"

namespace record {

namespace {

struct OpenedDisc {
    std::string Path;
    cdrom::DiscSource* Source = nullptr;
    bool Described = false;  // its table and IDs are in the log
    // Asked once, when first needed: by then the table is read, and with it
    // a drive's CD-TEXT; the drive's identity costs it a question.
    std::optional<cdrom::DiscLabels> Labels;
};

// The track file being written: where its bytes land, and their sums.
struct TrackCopy {
    bool Open = false;
    FileHandle Handle = 0;
    int Number = 0;
    std::string Place;
    uint64_t Position = 0;
    uint64_t AudioBytes = 0;  // behind the header, taken by the disk
    uint64_t Expected = 0;    // of the whole track
    bool Audio = false;
    bool Failed = false;    // a write failed: the program ends
    size_t AudioPlace = 0;  // among the disc's audio tracks, from 0
    Crc32 Crc;
    std::optional<AccurateRipSums> Sums;
};

struct Record {
    bool NameByTitles = false;
    std::string DbarPath;
    std::vector<DbarSubmission> Submissions;
    OpenedDisc Disc;
    TrackCopy Copy;
    cdrom::DiscError LastRequest = cdrom::DiscError::None;
    bool DiscChanged = false;  // a request met a disc that was not the one ripped
    bool Ending = false;
    int Whole = 0;
    int Cut = 0;
    int Stopped = 0;
};

Record State;

const cdrom::DiscLabels& Labels() {
    OpenedDisc& disc = State.Disc;
    if (!disc.Labels) {
        disc.Labels = disc.Source->Labels();
    }
    return *disc.Labels;
}

const cdrom::TableOfContents* Contents() {
    const cdrom::TableOfContents* contents = nullptr;
    if (State.Disc.Source == nullptr ||
        State.Disc.Source->Contents(false, &contents) != cdrom::DiscError::None) {
        return nullptr;
    }
    return contents;
}

const cdrom::TrackEntry* EntryOf(const cdrom::TableOfContents& contents, int number) {
    const int index = number - contents.FirstTrack;
    if (index < 0 || static_cast<size_t>(index) >= contents.Tracks.size()) {
        return nullptr;
    }
    return &contents.Tracks[static_cast<size_t>(index)];
}

// A track as the program copies it: its length the one the program found,
// which on an Enhanced CD ends the last audio track at its session's end.
int32_t LengthOf(const cdrom::TableOfContents& contents, size_t index) {
    const int number = contents.FirstTrack + static_cast<int>(index);
    if (number <= MaxTrackNumber && TrackLength[number] != 0) {
        return TrackLength[number];
    }
    const int32_t end =
        index + 1 < contents.Tracks.size() ? contents.Tracks[index + 1].Start : contents.LeadOut;
    return end - contents.Tracks[index].Start;
}

void WriteLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        WriteLogLine(line);
    }
}

// How many of the dBAR file's submissions are for `disc`.
size_t SubmissionsFor(const AccurateRipDisc& disc) {
    size_t ours = 0;
    for (const DbarSubmission& submission : State.Submissions) {
        ours += submission.Disc == disc ? 1 : 0;
    }
    return ours;
}

std::string SubmissionsLine(const cdrom::TableOfContents& contents) {
    const size_t ours = SubmissionsFor(AccurateRipDiscOf(contents));
    const std::string head = "AccurateRip file " + Quoted(State.DbarPath) + ": ";
    const size_t all = State.Submissions.size();
    if (ours == 0) {
        // None is ours, so the first is another disc's.
        return head + "belongs to another disc (" + DbarFileName(State.Submissions[0].Disc) +
               "): nothing to judge the tracks by";
    }
    return head + std::to_string(ours) + " of its " + std::to_string(all) + " submissions " +
           (ours == 1 ? "is" : "are") + " for this disc";
}

// The drive, the table of contents and the disc's IDs, once per disc,
// before the first track line.
void DescribeDisc() {
    OpenedDisc& disc = State.Disc;
    if (disc.Described || disc.Source == nullptr || !RipLogOpen()) {
        return;
    }
    disc.Described = true;
    const cdrom::DiscLabels& labels = Labels();
    if (!labels.Vendor.empty() || !labels.Model.empty()) {
        WriteLogLine("Drive: vendor " + labels.Vendor + ", model " + labels.Model + ", revision " +
                     labels.Revision);
    }
    const cdrom::TableOfContents* contents = Contents();
    if (contents == nullptr) {
        WriteLogLine("No disc in the drive");
        return;
    }
    std::vector<TableRow> rows;
    for (size_t i = 0; i < contents->Tracks.size(); ++i) {
        const cdrom::TrackEntry& entry = contents->Tracks[i];
        rows.push_back(TableRow{contents->FirstTrack + static_cast<int>(i), entry.Start,
                                LengthOf(*contents, i), entry.Control});
    }
    WriteLogLine("");
    WriteLines(TableLines(rows, contents->LeadOut));
    WriteLogLine("");
    WriteLines(DiscIdLines(*contents));
    if (!State.Submissions.empty()) {
        WriteLogLine("");
        WriteLogLine(SubmissionsLine(*contents));
    }
    WriteLogLine("");
}

// The copy of track `number` starts: its length, and for an audio track its
// place among the disc's audio tracks, which decides what AccurateRip skips.
void StartCopy(FileHandle handle, int number, const std::string& place) {
    TrackCopy& copy = State.Copy;
    copy = TrackCopy{};
    copy.Open = true;
    copy.Handle = handle;
    copy.Number = number;
    copy.Place = place;
    const int32_t length = TrackLength[number];
    copy.Expected = length > 0 ? static_cast<uint64_t>(length) * RawSectorSize : 0;
    const cdrom::TableOfContents* contents = Contents();
    const cdrom::TrackEntry* entry = contents != nullptr ? EntryOf(*contents, number) : nullptr;
    copy.Audio = entry != nullptr && !IsData(*entry);
    if (!copy.Audio) {
        return;
    }
    size_t audioTracks = 0;
    for (const cdrom::TrackEntry& track : contents->Tracks) {
        if (&track == entry) {
            copy.AudioPlace = audioTracks;
        }
        if (!IsData(track)) {
            ++audioTracks;
        }
    }
    const bool first = copy.AudioPlace == 0;
    const bool last = copy.AudioPlace + 1 == audioTracks;
    copy.Sums.emplace(static_cast<uint32_t>(copy.Expected / BytesPerSample), first, last);
}

void FinishCopy() {
    TrackCopy& copy = State.Copy;
    copy.Open = false;
    TrackOutcome outcome{};
    outcome.Number = copy.Number;
    outcome.File = copy.Place;
    outcome.AudioBytes = copy.AudioBytes;
    outcome.Crc = copy.Crc.Value();
    if (copy.AudioBytes == copy.Expected) {
        outcome.End = TrackEnd::Whole;
        ++State.Whole;
    } else if (State.Ending || copy.Failed) {
        outcome.End = TrackEnd::Interrupted;
        ++State.Stopped;
    } else if (State.LastRequest != cdrom::DiscError::None) {
        // The copier's last read failed: the sector after the last one the
        // file holds is where the drive gave up, or where the disc changed.
        outcome.End = State.LastRequest == cdrom::DiscError::DiscChanged ? TrackEnd::DiscChanged
                                                                         : TrackEnd::ReadError;
        outcome.CutSector =
            TrackStart[copy.Number] + static_cast<int32_t>(copy.AudioBytes / RawSectorSize);
        ++State.Cut;
    } else {
        // The copier stops early only for a read error or for Escape.
        outcome.End = TrackEnd::Escape;
        ++State.Stopped;
    }
    if (outcome.End == TrackEnd::Whole && copy.Sums) {
        outcome.HasAccurateRip = true;
        outcome.V1 = copy.Sums->V1();
        outcome.V2 = copy.Sums->V2();
        const cdrom::TableOfContents* contents = Contents();
        if (contents != nullptr) {
            const AccurateRipDisc disc = AccurateRipDiscOf(*contents);
            outcome.Judged = SubmissionsFor(disc) > 0;
            if (outcome.Judged) {
                outcome.Verdict =
                    JudgeTrack(State.Submissions, disc, copy.AudioPlace, outcome.V1, outcome.V2);
            }
        }
    }
    WriteLogLine(TrackLine(outcome));
}

// Track `number`'s title as its file's name, else `plain`.
std::string NameByTitle(int number, const std::string& plain, const cdrom::DiscLabels& labels) {
    if (static_cast<size_t>(number) >= labels.Tracks.size()) {
        return plain;
    }
    const cdrom::TrackLabel& track = labels.Tracks[static_cast<size_t>(number)];
    const std::string titled =
        TitledTrackName(number, track.Title, track.Performer, labels.Performer);
    return titled.empty() ? plain : titled;
}

}  // namespace

bool StartLog(const std::string& path,
              const std::vector<std::string>& command,
              std::string* reason) {
    if (!OpenRipLog(path, reason)) {
        return false;
    }
    WriteLines(HeadLines(std::string("Klangschaufel ") + SchaufelVersion +
                             (GitVersion[0] != 0 ? std::string(" (git ") + GitVersion + ")" : "") +
                             ", rip log",
                         time(nullptr), command));
    return true;
}

bool JudgeAgainst(const std::string& path, std::string* reason) {
    State.DbarPath = path;
    return ReadDbarFile(path, &State.Submissions, reason);
}

void NameFilesByTitles() {
    State.NameByTitles = true;
}

void DiscOpened(const std::string& path, cdrom::DiscSource* disc, const std::string& error) {
    State.Disc = OpenedDisc{path, disc, false, std::nullopt};
    WriteLogLine("Disc: " + path);
    if (disc == nullptr) {
        WriteLogLine("Not read: " + error);
    }
}

void DiscClosed() {
    State.Disc = OpenedDisc{};
}

void RequestAnswered(cdrom::DiscError error) {
    State.LastRequest = error;
    State.DiscChanged = State.DiscChanged || error == cdrom::DiscError::DiscChanged;
}

std::string FileName(const char* name) {
    const int number = TrackNumberOfName(name);
    if (!State.NameByTitles || number < 0 || State.Disc.Source == nullptr) {
        return name;
    }
    return NameByTitle(number, name, Labels());
}

std::string TrackFileName(int number, cdrom::DiscSource* disc) {
    const std::string plain = TrackNameOf(static_cast<uint8_t>(number)).Text;
    if (!State.NameByTitles || disc == nullptr) {
        return plain;
    }
    return NameByTitle(number, plain, disc->Labels());
}

std::vector<TrackFile> TrackFiles() {
    std::vector<TrackFile> files;
    const cdrom::TableOfContents* contents = Contents();
    if (contents == nullptr) {
        return files;
    }
    for (size_t i = 0; i < contents->Tracks.size(); ++i) {
        const int number = contents->FirstTrack + static_cast<int>(i);
        files.push_back(
            TrackFile{number, FileName(TrackNameOf(static_cast<uint8_t>(number)).Text)});
    }
    return files;
}

void FileCreated(FileHandle handle, const char* name, const std::string& place) {
    const int number = TrackNumberOfName(name);
    if (number < 0 || !RipLogOpen()) {
        return;
    }
    DescribeDisc();
    StartCopy(handle, number, place);
}

void FileNotCreated(const char* name, const std::string& place) {
    const int number = TrackNumberOfName(name);
    if (number < 0 || !RipLogOpen()) {
        return;
    }
    DescribeDisc();
    WriteLogLine(UnwrittenTrackLine(number, place));
}

void FileWritten(FileHandle handle, const void* data, size_t count) {
    TrackCopy& copy = State.Copy;
    if (!copy.Open || handle != copy.Handle) {
        return;
    }
    const uint64_t position = copy.Position;
    copy.Position += count;
    // The header, at the start and again at the close, is no audio.
    if (copy.Position <= WaveHeaderSize) {
        return;
    }
    const size_t header = position < WaveHeaderSize ? WaveHeaderSize - position : 0;
    const uint8_t* audio = static_cast<const uint8_t*>(data) + header;
    count -= header;
    copy.Crc.Add(audio, count);
    if (copy.Sums) {
        copy.Sums->Add(audio, count);
    }
    copy.AudioBytes += count;
}

void FileFailed(FileHandle handle) {
    if (State.Copy.Open && handle == State.Copy.Handle) {
        State.Copy.Failed = true;
    }
}

void FileMoved(FileHandle handle, uint64_t position) {
    if (State.Copy.Open && handle == State.Copy.Handle) {
        State.Copy.Position = position;
    }
}

void FileClosed(FileHandle handle) {
    if (State.Copy.Open && handle == State.Copy.Handle) {
        FinishCopy();
    }
}

void ProgramEnding(uint8_t) {
    State.Ending = true;
}

void ProgramEnded(uint8_t code) {
    if (!RipLogOpen()) {
        return;
    }
    DescribeDisc();
    WriteLogLine(SummaryLine(State.Whole, State.Cut, State.Stopped, code, State.DiscChanged));
    CloseRipLog();
}

bool LogIncomplete() {
    return RipLogIncomplete();
}

}  // namespace record
