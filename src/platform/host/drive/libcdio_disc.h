// SPDX-License-Identifier: GPL-3.0-or-later
// A medium in a real drive, which libcdio reads for us.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_LIBCDIO_DISC_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_LIBCDIO_DISC_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_source.h"

namespace cdrom {

// A CD-ROM block device. An empty drive opens and answers NotReady; a drive
// that opens has no `notes`.
std::unique_ptr<DiscSource> OpenDrive(const std::string& devicePath,
                                      std::string* error,
                                      std::vector<std::string>* notes);

}  // namespace cdrom

#endif
