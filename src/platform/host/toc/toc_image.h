// SPDX-License-Identifier: GPL-3.0-or-later
// A disc made of the files a cdrdao .toc file names: raw files, whose
// audio is big-endian, and sound files.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_IMAGE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_IMAGE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

// The .toc file at `tocPath`, read and its files opened; `error` ("line N:
// what is wrong") and `notes` (what the user should know of a disc that
// opens anyway) name the file.
std::unique_ptr<DiscSource> OpenTocImage(const std::string& tocPath,
                                         std::string* error,
                                         std::vector<std::string>* notes);

}  // namespace cdrom

#endif
