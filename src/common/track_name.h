// SPDX-License-Identifier: GPL-3.0-or-later
// The name of a track's file, TRACKnn.WAV with nn its number in two digits:
// the copier creates the file under it, and the Linux platform knows a
// track's file by it (for the log, and for the name --names gives it).
#ifndef KLANGSCHAUFEL_COMMON_TRACK_NAME_H
#define KLANGSCHAUFEL_COMMON_TRACK_NAME_H

#include <stdint.h>

#include "common/digits.h"

// The name, 0-terminated, in a struct so that it can be handed back whole.
// It starts as the pattern every track's name follows; the number's two
// digits go in from TrackNameDigits on. The constructor keeps the pattern a
// string for g++, which lays an aggregate's initializer out word-aligned
// instead and so moves the data of the DOS build.
struct TrackName {
    TrackName() : Text("TRACK00.WAV") {}
    char Text[12];
};
const uint8_t TrackNameDigits = 5;

// The name of track `track`'s file, for track 0 to 99.
inline TrackName TrackNameOf(uint8_t track) {
    TrackName name;
    TwoDigitText(track, name.Text + TrackNameDigits);
    return name;
}

// The track whose file `name` (0-terminated) names, or -1 for a name that is
// not the pattern with two digits in their place, to the case and the end.
inline int TrackNumberOfName(const char* name) {
    const TrackName pattern;
    // A name that ends early meets its terminating 0 where the pattern has a
    // character or a digit, so nothing behind it is read.
    for (uint8_t i = 0; i < sizeof pattern.Text; ++i) {
        const bool digit = i == TrackNameDigits || i == TrackNameDigits + 1;
        if (digit ? name[i] < '0' || name[i] > '9' : name[i] != pattern.Text[i]) {
            return -1;
        }
    }
    return (name[TrackNameDigits] - '0') * 10 + (name[TrackNameDigits + 1] - '0');
}

#endif
