// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a CUE sheet into the files and tracks it describes. Only the sheet
// is read here; where the sectors land on the disc is cue_image's business.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CUE_CUE_SHEET_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CUE_CUE_SHEET_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/track_mode.h"

namespace cdrom {

enum class FileKind {
    Binary,
    Motorola,  // raw sectors with 16-bit words byte-swapped
    Audio,     // a sound file (WAVE, AIFF, FLAC, Ogg, MP3) decoded to CD audio
};

struct CueFile {
    std::string Name;  // as the sheet writes it
    FileKind Kind;
    int Line;
};

// A place in one of the sheet's files, in sectors from the file's start.
struct FilePlace {
    size_t File = 0;
    int64_t Sector = -1;  // -1: not given
};

struct CueTrack {
    int Number;
    TrackMode Mode;
    uint8_t Control;  // Control* bits from FLAGS and the mode
    FilePlace Begin;  // where its bytes begin: INDEX 00, or INDEX 01
    FilePlace Index1;
    int64_t Pregap = 0;   // silent sectors before the track's file data
    int64_t Postgap = 0;  // silent sectors after it
    int Session = 1;      // REM SESSION nn, as CDRWIN and redump write it
    int Line;
    std::string Title;      // its TITLE, its PERFORMER: empty when the sheet
    std::string Performer;  // gives none
};

struct CueSheet {
    std::vector<CueFile> Files;
    std::vector<CueTrack> Tracks;
    std::string Performer;  // the PERFORMER before the first TRACK
};

// Reads `text`, the sheet decoded to UTF-8. On failure returns false and sets
// `error` to "line N: what is wrong".
bool ParseCueSheet(const std::string& text, CueSheet* sheet, std::string* error);

}  // namespace cdrom

#endif
