// SPDX-License-Identifier: GPL-3.0-or-later
// A disc made of the files a CUE sheet names: BINs and sound files. A BIN
// without a sheet is such a disc too, of one audio track.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CUE_CUE_IMAGE_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CUE_CUE_IMAGE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/host/cue/cue_sheet.h"
#include "platform/host/disc/disc_source.h"

namespace cdrom {

// Opens the files of `sheet`, whose names are found from `folder`, and lays
// its tracks out on the disc. On failure returns nullptr and sets `error`
// ("line N: what is wrong", N the line at fault). What the user should
// know of a disc that opens anyway goes to `notes`, one line each.
std::unique_ptr<DiscSource> OpenCueDisc(const CueSheet& sheet,
                                        const std::string& folder,
                                        std::string* error,
                                        std::vector<std::string>* notes);

// The sheet at `cuePath`, read and opened; `error` and `notes` name the sheet.
std::unique_ptr<DiscSource> OpenCueImage(const std::string& cuePath,
                                         std::string* error,
                                         std::vector<std::string>* notes);

// A BIN without a sheet, taken as one audio track that fills the file.
std::unique_ptr<DiscSource> OpenBareBin(const std::string& binPath,
                                        std::string* error,
                                        std::vector<std::string>* notes);

}  // namespace cdrom

#endif
