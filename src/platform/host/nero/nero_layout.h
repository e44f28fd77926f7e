// SPDX-License-Identifier: GPL-3.0-or-later
// Nero images (.nrg): the disc's sectors, then a list of chunks at the end
// of the file that say where each track lies in the file and on the disc.
//
// Every number in that list is checked before it is used: an image whose
// chunks contradict themselves or point outside the file is refused with the
// reason, never followed.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_NERO_NERO_LAYOUT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_NERO_NERO_LAYOUT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/disc/disc_file.h"
#include "platform/host/disc/track_mode.h"

namespace cdrom {

struct NeroTrack {
    int Number;
    int Session;      // 1 for the first
    TrackMode Mode;   // how its sectors are kept in the image
    uint32_t Stride;  // bytes a sector takes in the image (96 more with subcode)
    uint8_t Control;  // Control* bits
    int64_t Pregap;   // sectors before Begin that the image does not hold
    int64_t Begin;    // HSG sector of the first sector the image holds
    int64_t Start;    // HSG sector of its INDEX 01
    int64_t Sectors;  // sectors the image holds, from Begin
    uint64_t Offset;  // where Begin's bytes lie in the image
};

struct NeroLayout {
    std::vector<NeroTrack> Tracks;
    int64_t LeadOut = 0;  // HSG sector after the last track
};

// The chunks of `image` read into where its tracks lie. On failure returns
// false with `error` saying what is wrong.
bool ReadNeroLayout(DiscFile& image, NeroLayout* layout, std::string* error);

}  // namespace cdrom

#endif
