// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/files/output_folder.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/files/file_calls.h"

namespace {

std::string Folder;
bool Made;

// mkdir -p: every folder on the way that is missing, then the folder; a
// name on the way that is no folder fails with ENOTDIR.
int MakeFolder(const std::string& folder, std::string* failed) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        *failed = folder.substr(0, slash);
        if (HostFileCalls.MakeFolder(failed->c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        struct stat status;
        if (HostFileCalls.StatName(failed->c_str(), &status, 0) != 0) {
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

// 0 when `folder` can take new files, else why not.
int Writable(const std::string& folder) {
    return HostFileCalls.Access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::string OutputFolderProblem() {
    const std::string folder = Folder.empty() ? "." : Folder;
    const std::string named =
        Folder.empty() ? "the current folder" : "the output folder '" + Folder + "'";
    // The last folder on the way that is there: where the rest is made.
    std::string parent = folder[0] == '/' ? "/" : ".";
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        const std::string at = step == folder ? "" : " ('" + step + "')";
        struct stat status;
        if (HostFileCalls.StatName(step.c_str(), &status, 0) != 0) {
            if (errno != ENOENT) {
                return named + at + ": " + strerror(errno);
            }
            const int cause = Writable(parent);
            return cause == 0 ? ""
                              : named + " cannot be made in '" + parent + "': " + strerror(cause);
        }
        if (!S_ISDIR(status.st_mode)) {
            return named + at + ": " + strerror(ENOTDIR);
        }
        // A folder removed while a shell stood in it still answers as a
        // folder, but takes no new file.
        if (status.st_nlink == 0) {
            return named + at + ": " + strerror(ENOENT);
        }
        if (slash == std::string::npos) {
            const int cause = Writable(step);
            return cause == 0 ? "" : named + ": " + strerror(cause);
        }
        parent = step;
    }
}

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
