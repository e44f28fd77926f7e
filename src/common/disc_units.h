// Units of the disc and of its copy, shared by every part of the program.
#ifndef KLANGSCHAUFEL_COMMON_DISC_UNITS_H
#define KLANGSCHAUFEL_COMMON_DISC_UNITS_H

#include <stdint.h>

// An HSG sector number: one sector is one frame, 1/75 s of audio. Sector 0 is
// the Red Book address 0:02:00. Signed, because a drive can answer addresses
// before 0:02:00 and the arithmetic must not wrap on them.
typedef int32_t SectorNumber;

// Bytes of one audio sector as READ LONG delivers it in raw mode.
const int32_t RawSectorSize = 2352;
// Sectors a READ LONG request moves at most.
const uint8_t BlockSectors = 16;
// The one buffer every READ LONG fills.
const uint16_t SectorBufferSize = BlockSectors * RawSectorSize;

#endif
