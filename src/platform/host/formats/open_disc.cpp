// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/formats/open_disc.h"

#include "platform/host/cue/cue_image.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/drive/libcdio_disc.h"
#include "platform/host/nero/nero_image.h"
#include "platform/host/toc/toc_image.h"

namespace cdrom {

namespace {

struct DiscFormat {
    const char* Name;
    // The endings of the paths it claims, in any case; none for the drive.
    std::vector<const char*> Endings;
    DiscOpener Open;
};

// The first format that claims a path opens it; the drive, last, claims
// every path that none before it does.
const std::vector<DiscFormat>& DiscFormats() {
    static const std::vector<DiscFormat> Formats = {
        {"CUE sheet", {".cue"}, OpenCueImage},           // cue/
        {"BIN without a sheet", {".bin"}, OpenBareBin},  // cue/
        {"Nero image", {".nrg"}, OpenNeroImage},         // nero/
        {"cdrdao .toc file", {".toc"}, OpenTocImage},    // toc/
        {"CD-ROM drive", {}, OpenDrive},                 // drive/
    };
    return Formats;
}

const DiscFormat& FormatOf(const std::string& path) {
    const std::vector<DiscFormat>& formats = DiscFormats();
    for (const DiscFormat& format : formats) {
        for (const char* ending : format.Endings) {
            if (EndsWithIgnoringCase(path, ending)) {
                return format;
            }
        }
    }
    return formats.back();
}

}  // namespace

bool IsImageName(const std::string& path) {
    return !FormatOf(path).Endings.empty();
}

std::unique_ptr<DiscSource> OpenDisc(const std::string& path,
                                     std::string* error,
                                     std::vector<std::string>* notes) {
    return FormatOf(path).Open(path, error, notes);
}

}  // namespace cdrom
