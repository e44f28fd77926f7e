// SPDX-License-Identifier: GPL-3.0-or-later
// The track words of the Linux command line, and the plain numbers they
// come to on a disc, which the program then reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/track_data.h"
#include "platform/host/process/parameters.h"
#include "platform/host/process/track_words.h"
#include "run/track_selection.h"

namespace {

using Words = std::vector<std::string>;

// A disc of tracks `first` to `last`.
cdrom::TableOfContents Disc(int first, int last) {
    cdrom::TableOfContents contents;
    contents.FirstTrack = static_cast<uint8_t>(first);
    for (int track = first; track <= last; ++track) {
        contents.Tracks.push_back(cdrom::TrackEntry{(track - first) * 1000, 0});
    }
    contents.LeadOut = (last - first + 1) * 1000;
    return contents;
}

TrackChoice Choose(const Words& words) {
    TrackChoice choice;
    for (const std::string& word : words) {
        std::string mistake;
        EXPECT_EQ(ReadTrackWord(word, &choice, &mistake), TrackWord::Tracks) << word << mistake;
    }
    return choice;
}

TEST(TrackWords, ComeToEachTrackOnceInTheOrderNamed) {
    const cdrom::TableOfContents three = Disc(1, 3);
    const cdrom::TableOfContents twelve = Disc(1, 12);
    const cdrom::TableOfContents boxSet = Disc(3, 5);  // a later disc of a set
    const cdrom::TableOfContents single = Disc(2, 2);
    struct Case {
        Words Given;
        const cdrom::TableOfContents* Contents;
        Words Program;
        Words Missing;
    } cases[] = {
        {{}, &three, {"0"}, {}},
        {{"2-3"}, &three, {"2", "3"}, {}},
        {{"2,3"}, &three, {"2", "3"}, {}},
        {{"3", "1-2", "2", "3,1"}, &three, {"3", "1", "2"}, {}},
        {{"10-", "$0A-$0B", "2,4-5"}, &twelve, {"10", "11", "12", "2", "4", "5"}, {}},
        {{"0", "2"}, &three, {"0"}, {}},
        {{"2", "0"}, &three, {"0"}, {}},
        // What the disc lacks is named, a run of tracks in one line.
        {{"4"}, &three, {}, {"no track 4 on the disc, which has tracks 1 to 3"}},
        {{"2", "3-7", "9"},
         &three,
         {"2", "3"},
         {"no tracks 4 to 7 on the disc, which has tracks 1 to 3",
          "no track 9 on the disc, which has tracks 1 to 3"}},
        {{"5-", "4", "4"},
         &three,
         {},
         {"no track 5 or later on the disc, which has tracks 1 to 3",
          "no track 4 on the disc, which has tracks 1 to 3"}},
        {{"1-", "0"}, &boxSet, {"0"}, {"no tracks 1 to 2 on the disc, which has tracks 3 to 5"}},
        {{"2-4"}, &boxSet, {"3", "4"}, {"no track 2 on the disc, which has tracks 3 to 5"}},
        {{"1", "2"}, &single, {"2"}, {"no track 1 on the disc, which has track 2 only"}},
        // Without the disc's table every track named stands.
        {{"97-", "5"}, nullptr, {"97", "98", "99", "5"}, {}},
        {{}, nullptr, {"0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const TrackPlan plan = PlanTracks(Choose(c.Given), c.Contents);
        EXPECT_EQ(ProgramWords(plan), c.Program);
        EXPECT_EQ(plan.Missing, c.Missing);
    }
}

TEST(TrackWords, ANumberNoDiscHasIsAMistakeAndAnyOtherWordNone) {
    struct Case {
        const char* Word;
        TrackWord Kind;
        const char* Mistake;
    } cases[] = {
        {"100", TrackWord::Mistake, "'100' is no track: tracks are 1 to 99, and 0 is every track"},
        {"259", TrackWord::Mistake, "'259' is no track: tracks are 1 to 99, and 0 is every track"},
        {"$100", TrackWord::Mistake,
         "'$100' is no track: tracks are 1 to 99, and 0 is every track"},
        {"-1", TrackWord::Mistake, "'-1' is no track: tracks are 1 to 99, and 0 is every track"},
        {"1,300", TrackWord::Mistake,
         "'300' in '1,300' is no track: tracks are 1 to 99, and 0 is every track"},
        {"0-3", TrackWord::Mistake, "'0-3' is no range of tracks: tracks are 1 to 99"},
        {"98-100", TrackWord::Mistake, "'98-100' is no range of tracks: tracks are 1 to 99"},
        {"3-1", TrackWord::Mistake, "'3-1' runs backwards: a range is written lowest first, '1-3'"},
        {"2,5-4", TrackWord::Mistake,
         "'5-4' in '2,5-4' runs backwards: a range is written lowest first, '4-5'"},
        // No track word: perhaps a file's name.
        {"x", TrackWord::NoTracks, ""},
        {"1,x", TrackWord::NoTracks, ""},
        {"300,x", TrackWord::NoTracks, ""},
        {"1,,2", TrackWord::NoTracks, ""},
        {"1,", TrackWord::NoTracks, ""},
        {",2", TrackWord::NoTracks, ""},
        {"1-2-3", TrackWord::NoTracks, ""},
        {"-3", TrackWord::Mistake, "'-3' is no track: tracks are 1 to 99, and 0 is every track"},
        {"+1-3", TrackWord::NoTracks, ""},
        {"1--3", TrackWord::NoTracks, ""},
        {"1-3.cue", TrackWord::NoTracks, ""},
        {"", TrackWord::NoTracks, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word);
        TrackChoice choice;
        std::string mistake;
        EXPECT_EQ(ReadTrackWord(c.Word, &choice, &mistake), c.Kind);
        EXPECT_EQ(mistake, c.Mistake);
        // A word that is not read whole adds nothing.
        EXPECT_TRUE(choice.Spans.empty());
        EXPECT_FALSE(choice.Every);
    }
}

// The command line tells numbers from other words by a reading of its own;
// it must be the program's, which the words of one number, as DOS reads
// them, lead to.
TEST(TrackWords, ReadNumbersAsTheProgramDoes) {
    for (const char* word :
         {"7",          "+7",          "-1",         "-0",         "300",         "$0C",
          "$0c",        "-$10",        "$FFFFFFFF",  "$ffffffff",  "2147483647",  "-2147483648",
          "2147483648", "-2147483649", "4294967296", "$100000000", "$0000000001", "0000000000012",
          "1x",         "3.5",         "Track",      "+",          "$",           "-$",
          "",           "0C",          "$G",         "1-3",        "2,3",         "+-1",
          "$$1",        "12 ",         "0",          "256",        "$100",        "-256",
          "512",        "$ff00",       "99",         "$63",        "$64"}) {
        SCOPED_TRACE(word);
        uint16_t errorPosition;
        const uint32_t value = static_cast<uint32_t>(ConvertParameter(word, &errorPosition));
        EXPECT_EQ(IsNumberWord(word), errorPosition == 0);
        if (errorPosition != 0) {
            continue;
        }
        TrackChoice choice;
        std::string mistake;
        const TrackWord kind = ReadTrackWord(word, &choice, &mistake);
        EXPECT_EQ(kind, value <= MaxTrackNumber ? TrackWord::Tracks : TrackWord::Mistake);
        if (kind == TrackWord::Tracks) {
            const Words expected = {std::to_string(value)};
            EXPECT_EQ(ProgramWords(PlanTracks(choice, nullptr)), expected);
        }
    }
}

// The words handed to the program must select exactly the planned tracks,
// in their order, as the program reads them.
TEST(TrackWords, TheProgramCopiesThePlannedTracks) {
    const cdrom::TableOfContents ninetyNine = Disc(1, 99);
    for (const Words& given : {Words{"0"}, Words{"3", "5", "3"}, Words{"1-99"}, Words{"99-", "1"},
                               Words{"$0C", "7-9,2"}}) {
        SCOPED_TRACE(testing::PrintToString(given));
        const TrackPlan plan = PlanTracks(Choose(given), &ninetyNine);
        Words words = ProgramWords(plan);
        std::vector<char*> argv{const_cast<char*>("schaufel")};
        for (std::string& word : words) {
            argv.push_back(&word[0]);
        }
        SetParameters(static_cast<int>(argv.size()), argv.data());
        ParseTrackSelection();
        if (plan.Every) {
            EXPECT_EQ(RequestCount, AllTracks);
            continue;
        }
        std::vector<int> selected;
        for (int slot = 1; slot <= RequestCount; ++slot) {
            selected.push_back(TrackList[slot]);
        }
        EXPECT_EQ(selected, plan.Tracks);
    }
    SetParameters(0, nullptr);
}

}  // namespace
