// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux command line, `schaufel [OPTION]... [DISC] [TRACK]...`: the
// options and the disc are taken off it, and what is left are the track
// words (track_words.h), which become the program's parameters once the
// disc is known.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_COMMAND_LINE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_COMMAND_LINE_H

#include <string>
#include <vector>

#include "platform/host/process/track_words.h"

// What the command line asks the program to do.
enum class Action {
    Run,      // the program, with the track words
    Help,     // -h, --help: the usage text
    Version,  // -V, --version
    Mistake,  // a usage error, told in Mistake
};

struct CommandLine {
    Action Asked = Action::Run;
    std::string Disc;    // empty: SCHAUFEL_CDROM, else /dev/cdrom
    std::string Output;  // the folder for the track files; empty: the current one
    bool ListOnly = false;
    bool Quiet = false;       // -q: nothing on standard output
    bool NoClobber = false;   // -n: no track file replaced
    std::string Log;          // --log: the rip log's file, "-" standard error; empty: none
    std::string AccurateRip;  // --accuraterip: a dBAR file to judge the tracks by
    bool Names = false;       // --names: track files named by their titles
    // No argument at all: the program shows its help pages.
    bool HelpPages = false;
    // What the track words ask for; none of them is every track.
    TrackChoice Tracks;
    std::string Mistake;  // what is wrong, naming the word
};

// Reads argv[1] to argv[argc - 1] in order: `--` ends the options; a word
// that starts with `-` and is no number is an option, as getopt_long reads
// it (options.h has them all); a track word is a track word; one that ends
// in .cue, .bin, .toc or .nrg (any case), starts with /dev/ or names a file
// that is there is the disc; any other word is a mistake. The first --help
// or --version, or the first mistake, ends the reading.
CommandLine ReadCommandLine(int argc, const char* const* argv);

#endif
