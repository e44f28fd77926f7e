// SPDX-License-Identifier: GPL-3.0-or-later
// One read of a known length from an open file, at an offset.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_READ_FROM_FILE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_READ_FROM_FILE_H

#include <stddef.h>
#include <stdint.h>

namespace cdrom {

// Reads from `offset` of the open file until `length` bytes are in `out`,
// the file ends, or a read fails; a read that a signal broke off is made
// again. How many bytes came; `failed` says whether a failure stopped it
// (errno tells which).
size_t ReadFromFile(int descriptor, uint64_t offset, size_t length, uint8_t* out, bool* failed);

}  // namespace cdrom

#endif
