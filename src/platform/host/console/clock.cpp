// SPDX-License-Identifier: GPL-3.0-or-later
// The clock the progress line's speed is timed by, in the hundredths of a
// second the program asks for.
#include <time.h>

#include "platform/platform.h"

uint32_t PlatformClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 100 +
                                 static_cast<uint64_t>(now.tv_nsec) / 10000000);
}
