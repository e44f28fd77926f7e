// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/toc/toc_track_stream.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/host/disc/bin_file.h"

namespace cdrom {

TocTrackStream::TocTrackStream(std::vector<TrackPiece> pieces, uint32_t sectorSize)
    : Pieces(std::move(pieces)) {
    uint64_t at = 0;
    for (const TrackPiece& piece : Pieces) {
        Starts.push_back(at);
        at += piece.Length;
    }
    Padded = (at + sectorSize - 1) / sectorSize * sectorSize;
}

size_t TocTrackStream::Read(uint64_t offset, size_t length, uint8_t* out) {
    Cause.clear();
    if (offset >= Padded) {
        return 0;
    }
    length = static_cast<size_t>(std::min<uint64_t>(length, Padded - offset));
    size_t done = 0;
    // The piece holding `offset`: the last that starts at or before it.
    size_t p = static_cast<size_t>(std::upper_bound(Starts.begin(), Starts.end(), offset) -
                                   Starts.begin()) -
               1;
    while (done < length) {
        const uint64_t at = offset + done;
        if (p >= Pieces.size()) {
            memset(out + done, 0, length - done);  // behind the last piece
            return length;
        }
        const TrackPiece& piece = Pieces[p];
        const uint64_t within = at - Starts[p];
        if (within >= piece.Length) {
            // A read that starts behind the last piece, inside the last
            // sector (a cooked read skips a raw sector's header): zeros.
            ++p;
            continue;
        }
        const size_t part =
            static_cast<size_t>(std::min<uint64_t>(length - done, piece.Length - within));
        if (!piece.File) {
            memset(out + done, 0, part);
        } else {
            const size_t got = piece.File->Read(piece.Offset + within, part, out + done);
            if (got < part) {
                // A file that simply ends was told of when the disc was opened.
                const std::string why = piece.File->FailureCause();
                Cause = why.empty() ? "" : piece.Path + ": " + why;
                return done + got;
            }
            if (piece.Swap) {
                SwapSampleBytes(out + done, part);
            }
        }
        done += part;
        ++p;
    }
    return done;
}

void TocTrackStream::Rest() {
    for (TrackPiece& piece : Pieces) {
        if (piece.File) {
            piece.File->Rest();
        }
    }
}

}  // namespace cdrom
