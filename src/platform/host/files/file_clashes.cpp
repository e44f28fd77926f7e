// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/files/file_clashes.h"

#include <stdlib.h>

#include "platform/host/files/file_calls.h"

namespace {

// Tells whether two paths lead to one file by reducing each to an identity: device and inode when
// something is there, the resolved path when nothing is. FirstClash compares a run's names this
// way before anything is written. GuardFromWriting then remembers existing files by device and
// inode, and GuardedFile looks up the status of an opened file among them.
struct Identity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Resolved;
};

// What the path reaches now; failing that, what its resolved path reaches,
// which is where a path through a folder still to be made (`new/../x`)
// lands once the folder is there.
Identity IdentityOf(const std::string& path) {
    Identity identity;
    identity.Resolved = ResolvedPath(path);
    struct stat status;
    if (HostFileCalls.StatName(path.c_str(), &status, 0) == 0 ||
        HostFileCalls.StatName(identity.Resolved.c_str(), &status, 0) == 0) {
        identity.Exists = true;
        identity.Device = status.st_dev;
        identity.Inode = status.st_ino;
    }
    return identity;
}

// Device and inode count only when both files exist; two missing files both carry 0 there, so
// their resolved paths decide instead.
bool OneFile(const Identity& a, const Identity& b) {
    if (a.Exists != b.Exists) {
        return false;
    }
    return a.Exists ? a.Device == b.Device && a.Inode == b.Inode : a.Resolved == b.Resolved;
}

std::vector<Identity> IdentitiesOf(const std::vector<RunFile>& files) {
    std::vector<Identity> identities;
    for (const RunFile& file : files) {
        identities.push_back(IdentityOf(file.Path));
    }
    return identities;
}

struct Guarded {
    RunFile File;
    dev_t Device;
    ino_t Inode;
};

std::vector<Guarded> GuardedFiles;

}  // namespace

std::string ResolvedPath(const std::string& path) {
    // Built without a trailing slash, the root as "".
    std::string resolved;
    if (path.empty() || path[0] != '/') {
        // Given a null buffer, getcwd allocates one itself, which is why it is freed below. A
        // current folder of / has 0 as its second character and becomes the empty string.
        char* here = HostFileCalls.CurrentFolder(nullptr, 0);
        resolved = here != nullptr && here[1] != 0 ? here : "";
        free(here);
    }
    // From /home/u, with neither new nor x there, new/../x steps to /home/u/new, back to /home/u,
    // and ends as /home/u/x.
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // What is resolved so far holds no link, so its parent is its
            // parent as the system sees it.
            if (!resolved.empty()) {
                // /a/b becomes /a, and /a becomes empty; at the root, .. changes nothing.
                resolved.erase(resolved.rfind('/'));
            }
            continue;
        }
        const std::string next = resolved + "/" + part;
        char* real = HostFileCalls.ResolveName(next.c_str(), nullptr);
        if (real == nullptr) {
            resolved = next;
        } else {
            resolved = real[1] != 0 ? real : "";
            free(real);
        }
    }
    return resolved.empty() ? "/" : resolved;
}

std::string Named(const RunFile& file) {
    return file.Role + " '" + file.Path + "'";
}

std::string FirstClash(const std::vector<RunFile>& read, const std::vector<RunFile>& written) {
    const std::vector<Identity> reads = IdentitiesOf(read);
    const std::vector<Identity> writes = IdentitiesOf(written);
    for (size_t w = 0; w < written.size(); ++w) {
        for (size_t r = 0; r < read.size(); ++r) {
            if (OneFile(writes[w], reads[r])) {
                return Named(written[w]) + " would overwrite " + Named(read[r]);
            }
        }
    }
    for (size_t w = 0; w < written.size(); ++w) {
        // Starting at w + 1 looks at each pair once and keeps a file from clashing with itself.
        for (size_t other = w + 1; other < written.size(); ++other) {
            if (OneFile(writes[w], writes[other])) {
                return Named(written[w]) + " and " + Named(written[other]) + " would be one file";
            }
        }
    }
    return "";
}

void GuardFromWriting(const RunFile& file) {
    struct stat status;
    if (HostFileCalls.StatName(file.Path.c_str(), &status, 0) == 0) {
        // Device and inode are taken now, so the guard stays with this file even if it is renamed
        // later.
        GuardedFiles.push_back(Guarded{file, status.st_dev, status.st_ino});
    }
}

const RunFile* GuardedFile(const struct stat& status) {
    for (const Guarded& guarded : GuardedFiles) {
        if (guarded.Device == status.st_dev && guarded.Inode == status.st_ino) {
            // The pointer leads into GuardedFiles and holds only until the next GuardFromWriting,
            // which may move the elements.
            return &guarded.File;
        }
    }
    return nullptr;
}
