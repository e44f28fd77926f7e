// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/disc_cause.h"

#include <stdio.h>

namespace cdrom {

void ReportDiscCause(const std::string& where, int32_t sector, const std::string& cause) {
    // Only the latest pair is kept, so causes A, B, A print three lines.
    static std::string Told;
    // The sector stays out of the key: one cause at sectors 100 and 101 prints once. The newline
    // keeps even empty arguments from matching the initial Told.
    const std::string told = where + '\n' + cause;
    if (told == Told) {
        return;
    }
    Told = told;
    if (sector >= 0) {
        fprintf(stderr, "schaufel: CD-ROM %s: sector %d: %s\n", where.c_str(), sector,
                cause.c_str());
    } else {
        fprintf(stderr, "schaufel: CD-ROM %s: %s\n", where.c_str(), cause.c_str());
    }
}

}  // namespace cdrom
