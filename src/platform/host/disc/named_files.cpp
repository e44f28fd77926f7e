// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/named_files.h"

#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/host/files/file_calls.h"
#include "platform/host/text/code_page_1252.h"
#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return HostFileCalls.StatName(path.c_str(), &info, 0) == 0;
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
    DIR* dir = HostFileCalls.OpenFolder(folder.c_str());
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

// The file `name` stands for as FindNamedFile finds it, but for other
// spellings; empty when there is none.
std::string Find(const std::string& folder, const std::string& name) {
    if (Exists(Join(folder, name))) {
        return Join(folder, name);
    }
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (Exists(Join(folder, slashed))) {
        return Join(folder, slashed);
    }
    const std::string found = CaseBlindPath(folder, slashed);
    if (!found.empty()) {
        return found;
    }
    const std::string bare = slashed.substr(slashed.rfind('/') + 1);
    return bare.empty() ? "" : FileInFolder(folder, bare);
}

// A sheet written on Windows names its files in the code page there, and
// their files came to Linux under UTF-8 names; or a sheet in UTF-8 names
// files that an archive unpacked with the code page's bytes. `name` in the
// other of the two: read as code page 1252 where it is no UTF-8, else
// written in it; empty when it has no other spelling.
std::string OtherSpelling(const std::string& name) {
    if (!IsUtf8Text(name)) {
        return FromCodePage1252(name);
    }
    std::string bytes;
    return ToCodePage1252(name, &bytes) && bytes != name ? bytes : "";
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
    std::string found = Find(folder, name);
    const std::string other = found.empty() ? OtherSpelling(name) : "";
    if (!other.empty()) {
        found = Find(folder, other);
    }
    return found.empty() ? Join(folder, name) : found;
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
