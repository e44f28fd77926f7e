// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/track_mode.h"

#include "platform/host/disc/disc_source.h"

namespace cdrom {

uint32_t FileSectorSize(TrackMode mode) {
    switch (mode) {
        case TrackMode::Cdg:
            return SubcodedSectorSize;
        case TrackMode::Mode1Cooked:
        case TrackMode::Mode2Cooked:
            return CookedSectorSize;
        case TrackMode::Mode2Formless:
            return FormlessSectorSize;
        // Audio, Mode1Raw and Mode2Raw: the file keeps their sectors whole.
        default:
            return RawSectorSize;
    }
}

// Cdg counts as audio although its sectors take more bytes in the file, so the sector size alone
// does not tell audio from data.
bool IsAudioMode(TrackMode mode) {
    return mode == TrackMode::Audio || mode == TrackMode::Cdg;
}

}  // namespace cdrom
