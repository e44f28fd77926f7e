// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the disc source for a path: a CUE sheet, a bare BIN, a Nero image
// or a cdrdao .toc file for our own readers, anything else for libcdio (a
// drive).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_OPEN_DISC_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_OPEN_DISC_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/cdrom/disc_source.h"

namespace cdrom {

// Whether `path` names an image by its ending (.cue, .bin, .nrg or .toc, in
// any case) rather than a drive.
bool IsImageName(const std::string& path);

// nullptr with `error` set to one line naming the path and what is wrong.
// What the user should know of a disc that opens anyway goes to `notes`.
// A .bin is read through the .cue (else .toc) of its name beside it when
// that names it, with a note saying so.
std::unique_ptr<DiscSource> OpenDisc(const std::string& path,
                                     std::string* error,
                                     std::vector<std::string>* notes);

}  // namespace cdrom

#endif
