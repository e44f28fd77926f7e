// SPDX-License-Identifier: GPL-3.0-or-later
// The names a disc gives itself and its tracks: a sheet's TITLE and
// PERFORMER, CD-TEXT through libcdio. They name files only, so a sheet full
// of them must lay out the same disc as one without.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/host/cue/cue_image.h"
#include "platform/host/cue/cue_sheet.h"
#include "platform/host/toc/toc_image.h"

using cdrom::DiscError;

namespace {

// Widens ASCII to UTF-16 little-endian behind a byte order mark: character i has its low byte at 2
// + 2 * i and its high byte, always zero, right after. Input must be ASCII, since a UTF-8 sequence
// would become one unit per byte. Callers patch low bytes afterwards to get letters up to U+00FF.
std::string Utf16Le(const std::string& utf8Ascii) {
    std::string out = "\xFF\xFE";
    for (char c : utf8Ascii) {
        out += c;
        // Appended as a char: as a string literal, "\0" would count as empty and add nothing.
        out += '\0';
    }
    return out;
}

TEST(DiscLabels, SheetNamesTheDiscAndEachTrack) {
    fixture::Folder folder;
    // The third argument is the length in sectors: 30, enough for track 3, which starts at sector
    // 20.
    folder.WriteBin("d.bin", 30, 30);
    const std::string sheet =
        "REM COMMENT \"ExactAudioCopy v1.6\"\r\n"
        "PERFORMER \"The Band\"\r\n"
        "TITLE \"The Album\"\r\n"
        "FILE \"d.bin\" BINARY\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"Opening, Part 1\"\r\n"
        "    PERFORMER \"The Band\"\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n"
        "    PERFORMER Guest Star\r\n"
        "    INDEX 01 00:00:10\r\n"
        "  TRACK 03 AUDIO\r\n"
        "    TITLE Closing\r\n"
        "    INDEX 00 00:00:18\r\n"
        "    INDEX 01 00:00:20\r\n";
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(folder.WriteText("d.cue", sheet), &error, &notes);
    ASSERT_TRUE(disc) << error;
    const cdrom::DiscLabels labels = disc->Labels();
    EXPECT_EQ(labels.Performer, "The Band");
    // Labels are indexed by track number, so three tracks need four entries and entry 0 belongs to
    // no track. The assertion also guards the indexing below.
    ASSERT_EQ(labels.Tracks.size(), 4u);
    EXPECT_EQ(labels.Tracks[1].Title, "Opening, Part 1");
    EXPECT_EQ(labels.Tracks[1].Performer, "The Band");
    // Track 2 has no TITLE and stays unnamed; it does not take over the disc's title.
    EXPECT_EQ(labels.Tracks[2].Title, "");
    // Without quotes the name runs on past the space, to the end of the line.
    EXPECT_EQ(labels.Tracks[2].Performer, "Guest Star");
    EXPECT_EQ(labels.Tracks[3].Title, "Closing");
    EXPECT_TRUE(labels.Vendor.empty());
    const cdrom::TableOfContents* contents;
    // The pointer has no value until this call succeeds, so a failure must end the test here.
    ASSERT_EQ(disc->Contents(false, &contents), DiscError::None);
    // Unlike the labels, this table counts from zero: entry 2 is track 3. Its start is INDEX 01 at
    // frame 20, not the gap's INDEX 00 at frame 18.
    EXPECT_EQ(contents->Tracks[2].Start, 20);
}

TEST(DiscLabels, UtfSixteenSheetGivesUtf8Names) {
    fixture::Folder folder;
    folder.WriteBin("d.bin", 30, 5);
    // "Bjørk": the ø (U+00F8) goes in as one UTF-16 unit.
    std::string sheet = Utf16Le(
        "PERFORMER \"Bj_rk\"\r\nFILE \"d.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
        "    TITLE \"J_ga\"\r\n    INDEX 01 00:00:00\r\n");
    // Character 13 is the underscore in Bj_rk, after PERFORMER, a space, the quote and two
    // letters. Only the low byte changes, so the unit becomes 00F8h. Any edit to the sheet text
    // before an underscore shifts these offsets.
    sheet[2 + 2 * 13] = '\xF8';
    // Character 70: the first three lines take 19 + 21 + 18 = 58 with their line ends, and the
    // underscore in J_ga is 12 further on. The unit becomes U+00F3.
    sheet[2 + 2 * 70] = '\xF3';
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenCueImage(folder.WriteText("d.cue", sheet), &error, &notes);
    ASSERT_TRUE(disc) << error;
    // U+00F8 is C3 B8 in UTF-8. The hex escape ends by itself because the r after it is no hex
    // digit; a letter from a to f there would be swallowed.
    EXPECT_EQ(disc->Labels().Performer, "Bj\xC3\xB8rk");
    // at() throws if the track entry is missing, which fails the test instead of reading out of
    // range.
    EXPECT_EQ(disc->Labels().Tracks.at(1).Title, "J\xC3\xB3ga");
}

TEST(DiscLabels, RealEacSheetNamesEveryTrackAndItsPerformer) {
    // EAC repeats the disc's performer in every track: the names must still
    // be told apart from a guest's.
    std::ifstream file(std::string(FIXTURES) + "/sheets/pathological_eac.cue", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    cdrom::CueSheet sheet;
    std::string error;
    // The parser gets the text alone, without a path, so the sheet needs no audio file beside it.
    ASSERT_TRUE(cdrom::ParseCueSheet(text.str(), &sheet, &error)) << error;
    EXPECT_EQ(sheet.Performer, "Iggy Azalea");
    // If the fixture could not be opened the text is empty, and the test stops here at the latest,
    // before entry 16 is touched.
    ASSERT_EQ(sheet.Tracks.size(), 17u);
    EXPECT_EQ(sheet.Tracks[1].Title, "Don't Need Y'all");
    // A parsed sheet's tracks count from zero, so entry 16 is the seventeenth and last.
    EXPECT_EQ(sheet.Tracks[16].Title, "Bounce (Jester Remix)");
    for (const cdrom::CueTrack& track : sheet.Tracks) {
        EXPECT_EQ(track.Performer, "Iggy Azalea") << track.Number;
    }
}

TEST(DiscLabels, CdTextOfATocImage) {
    fixture::Folder folder;
    // 40 sectors for both tracks: 25 for the first, then 15 from frame 25 on.
    folder.WriteBin("t.bin", 30, 40);
    const std::string toc = folder.WriteText("t.toc",
                                             "CD_DA\n"
                                             "CD_TEXT {\n"
                                             "  LANGUAGE_MAP { 0 : EN }\n"
                                             "  LANGUAGE 0 {\n"
                                             "    TITLE \"The Album\"\n"
                                             "    PERFORMER \"The Band\"\n"
                                             "  }\n"
                                             "}\n"
                                             "TRACK AUDIO\n"
                                             "CD_TEXT {\n"
                                             "  LANGUAGE 0 {\n"
                                             "    TITLE \"First Song\"\n"
                                             "    PERFORMER \"The Band\"\n"
                                             "  }\n"
                                             "}\n"
                                             "FILE \"t.bin\" 00:00:00 00:00:25\n"
                                             "TRACK AUDIO\n"
                                             "CD_TEXT {\n"
                                             "  LANGUAGE 0 {\n"
                                             "    TITLE \"Second Song\"\n"
                                             "    PERFORMER \"A Guest\"\n"
                                             "  }\n"
                                             "}\n"
                                             "FILE \"t.bin\" 00:00:25 00:00:15\n");
    std::string error;
    std::vector<std::string> notes;
    auto disc = cdrom::OpenTocImage(toc, &error, &notes);
    ASSERT_TRUE(disc) << error;
    const cdrom::DiscLabels labels = disc->Labels();
    EXPECT_EQ(labels.Performer, "The Band");
    // Two tracks and the unused entry 0, the same numbering as for a cue sheet.
    ASSERT_EQ(labels.Tracks.size(), 3u);
    EXPECT_EQ(labels.Tracks[1].Title, "First Song");
    EXPECT_EQ(labels.Tracks[2].Title, "Second Song");
    EXPECT_EQ(labels.Tracks[2].Performer, "A Guest");
    EXPECT_TRUE(labels.Vendor.empty()) << "an image has no drive";
}

}  // namespace
