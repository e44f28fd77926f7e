// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/track_name.h"

namespace {

// The Linux platform tells a track's file from the name the copier gave it:
// every track's name reads back as that track, and a name that only looks
// like one is no track's, nor is a name read past its end.
TEST(TrackName, ReadsBackAsItsTrackAndNothingElseDoes) {
    for (int track = 0; track <= 99; ++track) {
        EXPECT_EQ(TrackNumberOfName(TrackNameOf(static_cast<uint8_t>(track)).Text), track);
    }
    for (const char* name :
         {"", "TRACK", "TRACK0", "TRACK01", "TRACK01.WA", "TRACK0.WAV", "TRACK1A.WAV",
          "TRACK-1.WAV", "track01.wav", "TRACK01.wav", "TRACK01.WAVE", "XTRACK01.WAV",
          " TRACK01.WAV", "TRACK01 WAV", "01 - Title.wav"}) {
        EXPECT_EQ(TrackNumberOfName(name), -1) << '"' << name << '"';
    }
    // Above 99 the copier writes "**", which names no track.
    EXPECT_EQ(TrackNumberOfName(TrackNameOf(100).Text), -1);
}

}  // namespace
