// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/nero/nero_image.h"

#include <algorithm>

#include "platform/host/disc/bin_file.h"
#include "platform/host/disc/laid_out_disc.h"
#include "platform/host/nero/nero_layout.h"

namespace cdrom {

namespace {

class NeroDisc : public LaidOutDisc {
   public:
    bool Open(const std::string& path, std::string* error);
};

bool NeroDisc::Open(const std::string& path, std::string* error) {
    std::string reason;
    NeroLayout layout;
    auto image = std::make_unique<BinFile>();
    if (!image->Open(path, false, &reason) || !ReadNeroLayout(*image, &layout, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    const int file = AddFile(std::move(image), path);
    Table.FirstTrack = static_cast<uint8_t>(layout.Tracks.front().Number);
    for (const NeroTrack& track : layout.Tracks) {
        Table.Tracks.push_back(TrackEntry{static_cast<int32_t>(track.Start), track.Control});
        // A pregap the image does not hold reads as an empty sector of its
        // track; between sessions nothing is laid, and nothing reads.
        LayExtent(
            Extent{track.Begin - track.Pregap, track.Pregap, Gap, 0, 0, track.Stride, track.Mode});
        // What lies before sector 0 (a disc-at-once image begins with the
        // first track's two seconds of pregap) no read can ask for.
        const int64_t skip = std::max<int64_t>(0, -track.Begin);
        LayExtent(Extent{track.Begin + skip, track.Sectors - skip, file, skip,
                         track.Offset + static_cast<uint64_t>(skip) * track.Stride, track.Stride,
                         track.Mode});
    }
    Table.LeadOut = static_cast<int32_t>(layout.LeadOut);
    return true;
}

}  // namespace

std::unique_ptr<DiscSource> OpenNeroImage(const std::string& path,
                                          std::string* error,
                                          std::vector<std::string>*) {
    auto disc = std::make_unique<NeroDisc>();
    if (!disc->Open(path, error)) {
        return nullptr;
    }
    return disc;
}

}  // namespace cdrom
