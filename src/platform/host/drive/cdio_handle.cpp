// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/drive/cdio_handle.h"

#include <cdio/logging.h>

namespace cdrom {

namespace {
void Quiet(cdio_log_level_t, const char[]) {}
}  // namespace

// The handler is global to libcdio and is set before cdio_open, which may already log; a failed
// open gives an empty handle.
CdioHandle OpenCdio(const std::string& source, driver_id_t driver) {
    cdio_log_set_handler(Quiet);
    return CdioHandle(cdio_open(source.c_str(), driver));
}

}  // namespace cdrom
