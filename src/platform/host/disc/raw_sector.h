// SPDX-License-Identifier: GPL-3.0-or-later
// The whole 2,352 bytes a drive returns for a data sector whose image keeps
// less: the sync pattern, the header, and for the forms that carry them the
// error detection and correction codes, computed as the disc would hold them.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_RAW_SECTOR_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_RAW_SECTOR_H

#include <stdint.h>

namespace cdrom {

// Where a data sector's parts begin in its raw bytes: behind the sync and
// the header come mode 1's user data or mode 2's eight-byte subheader, and
// behind that a form 1 sector's user data.
constexpr int Mode1UserData = 16;
constexpr int Mode2Subheader = 16;
constexpr int SubheaderSize = 8;
constexpr int Form1UserData = Mode2Subheader + SubheaderSize;

// Sync, header (BCD address of HSG `sector` + 150, mode 1), the 2,048 bytes
// of `user`, EDC, eight zero bytes and the P and Q parity.
void BuildMode1Sector(int64_t sector, const uint8_t* user, uint8_t* raw);

// A mode 2 form 1 sector: sync, header, a data subheader, the 2,048 bytes of
// `user`, EDC and the P and Q parity.
void BuildMode2Form1Sector(int64_t sector, const uint8_t* user, uint8_t* raw);

// Sync and a mode 2 header, then the 2,336 bytes of `body` as they stand.
void BuildMode2Sector(int64_t sector, const uint8_t* body, uint8_t* raw);

}  // namespace cdrom

#endif
