// SPDX-License-Identifier: GPL-3.0-or-later
// CD-TEXT as a drive reads it from a disc's lead-in: 18-byte packs, each
// with its kind, the track its first character belongs to, the block
// (language) it is of, and 12 bytes of text.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_CD_TEXT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_CD_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

constexpr size_t CdTextPackSize = 18;
// The most a disc holds: eight blocks of 256 packs.
constexpr size_t MostCdTextBytes = 8 * 256 * CdTextPackSize;

// The names the first block of `packs` (`size` bytes, as READ TOC format 5
// hands them out behind its header) gives the disc of `contents`: its
// performer, and each track's title and performer, in UTF-8, by the track
// numbers the packs give them. Those are the table's, also where the first
// track is not 1; CD-TEXT whose size information counts its tracks from
// another first track than the table is taken track by track in order.
// Text in a character set not read here (Korean, Mandarin) names nothing.
void ReadCdText(const uint8_t* packs,
                size_t size,
                const TableOfContents& contents,
                DiscLabels* labels);

}  // namespace cdrom

#endif
