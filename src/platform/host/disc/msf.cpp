// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/msf.h"

#include <stdio.h>

namespace cdrom {

std::string MsfText(int64_t frames) {
    const Msf time = MsfOf(frames);
    char text[64];
    // Minutes are 64 bits wide, so they take %lld; 450,000 frames are 100 minutes and give
    // "100:00:00".
    snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(time.Minute),
             time.Second, time.Frame);
    return text;
}

}  // namespace cdrom
