// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/laid_out_disc.h"

#include <string.h>

#include <algorithm>

#include "platform/host/disc/disc_cause.h"
#include "platform/host/disc/msf.h"
#include "platform/host/disc/raw_sector.h"

namespace cdrom {

namespace {

// The modes whose file sectors begin with the 2,352 bytes a raw read
// returns; a CD+G sector's subcode, or a Nero image's, follows them.
bool RawAtStart(TrackMode mode) {
    return mode == TrackMode::Audio || mode == TrackMode::Cdg || mode == TrackMode::Mode1Raw ||
           mode == TrackMode::Mode2Raw;
}

// Where the user data of a cooked sector sits within what the file holds.
uint32_t CookedSkip(TrackMode mode) {
    switch (mode) {
        case TrackMode::Mode1Raw:
            return Mode1UserData;
        case TrackMode::Mode2Raw:
            return Form1UserData;
        case TrackMode::Mode2Formless:
            return SubheaderSize;
        default:
            return 0;
    }
}

DiscError ReadAll(DiscFile& file, uint64_t offset, size_t length, uint8_t* out) {
    return file.Read(offset, length, out) == length ? DiscError::None : DiscError::ReadFault;
}

}  // namespace

int LaidOutDisc::AddFile(std::unique_ptr<DiscFile> file, const std::string& path) {
    Files.push_back(std::move(file));
    Paths.push_back(path);
    return static_cast<int>(Files.size() - 1);
}

void LaidOutDisc::LayExtent(const Extent& extent) {
    if (extent.Count <= 0) {
        return;
    }
    Extents.push_back(extent);
    End = extent.Start + extent.Count;
}

bool LaidOutDisc::FitsOnCd(std::string* error) const {
    if (End + LeadInFrames > LastFrame) {
        *error = "the disc would end at " + MsfText(End + LeadInFrames) +
                 ", past 99:59:74: too long for a CD";
        return false;
    }
    return true;
}

const LaidOutDisc::Extent* LaidOutDisc::Find(int64_t sector) {
    // Reads run forward, so the extent of the last read is nearly always it.
    if (LastExtent < Extents.size()) {
        const Extent& e = Extents[LastExtent];
        if (sector >= e.Start && sector < e.Start + e.Count) {
            return &e;
        }
    }
    auto after = std::upper_bound(Extents.begin(), Extents.end(), sector,
                                  [](int64_t s, const Extent& e) { return s < e.Start; });
    if (after == Extents.begin()) {
        return nullptr;
    }
    const Extent& e = *(after - 1);
    if (sector >= e.Start + e.Count) {
        return nullptr;
    }
    LastExtent = static_cast<size_t>(&e - Extents.data());
    return &e;
}

// Only the file being read holds buffers and a decoder; the one read before
// gives them back.
DiscFile& LaidOutDisc::Use(int file) {
    if (file != FileInUse && FileInUse >= 0) {
        Files[FileInUse]->Rest();
    }
    FileInUse = file;
    return *Files[file];
}

DiscError LaidOutDisc::ReadSector(const Extent& extent, int64_t sector, bool raw, uint8_t* out) {
    const TrackMode mode = extent.Mode;
    if (!raw && IsAudioMode(mode)) {
        return DiscError::ReadFault;
    }
    uint8_t stored[RawSectorSize];
    if (extent.File == Gap) {
        // A gap reads as an empty sector of its track: silence, or zeros
        // framed as the track's data sectors are.
        if (!raw || IsAudioMode(mode)) {
            memset(out, 0, raw ? RawSectorSize : CookedSectorSize);
            return DiscError::None;
        }
        memset(stored, 0, sizeof stored);
    } else {
        DiscFile& file = Use(extent.File);
        const uint64_t at =
            extent.Offset + static_cast<uint64_t>(sector - extent.Start) * extent.Stride;
        if (!raw) {
            return ReadAll(file, at + CookedSkip(mode), CookedSectorSize, out);
        }
        if (RawAtStart(mode)) {
            return ReadAll(file, at, RawSectorSize, out);
        }
        // The rest keep the user data, or (MODE2/2336) all behind the header.
        if (ReadAll(file, at, FileSectorSize(mode), stored) != DiscError::None) {
            return DiscError::ReadFault;
        }
    }
    switch (mode) {
        case TrackMode::Mode1Raw:
        case TrackMode::Mode1Cooked:
            BuildMode1Sector(sector, stored, out);
            break;
        case TrackMode::Mode2Cooked:
            BuildMode2Form1Sector(sector, stored, out);
            break;
        default:
            BuildMode2Sector(sector, stored, out);
            break;
    }
    return DiscError::None;
}

// `count` sectors from `sector` on, all in `extent` and kept whole in its
// file one behind the other, straight into `out` in one read; how many came.
// The sectors the file lacks (it ends early, or in a part of a sector) are
// not read at all.
uint32_t LaidOutDisc::ReadWholeSectors(const Extent& extent,
                                       int64_t sector,
                                       uint32_t count,
                                       uint8_t* out) {
    DiscFile& file = Use(extent.File);
    const uint64_t at =
        extent.Offset + static_cast<uint64_t>(sector - extent.Start) * RawSectorSize;
    const uint64_t held = file.Size() > at ? (file.Size() - at) / RawSectorSize : 0;
    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(count, held));
    return static_cast<uint32_t>(file.Read(at, size_t{wanted} * RawSectorSize, out) /
                                 RawSectorSize);
}

// A file that failed to give its bytes says why, once for each new cause; a
// file that simply ends was told of when the disc was opened.
void LaidOutDisc::TellCause(const Extent& extent, int64_t sector) {
    const std::string cause = Files[extent.File]->FailureCause();
    if (!cause.empty()) {
        ReportDiscCause(Paths[extent.File], static_cast<int32_t>(sector), cause);
    }
}

DiscError LaidOutDisc::Read(int32_t start, uint32_t count, bool raw, uint8_t* out) {
    const uint32_t outSize = raw ? RawSectorSize : CookedSectorSize;
    uint32_t done = 0;
    while (done < count) {
        const int64_t sector = int64_t{start} + done;
        const Extent* extent = Find(sector);
        if (extent == nullptr || extent->File == Unreadable) {
            return DiscError::SectorNotFound;
        }
        if (raw && extent->File >= 0 && RawAtStart(extent->Mode) &&
            extent->Stride == RawSectorSize) {
            const uint32_t run = static_cast<uint32_t>(
                std::min<int64_t>(count - done, extent->Start + extent->Count - sector));
            const uint32_t got =
                ReadWholeSectors(*extent, sector, run, out + size_t{done} * outSize);
            done += got;
            if (got < run) {
                TellCause(*extent, start + done);
                return DiscError::ReadFault;
            }
            continue;
        }
        const DiscError error = ReadSector(*extent, sector, raw, out + size_t{done} * outSize);
        if (error == DiscError::ReadFault && extent->File >= 0) {
            TellCause(*extent, sector);
        }
        if (error != DiscError::None) {
            return error;
        }
        ++done;
    }
    return DiscError::None;
}

}  // namespace cdrom
