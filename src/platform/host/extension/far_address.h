// SPDX-License-Identifier: GPL-3.0-or-later
// Far addresses on Linux.
//
// The request block names program memory as 16-bit segment:offset, but the
// program lives in a 64-bit address space. PlatformFarAddress therefore hands
// out table slots: every distinct pointer it is asked about gets one, named as
// segment slot + 1 (0 is never a valid segment), offset 0. The extension
// stand-in resolves such an address back with ResolveFarAddress.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_FAR_ADDRESS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_EXTENSION_FAR_ADDRESS_H

#include "platform/platform.h"

// The memory a far address names: the slot's pointer plus the offset, or
// nullptr when the segment was never handed out.
void* ResolveFarAddress(FarAddress address);

#endif
