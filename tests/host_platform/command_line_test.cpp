// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux command line: what is taken off it, what the program gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/track_data.h"
#include "platform/host/process/command_line.h"
#include "platform/host/process/parameters.h"
#include "run/track_selection.h"

namespace {

using Words = std::vector<std::string>;

CommandLine Read(const Words& words) {
    std::vector<const char*> argv{"schaufel"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, OptionsAndTheDiscStandAnywhereAmongTheTracks) {
    struct Case {
        Words Given;
        std::string Disc, Output;
        Words Parameters;
    } cases[] = {
        {{}, "", "", {}},  // the help pages
        {{"album.cue"}, "album.cue", "", {"0"}},
        {{"1", "ALBUM.CUE", "3"}, "ALBUM.CUE", "", {"1", "3"}},
        {{"x.Bin"}, "x.Bin", "", {"0"}},
        {{"a.toc", "2"}, "a.toc", "", {"2"}},
        {{"5", "a.nrg"}, "a.nrg", "", {"5"}},
        {{"/dev/sr0", "7"}, "/dev/sr0", "", {"7"}},
        {{"2", "-d", "my disc", "4"}, "my disc", "", {"2", "4"}},
        {{"--disc", "-l", "1"}, "-l", "", {"1"}},  // a value is the next word, whatever it is
        {{"--disc=a.img", "--output=out", "9"}, "a.img", "out", {"9"}},
        {{"-o", "rip", "x.cue"}, "x.cue", "rip", {"0"}},
        {{"-orip", "-dx.img", "1"}, "x.img", "rip", {"1"}},
        {{"--output", "a b", "3", "x.cue"}, "x.cue", "a b", {"3"}},
        {{"-o", "out"}, "", "out", {"0"}},
        // Numbers stay numbers, however they start.
        {{"-1", "+2", "-$0C", "$0c"}, "", "", {"-1", "+2", "-$0C", "$0c"}},
        // After --, no word is an option; a disc word is still the disc.
        {{"--", "-l", "-x", "y.cue"}, "y.cue", "", {"-l", "-x"}},
        {{"1", "--", "--", "2"}, "", "", {"1", "--", "2"}},
        {{"--"}, "", "", {"0"}},
        // A word that only looks like the start of a disc's name is a track.
        {{".cue", "dev/sr0"}, "", "", {".cue", "dev/sr0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run) << line.Mistake;
        EXPECT_EQ(line.Disc, c.Disc);
        EXPECT_EQ(line.Output, c.Output);
        EXPECT_FALSE(line.ListOnly);
        EXPECT_EQ(line.Parameters, c.Parameters);
    }
}

TEST(CommandLine, WhatIsRecordedOfTheRip) {
    struct Case {
        Words Given;
        std::string Log, AccurateRip;
        bool Names;
        std::string Disc;
    } cases[] = {
        {{"--log", "rip.log", "a.cue"}, "rip.log", "", false, "a.cue"},
        {{"--log=-", "a.cue"}, "-", "", false, "a.cue"},
        // The database's files end in .bin: as a value it is no disc.
        {{"--accuraterip", "dBAR-003-00000033-000000a6-06000003.bin", "a.cue"},
         "",
         "dBAR-003-00000033-000000a6-06000003.bin",
         false,
         "a.cue"},
        {{"a.cue", "--names", "--accuraterip=x.bin", "--log", "l"}, "l", "x.bin", true, "a.cue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run) << line.Mistake;
        EXPECT_EQ(line.Log, c.Log);
        EXPECT_EQ(line.AccurateRip, c.AccurateRip);
        EXPECT_EQ(line.Names, c.Names);
        EXPECT_EQ(line.Disc, c.Disc);
        EXPECT_EQ(line.Parameters, Words{"0"});
    }
}

TEST(CommandLine, ListingAsksForATrackNoDiscHas) {
    for (const Words& given :
         {Words{"-l"}, Words{"--list", "1", "x"}, Words{"3", "-lo", "o"}, Words{"-ol", "a.cue"}}) {
        SCOPED_TRACE(testing::PrintToString(given));
        const CommandLine line = Read(given);
        EXPECT_EQ(line.Asked, Action::Run);
        EXPECT_EQ(line.ListOnly, (given != Words{"-ol", "a.cue"}));
        if (line.ListOnly) {
            EXPECT_EQ(line.Parameters, (Words{"100"}));
            EXPECT_TRUE(line.Notes.empty());
        }
    }
    // -ol is -o with the value "l".
    EXPECT_EQ(Read({"-ol", "a.cue"}).Output, "l");
}

TEST(CommandLine, HelpVersionAndMistakesInTheOrderMet) {
    struct Case {
        Words Given;
        Action Asked;
        std::string Mistake;
    } cases[] = {
        {{"--help"}, Action::Help, ""},
        {{"1", "-h", "-v"}, Action::Help, ""},
        {{"-lh"}, Action::Help, ""},
        {{"--version", "--bogus"}, Action::Version, ""},
        {{"x.cue", "--version", "-h"}, Action::Version, ""},
        {{"-v", "--help"}, Action::Mistake, "unknown option '-v'"},
        {{"-Q"}, Action::Mistake, "unknown option '-Q'"},
        {{"--helpme"}, Action::Mistake, "unknown option '--helpme'"},
        {{"--list=2"}, Action::Mistake, "option '--list' takes no value"},
        {{"--help=x"}, Action::Mistake, "option '--help' takes no value"},
        {{"-lv"}, Action::Mistake, "unknown option '-v' in '-lv'"},
        {{"-"}, Action::Mistake, "unknown option '-'"},
        {{"--1"}, Action::Mistake, "unknown option '--1'"},
        {{"1", "-d"}, Action::Mistake, "option '-d' needs a disc"},
        {{"--disc="}, Action::Mistake, "option '--disc' needs a disc"},
        {{"--output"}, Action::Mistake, "option '--output' needs a folder"},
        {{"-o", ""}, Action::Mistake, "option '-o' needs a folder"},
        {{"a.cue", "b.cue"}, Action::Mistake, "two discs, 'a.cue' and 'b.cue'"},
        {{"-d", "/dev/sr0", "/dev/sr1"}, Action::Mistake, "two discs, '/dev/sr0' and '/dev/sr1'"},
        {{"-o", "a", "--output=b"}, Action::Mistake, "two output folders, 'a' and 'b'"},
        {{"--log"}, Action::Mistake, "option '--log' needs a file"},
        {{"--accuraterip="}, Action::Mistake, "option '--accuraterip' needs a file"},
        {{"--log=a", "--log", "b"}, Action::Mistake, "two files for '--log', 'a' and 'b'"},
        {{"--names=yes"}, Action::Mistake, "option '--names' takes no value"},
        {{"--namez"}, Action::Mistake, "unknown option '--namez'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, c.Asked);
        EXPECT_EQ(line.Mistake, c.Mistake);
    }
}

// What getopt_long gives every GNU program: a long option by any start
// only it has, its value after = or in the next word, letters run together.
TEST(CommandLine, ReadsOptionsAsGetoptLongDoes) {
    struct Case {
        Words Given;
        std::string Disc, Output, Log;
        bool ListOnly, Names;
        Words Parameters;
    } cases[] = {
        {{"--out=o", "--di", "a.img"}, "a.img", "o", "", false, false, {"0"}},
        {{"--o", "o", "--d=a.img", "3"}, "a.img", "o", "", false, false, {"3"}},
        {{"--lis", "--name"}, "", "", "", true, true, {"100"}},
        {{"--lo", "x.log", "--n"}, "", "", "x.log", false, true, {"0"}},
        {{"--output=a=b", "--log=--"}, "", "a=b", "--", false, false, {"0"}},
        // A value is the next word even when it is a track word or --.
        {{"-d", "-1", "2"}, "-1", "", "", false, false, {"2"}},
        {{"--output", "-$0C", "-1"}, "", "-$0C", "", false, false, {"-1"}},
        {{"-o", "--", "1"}, "", "--", "", false, false, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run) << line.Mistake;
        EXPECT_EQ(line.Disc, c.Disc);
        EXPECT_EQ(line.Output, c.Output);
        EXPECT_EQ(line.Log, c.Log);
        EXPECT_EQ(line.ListOnly, c.ListOnly);
        EXPECT_EQ(line.Names, c.Names);
        EXPECT_EQ(line.Parameters, c.Parameters);
    }
}

TEST(CommandLine, TellsWhatGetoptLongCouldNotRead) {
    struct Case {
        Words Given;
        Action Asked;
        std::string Mistake;
    } cases[] = {
        {{"--he"}, Action::Help, ""},
        {{"--v", "-x"}, Action::Version, ""},
        {{"--l", "x.log"}, Action::Mistake, "option '--l' is ambiguous: '--list' or '--log'"},
        {{"--l=x.log"}, Action::Mistake, "option '--l' is ambiguous: '--list' or '--log'"},
        {{"--li=2"}, Action::Mistake, "option '--list' takes no value"},
        {{"--acc"}, Action::Mistake, "option '--accuraterip' needs a file"},
        {{"--out="}, Action::Mistake, "option '--output' needs a folder"},
        {{"-lo"}, Action::Mistake, "option '-o' needs a folder"},
        {{"--=x"}, Action::Mistake, "unknown option '--=x'"},
        {{"--lists"}, Action::Mistake, "unknown option '--lists'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, c.Asked);
        EXPECT_EQ(line.Mistake, c.Mistake);
    }
    // A reading that ended inside a word of letters leaves nothing behind
    // for the next one.
    EXPECT_EQ(Read({"-hl"}).Asked, Action::Help);
    EXPECT_FALSE(Read({"2"}).ListOnly);
}

TEST(CommandLine, WordsThatAreNoNumberKeepTheirMeaningAndAreNamed) {
    struct Case {
        Words Given;
        Words Notes;
    } cases[] = {
        {{"1-3"}, {"'1-3' is no track number: copying all tracks"}},
        {{"2,3", "x"}, {"'2,3' is no track number: copying all tracks"}},
        {{"1", "x", "$G", "2"},
         {"'x' is no track number: passed over", "'$G' is no track number: passed over"}},
        // 4294967296 needs more than 32 bits.
        {{"4294967296"}, {"'4294967296' is no track number: copying all tracks"}},
        // Every track already: the words after the first do not count.
        {{"0", "x"}, {}},
        {{"256", "x"}, {}},
        {{"-1", "99", "257", "$ff"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run);
        EXPECT_EQ(line.Parameters, c.Given);
        EXPECT_EQ(line.Notes, c.Notes);
    }
}

// The command line tells numbers from other words by a reading of its own;
// it must be the program's, which decides what a word finally means.
TEST(CommandLine, ReadsNumbersAsTheProgramDoes) {
    for (const char* word :
         {"7",          "+7",          "-1",         "-0",         "300",         "$0C",
          "$0c",        "-$10",        "$FFFFFFFF",  "$ffffffff",  "2147483647",  "-2147483648",
          "2147483648", "-2147483649", "4294967296", "$100000000", "$0000000001", "0000000000012",
          "1x",         "3.5",         "Track",      "+",          "$",           "-$",
          "",           "0C",          "$G",         "1-3",        "2,3",         "+-1",
          "$$1",        "12 ",         "0",          "256",        "$100",        "-256",
          "512",        "$ff00"}) {
        SCOPED_TRACE(word);
        uint16_t errorPosition;
        const uint8_t track = static_cast<uint8_t>(ConvertParameter(word, &errorPosition));
        const bool number = errorPosition == 0;
        // A first word that is no number means every track, and is named;
        // the words after a first one count unless it means every track.
        const CommandLine line = Read({word, "x"});
        if (word[0] == '-' && !number) {
            EXPECT_EQ(line.Asked, Action::Mistake);  // then it is an option
            continue;
        }
        const Words expected =
            !number ? Words{"'" + std::string(word) + "' is no track number: copying all tracks"}
            : track > 0 ? Words{"'x' is no track number: passed over"}
                        : Words{};
        EXPECT_EQ(line.Notes, expected);
    }
}

// Which track files a run may write is settled before the program reads its
// parameters, so the platform's reading of them must be the program's.
TEST(CommandLine, CopiesTheTracksTheProgramSelects) {
    Words hundred(99, "1");
    hundred.push_back("7");  // the program keeps 99 words
    for (const Words& parameters :
         {Words{"0"}, Words{"3", "5", "3"}, Words{"x", "2"}, Words{"256"}, Words{"2", "0", "x"},
          Words{"-1"}, Words{"257", "$0C"}, Words{"100"}, hundred}) {
        std::vector<char*> argv{const_cast<char*>("schaufel")};
        for (const std::string& word : parameters) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        SetParameters(static_cast<int>(argv.size()), argv.data());
        ParseTrackSelection();
        for (int track = 1; track <= MaxTrackNumber; ++track) {
            bool selected = RequestCount == AllTracks;
            for (int slot = 1; slot <= RequestCount && !selected; ++slot) {
                selected = TrackList[slot] == track;
            }
            EXPECT_EQ(CopiesTrack(parameters, track), selected)
                << parameters[0] << " ... (" << parameters.size() << " words), track " << track;
        }
    }
    SetParameters(0, nullptr);
}

}  // namespace
