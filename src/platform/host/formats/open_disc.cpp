// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/formats/open_disc.h"

#include "platform/host/cue/image_disc.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/drive/libcdio_disc.h"
#include "platform/host/nero/nero_image.h"
#include "platform/host/toc/toc_image.h"

namespace cdrom {

bool IsImageName(const std::string& path) {
    return EndsWithIgnoringCase(path, ".cue") || EndsWithIgnoringCase(path, ".bin") ||
           EndsWithIgnoringCase(path, ".nrg") || EndsWithIgnoringCase(path, ".toc");
}

std::unique_ptr<DiscSource> OpenDisc(const std::string& path,
                                     std::string* error,
                                     std::vector<std::string>* notes) {
    if (EndsWithIgnoringCase(path, ".cue")) {
        return OpenCueImage(path, error, notes);
    }
    if (EndsWithIgnoringCase(path, ".bin")) {
        return OpenBareBin(path, error, notes);
    }
    if (EndsWithIgnoringCase(path, ".nrg")) {
        return OpenNeroImage(path, error);
    }
    if (EndsWithIgnoringCase(path, ".toc")) {
        return OpenTocImage(path, error, notes);
    }
    return OpenDrive(path, error);
}

}  // namespace cdrom
