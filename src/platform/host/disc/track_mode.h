// SPDX-License-Identifier: GPL-3.0-or-later
// How a track's sectors are kept in the files a disc is read from: what a
// CUE sheet, a .toc file and a Nero image each name in their own words.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_TRACK_MODE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_TRACK_MODE_H

#include <stdint.h>

namespace cdrom {

enum class TrackMode {
    Audio,
    Cdg,            // audio with 96 bytes of subcode behind each sector
    Mode1Raw,       // MODE1/2352
    Mode2Raw,       // MODE2/2352
    Mode1Cooked,    // MODE1/2048: user data only
    Mode2Cooked,    // MODE2/2048: form 1 user data only
    Mode2Formless,  // MODE2/2336: everything behind the header
};

// Bytes a sector of `mode` takes in a file.
uint32_t FileSectorSize(TrackMode mode);

// Whether sectors of `mode` hold audio (with or without CD+G subcode).
bool IsAudioMode(TrackMode mode);

}  // namespace cdrom

#endif
