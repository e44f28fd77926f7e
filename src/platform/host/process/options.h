// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the Linux command line, each named once: the command
// line's reader hands this table to getopt_long and acts on what it finds,
// --help prints it in its order, and the docs test holds the man page to
// what --help prints.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_OPTIONS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_OPTIONS_H

// What the reader does with an option; each is acted on in one place there.
enum class OptionId {
    Disc,
    Output,
    List,
    NoClobber,
    Quiet,
    Log,
    AccurateRip,
    Names,
    Help,
    Version,
};

struct Option {
    OptionId Id;
    const char* Name;   // the long name, after its two dashes
    char Letter;        // the short name, after one dash; 0: none
    const char* Value;  // what --help calls its value (FILE); nullptr: it takes none
    const char* Needs;  // with a Value: what a usage error says is missing without it
    const char* Help;   // --help's lines for it, without their indent
};

inline constexpr Option Options[] = {
    {OptionId::Disc, "disc", 'd', "DISC", "a disc", "read DISC, a CD drive or an image"},
    {OptionId::Output, "output", 'o', "DIR", "a folder",
     "write the track files into DIR (made if missing),\n"
     "not into the current folder"},
    {OptionId::List, "list", 'l', nullptr, nullptr,
     "show the disc's tracks and copy nothing; with\n"
     "--names, the names the files would get below them"},
    {OptionId::NoClobber, "no-clobber", 'n', nullptr, nullptr,
     "replace no track file: one that is there already\n"
     "ends the run before anything is read"},
    {OptionId::Quiet, "quiet", 'q', nullptr, nullptr,
     "write nothing on standard output (errors still\n"
     "go to standard error)"},
    {OptionId::Log, "log", 0, "FILE", "a file",
     "write a rip log to FILE ('-': standard error): the\n"
     "disc, its table of contents and IDs (AccurateRip,\n"
     "freedb, MusicBrainz), then each track's file, how\n"
     "it ended, its CRC32 and AccurateRip checksums"},
    {OptionId::AccurateRip, "accuraterip", 0, "FILE", "a file",
     "check each whole audio track against FILE, the\n"
     "disc's dBAR file from the AccurateRip database\n"
     "(the log names it); the verdicts are in the log,\n"
     "on standard error without --log"},
    {OptionId::Names, "names", 0, nullptr, nullptr,
     "name a track file 'NN - Title.wav' after its title\n"
     "in the sheet or the disc's CD-TEXT, with '_' for\n"
     "what FAT or NTFS refuse (\\ / : * ? \" < > |)"},
    {OptionId::Help, "help", 'h', nullptr, nullptr, "display this help and exit"},
    {OptionId::Version, "version", 'V', nullptr, nullptr, "output version information and exit"},
};

#endif
