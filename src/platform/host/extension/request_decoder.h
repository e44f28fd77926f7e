// SPDX-License-Identifier: GPL-3.0-or-later
// The device driver side of a request: decodes the request block the way a
// DOS CD-ROM driver reads it and answers from a disc. Deliberately written
// from the request layouts alone, apart from the program's request building,
// so that a layout mistake on either side shows up as a wrong answer.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_REQUEST_DECODER_H
#define KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_REQUEST_DECODER_H

#include <stdint.h>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

constexpr uint16_t StatusDone = 0x0100;
constexpr uint16_t StatusError = 0x8000;

// Carries out the request whose header starts at `request`, writing answers
// into the memory its transfer address names and the status word into bytes
// 3-4: StatusDone, or StatusError + the error code, which it returns.
DiscError CarryOutRequest(DiscSource& disc, uint8_t* request);

}  // namespace cdrom

#endif
