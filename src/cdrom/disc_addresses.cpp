// SPDX-License-Identifier: GPL-3.0-or-later
#include "cdrom/disc_addresses.h"

#include "common/digits.h"

uint8_t MsfMinute;
uint8_t MsfSecond;
uint8_t MsfFrame;

SectorNumber MsfToSector(uint8_t minute, uint8_t second, uint8_t frame) {
    return int32_t{minute} * FramesPerMinute + int32_t{second} * FramesPerSecond + int32_t{frame} -
           LeadInFrames;
}

void FramesToMsf(int32_t frames) {
    int32_t minute = frames / FramesPerMinute;
    int32_t second = (frames - minute * FramesPerMinute) / FramesPerSecond;
    int32_t frame = frames - minute * FramesPerMinute - second * FramesPerSecond;
    MsfMinute = static_cast<uint8_t>(minute);
    MsfSecond = static_cast<uint8_t>(second);
    MsfFrame = static_cast<uint8_t>(frame);
}

void TimeText(SectorNumber n, char* text) {
    text[TimeTextLength] = 0;
    // Taken apart as unsigned so a sector near the top of the range cannot
    // overflow when the lead-in is added.
    uint32_t frames = static_cast<uint32_t>(n) + LeadInFrames;
    if (n < -LeadInFrames) {
        for (uint8_t i = 0; i < TimeTextLength; ++i) {
            text[i] = (i == 2 || i == 5) ? ':' : '-';
        }
        return;
    }
    // Minutes above 255 would wrap in a byte and show a wrong small number.
    int32_t capped = frames > 100u * FramesPerMinute
                         ? 100 * FramesPerMinute + static_cast<int32_t>(frames % FramesPerMinute)
                         : static_cast<int32_t>(frames);
    FramesToMsf(capped);
    TwoDigitText(MsfMinute, text);
    if (text[0] == '0') {
        text[0] = ' ';
    }
    text[2] = ':';
    TwoDigitText(MsfSecond, text + 3);
    text[5] = ':';
    TwoDigitText(MsfFrame, text + 6);
}
