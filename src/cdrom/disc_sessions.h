// SPDX-License-Identifier: GPL-3.0-or-later
// Discs of more than one session: an Enhanced CD (CD-Extra, Blue Book) with
// its audio in the first and a data track in the second, a CD-R written in
// sessions, audio or not. After a session's last track come its lead-out
// (6,750 sectors after the first session, 2,250 after a later one), the
// next session's lead-in (4,500) and the pregap of that session's first
// track (150), and no drive reads them; yet the extension reports no
// sessions, only where each track starts, so a session's last track seems
// to run on up to the next session's first.
#ifndef KLANGSCHAUFEL_CDROM_DISC_SESSIONS_H
#define KLANGSCHAUFEL_CDROM_DISC_SESSIONS_H

#include <stdint.h>

#include "common/disc_units.h"

// Where the track starting at `start` ends when the next one starts at
// `next`: at a session's lead-out when the disc has one where the sessions'
// gap puts it (that sector and the next session's lead-in do not read, the
// sector before the lead-out does), else at `next`. One read of the drive
// tells a disc of one session, and none at all a track too short to end a
// session before `next`.
SectorNumber TrackEnd(SectorNumber start, SectorNumber next);

#endif
