// SPDX-License-Identifier: GPL-3.0-or-later
// Minutes, seconds and frames, 75 frames (sectors) a second: how a sheet
// writes places and lengths, how a Nero image's cue chunk and a drive's full
// table write addresses, and how a data sector's header writes its address.
// The disc readers turn them into counts of frames and back here, but for
// two: the .toc reader adds a time's parts up as it reads them, and the
// request decoder keeps its own arithmetic on purpose, as the independent
// check of the program's.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_MSF_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_MSF_H

#include <stdint.h>

#include <string>

// FramesPerSecond, SecondsPerMinute and FramesPerMinute, which the program
// shares.
#include "common/disc_units.h"

namespace cdrom {

struct Msf {
    int64_t Minute;  // may pass 99: a place in a large file is no disc address
    int Second;
    int Frame;
};

constexpr int64_t FramesOf(const Msf& time) {
    return time.Minute * FramesPerMinute + time.Second * FramesPerSecond + time.Frame;
}

// The last address a CD can have, 99:59:74, as a count of frames.
constexpr int64_t LastFrame = FramesOf(Msf{99, 59, 74});

// A count of frames (0 or more) taken apart.
constexpr Msf MsfOf(int64_t frames) {
    return Msf{frames / FramesPerMinute,
               static_cast<int>(frames / FramesPerSecond % SecondsPerMinute),
               static_cast<int>(frames % FramesPerSecond)};
}

// "mm:ss:ff", as a sheet writes it; more digits for minutes past 99.
std::string MsfText(int64_t frames);

}  // namespace cdrom

#endif
