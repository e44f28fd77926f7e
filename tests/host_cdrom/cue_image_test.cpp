// SPDX-License-Identifier: GPL-3.0-or-later
// Our CUE/BIN reader on a table of small sheets: where each track starts, what
// its control byte says, and which bytes each sector reads back as.
#include <errno.h>
#include <string.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/host/cue/cue_image.h"
#include "platform/host/files/file_calls.h"

using cdrom::DiscError;
using cdrom::DiscSource;
using cdrom::TableOfContents;

namespace {

constexpr int Silence = -1;

struct BinFile {
    const char* Name;
    int Id;
    int Sectors;
    uint32_t Size = 2352;
    uint32_t Cut = 0;  // bytes missing at the end
};

struct Probe {
    int32_t Sector;
    bool Raw;
    int File;  // fixture file id, or Silence
    int FileSector = 0;
    DiscError Error = DiscError::None;
    uint32_t FileSize = 2352;
    uint32_t Skip = 0;  // where cooked user data starts in the file's sector
    bool Swapped = false;
    // A raw read of a sector the file keeps cooked (or of a data track's
    // gap): sync and a header of this mode, then the stored bytes.
    int FramedMode = 0;
    uint32_t StoredAt = 16;  // where they lie in the raw sector
    uint32_t Stored = 2048;  // how many there are
};

struct SheetCase {
    const char* Name;
    std::vector<BinFile> Files;
    const char* Sheet;
    int FirstTrack;
    std::vector<int32_t> Starts;
    std::vector<uint8_t> Controls;
    int32_t LeadOut;
    std::vector<Probe> Probes;
};

// gtest names the case by its description rather than dumping its bytes.
void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.Name;
}

Probe Fails(int32_t sector, bool raw, DiscError error) {
    Probe probe{sector, raw, Silence};
    probe.Error = error;
    return probe;
}

// The parts of a framed sector that do not depend on the codes behind them:
// sync, header, stored bytes. The codes themselves are held against an
// independently made image in the end-to-end tests.
void ExpectFramed(const Probe& probe, const std::vector<uint8_t>& out) {
    const std::vector<uint8_t> sync = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_TRUE(std::equal(sync.begin(), sync.end(), out.begin()));
    const int frames = probe.Sector + 150;
    auto bcd = [](int v) { return static_cast<uint8_t>(v / 10 * 16 + v % 10); };
    EXPECT_EQ(out[12], bcd(frames / 4500));
    EXPECT_EQ(out[13], bcd(frames / 75 % 60));
    EXPECT_EQ(out[14], bcd(frames % 75));
    EXPECT_EQ(out[15], probe.FramedMode);
    std::vector<uint8_t> stored(probe.Stored, 0);
    if (probe.File != Silence) {
        const std::vector<uint8_t> sector =
            fixture::SectorBytes(probe.File, probe.FileSector, probe.FileSize);
        stored.assign(sector.begin(), sector.begin() + probe.Stored);
    }
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), out.begin() + probe.StoredAt));
}

Probe Framed(int32_t sector,
             int mode,
             int file,
             int fileSector,
             uint32_t fileSize,
             uint32_t storedAt,
             uint32_t stored) {
    Probe probe{sector, true, file, fileSector};
    probe.FramedMode = mode;
    probe.FileSize = fileSize;
    probe.StoredAt = storedAt;
    probe.Stored = stored;
    return probe;
}

Probe Cooked(int32_t sector, int file, int fileSector, uint32_t fileSize, uint32_t skip) {
    Probe probe{sector, false, file, fileSector};
    probe.FileSize = fileSize;
    probe.Skip = skip;
    return probe;
}

std::vector<uint8_t> Expected(const Probe& probe) {
    const uint32_t size = probe.Raw ? 2352 : 2048;
    if (probe.File == Silence) {
        return std::vector<uint8_t>(size, 0);
    }
    std::vector<uint8_t> sector =
        fixture::SectorBytes(probe.File, probe.FileSector, probe.FileSize);
    if (probe.Swapped) {
        for (size_t i = 0; i + 1 < sector.size(); i += 2) {
            std::swap(sector[i], sector[i + 1]);
        }
    }
    return std::vector<uint8_t>(sector.begin() + probe.Skip, sector.begin() + probe.Skip + size);
}

const SheetCase Sheets[] = {
    {"one file, the INDEX 00 gap reads as part of the track before",
     {{"a.bin", 0, 30}},
     "FILE \"a.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 00 00:00:10\n"
     "    INDEX 01 00:00:13\n"
     "  TRACK 03 AUDIO\n"
     "    INDEX 01 00:00:20\n",
     1,
     {0, 13, 20},
     {0, 0, 0},
     30,
     {{0, true, 0, 0},
      {12, true, 0, 12},
      {13, true, 0, 13},
      {29, true, 0, 29},
      Fails(30, true, DiscError::SectorNotFound)}},

    {"a file per track in a subfolder, with metadata lines passed over",
     {{"bins/t1.bin", 1, 8}, {"bins/t2.bin", 2, 12}, {"bins/t3.bin", 3, 5}},
     "REM GENRE Test\r\n"
     "CATALOG 0000000000000\r\n"
     "PERFORMER \"Some One\"\r\n"
     "TITLE \"A Sheet\"\r\n"
     "FILE \"bins/t1.bin\" BINARY\r\n"
     "  TRACK 01 AUDIO\r\n"
     "    TITLE \"One\"\r\n"
     "    ISRC XXXXX0000001\r\n"
     "    INDEX 01 00:00:00\r\n"
     "FILE \"bins/t2.bin\" BINARY\r\n"
     "  TRACK 02 AUDIO\r\n"
     "    INDEX 00 00:00:00\r\n"
     "    INDEX 01 00:00:02\r\n"
     "FILE bins/t3.bin BINARY\r\n"
     "  TRACK 03 AUDIO\r\n"
     "    INDEX 01 00:00:00\r\n",
     1,
     {0, 10, 20},
     {0, 0, 0},
     25,
     {{7, true, 1, 7},
      {8, true, 2, 0},
      {10, true, 2, 2},
      {19, true, 2, 11},
      {20, true, 3, 0},
      {24, true, 3, 4}}},

    {"PREGAP and POSTGAP are silence that the file does not hold",
     {{"p.bin", 4, 20}},
     "FILE \"p.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    PREGAP 00:00:05\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    PREGAP 00:00:03\n"
     "    INDEX 01 00:00:08\n"
     "    POSTGAP 00:00:02\n",
     1,
     {5, 16},
     {0, 0},
     30,
     {{0, true, Silence},
      {4, true, Silence},
      {5, true, 4, 0},
      {12, true, 4, 7},
      {13, true, Silence},
      {15, true, Silence},
      {16, true, 4, 8},
      {27, true, 4, 19},
      {29, true, Silence}}},

    {"an Enhanced CD as redump writes it: a second session opens behind the first's lead-out, "
     "the second's lead-in and its first track's pregap, which read as no sectors",
     {{"a.bin", 14, 30}, {"d.bin", 15, 10}},
     "REM SESSION 01\n"
     "FILE \"a.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 01 00:00:20\n"
     "REM SESSION 02\n"
     "FILE \"d.bin\" BINARY\n"
     "  TRACK 03 MODE1/2352\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0, 20, 30 + 11400},
     {0, 0, 0x40},
     30 + 11400 + 10,
     {{29, true, 14, 29},
      Fails(30, true, DiscError::SectorNotFound),
      Fails(30 + 11399, true, DiscError::SectorNotFound),
      {30 + 11400, true, 15, 0}}},

    {"a second session's first track keeps the pregap its file holds",
     {{"a.bin", 16, 30}, {"d.bin", 17, 160}},
     "FILE \"a.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "REM SESSION 02\n"
     "FILE \"d.bin\" BINARY\n"
     "  TRACK 02 MODE1/2352\n"
     "    INDEX 00 00:00:00\n"
     "    INDEX 01 00:02:00\n",
     1,
     {0, 30 + 11400},
     {0, 0x40},
     30 + 11250 + 160,
     {Fails(30 + 11249, true, DiscError::SectorNotFound),
      {30 + 11250, true, 17, 0},
      {30 + 11400, true, 17, 150}}},

    {"FLAGS set the control nibble",
     {{"f.bin", 5, 10}},
     "FILE \"f.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    FLAGS DCP\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    FLAGS PRE 4CH SCMS\n"
     "    INDEX 01 00:00:04\n",
     1,
     {0, 4},
     {0x20, 0x90},
     10,
     {}},

    {"a data track first, audio after it in the same file",
     {{"d.bin", 6, 20}},
     "FILE \"d.bin\" BINARY\n"
     "  TRACK 01 MODE1/2352\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 00 00:00:10\n"
     "    INDEX 01 00:00:12\n",
     1,
     {0, 12},
     {0x40, 0x00},
     20,
     {{3, true, 6, 3},
      [] {
          Probe p{3, false, 6, 3};
          p.Skip = 16;
          return p;
      }(),
      {15, true, 6, 15},
      Fails(15, false, DiscError::ReadFault)}},

    {"a MOTOROLA file has its 16-bit words swapped",
     {{"m.bin", 7, 4}},
     "FILE \"m.bin\" MOTOROLA\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0},
     {0},
     4,
     {[] {
         Probe p{2, true, 7, 2};
         p.Swapped = true;
         return p;
     }()}},

    {"MODE1/2048 reads raw as a whole mode 1 sector; a MODE2/2352 track skips the subheader",
     {{"c.bin", 8, 6, 2048}, {"x.bin", 9, 4}},
     "FILE \"c.bin\" BINARY\n"
     "  TRACK 01 MODE1/2048\n"
     "    INDEX 01 00:00:00\n"
     "FILE \"x.bin\" BINARY\n"
     "  TRACK 02 MODE2/2352\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0, 6},
     {0x40, 0x40},
     10,
     {Framed(2, 1, 8, 2, 2048, 16, 2048),
      Cooked(2, 8, 2, 2048, 0),
      {7, true, 9, 1},
      Cooked(7, 9, 1, 2352, 24)}},

    {"MODE2/2336 and MODE2/2048 read raw behind sync and a mode 2 header",
     {{"f.bin", 14, 4, 2336}, {"h.bin", 15, 4, 2048}},
     "FILE \"f.bin\" BINARY\n"
     "  TRACK 01 MODE2/2336\n"
     "    INDEX 01 00:00:00\n"
     "FILE \"h.bin\" BINARY\n"
     "  TRACK 02 MODE2/2048\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0, 4},
     {0x40, 0x40},
     8,
     {Framed(1, 2, 14, 1, 2336, 16, 2336), Cooked(1, 14, 1, 2336, 8),
      Framed(5, 2, 15, 1, 2048, 24, 2048), Cooked(5, 15, 1, 2048, 0)}},

    {"a CDG track is audio: the first 2,352 bytes of each 2,448",
     {{"g.bin", 16, 5, 2448}},
     "FILE \"g.bin\" BINARY\n"
     "  TRACK 01 CDG\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0},
     {0x00},
     5,
     {[] {
          Probe p{3, true, 16, 3};
          p.FileSize = 2448;
          return p;
      }(),
      Fails(3, false, DiscError::ReadFault)}},

    {"the gaps of a data track read as its empty sectors, an audio track's as silence",
     {{"d.bin", 17, 10, 2048}, {"a.bin", 18, 6}},
     "FILE \"d.bin\" BINARY\n"
     "  TRACK 01 MODE1/2048\n"
     "    PREGAP 00:00:02\n"
     "    INDEX 01 00:00:00\n"
     "    POSTGAP 00:00:03\n"
     "FILE \"a.bin\" BINARY\n"
     "  TRACK 02 AUDIO\n"
     "    PREGAP 00:00:02\n"
     "    INDEX 01 00:00:00\n",
     1,
     {2, 17},
     {0x40, 0x00},
     23,
     {Framed(0, 1, Silence, 0, 2048, 16, 2048),
      Cooked(1, Silence, 0, 2048, 0),
      Framed(12, 1, Silence, 0, 2048, 16, 2048),
      Cooked(14, Silence, 0, 2048, 0),
      {15, true, Silence},
      {16, true, Silence},
      {17, true, 18, 0}}},

    {"a gap that ends a file belongs to the track whose INDEX 01 opens the next",
     {{"one.bin", 19, 20}, {"two.bin", 20, 10}},
     "FILE \"one.bin\" WAVE\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n"
     "    INDEX 00 00:00:15\n"
     "FILE \"two.bin\" WAVE\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 03 AUDIO\n"
     "    INDEX 00 00:00:06\n"
     "    INDEX 01 00:00:08\n",
     1,
     {0, 20, 28},
     {0, 0, 0},
     30,
     {{14, true, 19, 14},
      {15, true, 19, 15},
      {19, true, 19, 19},
      {20, true, 20, 0},
      {27, true, 20, 7},
      {29, true, 20, 9}}},

    {"lines may end in CR alone",
     {{"r.bin", 21, 12}},
     "FILE \"r.bin\" BINARY\r"
     "  TRACK 01 AUDIO\r"
     "    INDEX 01 00:00:00\r"
     "  TRACK 02 AUDIO\r"
     "    INDEX 01 00:00:05\r",
     1,
     {0, 5},
     {0, 0},
     12,
     {{11, true, 21, 11}}},

    {"a BIN a byte short keeps its last sector on the disc, unreadable",
     {{"p.bin", 22, 10, 2352, 1}},
     "FILE \"p.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n"
     "    INDEX 01 00:00:00\n",
     1,
     {0},
     {0},
     10,
     {{8, true, 22, 8}, Fails(9, true, DiscError::ReadFault)}},

    {"a BIN shorter than its sheet fails the sectors it lacks",
     {{"s.bin", 10, 15}},
     "FILE \"s.bin\" BINARY\n"
     "  TRACK 04 AUDIO\n"
     "    INDEX 01 00:00:00\n"
     "  TRACK 05 AUDIO\n"
     "    INDEX 01 00:00:20\n",
     4,
     {0, 20},
     {0, 0},
     21,
     {{14, true, 10, 14},
      Fails(15, true, DiscError::ReadFault),
      Fails(20, true, DiscError::ReadFault)}},
};

class SheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetTest, TableAndSectors) {
    const SheetCase& c = GetParam();
    fixture::Folder folder;
    for (const BinFile& f : c.Files) {
        if (strstr(c.Sheet, " WAVE")) {
            folder.WriteWave(f.Name, f.Id, f.Sectors);
        } else {
            folder.WriteBin(f.Name, f.Id, f.Sectors, f.Size);
        }
        if (f.Cut > 0) {
            folder.Cut(f.Name, f.Cut);
        }
    }
    std::string error;
    std::vector<std::string> notes;
    std::unique_ptr<DiscSource> disc =
        cdrom::OpenCueImage(folder.WriteText("disc.cue", c.Sheet), &error, &notes);
    ASSERT_TRUE(disc) << error;

    const TableOfContents* toc;
    ASSERT_EQ(disc->Contents(true, &toc), DiscError::None);
    const TableOfContents& contents = *toc;
    EXPECT_EQ(contents.FirstTrack, c.FirstTrack);
    std::vector<int32_t> starts;
    std::vector<uint8_t> controls;
    for (const cdrom::TrackEntry& t : contents.Tracks) {
        starts.push_back(t.Start);
        controls.push_back(t.Control);
    }
    EXPECT_EQ(starts, c.Starts);
    EXPECT_EQ(controls, c.Controls);
    EXPECT_EQ(contents.LeadOut, c.LeadOut);

    for (const Probe& probe : c.Probes) {
        SCOPED_TRACE("sector " + std::to_string(probe.Sector) + (probe.Raw ? " raw" : " cooked"));
        std::vector<uint8_t> out(2352, 0xA5);
        DiscError got = probe.Raw ? disc->ReadRaw(probe.Sector, 1, out.data())
                                  : disc->ReadCooked(probe.Sector, 1, out.data());
        ASSERT_EQ(got, probe.Error);
        if (probe.Error != DiscError::None) {
            EXPECT_EQ(out, std::vector<uint8_t>(2352, 0xA5))
                << "a failed read wrote into the buffer";
            continue;
        }
        if (probe.FramedMode != 0) {
            ExpectFramed(probe, out);
            continue;
        }
        std::vector<uint8_t> expected = Expected(probe);
        out.resize(expected.size());
        EXPECT_TRUE(out == expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets,
                         SheetTest,
                         testing::ValuesIn(Sheets),
                         [](const testing::TestParamInfo<SheetCase>& info) {
                             return "Sheet" + std::to_string(info.index);
                         });

TEST(CueImage, ReadRunningIntoMissingSectorsDeliversOnlyTheGoodOnes) {
    fixture::Folder folder;
    folder.WriteBin("s.bin", 10, 15);
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue",
                                                     "FILE \"s.bin\" BINARY\n"
                                                     "  TRACK 01 AUDIO\n"
                                                     "    INDEX 01 00:00:00\n"
                                                     "  TRACK 02 AUDIO\n"
                                                     "    INDEX 01 00:00:20\n"),
                                    &error, &notes);
    ASSERT_TRUE(disc) << error;
    std::vector<uint8_t> out(4 * 2352, 0xA5);
    EXPECT_EQ(disc->ReadRaw(13, 4, out.data()), DiscError::ReadFault);
    std::vector<uint8_t> expected(out.size(), 0xA5);
    for (int s = 0; s < 2; ++s) {
        const std::vector<uint8_t> good = fixture::SectorBytes(10, 13 + s, 2352);
        std::copy(good.begin(), good.end(), expected.begin() + s * 2352);
    }
    EXPECT_TRUE(out == expected);
}

TEST(CueImage, BareBinIsOneAudioTrack) {
    fixture::Folder folder;
    folder.WriteBin("lone.bin", 11, 9);
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenBareBin(folder.Path() + "/lone.bin", &error, &notes);
    ASSERT_TRUE(disc) << error;
    const TableOfContents* toc;
    ASSERT_EQ(disc->Contents(true, &toc), DiscError::None);
    const TableOfContents& contents = *toc;
    EXPECT_EQ(contents.FirstTrack, 1);
    ASSERT_EQ(contents.Tracks.size(), 1u);
    EXPECT_EQ(contents.Tracks[0].Start, 0);
    EXPECT_EQ(contents.Tracks[0].Control, 0);
    EXPECT_EQ(contents.LeadOut, 9);
    std::vector<uint8_t> out(2352);
    ASSERT_EQ(disc->ReadRaw(8, 1, out.data()), DiscError::None);
    EXPECT_TRUE(out == fixture::SectorBytes(11, 8, 2352));
}

struct BrokenSheet {
    const char* Sheet;
    const char* Diagnostic;  // what follows the sheet's path
};

TEST(CueImage, BrokenSheetsNameTheLineAndTheFault) {
    const BrokenSheet brokenSheets[] = {
        {"FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         " line 1: cannot open \"DIR/gone.bin\": No such file or directory"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n",
         " line 3: bad position 00:60:00 (mm:ss:ff, seconds below 60, frames below 75)"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n",
         " line 3: bad position 00:00:75 (mm:ss:ff, seconds below 60, frames below 75)"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 MODE3/2352\n    INDEX 01 00:00:00\n",
         " line 2: unknown track type MODE3/2352"},
        // A word as a line can show it.
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 MODE1/2352_and_then_a_tail_that_goes_on_to_its_end\n",
         " line 2: unknown track type MODE1/2352_and_then_...t_goes_on_to_its_end"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    FLAGS DCP \x1B[2J\n",
         " line 3: unknown flag \\x1B[2J"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:00:02\n",
         " line 4: TRACK 02 has no INDEX 01"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:00:02\n  TRACK 03 AUDIO\n    INDEX 01 00:00:04\n",
         " line 4: TRACK 02 has no INDEX 01"},
        {"FILE \"ok.bin\" APE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         " line 1: FILE type APE is not supported (BINARY, MOTOROLA, WAVE, AIFF, MP3, FLAC or "
         "OGG)"},
        {"FILE \"ok.bin\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         " line 1: cannot open \"DIR/ok.bin\": not a sound file libsndfile reads (Format not "
         "recognised.)"},
        {"FILE \"ok.bin\" WAVE\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
         " line 2: TRACK 01 MODE1/2352 cannot come from a sound file"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    PREGAP 9999:00:00\n    INDEX 01 00:00:00\n",
         " line 2: the disc would end at 9999:02:08, past 99:59:74: too long for a CD"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    PREGAP 99:59:00\n    INDEX 01 00:00:02\n",
         " line 4: the disc would end at 100:01:08, past 99:59:74: too long for a CD"},
        {"  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", " line 1: TRACK before any FILE"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:03\n"
         "  TRACK 03 AUDIO\n    INDEX 01 00:00:05\n",
         " line 4: TRACK 03 does not follow TRACK 01"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:03\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:00:03\n",
         " line 5: INDEX 01 at 00:00:03 lies before the index above it"},
        {"REM nothing here\n", " line 1: no TRACK in the sheet"},
        {"REM SESSION 02\nFILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "REM SESSION 01\n",
         " line 5: REM SESSION 01 does not follow session 2"},
        {"FILE \"ok.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nREM SESSION 3\n",
         " line 4: REM SESSION 3 does not follow session 1"},
        {"REM SESSION one\n", " line 1: REM SESSION needs a number from 1 to 99"},
    };
    fixture::Folder folder;
    folder.WriteBin("ok.bin", 12, 8);
    for (const BrokenSheet& b : brokenSheets) {
        SCOPED_TRACE(b.Sheet);
        const std::string cue = folder.WriteText("broken.cue", b.Sheet);
        std::string error;
        std::vector<std::string> notes;
        EXPECT_FALSE(cdrom::OpenCueImage(cue, &error, &notes));
        std::string expected = cue + b.Diagnostic;
        const size_t dir = expected.find("DIR");
        if (dir != std::string::npos) {
            expected.replace(dir, 3, folder.Path());
        }
        EXPECT_EQ(error, expected);
    }
}

// The image's reads through the system-call table, made to fail or to come
// back short.
struct ReadFault {
    const char* Name;
    bool Warm;    // sectors 0 to 447 read before the fault: the request straddles two chunks
    int Error;    // errno of the failing reads, 0 for none
    int Failing;  // how many reads fail
    size_t Most;  // bytes a read returns at most
    DiscError Expected;
    int Good;  // sectors delivered before the failure
};

int Failures;
ReadFault Fault;

ssize_t FaultyReadAt(int descriptor, void* data, size_t count, off_t offset) {
    if (Failures < Fault.Failing) {
        ++Failures;
        errno = Fault.Error;
        return -1;
    }
    return SystemFileCalls.ReadAt(descriptor, data, std::min(count, Fault.Most), offset);
}

TEST(CueImage, ReadsThatFailOrComeBackShort) {
    const ReadFault faults[] = {
        {"the first read fails", false, EIO, 1000, SIZE_MAX, DiscError::ReadFault, 0},
        {"the read of the second chunk fails", true, EIO, 1000, SIZE_MAX, DiscError::ReadFault, 8},
        {"reads return 1,000 bytes at most", true, 0, 0, 1000, DiscError::None, 16},
        {"an interrupted read is made again", true, EINTR, 3, SIZE_MAX, DiscError::None, 16},
    };
    fixture::Folder folder;
    folder.WriteBin("r.bin", 13, 600);
    const std::string cue = folder.WriteText(
        "r.cue", "FILE \"r.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    for (const ReadFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        Fault = fault;
        Failures = 0;
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(cue, &error, &notes);
        ASSERT_TRUE(disc) << error;
        std::vector<uint8_t> out(16 * 2352, 0xA5);
        if (fault.Warm) {
            ASSERT_EQ(disc->ReadRaw(0, 1, out.data()), DiscError::None);
        }
        out.assign(out.size(), 0xA5);
        HostFileCalls.ReadAt = FaultyReadAt;
        testing::internal::CaptureStderr();
        const DiscError got = disc->ReadRaw(440, 16, out.data());
        const std::string told = testing::internal::GetCapturedStderr();
        HostFileCalls = SystemFileCalls;
        EXPECT_EQ(got, fault.Expected);
        // The cause once: the second failure has the same one.
        EXPECT_EQ(told, &fault == &faults[0] ? "schaufel: CD-ROM " + folder.Path() +
                                                   "/r.bin: sector 440: Input/output error\n"
                                             : "");
        std::vector<uint8_t> expected(out.size(), 0xA5);
        for (int s = 0; s < fault.Good; ++s) {
            const std::vector<uint8_t> bytes = fixture::SectorBytes(13, 440 + s, 2352);
            std::copy(bytes.begin(), bytes.end(), expected.begin() + s * 2352);
        }
        EXPECT_TRUE(out == expected);
    }
}

// A request's sectors come from the file in one read, straight into the
// memory the request names, from a BIN as from a WAVE file's samples: no copy
// through a buffer of ours on the way.
struct ReadCall {
    const void* Data;
    size_t Count;
    off_t Offset;
};
std::vector<ReadCall> ReadCalls;

ssize_t RecordedReadAt(int descriptor, void* data, size_t count, off_t offset) {
    ReadCalls.push_back(ReadCall{data, count, offset});
    return SystemFileCalls.ReadAt(descriptor, data, count, offset);
}

TEST(CueImage, ARequestIsOneReadStraightIntoItsMemory) {
    fixture::Folder folder;
    folder.WriteBin("r.bin", 23, 100);
    folder.WriteWave("w.wav", 24, 100);
    const struct {
        const char* Sheet;
        int File;
        off_t Data;  // where the sectors start in the file
    } images[] = {
        {"FILE \"r.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 23, 0},
        // Behind the RIFF, format and LIST chunks and the data chunk's header.
        {"FILE \"w.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 24, 70},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.Sheet);
        std::string error;
        std::vector<std::string> notes;
        auto disc = cdrom::OpenCueImage(folder.WriteText("s.cue", image.Sheet), &error, &notes);
        ASSERT_TRUE(disc) << error;
        std::vector<uint8_t> out(16 * 2352);
        for (int32_t start : {0, 16, 60, 32}) {
            SCOPED_TRACE(start);
            ReadCalls.clear();
            HostFileCalls.ReadAt = RecordedReadAt;
            const DiscError got = disc->ReadRaw(start, 16, out.data());
            HostFileCalls = SystemFileCalls;
            ASSERT_EQ(got, DiscError::None);
            // A sound file's first read opens its decoder, which reads the
            // header before.
            ASSERT_FALSE(ReadCalls.empty());
            if (start != 0 || image.Data == 0) {
                EXPECT_EQ(ReadCalls.size(), 1u);
            }
            const ReadCall& last = ReadCalls.back();
            EXPECT_EQ(last.Data, out.data());
            EXPECT_EQ(last.Count, out.size());
            EXPECT_EQ(last.Offset, image.Data + start * 2352);
            for (int s = 0; s < 16; ++s) {
                const std::vector<uint8_t> sector =
                    fixture::SectorBytes(image.File, start + s, 2352);
                EXPECT_TRUE(std::equal(sector.begin(), sector.end(), out.begin() + s * 2352))
                    << "sector " << start + s;
            }
        }
    }
}

}  // namespace
