// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/process/usage_text.h"

#include "platform/host/process/options.h"

namespace {

// English, as a Unix user looks for it: the screens stay German, and the
// man page renders them.
const char Usage[] =
    "Usage: schaufel [OPTION]... [DISC] [TRACK]...\n"
    "Copy the tracks of an audio CD, from a drive or an image, into WAV files\n"
    "TRACK01.WAV, TRACK02.WAV, ... byte for byte as the disc holds them.\n"
    "\n";

// The text opens with a line break because the last option's line has already ended with one,
// which leaves a blank line between them. What it says of TRACK repeats the rules ReadTrackWord
// and PlanTracks keep, such as '$0C' for 12, so a change there has to be made here too.
const char AfterOptions[] =
    "\n"
    "DISC is a CD-ROM device (/dev/sr0) or an image: a CUE sheet with the files\n"
    "it names (BIN, WAVE, FLAC, ...), a .bin (read through the .cue or .toc of\n"
    "its name beside it, else one track), a .toc or an .nrg file. A word that\n"
    "ends in .cue, .bin, .toc or .nrg, starts with /dev/ or names a file that\n"
    "is there is the disc without -d. Without a disc on the command line,\n"
    "SCHAUFEL_CDROM names it, else /dev/cdrom is read.\n"
    "\n"
    "TRACK is a track number from 1 to 99, decimal or hexadecimal after '$'\n"
    "('$0C' is 12), a range ('2-5', or '3-' up to the disc's last track) or a\n"
    "list of them ('1,3-5'); each track is copied once, in the order first named.\n"
    "0, or no TRACK at all, copies every track. A track the disc lacks is named\n"
    "on standard error. Options, the disc and the tracks may stand in any order;\n"
    "'--' ends the options. A word that is no option, no TRACK and no file is a\n"
    "usage error. Without any argument the program shows its two help pages (in\n"
    "German) instead: Enter turns a page, q leaves them; into a pipe or a file\n"
    "both are written at once.\n"
    "\n"
    "Escape ends the track being copied, which keeps what it holds; Ctrl-C ends\n"
    "the program. Either names the file it cut short on standard error.\n"
    "\n"
    "Exit status:\n"
    "  0    all asked for is done\n"
    "  1    a track was cut short by a read error or by Escape, or the log lost a\n"
    "       line\n"
    "  2    no disc could be opened or read, or the command line is wrong: a track\n"
    "       no disc has, none of the tracks named on the disc, an output folder\n"
    "       that cannot be written, a track file that -n keeps, a log that cannot\n"
    "       be written, a dBAR file that is none, a file the run would both read\n"
    "       and write, or write twice; nothing is read or written then\n"
    "  101  the disk is full\n"
    "  130  Ctrl-C (129 after SIGHUP, 143 after SIGTERM)\n"
    "  3, 4, 5, 150, 152, 162  a file operation failed (MS-DOS error number)\n"
    "\n"
    "Examples:\n"
    "  schaufel album.cue            copy every track of the image\n"
    "  schaufel -o rip /dev/sr0 2-4  copy tracks 2, 3 and 4 of the CD into rip/\n"
    "  schaufel -l --log=- /dev/sr0  show the disc's IDs and its dBAR file's name\n"
    "  schaufel --names --log=rip.log --accuraterip=dBAR-...bin album.cue\n"
    "                                copy, name by title, log and check it\n"
    "\n"
    "The screens are in German: 'man schaufel' renders every text in English\n"
    "(in the source tree: 'man doc/schaufel.1').\n";

// An option's lines as GNU programs lay them out: its letter before its long
// name, its help from column 23 or two blanks after a longer name, and the
// help's further lines two columns in from its first.
std::string OptionLines(const Option& option) {
    // Counted from 0, so the help starts in the 23rd column.
    const size_t helpColumn = 22;
    // Both beginnings are 8 characters long, which lines up the long names whether or not an
    // option has a letter. The explicit std::string makes the `+` append the letter instead of
    // moving a pointer.
    std::string lines =
        option.Letter != 0 ? std::string("  -") + option.Letter + ", --" : "      --";
    lines += option.Name;
    if (option.Value != nullptr) {
        lines = lines + "=" + option.Value;
    }
    // Up to 20 characters are padded to the help column: "--names" without a letter makes 13 and
    // gets 9 blanks. Anything longer gets 2 blanks and pushes its help to the right, so name and
    // help never touch.
    lines.append(lines.size() + 2 <= helpColumn ? helpColumn - lines.size() : 2, ' ');
    // Help has to be a terminated string, not null. It should not end in a line break, as the
    // blanks added after each break would then make a line of their own.
    for (const char* help = option.Help; *help != 0; ++help) {
        lines += *help;
        if (*help == '\n') {
            lines.append(helpColumn + 2, ' ');
        }
    }
    return lines + "\n";
}

}  // namespace

// Puts the text together anew on each call: the opening paragraphs, one entry for each row of the
// option table in the table's order, then the closing paragraphs. A new row in the table shows up
// here without a change to this code.
std::string UsageText() {
    std::string text = Usage;
    for (const Option& option : Options) {
        text += OptionLines(option);
    }
    return text + AfterOptions;
}
