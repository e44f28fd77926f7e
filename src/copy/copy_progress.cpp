// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy/copy_progress.h"

#include "common/digits.h"
#include "common/disc_units.h"
#include "console/text_console.h"
#include "platform/platform.h"

namespace {

int32_t Length;
uint32_t Started;
uint32_t LastShown;

}  // namespace

void StartProgress(int32_t length) {
    Length = length;
    Started = PlatformClock();
    LastShown = Started;
}

void UpdateProgress(int32_t copied) {
    // Called after whole blocks only, so Length is at least one block.
    const uint32_t now = PlatformClock();
    if (now - LastShown < ProgressInterval) {
        return;
    }
    LastShown = now;
    const uint32_t sectors = static_cast<uint32_t>(copied);
    // CD speed is FramesPerSecond sectors a second, so in tenths of it the
    // speed is sectors × 1000 / (hundredths × FramesPerSecond); 25 comes
    // out of both sides, and the product wraps only at 25 times as many
    // sectors.
    const uint32_t cut = 25;
    uint32_t tenths = sectors * (1000 / cut) / (FramesPerSecond / cut * (now - Started));
    // Four digits before the point at most: a page cache on Linux can go
    // faster.
    if (tenths > 99999) {
        tenths = 99999;
    }
    char text[] = {' ', ' ', ' ', '%', ' ', ' ', ' ', ' ', '.', ' ', 'x'};
    DecimalText(sectors * 100 / static_cast<uint32_t>(Length), text + 3);
    // From 1000x on the digits take the cells of the point and the tenth, so
    // the display keeps its columns: " 64%  1157x".
    const uint32_t whole = tenths / 10;
    text[9] = static_cast<char>('0' + tenths % 10);
    DecimalText(whole, text + (whole > 999 ? 10 : 8));
    ShowPassing(text, sizeof text);
}
