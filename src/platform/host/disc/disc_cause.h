// SPDX-License-Identifier: GPL-3.0-or-later
// Why a disc did not answer, for the user. The program sees only a failed
// request, and tries it again and sector by sector; standard error gets the
// cause once, naming the drive or file and the sector where it was met.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_CAUSE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_DISC_CAUSE_H

#include <stdint.h>

#include <string>

namespace cdrom {

// "schaufel: CD-ROM WHERE: sector N: CAUSE" (without the sector when it is
// negative), unless WHERE and CAUSE are the ones told last: the retries of a
// read meet the same cause again, and so does every read after a disc went.
void ReportDiscCause(const std::string& where, int32_t sector, const std::string& cause);

}  // namespace cdrom

#endif
