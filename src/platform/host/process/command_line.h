// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux command line, `schaufel [OPTION]... [DISC] [TRACK]...`: the
// options and the disc are taken off it, and what is left becomes the
// program's parameters, the track numbers it reads as on DOS.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_COMMAND_LINE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_COMMAND_LINE_H

#include <string>
#include <vector>

// What the command line asks the program to do.
enum class Action {
    Run,      // the program, with Parameters
    Help,     // -h, --help: the usage text
    Version,  // --version
    Mistake,  // a usage error, told in Mistake
};

struct CommandLine {
    Action Asked = Action::Run;
    std::string Disc;    // empty: SCHAUFEL_CDROM, else /dev/cdrom
    std::string Output;  // the folder for the track files; empty: the current one
    bool ListOnly = false;
    std::string Log;          // --log: the rip log's file, "-" standard error; empty: none
    std::string AccurateRip;  // --accuraterip: a dBAR file to judge the tracks by
    bool Names = false;       // --names: track files named by their titles
    // The words the program gets: the track numbers as given; "0" (every
    // track) when there are arguments but none of them is a track; none at
    // all (the help pages) only without any argument.
    std::vector<std::string> Parameters;
    std::string Mistake;             // what is wrong, naming the word
    std::vector<std::string> Notes;  // a line each for standard error
};

// Reads argv[1] to argv[argc - 1] in order: `--` ends the options; a word
// that starts with `-` and is no number is an option, as getopt_long reads
// it (options.h has them all); one that ends in .cue, .bin, .toc or .nrg
// (any case) or starts with /dev/ is the disc; everything else a track
// number. The first --help or --version, or the first mistake, ends the
// reading.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// Whether the program, given `parameters`, copies track `track` when the
// disc has it, read as the program reads them: every track when the first
// is 0 (or no number), else the tracks the first 99 name.
bool CopiesTrack(const std::vector<std::string>& parameters, int track);

#endif
