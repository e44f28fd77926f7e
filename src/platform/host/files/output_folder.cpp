// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/files/output_folder.h"

#include <errno.h>
#include <sys/stat.h>

namespace {

std::string Folder;
bool Made;

// mkdir -p: every folder on the way that is missing, then the folder; a
// name on the way that is no folder fails with ENOTDIR.
int MakeFolder(const std::string& folder, std::string* failed) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        *failed = folder.substr(0, slash);
        if (mkdir(failed->c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        struct stat status;
        if (stat(failed->c_str(), &status) != 0) {
            return errno;
        }
        if (!S_ISDIR(status.st_mode)) {
            return ENOTDIR;
        }
        if (slash == std::string::npos) {
            failed->clear();
            return 0;
        }
    }
}

}  // namespace

void SetOutputFolder(const std::string& folder) {
    Folder = folder;
    Made = false;
}

std::string PlaceOf(const std::string& name) {
    if (Folder.empty()) {
        return name;
    }
    return Folder.back() == '/' ? Folder + name : Folder + "/" + name;
}

int PlaceForFile(const char* name, std::string* place, std::string* failed) {
    if (!Folder.empty() && !Made) {
        int cause = MakeFolder(Folder, failed);
        if (cause != 0) {
            return cause;
        }
        Made = true;
    }
    *place = PlaceOf(name);
    return 0;
}
