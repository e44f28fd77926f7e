// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of one .toc track: its pieces one behind the other, as cdrdao
// strings them (a piece may end inside a sector; the next goes on from
// there), samples turned round where a file keeps them big-endian, and
// zeros to the end of the track's last sector.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_TRACK_STREAM_H
#define KLANGSCHAUFEL_PLATFORM_HOST_TOC_TOC_TRACK_STREAM_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_file.h"

namespace cdrom {

struct TrackPiece {
    std::shared_ptr<DiscFile> File;  // none: zeros
    std::string Path;                // the file's, for the causes of failures
    uint64_t Offset;                 // where the piece's bytes begin in the file
    uint64_t Length;
    // Every 16-bit word turned round. A piece of samples begins at a whole
    // sample, so the words of any read from a sector's start are whole.
    bool Swap;
};

class TocTrackStream : public DiscFile {
   public:
    TocTrackStream(std::vector<TrackPiece> pieces, uint32_t sectorSize);

    uint64_t Size() const override { return Padded; }
    size_t Read(uint64_t offset, size_t length, uint8_t* out) override;
    std::string FailureCause() const override { return Cause; }
    void Rest() override;

   private:
    std::vector<TrackPiece> Pieces;
    std::vector<uint64_t> Starts;  // of each piece in the track
    uint64_t Padded;
    std::string Cause;
};

}  // namespace cdrom

#endif
