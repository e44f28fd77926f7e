// SPDX-License-Identifier: GPL-3.0-or-later
// A disc laid out from files, read as a drive reads it. The readers of CUE
// sheets, .toc files and Nero images each lay out their disc as runs of
// sectors (extents): a stretch of one file, a gap the disc has and no file
// holds (PREGAP, POSTGAP, a Nero track's pregap), or sectors that no drive
// reads (between two sessions). Every read, raw or cooked, straight into
// the request's memory or built sector by sector, is the same for all.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_DISC_LAID_OUT_DISC_H
#define KLANGSCHAUFEL_PLATFORM_HOST_DISC_LAID_OUT_DISC_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disc/disc_file.h"
#include "platform/host/disc/disc_source.h"
#include "platform/host/disc/track_mode.h"

namespace cdrom {

class LaidOutDisc : public DiscSource {
   public:
    DiscError Contents(bool, const TableOfContents** contents) override {
        *contents = &Table;
        return DiscError::None;
    }
    std::vector<std::string> FilesRead() const override { return Paths; }

   protected:
    static const int Gap = -1;
    static const int Unreadable = -2;

    struct Extent {
        int64_t Start;  // HSG sector of the first
        int64_t Count;
        int File;            // index into Files, or Gap, or Unreadable
        int64_t FileSector;  // the first sector's place in the file, in sectors
        uint64_t Offset;     // and in bytes
        uint32_t Stride;     // bytes a sector takes in the file
        TrackMode Mode;
    };

    // Takes `file`, found at `path`, into the disc; its index for extents.
    int AddFile(std::unique_ptr<DiscFile> file, const std::string& path);
    // Lays `extent` out on the disc: it starts at or behind the end of the
    // ones laid before it; one of no sectors is left out.
    void LayExtent(const Extent& extent);
    // False, with the reason, when the sectors laid out pass what a CD holds.
    bool FitsOnCd(std::string* error) const;

    std::vector<std::unique_ptr<DiscFile>> Files;
    std::vector<std::string> Paths;
    std::vector<Extent> Extents;
    int64_t End = 0;  // behind the last sector laid out
    TableOfContents Table;

   private:
    DiscError Read(int32_t start, uint32_t count, bool raw, uint8_t* out) override;
    DiscError ReadSector(const Extent& extent, int64_t sector, bool raw, uint8_t* out);
    uint32_t ReadWholeSectors(const Extent& extent, int64_t sector, uint32_t count, uint8_t* out);
    void TellCause(const Extent& extent, int64_t sector);
    const Extent* Find(int64_t sector);
    DiscFile& Use(int file);

    size_t LastExtent = 0;
    int FileInUse = -1;
};

}  // namespace cdrom

#endif
