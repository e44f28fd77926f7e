// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "cdrom/device_requests.h"
#include "cdrom/extension_services.h"
#include "common/track_data.h"
#include "console/text_console.h"
#include "fake_platform.h"
#include "run/track_listing.h"

namespace {

using fake::Machine;

class Table : public ::testing::Test {
   protected:
    void SetUp() override { fake::Reset(); }
    // Runs the table the way the program does: after the disc query, in yellow.
    std::string List() {
        StartConsole();
        DetectExtension();
        QueryDiscInfo();
        SetForeground(Yellow);
        Machine.Screen.clear();
        ListTracks();
        return fake::ScreenText();
    }
};

const char* const Legend =
    "\r\nD! ... Datenspur    X! ... Digital Kopieren untersagt (hehe)\r\n\r\n";

TEST_F(Table, LinesAndTables) {
    Machine.Disc = fake::AudioDisc({75, 10, 4500});
    EXPECT_EQ(List(),
              "Tr  1   Start  0:02:00   L\x84nge  0:01:00 X!      WAV    172 KByte\r\n"
              "Tr  2   Start  0:03:00   L\x84nge  0:00:10 X!      WAV     23 KByte\r\n"
              "Tr  3   Start  0:03:10   L\x84nge  1:00:00 X!      WAV  10335 KByte\r\n" +
                  std::string(Legend));
    EXPECT_EQ(TrackStart[1], 0);
    EXPECT_EQ(TrackStart[2], 75);
    EXPECT_EQ(TrackStart[3], 85);
    EXPECT_EQ(TrackLength[1], 75);
    EXPECT_EQ(TrackLength[2], 10);
    EXPECT_EQ(TrackLength[3], 4500);
    EXPECT_EQ(TrackStart[0], 0);
    EXPECT_EQ(TrackLength[4], 0);
}

TEST_F(Table, MarksFromTheControlNibble) {
    struct Case {
        uint8_t Control;
        const char* Copy;
        bool Data;
    };
    for (Case c : {Case{0x00, " X!", false}, Case{0x20, "   ", false}, Case{0x40, " X!", true},
                   Case{0x60, "   ", true}, Case{0x50, " X!", false}, Case{0x80, " X!", false},
                   Case{0xC0, " X!", false}, Case{0x70, "   ", false}, Case{0x4F, " X!", true}}) {
        fake::Reset();
        Machine.Disc = fake::AudioDisc({100});
        Machine.Disc.Tracks[0].Control = c.Control;
        std::string line = List();
        EXPECT_EQ(line.substr(39, 3), c.Copy) << int(c.Control);
        EXPECT_EQ(line.substr(42, 3), c.Data ? " D!" : "   ") << int(c.Control);
        if (c.Data) {
            EXPECT_EQ(fake::AttributeOf(" D!"), 0x8C) << "blinking light red";
            EXPECT_EQ(fake::AttributeOf("   WAV"), 0x0E) << "steady yellow after the mark";
        }
    }
}

// A drive that answers more than 99 tracks must not push the tables past
// their last slot; nothing is listed for such tracks.
TEST_F(Table, TrackNumbersAbove99AreNotListed) {
    Machine.Disc = fake::AudioDisc(std::vector<int32_t>(120, 20));
    std::string text = List();
    EXPECT_NE(text.find("Tr 99"), std::string::npos);
    EXPECT_EQ(text.find("Tr100"), std::string::npos);
    EXPECT_EQ(TrackLength[99], 20) << "track 99 still ends where track 100 starts";
}

// A failed query in the middle leaves start -150: the track before it gets a
// negative length, shown as a negative size and a time that says "no time".
TEST_F(Table, FailedTrackQueryGivesANegativeLength) {
    Machine.Disc = fake::AudioDisc({300, 300, 300});
    Machine.Disc.Tracks.erase(Machine.Disc.Tracks.begin() + 1);  // track 2 does not answer
    std::string text = List();
    EXPECT_NE(text.find("Tr  1   Start  0:02:00   L\x84nge --:--:-- X!      WAV   -344 KByte\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Tr  2   Start  0:00:00   L\x84nge "), std::string::npos) << text;
    EXPECT_EQ(TrackLength[1], -150);
}

// A session's last track ends at its lead-out, which reads no more than the
// next session's lead-in, whatever either session holds; a track that only
// seems to end there keeps every sector. A disc of one session costs one
// read a track long enough to hold a session's end, and none for the rest.
TEST_F(Table, ATrackEndsWhereItsSessionEnds) {
    struct Case {
        const char* Name;
        fake::Disc Disc;
        std::vector<int32_t> Lengths;
        int Reads;
    };
    fake::Disc dataEndsTheFirst = fake::SessionDisc({{1000, 500}, {300}});
    dataEndsTheFirst.Tracks[1].Control = 0x40;
    fake::Disc dataBehindAudio = fake::AudioDisc({1000, 11900, 300});
    dataBehindAudio.Tracks[2].Control = 0x40;
    fake::Disc deaf = fake::AudioDisc({1000, 11900, 300});
    deaf.Unreadable = {{0, 20000}};
    fake::Disc scratched = fake::AudioDisc({1000, 11900, 300});
    scratched.FailingSectors[1000 + 11900 - 4650] = -1;  // where a lead-in would begin
    for (const Case& c : {
             // The lead-in fails, the track's last sector reads, the lead-out fails.
             Case{"Enhanced CD", fake::EnhancedDisc({1000, 500}, 300), {1000, 500, 300}, 4 + 1 + 4},
             Case{"audio in the second session",
                  fake::SessionDisc({{1000, 500}, {300}}),
                  {1000, 500, 300},
                  9},
             Case{"a data track ends the first session", dataEndsTheFirst, {1000, 500, 300}, 9},
             // Behind the second session, the first session's lead-out would
             // lie inside its own audio, which reads.
             Case{"three sessions",
                  fake::SessionDisc({{1000, 500}, {7000}, {300}}),
                  {1000, 500, 7000, 300},
                  9 + 4 + 1 + 1 + 1 + 4},
             Case{"one session, data behind the audio", dataBehindAudio, {1000, 11900, 300}, 1},
             Case{"one session of long tracks",
                  fake::AudioDisc({12000, 6901, 300}),
                  {12000, 6901, 300},
                  2},
             Case{"tracks too short to end a session",
                  fake::AudioDisc({6900, 6900, 300}),
                  {6900, 6900, 300},
                  0},
             Case{"a drive that reads nothing there", deaf, {1000, 11900, 300}, 4 + 4 + 4},
             Case{"one unreadable sector where a lead-in would begin",
                  scratched,
                  {1000, 11900, 300},
                  4 + 1 + 1 + 1 + 1},
         }) {
        SCOPED_TRACE(c.Name);
        fake::Reset();
        Machine.Disc = c.Disc;
        List();
        for (size_t i = 0; i < c.Lengths.size(); ++i) {
            EXPECT_EQ(TrackLength[i + 1], c.Lengths[i]) << "track " << i + 1;
        }
        EXPECT_EQ(Machine.ReadCount, c.Reads);
    }
    fake::Reset();
    Machine.Disc = fake::EnhancedDisc({1000, 500}, 300);
    EXPECT_NE(List().find("Tr  2   Start  0:15:25   L\x84nge  0:06:50 X!      WAV   1148 KByte\r\n"
                          "Tr  3   Start  2:54:00   L\x84nge  0:04:00 X! "),
              std::string::npos);
}

TEST_F(Table, FirstAboveLastListsOnlyTheLegend) {
    Machine.Disc = fake::AudioDisc({100});
    Machine.Disc.First = 5;
    Machine.Disc.Last = 3;
    EXPECT_EQ(List(), Legend);
}

}  // namespace
