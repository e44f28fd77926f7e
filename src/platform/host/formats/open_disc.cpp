// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/formats/open_disc.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/host/cue/cue_image.h"
#include "platform/host/disc/named_files.h"
#include "platform/host/drive/libcdio_disc.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/nero/nero_image.h"
#include "platform/host/toc/toc_image.h"

namespace cdrom {

namespace {

// The sheet of `binPath`'s name beside it, album.cue (else album.toc) for
// album.bin, found without regard to case as a sheet's names are; empty
// when it has none.
std::string SheetBeside(const std::string& binPath) {
    const size_t slash = binPath.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::string stem = binPath.substr(nameAt, binPath.size() - 4 - nameAt);
    for (const char* ending : {".cue", ".toc"}) {
        const std::string sheet = FileInFolder(FolderOf(binPath), stem + ending);
        struct stat info;
        if (!sheet.empty() && HostFileCalls.StatName(sheet.c_str(), &info, 0) == 0 &&
            S_ISREG(info.st_mode)) {
            // Named as the BIN was: "album.cue" beside "album.bin", not "./album.cue".
            return binPath.substr(0, nameAt) + sheet.substr(sheet.rfind('/') + 1);
        }
    }
    return "";
}

bool SameFile(const std::string& one, const std::string& other) {
    struct stat a, b;
    return HostFileCalls.StatName(one.c_str(), &a, 0) == 0 &&
           HostFileCalls.StatName(other.c_str(), &b, 0) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A BIN is read through the sheet of its name beside it, which knows its
// tracks, their gaps and modes: alone, the BIN can only be taken as one
// audio track. A sheet there that names other files is not this BIN's.
std::unique_ptr<DiscSource> OpenBin(const std::string& path,
                                    std::string* error,
                                    std::vector<std::string>* notes) {
    const std::string sheet = SheetBeside(path);
    if (sheet.empty()) {
        return OpenBareBin(path, error, notes);
    }
    std::vector<std::string> found;
    std::unique_ptr<DiscSource> disc = OpenDisc(sheet, error, &found);
    if (disc) {
        const std::vector<std::string> files = disc->FilesRead();
        const bool ours = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
            return SameFile(file, path);
        });
        if (!ours) {
            notes->push_back(path + ": " + sheet +
                             " beside it names other files: read alone, as one audio track");
            return OpenBareBin(path, error, notes);
        }
    }
    notes->push_back(path + ": read through the sheet beside it, " + sheet);
    notes->insert(notes->end(), found.begin(), found.end());
    return disc;
}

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
        {"CUE sheet", {".cue"}, OpenCueImage},                    // cue/
        {"BIN, through the sheet beside it", {".bin"}, OpenBin},  // here, else cue/
        {"Nero image", {".nrg"}, OpenNeroImage},                  // nero/
        {"cdrdao .toc file", {".toc"}, OpenTocImage},             // toc/
        {"CD-ROM drive", {}, OpenDrive},                          // drive/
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
