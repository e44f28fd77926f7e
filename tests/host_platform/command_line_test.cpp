// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux command line: what is taken off it, what the program gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/process/command_line.h"
#include "platform/host/process/track_words.h"

namespace {

using Words = std::vector<std::string>;

CommandLine Read(const Words& words) {
    std::vector<const char*> argv{"schaufel"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The words the program would get for the line's tracks on a disc whose
// table is not known.
Words Planned(const CommandLine& line) {
    return ProgramWords(PlanTracks(line.Tracks, nullptr));
}

TEST(CommandLine, OptionsAndTheDiscStandAnywhereAmongTheTracks) {
    struct Case {
        Words Given;
        std::string Disc, Output;
        Words Parameters;
    } cases[] = {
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
        // Numbers in any of the program's ways, ranges and lists.
        {{"+2", "$0c", "-o", "o", "$0A"}, "", "o", {"2", "12", "10"}},
        {{"2-3", "a.cue", "5,1"}, "a.cue", "", {"2", "3", "5", "1"}},
        // After --, no word is an option; a disc word is still the disc.
        {{"--", "2", "y.cue"}, "y.cue", "", {"2"}},
        {{"1", "--", "2"}, "", "", {"1", "2"}},
        {{"--"}, "", "", {"0"}},
        // A file or device that is there is the disc, whatever its name.
        {{"3", "/"}, "/", "", {"3"}},
        {{"/proc/self/status"}, "/proc/self/status", "", {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run) << line.Mistake;
        EXPECT_EQ(line.Disc, c.Disc);
        EXPECT_EQ(line.Output, c.Output);
        EXPECT_FALSE(line.ListOnly);
        EXPECT_FALSE(line.HelpPages);
        EXPECT_EQ(Planned(line), c.Parameters);
    }
    // Only no argument at all shows the help pages.
    EXPECT_TRUE(Read({}).HelpPages);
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
        EXPECT_EQ(Planned(line), Words{"0"});
    }
}

TEST(CommandLine, SwitchesRunTogetherAsLetters) {
    struct Case {
        Words Given;
        bool ListOnly, Quiet, NoClobber;
        std::string Output;
    } cases[] = {
        {{"-l"}, true, false, false, ""},
        {{"--list", "1"}, true, false, false, ""},
        {{"3", "-lo", "o"}, true, false, false, "o"},
        {{"-ol", "a.cue"}, false, false, false, "l"},  // -o with the value "l"
        {{"-qn", "--quiet"}, false, true, true, ""},
        {{"--no-clobber", "-nlq"}, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Given));
        const CommandLine line = Read(c.Given);
        EXPECT_EQ(line.Asked, Action::Run) << line.Mistake;
        EXPECT_EQ(line.ListOnly, c.ListOnly);
        EXPECT_EQ(line.Quiet, c.Quiet);
        EXPECT_EQ(line.NoClobber, c.NoClobber);
        EXPECT_EQ(line.Output, c.Output);
    }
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
        {{"-lV"}, Action::Version, ""},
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
        // Words that are no track word name a file that is there, or nothing.
        {{"x"}, Action::Mistake, "'x' is no track, no range of tracks and no file"},
        {{"1", "disc.img"},
         Action::Mistake,
         "'disc.img' is no track, no range of tracks and no file"},
        {{".cue", "2"}, Action::Mistake, "'.cue' is no track, no range of tracks and no file"},
        {{"dev/sr0"}, Action::Mistake, "'dev/sr0' is no track, no range of tracks and no file"},
        {{"--", "-l"}, Action::Mistake, "'-l' is no track, no range of tracks and no file"},
        {{"259", "--help"},
         Action::Mistake,
         "'259' is no track: tracks are 1 to 99, and 0 is every track"},
        {{"-1"}, Action::Mistake, "'-1' is no track: tracks are 1 to 99, and 0 is every track"},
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
        {{"--lis", "--name"}, "", "", "", true, true, {"0"}},
        {{"--lo", "x.log", "--na"}, "", "", "x.log", false, true, {"0"}},
        {{"--output=a=b", "--log=--"}, "", "a=b", "--", false, false, {"0"}},
        // A value is the next word even when it is a track word or --.
        {{"-d", "-1", "2"}, "-1", "", "", false, false, {"2"}},
        {{"--output", "-$0C", "+1"}, "", "-$0C", "", false, false, {"1"}},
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
        EXPECT_EQ(Planned(line), c.Parameters);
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
        {{"--n"}, Action::Mistake, "option '--n' is ambiguous: '--no-clobber' or '--names'"},
        {{"--q", "--V"}, Action::Mistake, "unknown option '--V'"},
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

}  // namespace
