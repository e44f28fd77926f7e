// SPDX-License-Identifier: GPL-3.0-or-later
// The record as the Linux platform reports a run to it. The program's own
// track file code writes through the Linux file layer, in a child process
// that ends as the program ends (PlatformExit); the log it leaves is read
// back and held against the known answers and against the files on disk.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "common/track_data.h"
#include "copy/track_file.h"
#include "image_fixture.h"
#include "platform/host/cue/cue_image.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/process/start_up.h"
#include "platform/host/record/crc32.h"
#include "platform/host/record/rip_record.h"

namespace {

// rip_checks.pattern(seed, size): the audio of the known-answer tracks.
std::string Pattern(uint32_t seed, size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = seed;
    for (char& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::unique_ptr<cdrom::DiscSource> Disc;

// A disk that takes `Room` more bytes of track files, then is full. The log
// (rip.log) writes into the room it kept when it opened, which a full disk
// leaves it.
size_t Room;
bool IsLog(int descriptor) {
    struct stat log, file;
    return stat("rip.log", &log) == 0 && fstat(descriptor, &file) == 0 &&
           log.st_dev == file.st_dev && log.st_ino == file.st_ino;
}
ssize_t WriteWithinRoom(int descriptor, const void* data, size_t count) {
    if (IsLog(descriptor)) {
        return write(descriptor, data, count);
    }
    if (Room == 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t taken = count < Room ? count : Room;
    Room -= taken;
    return write(descriptor, data, taken);
}

class RecordedRip : public ::testing::Test {
   protected:
    // Runs `body` in a child that starts the log and opens `sheet` as the
    // program would, and then ends with `code`. The log's lines.
    std::vector<std::string> Rip(const std::string& sheet,
                                 const std::function<void()>& body,
                                 int code,
                                 bool titles = false,
                                 int exited = -1) {
        const std::string where = Folder.Path();
        Folder.WriteText("disc.cue", sheet);
        EXPECT_EXIT(
            {
                if (chdir(where.c_str()) != 0) {
                    _exit(99);
                }
                ConnectRecord();
                std::string reason;
                record::StartLog("rip.log", {"schaufel", "disc.cue"}, &reason);
                if (titles) {
                    record::NameFilesByTitles();
                }
                std::vector<std::string> notes;
                Disc = cdrom::OpenCueImage("disc.cue", &reason, &notes);
                record::DiscOpened("disc.cue", Disc.get(), reason);
                const cdrom::TableOfContents* contents;
                Disc->Contents(false, &contents);
                for (size_t i = 0; i < contents->Tracks.size(); ++i) {
                    const int32_t end = i + 1 < contents->Tracks.size()
                                            ? contents->Tracks[i + 1].Start
                                            : contents->LeadOut;
                    TrackStart[i + 1] = contents->Tracks[i].Start;
                    TrackLength[i + 1] = end - contents->Tracks[i].Start;
                }
                body();
                PlatformExit(static_cast<uint8_t>(code));
            },
            ::testing::ExitedWithCode(exited >= 0 ? exited : code), "");
        std::ifstream log(where + "/rip.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The first `sectors` sectors of `track` into its file, as the copier
    // writes them; the file is left open.
    static void WriteTrack(uint8_t track, int32_t sectors) {
        CreateTrackFile(track, TrackLength[track]);
        std::vector<uint8_t> sector(2352);
        for (int32_t s = 0; s < sectors; ++s) {
            Disc->ReadRaw(TrackStart[track] + s, 1, sector.data());
            record::RequestAnswered(cdrom::DiscError::None);
            AppendToTrackFile(sector.data(), 2352);
        }
    }

    static std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                             const std::string& head) {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.compare(0, head.size(), head) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // CRC32 of what the file holds behind its header, read back from disk.
    std::string CrcOfFile(const std::string& name) {
        std::ifstream file(Folder.Path() + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string audio = bytes.str().substr(44);
        char hex[9];
        snprintf(hex, sizeof hex, "%08X",
                 ~Crc32ByTable(0xFFFFFFFF, reinterpret_cast<const uint8_t*>(audio.data()),
                               audio.size()));
        return hex;
    }

    fixture::Folder Folder;
};

// The known answers' disc "three_tracks": its tracks are "first" (12
// sectors, seed 1), "middle" (3, seed 2) and "last" (9, seed 3).
const char* const ThreeTracks =
    "PERFORMER \"Band\"\n"
    "FILE \"disc.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"../Opening\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Middle\"\n    PERFORMER \"Guest\"\n    INDEX 01 00:00:12\n"
    "  TRACK 03 AUDIO\n    INDEX 01 00:00:15\n";

TEST_F(RecordedRip, AWholeRipGivesTheKnownAnswers) {
    Folder.WriteText("disc.bin",
                     Pattern(1, 12 * 2352) + Pattern(2, 3 * 2352) + Pattern(3, 9 * 2352));
    const std::vector<std::string> log = Rip(
        ThreeTracks,
        [] {
            for (uint8_t track = 1; track <= 3; ++track) {
                WriteTrack(track, TrackLength[track]);
                CloseTrackFile();
            }
        },
        0, true);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].compare(0, 14, "Klangschaufel "), 0) << log[0];
    EXPECT_TRUE(std::regex_match(log[1], std::regex("Date: [0-9]{4}-[01][0-9]-[0-3][0-9]T"
                                                    "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z")))
        << log[1];
    EXPECT_EQ(log[2], "Command: schaufel disc.cue");
    EXPECT_EQ(log[3], "Disc: disc.cue");
    // Values from tests/fixtures/rip_checks_known_answers.json, kept in the
    // database's folders for the first ID's last three digits.
    EXPECT_EQ(
        Starting(log, "AccurateRip  "),
        std::vector<std::string>{"AccurateRip  3/3/0/dBAR-003-00000033-000000a6-06000003.bin"});
    EXPECT_EQ(Starting(log, "freedb  "), std::vector<std::string>{"freedb       06000003"});
    EXPECT_EQ(Starting(log, "MusicBrainz  "),
              std::vector<std::string>{"MusicBrainz  n251yHuj0o6XdT4qlkGlY0ZsnSk-"});
    EXPECT_EQ(
        Starting(log, "   0"),
        (std::vector<std::string>{"   01             0       12  audio  no              no",
                                  "   02            12        3  audio  no              no",
                                  "   03            15        9  audio  no              no"}));
    EXPECT_EQ(Starting(log, "Track "),
              (std::vector<std::string>{
                  "Track  Start sector  Sectors  Type   Copy permitted  Pre-emphasis",
                  "Track 01  \"01 - _Opening.wav\"  12 sectors  whole  CRC32 D415523A  "
                  "AR v1 FBB1EDBA  AR v2 FC4F9AC5",
                  "Track 02  \"02 - Guest - Middle.wav\"  3 sectors  whole  CRC32 9CD91546  "
                  "AR v1 113826F4  AR v2 11442A29",
                  "Track 03  \"TRACK03.WAV\"  9 sectors  whole  CRC32 EC950928  "
                  "AR v1 9EF02DC8  AR v2 9F04E0FE"}));
    EXPECT_EQ(log.back(), "Summary: 3 whole, 0 cut, 0 stopped; exit code 0 (done)");
    EXPECT_EQ(CrcOfFile("01 - _Opening.wav"), "D415523A");
}

TEST_F(RecordedRip, EveryWayATrackEndsIsToldWithTheCrcOfWhatTheFileHolds) {
    Folder.WriteText("disc.bin",
                     Pattern(1, 12 * 2352) + Pattern(2, 3 * 2352) + Pattern(3, 9 * 2352));
    const struct {
        const char* Name;
        std::function<void()> Body;
        int Code;
        const char* Line;
        const char* Summary;
        int Exited = -1;  // the code, unless the platform gives another
    } cases[] = {
        // The file layer makes a run that Escape cut short end with 1.
        {"Escape", [] { WriteTrack(1, 5), CloseTrackFile(); }, 1,
         "Track 01  \"TRACK01.WAV\"  5 sectors  stopped by Escape  CRC32 ",
         "Summary: 0 whole, 0 cut, 1 stopped; exit code 1 (a track stopped by Escape)"},
        {"read error",
         [] {
             WriteTrack(2, 2);
             record::RequestAnswered(cdrom::DiscError::ReadFault);
             CloseTrackFile();
         },
         1, "Track 02  \"TRACK02.WAV\"  2 sectors  cut at sector 14 (read error)  CRC32 ",
         "Summary: 0 whole, 1 cut, 0 stopped; exit code 1 (a track cut by read errors)"},
        {"disc changed",
         [] {
             WriteTrack(2, 2);
             record::RequestAnswered(cdrom::DiscError::DiscChanged);
             CloseTrackFile();
         },
         1, "Track 02  \"TRACK02.WAV\"  2 sectors  cut at sector 14 (disc changed)  CRC32 ",
         "Summary: 0 whole, 1 cut, 0 stopped; exit code 1 (the disc was changed)"},
        // DOS's break code becomes the shell's for SIGINT.
        {"Ctrl-C in mid-track", [] { WriteTrack(1, 7); }, 255,
         "Track 01  \"TRACK01.WAV\"  7 sectors  interrupted  CRC32 ",
         "Summary: 0 whole, 0 cut, 1 stopped; exit code 130 (Ctrl-C)", 130},
        {"a disk full at the close",
         [] {
             WriteTrack(1, 12);
             CloseTrackFile();
             Room = 44 + 2352 + 1000;
             HostFileCalls.Write = WriteWithinRoom;
             WriteTrack(3, 9);
             CloseTrackFile();
         },
         101, "Track 03  \"TRACK03.WAV\"  1 sectors and 1000 bytes  interrupted  CRC32 ",
         "Summary: 1 whole, 0 cut, 1 stopped; exit code 101 (disk full)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> log = Rip(ThreeTracks, c.Body, c.Code, false, c.Exited);
        const std::vector<std::string> lines = Starting(log, c.Line);
        ASSERT_EQ(lines.size(), 1u) << "no line " << c.Line;
        // No AccurateRip values for what is not whole; the CRC is of the
        // audio the file holds, not of what the program meant to write.
        const std::string file = std::string(c.Line).substr(11, 11);
        EXPECT_EQ(lines[0], c.Line + CrcOfFile(file));
        EXPECT_EQ(log.back(), c.Summary);
    }
}

TEST_F(RecordedRip, DataTracksGetACrcOnlyAndDoNotCountAsTheFirstAudioTrack) {
    // A mixed-mode disc: the audio track after the data track is the disc's
    // first and last audio track, the known answers' "only" (13 sectors,
    // seed 4).
    Folder.WriteText("disc.bin", Pattern(14, 3 * 2352) + Pattern(4, 13 * 2352));
    const std::vector<std::string> log = Rip(
        "FILE \"disc.bin\" BINARY\n"
        "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 01 00:00:03\n",
        [] {
            for (uint8_t track = 1; track <= 2; ++track) {
                WriteTrack(track, TrackLength[track]);
                CloseTrackFile();
            }
        },
        0);
    EXPECT_EQ(
        Starting(log, "Track 0"),
        (std::vector<std::string>{"Track 01  \"TRACK01.WAV\"  3 sectors  whole  CRC32 39AA1087",
                                  "Track 02  \"TRACK02.WAV\"  13 sectors  whole  CRC32 00F823A0  "
                                  "AR v1 6E393037  AR v2 6E6C692A"}));
    EXPECT_EQ(Starting(log, "   01"),
              std::vector<std::string>{"   01             0        3  data   no              no"});
}

}  // namespace
