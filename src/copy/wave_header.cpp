// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy/wave_header.h"

#include "common/disc_units.h"

namespace {

void PutLittleEndian(uint8_t* field, uint32_t value, uint8_t width) {
    for (uint8_t i = 0; i < width; ++i) {
        field[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutTag(char* field, const char* tag) {
    for (uint8_t i = 0; i < 4; ++i) {
        field[i] = tag[i];
    }
}

}  // namespace

void SetWaveDataSize(WaveHeader& header, uint32_t dataBytes) {
    // RIFF counts the file less its first eight bytes.
    PutLittleEndian(header.RiffSize, dataBytes + WaveHeaderSize - 8, 4);
    PutLittleEndian(header.DataSize, dataBytes, 4);
}

void FillWaveHeader(WaveHeader& header, int32_t sectors) {
    PutTag(header.RiffId, RiffTag);
    PutTag(header.WaveId, WaveTag);
    PutTag(header.FormatId, FormatTag);
    PutLittleEndian(header.FormatSize, 16, 4);
    PutLittleEndian(header.FormatCode, 1, 2);
    PutLittleEndian(header.Channels, SampleChannels, 2);
    PutLittleEndian(header.SampleRate, SamplesPerSecond, 4);
    PutLittleEndian(header.ByteRate, SamplesPerSecond * BytesPerSample, 4);
    PutLittleEndian(header.BlockAlign, BytesPerSample, 2);
    PutLittleEndian(header.BitsPerSample, ChannelBits, 2);
    PutTag(header.DataId, DataTag);
    // A negative length would give the two's complement of a size that no
    // tool can read.
    uint32_t dataBytes = sectors > 0 ? static_cast<uint32_t>(sectors) * RawSectorSize : 0;
    SetWaveDataSize(header, dataBytes);
}
