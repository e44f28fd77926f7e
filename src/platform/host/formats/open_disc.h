// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the disc source for a path. One table (open_disc.cpp) lists every
// format: the endings of the paths it claims and its opener, a CUE sheet, a
// BIN (through the sheet beside it, else bare), a Nero image and a cdrdao
// .toc file for our own readers, and last the drive (libcdio), which takes
// every path no image format claims. OpenDisc and the command line both ask
// that table, so a new format is one line of it.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_FORMATS_OPEN_DISC_H
#define KLANGSCHAUFEL_PLATFORM_HOST_FORMATS_OPEN_DISC_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

// Whether `path` names an image by its ending (one that a format of the
// table claims, in any case) rather than a drive.
bool IsImageName(const std::string& path);

// The disc at `path`, opened by its format's opener: nullptr with `error`
// set to one line naming the path and what is wrong. What the user should
// know of a disc that opens anyway goes to `notes`. A .bin is read through
// the .cue (else .toc) of its name beside it when that names it, with a note
// saying so.
std::unique_ptr<DiscSource> OpenDisc(const std::string& path,
                                     std::string* error,
                                     std::vector<std::string>* notes);

}  // namespace cdrom

#endif
