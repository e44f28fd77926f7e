// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF/WAVE header in front of every track file, as it lies on disk: the
// copier fills it in, and the Linux platform reads back from a track file's
// first write how long the track it begins claims to be.
#ifndef KLANGSCHAUFEL_COMMON_WAVE_LAYOUT_H
#define KLANGSCHAUFEL_COMMON_WAVE_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "common/disc_units.h"

// The header as it goes to disk, field by field, little-endian.
struct WaveHeader {
    char RiffId[4];
    uint8_t RiffSize[4];
    char WaveId[4];
    char FormatId[4];
    uint8_t FormatSize[4];
    uint8_t FormatCode[2];
    uint8_t Channels[2];
    uint8_t SampleRate[4];
    uint8_t ByteRate[4];
    uint8_t BlockAlign[2];
    uint8_t BitsPerSample[2];
    char DataId[4];
    uint8_t DataSize[4];
};
static_assert(sizeof(WaveHeader) == WaveHeaderSize, "the header has no gaps");

// The four characters each tagged field holds.
constexpr const char* RiffTag = "RIFF";
constexpr const char* WaveTag = "WAVE";
constexpr const char* FormatTag = "fmt ";
constexpr const char* DataTag = "data";

// The data size a header claims, read from the `count` bytes at `bytes`
// when they begin with one; false when they do not.
inline bool ReadWaveDataSize(const void* bytes, size_t count, uint32_t* dataBytes) {
    const uint8_t* header = static_cast<const uint8_t*>(bytes);
    if (count < WaveHeaderSize) {
        return false;
    }
    for (uint8_t i = 0; i < 4; ++i) {
        if (header[offsetof(WaveHeader, RiffId) + i] != RiffTag[i] ||
            header[offsetof(WaveHeader, WaveId) + i] != WaveTag[i]) {
            return false;
        }
    }
    const uint8_t* size = header + offsetof(WaveHeader, DataSize);
    *dataBytes = static_cast<uint32_t>(size[0]) | static_cast<uint32_t>(size[1]) << 8 |
                 static_cast<uint32_t>(size[2]) << 16 | static_cast<uint32_t>(size[3]) << 24;
    return true;
}

#endif
