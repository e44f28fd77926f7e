// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/drive/session_gaps.h"

#include <cdio/mmc.h>

#include <map>

#include "common/track_data.h"
#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/msf.h"

namespace cdrom {

namespace {

// Full-TOC entries of 11 bytes: session, ADR/control, TNO, POINT, three
// bytes of time, a zero, and the time POINT refers to (PMIN, PSEC, PFRAME).
constexpr int EntrySize = 11;
constexpr uint8_t LeadOutPoint = 0xA2;

// An absolute time counts the lead-in's frames before sector 0.
lsn_t PointTime(const uint8_t* entry) {
    return static_cast<lsn_t>(FramesOf(Msf{entry[8], entry[9], entry[10]}) - LeadInFrames);
}

}  // namespace

std::vector<SessionGap> ReadSessionGaps(CdIo_t* cdio) {
    // 99 tracks and the points of a few sessions fit well.
    uint8_t toc[4 + EntrySize * 128] = {};
    mmc_cdb_t command = {{0}};
    CDIO_MMC_SET_COMMAND(command.field, CDIO_MMC_GPCMD_READ_TOC);
    command.field[1] = CDIO_CDROM_MSF;
    command.field[2] = CDIO_MMC_READTOC_FMT_FULTOC;
    CDIO_MMC_SET_READ_LENGTH16(command.field, sizeof toc);
    if (mmc_run_cmd(cdio, 0, &command, SCSI_MMC_DATA_READ, sizeof toc, toc) != DRIVER_OP_SUCCESS) {
        return {};
    }
    size_t length = 2 + static_cast<size_t>(toc[0] << 8 | toc[1]);
    length = length < sizeof toc ? length : sizeof toc;
    std::map<int, lsn_t> leadOuts;     // session: where its lead-out begins
    std::map<int, lsn_t> firstTracks;  // session: its first track's start
    for (size_t at = 4; at + EntrySize <= length; at += EntrySize) {
        const uint8_t* entry = toc + at;
        const int session = entry[0];
        const uint8_t point = entry[3];
        if (point == LeadOutPoint) {
            leadOuts[session] = PointTime(entry);
        } else if (point >= 1 && point <= MaxTrackNumber) {
            const lsn_t start = PointTime(entry);
            const auto known = firstTracks.find(session);
            if (known == firstTracks.end() || start < known->second) {
                firstTracks[session] = start;
            }
        }
    }
    std::vector<SessionGap> gaps;
    for (const auto& [session, leadOut] : leadOuts) {
        const auto next = firstTracks.find(session + 1);
        if (next != firstTracks.end() && next->second > leadOut) {
            gaps.push_back(SessionGap{leadOut, next->second});
        }
    }
    return gaps;
}

}  // namespace cdrom
