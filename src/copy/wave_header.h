// SPDX-License-Identifier: GPL-3.0-or-later
// The 44 bytes in front of every WAV file: CD audio as 16-bit stereo PCM.
#ifndef KLANGSCHAUFEL_COPY_WAVE_HEADER_H
#define KLANGSCHAUFEL_COPY_WAVE_HEADER_H

#include <stdint.h>

#include "common/wave_layout.h"

// A header for a track of `sectors` raw sectors. A length of 0 or less has no
// samples: DataSize 0.
void FillWaveHeader(WaveHeader& header, int32_t sectors);
// Sets both size fields for `dataBytes` of samples behind the header.
void SetWaveDataSize(WaveHeader& header, uint32_t dataBytes);

#endif
