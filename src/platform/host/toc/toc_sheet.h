// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a cdrdao .toc file into the tracks it describes and the pieces
// each track is made of. Only the text is read here; where the sectors land
// on the disc is toc_image's business.
//
// Audio in a raw file of a .toc is big-endian, as cdrdao reads and writes
// it; a WAVE file's is little-endian, and SWAP turns either round.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_SHEET_H
#define KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_SHEET_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/track_mode.h"

namespace cdrom {

// One statement that gives a track bytes.
struct TocPiece {
    enum class Kind {
        Zeros,  // SILENCE, ZERO, PREGAP
        File,   // FILE, AUDIOFILE, DATAFILE
    };
    Kind What;
    std::string Name;     // the file, as the text writes it
    bool Sound = false;   // a WAVE, MP3, Ogg or FLAC file, decoded
    bool Swap = false;    // SWAP: the file's samples are the other way round
    uint64_t Offset = 0;  // #offset: bytes before the data (before a WAVE header)
    uint64_t Start = 0;   // bytes into the data
    uint64_t Length = 0;  // bytes (of zeros, or of the file); 0: up to the file's end
    int Line;
};

struct TocTrack {
    TrackMode Mode;
    uint8_t Control;  // Control* bits from the mode and the flags
    std::vector<TocPiece> Pieces;
    // Where INDEX 01 lies: `StartBytes` into the track, or, without a
    // position, at the end of the first `StartAfter` pieces; neither: at 0.
    bool StartGiven = false;
    uint64_t StartBytes = 0;
    size_t StartAfter = 0;
    int Line;
    std::string Title;  // its CD-TEXT, UTF-8; empty when there is none
    std::string Performer;
};

struct TocSheet {
    int FirstTrack = 1;
    std::vector<TocTrack> Tracks;
    std::string Performer;  // the disc's CD-TEXT
};

// Reads `text`. On failure returns false and sets `error` to "line N: what
// is wrong".
bool ParseTocSheet(const std::string& text, TocSheet* sheet, std::string* error);

}  // namespace cdrom

#endif
