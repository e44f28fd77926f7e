// Reading a CUE sheet into the files and tracks it describes. Only the sheet
// is read here; where the sectors land on the disc is image_disc's business.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_CUE_SHEET_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_CUE_SHEET_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cdrom {

enum class TrackMode { kAudio, kMode1Raw, kMode2Raw, kMode1Cooked };

struct CueFile {
    std::string path;  // as the sheet names it, made relative to the sheet's folder
    bool bigEndian;    // MOTOROLA: 16-bit words byte-swapped
    int line;
};

struct CueTrack {
    int number;
    TrackMode mode;
    uint8_t control;          // kControl* bits from FLAGS and the mode
    size_t file;              // index into CueSheet::files
    int32_t index0 = -1;      // frames from the start of the file; -1 if absent
    int32_t index1 = -1;
    int32_t pregap = 0;       // silent sectors before the track's file data
    int32_t postgap = 0;      // silent sectors after it
    int line;
};

struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
};

// Bytes a sector of `mode` takes in the file.
uint32_t FileSectorSize(TrackMode mode);

// Reads `text`, the sheet found in folder `folder`. On failure returns false
// and sets `error` to "line N: what is wrong".
bool ParseCueSheet(const std::string& text, const std::string& folder, CueSheet* sheet,
                   std::string* error);

}  // namespace cdrom

#endif
