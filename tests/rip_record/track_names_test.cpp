// SPDX-License-Identifier: GPL-3.0-or-later
// Track titles as file names, hostile ones above all.
#include <gtest/gtest.h>

#include "platform/host/record/track_names.h"

namespace {

TEST(TrackNames, TitlesBecomeNamesThatStayInTheFolder) {
    const std::string ae = "\xC3\xA4";            // ä, two bytes
    const std::string note = "\xF0\x9D\x84\x9E";  // U+1D11E, four bytes
    const struct {
        const char* Name;
        std::string Title, Performer, DiscPerformer, Expected;
    } cases[] = {
        {"plain", "Coming Home", "", "", "01 - Coming Home.wav"},
        {"performer as the disc's", "Song", "Band", "Band", "01 - Song.wav"},
        {"a guest", "Song", "Guest", "Band", "01 - Guest - Song.wav"},
        {"UTF-8 kept", "K" + ae + "se", "", "", "01 - K" + ae + "se.wav"},
        {"a way out of the folder", "../x", "", "", "01 - _x.wav"},
        {"slashes inside", "AC/DC/x", "", "", "01 - AC_DC_x.wav"},
        {"a hidden file", ".hidden", "", "", "01 - hidden.wav"},
        {"control characters", "a\tb\nc\x1b[31md\x7f", "", "", "01 - a_b_c_[31md_.wav"},
        {"C1 control characters", "x\xC2\x85y", "", "", "01 - x_y.wav"},
        {"no UTF-8 (Latin-1 e acute)", "Caf\xE9", "", "", "01 - Caf_.wav"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "", "", "01 - a__b.wav"},
        {"a performer's slash", "T", "A/B", "C", "01 - A_B - T.wav"},
        {"what Windows refuses", "a\\b:c*d?e\"f<g>h|i", "", "", "01 - a_b_c_d_e_f_g_h_i.wav"},
        {"versteckt: Teil 1?", "versteckt: Teil 1?", "", "", "01 - versteckt_ Teil 1_.wav"},
        {"trailing dots and blanks", "Fin. . ", "Band . ", "X", "01 - Band - Fin.wav"},
        {"a DOS device's name", "CON", "", "", "01 - CON.wav"},
        {"nothing but blanks", "   ", "", "", ""},
        {"nothing left of the title", "...", "Guest", "Band", ""},
        {"no title", "", "Guest", "Band", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TitledTrackName(1, c.Title, c.Performer, c.DiscPerformer), c.Expected) << c.Name;
    }
}

TEST(TrackNames, LongTitlesAreCutToWholeCharactersWithin200Bytes) {
    for (const std::string unit : {std::string("x"), std::string("\xC3\xA4"),
                                   std::string("\xE2\x82\xAC"), std::string("\xF0\x9D\x84\x9E")}) {
        std::string title;
        while (title.size() < 300) {
            title += unit;
        }
        const std::string name = TitledTrackName(7, title, "", "");
        SCOPED_TRACE(unit);
        EXPECT_LE(name.size(), MaxNameBytes);
        EXPECT_GT(name.size(), MaxNameBytes - unit.size());
        ASSERT_EQ(name.substr(0, 5), "07 - ");
        ASSERT_EQ(name.substr(name.size() - 4), ".wav");
        const std::string kept = name.substr(5, name.size() - 9);
        EXPECT_EQ(kept.size() % unit.size(), 0u);
        EXPECT_EQ(title.compare(0, kept.size(), kept), 0);
    }
}

TEST(TrackNames, ANameCutShortEndsInNoDotOrBlank) {
    for (const std::string filler : {std::string("."), std::string(" "), std::string(". ")}) {
        std::string title = std::string(190, 'x');
        while (title.size() < 300) {
            title += filler;
        }
        const std::string name = TitledTrackName(2, title + "end", "", "");
        SCOPED_TRACE(filler);
        EXPECT_EQ(name, "02 - " + std::string(190, 'x') + ".wav");
    }
}

TEST(TrackNames, EqualTitlesStillGiveEveryTrackItsOwnName) {
    EXPECT_NE(TitledTrackName(3, "Intro", "", ""), TitledTrackName(13, "Intro", "", ""));
    const std::string longTitle(400, 'y');
    EXPECT_NE(TitledTrackName(3, longTitle, "", ""), TitledTrackName(4, longTitle + "z", "", ""));
}

}  // namespace
