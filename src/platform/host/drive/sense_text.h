// SPDX-License-Identifier: GPL-3.0-or-later
// What a drive says when a command fails, in words the user can read.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_SENSE_TEXT_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_SENSE_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace cdrom {

// A drive's fixed-format sense data in words, with its numbers:
// "medium error, unrecovered read error (sense 3/11/00)".
std::string SenseText(const uint8_t* sense, size_t length);

}  // namespace cdrom

#endif
