// SPDX-License-Identifier: GPL-3.0-or-later
// Units of the disc and of its copy, shared by every part of the program.
#ifndef KLANGSCHAUFEL_COMMON_DISC_UNITS_H
#define KLANGSCHAUFEL_COMMON_DISC_UNITS_H

#include <stdint.h>

// A Red Book address counts minutes, seconds and frames, 75 frames a
// second; a frame is one sector.
const int32_t FramesPerSecond = 75;
const int32_t SecondsPerMinute = 60;
const int32_t FramesPerMinute = SecondsPerMinute * FramesPerSecond;

// Frames before sector 0: the lead-in's two seconds that every Red Book
// address counts and no sector number does.
const int32_t LeadInFrames = 2 * FramesPerSecond;

// A disc of two sessions (an Enhanced CD: audio in the first, data in the
// second) has no readable sectors between them: the first session's
// lead-out (90 seconds), the second's lead-in (a minute) and the pregap of
// its first track (two seconds). The lead-out of any later session is
// shorter (30 seconds).
const int32_t FirstLeadOutSectors = 90 * FramesPerSecond;
const int32_t LaterLeadOutSectors = 30 * FramesPerSecond;
const int32_t SessionLeadInSectors = FramesPerMinute;
const int32_t SessionPregapSectors = 2 * FramesPerSecond;
const int32_t SessionGapSectors = FirstLeadOutSectors + SessionLeadInSectors + SessionPregapSectors;

// An HSG sector number: one sector is one frame, 1/75 s of audio. Sector 0 is
// the Red Book address 0:02:00. Signed, because a drive can answer addresses
// before 0:02:00 and the arithmetic must not wrap on them.
typedef int32_t SectorNumber;

// Bytes of one audio sector as READ LONG delivers it in raw mode.
const int32_t RawSectorSize = 2352;

// CD audio: a sample holds two channels of 16 bits each, and a sector 588
// samples, so a second holds 44,100.
const uint16_t SampleChannels = 2;
const uint16_t ChannelBits = 16;
const uint16_t BytesPerSample = SampleChannels * ChannelBits / 8;
const int32_t SamplesPerSector = RawSectorSize / BytesPerSample;
const int32_t SamplesPerSecond = SamplesPerSector * FramesPerSecond;

// Sectors a READ LONG request moves at most.
const uint8_t BlockSectors = 16;
// The one buffer every READ LONG fills.
const uint16_t SectorBufferSize = BlockSectors * RawSectorSize;

// The RIFF/WAVE header in front of every copied track.
const uint16_t WaveHeaderSize = 44;

// A size as the screens show it: bytes div 1,024, cut toward zero. The bytes
// come from 32-bit arithmetic as DOS does it, so a nonsensical length wraps
// rather than being undefined, and the division is the signed one.
inline int32_t KByte(uint32_t bytes) {
    return static_cast<int32_t>(bytes) / 1024;
}

#endif
