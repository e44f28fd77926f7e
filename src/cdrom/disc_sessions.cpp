// SPDX-License-Identifier: GPL-3.0-or-later
#include "cdrom/disc_sessions.h"

#include "cdrom/device_requests.h"

namespace {

// The lead-outs a session can have, the first session's first.
const int32_t LeadOutSectors[] = {FirstLeadOutSectors, LaterLeadOutSectors};

}  // namespace

SectorNumber TrackEnd(SectorNumber start, SectorNumber next) {
    // Whichever session ends here, the next one's lead-in begins this far
    // before its first track. On a disc of one session the sector there is
    // the track's own and reads.
    const SectorNumber leadIn = next - SessionPregapSectors - SessionLeadInSectors;
    if (leadIn - LaterLeadOutSectors <= start || ReadLongRetried(leadIn, 1)) {
        return next;
    }
    // The lead-out fails to read as the lead-in did; the track's last sector,
    // before it, reads.
    for (const int32_t sectors : LeadOutSectors) {
        const SectorNumber leadOut = leadIn - sectors;
        if (leadOut > start && ReadLongRetried(leadOut - 1, 1) && !ReadLongRetried(leadOut, 1)) {
            return leadOut;
        }
    }
    // Sectors the drive cannot read, not a session's end: a drive that reads
    // nothing there, or damage, which the copy is to report.
    return next;
}
