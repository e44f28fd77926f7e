// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cdrom/extension_services.h"
#include "common/track_data.h"
#include "console/text_console.h"
#include "copy/track_copier.h"
#include "copy/wave_header.h"
#include "fake_platform.h"

namespace {

using fake::Machine;

std::string Header(int32_t sectors) {
    WaveHeader header;
    FillWaveHeader(header, sectors);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

uint32_t Field(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | uint8_t(bytes[offset + i]);
    }
    return value;
}

TEST(WaveHeader, BytesForOneSector) {
    const unsigned char expected[44] = {
        0x52, 0x49, 0x46, 0x46, 0x54, 0x09, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
        0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
        0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x30, 0x09, 0x00, 0x00};
    EXPECT_EQ(Header(1), std::string(reinterpret_cast<const char*>(expected), 44));
}

// Lengths of 0 or less have no samples; their header must not claim 4 GB.
TEST(WaveHeader, Sizes) {
    struct Case {
        int32_t Sectors;
        uint32_t Data, Riff;
    };
    for (Case c : {Case{0, 0, 36}, Case{1, 2352, 2388}, Case{16, 37632, 37668},
                   Case{18000, 42336000, 42336036}, Case{-1, 0, 36}, Case{-150, 0, 36}}) {
        std::string header = Header(c.Sectors);
        EXPECT_EQ(Field(header, 40), c.Data) << c.Sectors;
        EXPECT_EQ(Field(header, 4), c.Riff) << c.Sectors;
    }
}

// The Linux platform reads from a track file's first write the length its
// header claims; bytes that are no such header claim nothing.
TEST(WaveHeader, ReadsBackTheSizeItClaims) {
    // The last sizes fill the field's top byte.
    for (int32_t sectors : {0, 1, 16, 18000, 1826000}) {
        uint32_t dataBytes = 0;
        EXPECT_TRUE(ReadWaveDataSize(Header(sectors).data(), WaveHeaderSize, &dataBytes));
        EXPECT_EQ(dataBytes, static_cast<uint32_t>(sectors) * 2352) << sectors;
    }
    const std::string header = Header(1);
    const struct {
        const char* Name;
        std::string Bytes;
    } others[] = {
        {"a short write", header.substr(0, 43)},
        {"another RIFF form", header.substr(0, 8) + "AVI " + header.substr(12)},
        {"no RIFF", "RIFX" + header.substr(4)},
        {"text", std::string(44, 'x')},
    };
    for (const auto& other : others) {
        uint32_t dataBytes = 0;
        EXPECT_FALSE(ReadWaveDataSize(other.Bytes.data(), other.Bytes.size(), &dataBytes))
            << other.Name;
    }
}

class Copy : public ::testing::Test {
   protected:
    void SetUp() override {
        fake::Reset();
        StartConsole();
        SetForeground(Yellow);
        DetectExtension();
    }
    // One track at `start` of `length` sectors, copied as track `track`.
    int Run(uint8_t track, int32_t start, int32_t length) {
        TrackStart[track] = start;
        TrackLength[track] = length;
        return fake::RunUntilExit([track] { CopyTrack(track); });
    }
    static std::string Sectors(int32_t start, int32_t count) {
        std::string bytes;
        for (int32_t i = 0; i < count; ++i) {
            bytes += fake::SectorBytes(start + i);
        }
        return bytes;
    }
    std::string File(const char* name) { return Machine.Files.at(name).Bytes; }
    // The READ LONG requests sent, as (start, count).
    std::vector<std::pair<int32_t, int>> Reads() const {
        std::vector<std::pair<int32_t, int>> reads;
        for (const auto& r : Machine.Requests) {
            if (r[2] == 128) {
                reads.emplace_back(
                    int32_t(r[20] | r[21] << 8 | r[22] << 16 | uint32_t(r[23]) << 24), r[18]);
            }
        }
        return reads;
    }
};

TEST_F(Copy, BlocksAndRemainder) {
    struct Case {
        int32_t Start, Length;
        std::vector<std::pair<int32_t, int>> Reads;
    };
    for (const Case& c : {Case{0, 5, {{0, 5}}}, Case{7, 16, {{7, 16}}},
                          Case{101, 33, {{101, 16}, {117, 16}, {133, 1}}}, Case{0, 0, {}}}) {
        SetUp();
        Machine.Keys = {'x'};  // any key but Escape is dropped
        EXPECT_EQ(Run(7, c.Start, c.Length), -1);
        std::string file = File("TRACK07.WAV");
        EXPECT_EQ(file.size(), 44u + c.Length * 2352u);
        EXPECT_EQ(file.substr(0, 44), Header(c.Length));
        EXPECT_TRUE(file.substr(44) == Sectors(c.Start, c.Length))
            << "sectors " << c.Start << "+" << c.Length;
        EXPECT_EQ(Reads(), c.Reads);
        EXPECT_FALSE(Machine.Files.at("TRACK07.WAV").Open);
        EXPECT_EQ(Machine.Keys.empty(), c.Length >= 16) << "only full blocks poll the keyboard";
    }
}

TEST_F(Copy, FileNames) {
    for (uint8_t track : {0, 1, 10, 99}) {
        Run(track, 0, 1);
    }
    for (const char* name : {"TRACK00.WAV", "TRACK01.WAV", "TRACK10.WAV", "TRACK99.WAV"}) {
        EXPECT_EQ(Machine.Files.count(name), 1u) << name;
    }
}

// Escape at the poll before block 3 leaves two blocks, and a header that
// says so.
TEST_F(Copy, EscapeEndsTheTrackWithAnHonestHeader) {
    Machine.Keys = {'x', 'y', 0x011B};
    EXPECT_EQ(Run(1, 0, 100), -1);
    std::string file = File("TRACK01.WAV");
    EXPECT_EQ(file.size(), 44u + 2 * 37632u);
    EXPECT_EQ(Field(file, 40), 2 * 37632u);
    EXPECT_EQ(Field(file, 4), 2 * 37632u + 36);
    EXPECT_TRUE(file.substr(44) == Sectors(0, 32));
    EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);

    // An extended key whose scan code is 27 counts as Escape at the second poll.
    SetUp();
    Machine.Keys = {0x1B00};
    Run(2, 0, 100);
    EXPECT_EQ(File("TRACK02.WAV").size(), 44u + 37632u);
}

TEST_F(Copy, ReadErrorRetriesThenCutsTheTrackShort) {
    Machine.Disc.FailingSectors[40] = 2;  // fails twice, then reads
    EXPECT_EQ(Run(1, 0, 50), -1);
    EXPECT_TRUE(File("TRACK01.WAV").substr(44) == Sectors(0, 50));
    EXPECT_FALSE(TrackCutShort);
    EXPECT_EQ(fake::ScreenText(), "");

    SetUp();
    Machine.Disc.FailingSectors[40] = -1;
    EXPECT_EQ(Run(1, 0, 50), -1);
    EXPECT_TRUE(TrackCutShort);
    EXPECT_EQ(fake::ScreenText(), "Lesefehler bei Sektor 40, Track abgebrochen!\r\n");
    EXPECT_EQ(fake::AttributeOf("Lesefehler"), 0x0C);
    EXPECT_EQ(CurrentAttribute, 0x0E) << "back to yellow for the next progress line";
}

// A request that still fails after its retries is read again sector by
// sector: every sector before the bad one reaches the file, the bad one is
// the sector the screen names, and nothing after it is read.
TEST_F(Copy, ReadErrorKeepsEverySectorBeforeTheBadOne) {
    // Track of 50 sectors at 0: requests 0+16, 16+16, 32+16, 48+2.
    struct Case {
        const char* Where;
        int32_t Bad;
        size_t Reads;
    };
    for (const Case& c :
         {Case{"first of a request", 16, 1 + 4 + 4}, Case{"middle of a request", 23, 1 + 4 + 7 + 4},
          Case{"last of a request", 31, 1 + 4 + 15 + 4},
          Case{"last of the short request", 49, 3 + 4 + 1 + 4},
          Case{"first of the track", 0, 4 + 4}}) {
        SetUp();
        Machine.Disc.FailingSectors[c.Bad] = -1;
        EXPECT_EQ(Run(1, 0, 50), -1) << c.Where;
        std::string file = File("TRACK01.WAV");
        EXPECT_EQ(file.substr(0, 44), Header(c.Bad)) << c.Where;
        EXPECT_TRUE(file.substr(44) == Sectors(0, c.Bad))
            << c.Where << ": nothing stale or made up";
        EXPECT_EQ(fake::ScreenText(),
                  "Lesefehler bei Sektor " + std::to_string(c.Bad) + ", Track abgebrochen!\r\n")
            << c.Where;
        EXPECT_EQ(Reads().size(), c.Reads) << c.Where << ": one try and three retries each";
        EXPECT_EQ(Reads().back(), std::make_pair(c.Bad, 1)) << c.Where;
        EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open) << c.Where;
    }

    // A request that fails four times although each of its sectors reads
    // alone loses nothing, and the track goes on.
    SetUp();
    Machine.Disc.FailingSectors[20] = 4;
    EXPECT_EQ(Run(1, 0, 50), -1);
    EXPECT_TRUE(File("TRACK01.WAV") == Header(50) + Sectors(0, 50));
    EXPECT_FALSE(TrackCutShort);
    EXPECT_EQ(Reads().size(), 1u + 4u + 16u + 2u);
}

TEST_F(Copy, NegativeStartIsAReadErrorNotARequest) {
    EXPECT_EQ(Run(1, -150, 20), -1);
    EXPECT_TRUE(Reads().empty());
    EXPECT_EQ(File("TRACK01.WAV"), Header(0));
    EXPECT_NE(fake::ScreenText().find("Sektor -150,"), std::string::npos);
}

TEST_F(Copy, FileFaultsStopTheProgram) {
    Machine.CreateError = 5;
    EXPECT_EQ(Run(1, 0, 20), 5);
    EXPECT_EQ(fake::ScreenText().substr(0, 25), "Runtime error 005 at 1234");
    EXPECT_EQ(Machine.Files.count("TRACK01.WAV"), 0u);

    // A failing write stops the run; the file still tells what it holds.
    SetUp();
    Machine.FailingWrite = 2;
    Machine.WriteError = 152;
    EXPECT_EQ(Run(1, 0, 20), 152);
    EXPECT_EQ(File("TRACK01.WAV"), Header(0));
    EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);
}

// The disk takes part of the third block: full. The header is rewritten to
// what the disk took, in whole samples, before the report; when even that
// rewrite fails, the report comes all the same.
TEST_F(Copy, FullDiskLeavesAnHonestHeaderThenReports101) {
    for (bool rewriteFails : {false, true}) {
        SetUp();
        Machine.FailingWrite = 4;
        Machine.ShortWrite = 1001;
        Machine.DiskStaysFull = rewriteFails;
        EXPECT_EQ(Run(1, 0, 64), 101);
        EXPECT_EQ(fake::ScreenText().substr(0, 21), "Runtime error 101 at ");
        std::string file = File("TRACK01.WAV");
        EXPECT_EQ(file.size(), 44u + 2 * 37632u + 1001u);
        EXPECT_TRUE(file.substr(44) == Sectors(0, 32) + Sectors(32, 1).substr(0, 1001));
        uint32_t claimed = rewriteFails ? 64 * 2352u : 2 * 37632u + 1000u;
        EXPECT_EQ(Field(file, 40), claimed) << "rewrite fails: " << rewriteFails;
        EXPECT_EQ(Field(file, 4), claimed + 36);
        EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);
    }
}

// Ctrl-Break in mid-track, the key way (BIOS) and the system's way (DOS's
// ^C at the start of a write): exit 255, and the file closed with a header
// for exactly the blocks it holds.
TEST_F(Copy, BreakInMidTrackLeavesAValidFile) {
    Machine.BreakAfterRead = 3;
    EXPECT_EQ(Run(1, 0, 100), 255);
    EXPECT_EQ(fake::ScreenText(), "^C\r\n");
    EXPECT_TRUE(File("TRACK01.WAV") == Header(48) + Sectors(0, 48));
    EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);

    SetUp();
    Machine.SystemBreakAtWrite = 4;  // header, two blocks, then the third
    EXPECT_EQ(Run(1, 0, 100), 255);
    EXPECT_EQ(fake::ScreenText(), "") << "DOS has shown its ^C";
    EXPECT_TRUE(File("TRACK01.WAV") == Header(32) + Sectors(0, 32));
    EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);

    // Between tracks there is no file to mend.
    SetUp();
    EXPECT_EQ(fake::RunUntilExit([] { PlatformExit(255); }), 255);
    EXPECT_TRUE(Machine.Files.empty());
}

// The mend is the platform's exit hook from the create to the close: a
// break in the close's own header rewrite still gets the header right, and
// a break inside the mend itself ends the program without mending again.
TEST_F(Copy, BreakDuringTheMendEndsOnce) {
    Machine.Keys = {'x', 'y', 0x011B};  // Escape before block 3
    Machine.SystemBreakAtWrite = 4;     // header, two blocks, then the close's rewrite
    EXPECT_EQ(Run(1, 0, 100), 255);
    EXPECT_TRUE(File("TRACK01.WAV") == Header(32) + Sectors(0, 32));
    EXPECT_FALSE(Machine.Files.at("TRACK01.WAV").Open);

    SetUp();
    Machine.BreakAfterRead = 3;
    Machine.SystemBreakAtWrite = 5;  // header, three blocks, then the mend's rewrite
    EXPECT_EQ(Run(1, 0, 100), 255);
    EXPECT_TRUE(File("TRACK01.WAV") == Header(100) + Sectors(0, 48)) << "left as it was";
    EXPECT_EQ(fake::RunUntilExit([] { PlatformExit(7); }), 7) << "nothing left to mend";
}

// While a track copies, the line below its progress line shows how far it
// is and how fast it reads, a few times a second at most, never per sector.
TEST_F(Copy, ProgressShowsShareAndSpeed) {
    struct Case {
        uint32_t HundredthsPerRead;
        size_t Updates;
        const char* First;
        const char* Last;
    };
    // 62 full blocks of 16: at 10 hundredths a read, every third block; at 1,
    // every 25th. 48 sectors in 0.3 s are 2.13 times 75 a second.
    for (const Case& c : {Case{10, 20, "  4%   2.1x", " 96%   2.1x"},
                          Case{1, 2, " 40%  21.3x", " 80%  21.3x"}, Case{0, 0, "", ""}}) {
        SetUp();
        Machine.HundredthsPerRead = c.HundredthsPerRead;
        EXPECT_EQ(Run(1, 0, 1000), -1);
        EXPECT_EQ(Machine.Passing.size(), c.Updates) << c.HundredthsPerRead;
        if (c.Updates > 0) {
            EXPECT_EQ(Machine.Passing.front(), c.First);
            EXPECT_EQ(Machine.Passing.back(), c.Last);
        }
        EXPECT_EQ(fake::ScreenText(), "") << "a passing display only";
    }
}

// An image in the page cache reads at a thousand times CD speed and more:
// the display keeps its columns, its digits in the cells of the point and
// the tenth. 60 reads of 16 sectors a hundredth are 96,000 sectors a second.
TEST_F(Copy, ProgressAboveAThousandTimesKeepsItsColumns) {
    Machine.ReadsPerHundredth = 60;
    EXPECT_EQ(Run(1, 0, 16 * 1600), -1);
    ASSERT_EQ(Machine.Passing.size(), 1u);
    EXPECT_EQ(Machine.Passing.front(), " 93%  1280x");
}

}  // namespace
