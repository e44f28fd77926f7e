// SPDX-License-Identifier: GPL-3.0-or-later
// libcdio's C handle with an owner that destroys it exactly once.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_CDIO_HANDLE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_CDIO_HANDLE_H

#include <cdio/cdio.h>

#include <memory>
#include <string>

namespace cdrom {

struct CdioDestroy {
    void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioDestroy>;

// cdio_open with libcdio's own messages silenced: it warns on stderr about
// things we report ourselves, in our words, or not at all.
CdioHandle OpenCdio(const std::string& source, driver_id_t driver);

}  // namespace cdrom

#endif
