// SPDX-License-Identifier: GPL-3.0-or-later
// Where a drive's disc has no sectors although its addresses run on: between
// one session's lead-out and the next session's first track (an Enhanced
// CD's 11,400 sectors between its audio and its data track).
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_SESSION_GAPS_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DRIVE_SESSION_GAPS_H

#include <cdio/cdio.h>

#include <vector>

namespace cdrom {

struct SessionGap {
    lsn_t First;  // where a session's lead-out begins
    lsn_t End;    // the next session's first track
};

// The gaps, from the drive's full table of contents (READ TOC format 2);
// none on a disc of one session, or from a drive that does not give it.
std::vector<SessionGap> ReadSessionGaps(CdIo_t* cdio);

}  // namespace cdrom

#endif
