// SPDX-License-Identifier: GPL-3.0-or-later
// A Nero image (.nrg) as a disc: the sectors where its chunks (nero_layout.h)
// say they lie, read as every disc laid out from files is read
// (disc/laid_out_disc.h).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_NERO_NERO_IMAGE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_NERO_NERO_IMAGE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

// The image at `path` opened as a disc; nullptr with `error` ("path: what is
// wrong") when it cannot be. An image that opens has no `notes`.
std::unique_ptr<DiscSource> OpenNeroImage(const std::string& path,
                                          std::string* error,
                                          std::vector<std::string>* notes);

}  // namespace cdrom

#endif
