// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/cdrom/named_files.h"

#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace cdrom {

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return folder + "/" + name;
}

// The entry of `folder` whose name is `name` but for the case of its ASCII
// letters; the first in byte order when several are. Empty when none is.
std::string CaseBlindEntry(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return "";
    }
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found.push_back(entry->d_name);
        }
    }
    closedir(dir);
    if (found.empty()) {
        return "";
    }
    return *std::min_element(found.begin(), found.end());
}

// `name` (with `/` between its parts) under `folder`, each part matched
// without regard to case where it does not exist as written.
std::string CaseBlindPath(const std::string& folder, const std::string& name) {
    std::string path = name[0] == '/' ? "" : folder;
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find('/', begin);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty()) {
            continue;
        }
        const std::string base = path.empty() ? "/" : path;
        std::string next = (path.empty() ? "" : path) + "/" + part;
        if (!Exists(next)) {
            const std::string entry = CaseBlindEntry(base, part);
            if (entry.empty()) {
                return "";
            }
            next = (path.empty() ? "" : path) + "/" + entry;
        }
        path = next;
    }
    return path;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string FindNamedFile(const std::string& folder, const std::string& name) {
    const std::string given = Join(folder, name);
    if (Exists(given)) {
        return given;
    }
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (Exists(Join(folder, slashed))) {
        return Join(folder, slashed);
    }
    std::string found = CaseBlindPath(folder, slashed);
    if (!found.empty()) {
        return found;
    }
    const std::string bare = slashed.substr(slashed.rfind('/') + 1);
    if (!bare.empty()) {
        found = FileInFolder(folder, bare);
        if (!found.empty()) {
            return found;
        }
    }
    return given;
}

std::string FileInFolder(const std::string& folder, const std::string& name) {
    if (Exists(folder + "/" + name)) {
        return folder + "/" + name;
    }
    const std::string found = CaseBlindEntry(folder, name);
    return found.empty() ? "" : folder + "/" + found;
}

bool EndsWithIgnoringCase(const std::string& name, const char* suffix) {
    const size_t length = strlen(suffix);
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

}  // namespace cdrom
