// SPDX-License-Identifier: GPL-3.0-or-later
// The disc in the fake drive: its tracks and sessions as a drive's table of
// contents gives them, and where each sector's 2,352 bytes are kept. Tests
// describe a disc in a small text file rather than a CUE sheet, since a sheet
// cannot say where a second session lies on the disc:
//
//   track NUMBER SESSION audio|mode1|mode2 START CONTROL
//   leadout SESSION LBA
//   sectors FIRST COUNT OFFSET PATH
//   cdtext PATH
//
// START and LBA are logical block addresses (0 is 00:02:00). CONTROL is the
// track's Q sub-channel control nibble (4 data, 2 copy permitted, 1
// pre-emphasis, 8 four channels). `sectors` puts COUNT raw sectors from
// FIRST on at byte OFFSET of the file PATH; a sector no line covers reads as
// zeros. mode2 tracks hold XA form 1 sectors. `cdtext` names a file of the
// lead-in's CD-TEXT packs (18 bytes each, CRC included), as READ TOC format
// 5 hands them out; without it the disc has none.
#ifndef KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DISC_DESCRIPTION_H
#define KLANGSCHAUFEL_TESTS_FAKE_DRIVE_DISC_DESCRIPTION_H

#include <stdint.h>

#include <string>
#include <vector>

namespace fakedrive {

constexpr int RawSectorSize = 2352;
constexpr int UserDataSize = 2048;
// Frames before logical block 0, counted by every MSF address.
constexpr int32_t LeadInFrames = 150;

constexpr uint8_t ControlData = 0x4;

enum class SectorMode : uint8_t { Audio, Mode1, Mode2 };

struct Track {
    int Number;
    int Session;
    SectorMode Mode;
    int32_t Start;    // INDEX 01
    uint8_t Control;  // Q sub-channel control nibble
};

struct SectorFile {
    int32_t First;
    int32_t Count;
    uint64_t Offset;
    std::string Path;
};

struct DiscDescription {
    std::vector<Track> Tracks;      // in order of their numbers
    std::vector<int32_t> LeadOuts;  // where each session's lead-out begins
    std::vector<SectorFile> Files;
    std::string CdText;  // the packs, one after the other

    int Sessions() const { return static_cast<int>(LeadOuts.size()); }
    // The disc's lead-out: the last session's.
    int32_t LeadOut() const { return LeadOuts.back(); }
};

// Reads a description; false with the reason when it is not one.
bool LoadDiscDescription(const std::string& path, DiscDescription* disc, std::string* error);

// The track a sector belongs to; nullptr past the lead-out and between one
// session's lead-out and the next session's first track, where the drive
// finds nothing it can read.
const Track* TrackAt(const DiscDescription& disc, int32_t sector);

// The sector's 2,352 bytes; false when its file cannot be read.
bool ReadRawSector(const DiscDescription& disc, int32_t sector, uint8_t* out);

}  // namespace fakedrive

#endif
