// SPDX-License-Identifier: GPL-3.0-or-later
// -l with --names: the names a rip would give the track files, listed
// below the table on standard output, where a user who pipes or keeps the
// table finds them with it.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_FILE_LISTING_H
#define KLANGSCHAUFEL_PLATFORM_HOST_PROCESS_FILE_LISTING_H

#include <stdint.h>

// The program lists the track files' names at its end.
void ListTrackFilesAtEnd();

// At the program's end, once the terminal has its own modes back: when
// asked for, the run ends with `code` 0 and the disc's table was read, an
// empty line, then one line a track, "Track 01  01 - Intro.wav", the name
// with the output folder in front.
void PrintTrackFiles(uint8_t code);

#endif
