// A disc made of the BIN files a CUE sheet names.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_DISC_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CDROM_IMAGE_DISC_H

#include <memory>
#include <string>

#include "platform/host/cdrom/cue_sheet.h"
#include "platform/host/cdrom/disc_source.h"

namespace cdrom {

// Opens the files of `sheet` and lays its tracks out on the disc. On failure
// returns nullptr and sets `error` ("line N: what is wrong", N the FILE line).
std::unique_ptr<DiscSource> OpenImageDisc(const CueSheet& sheet, std::string* error);

// The sheet at `cuePath`, read and opened; `error` names the sheet.
std::unique_ptr<DiscSource> OpenCueImage(const std::string& cuePath, std::string* error);

// A BIN without a sheet, taken as one audio track that fills the file.
std::unique_ptr<DiscSource> OpenBareBin(const std::string& binPath, std::string* error);

}  // namespace cdrom

#endif
