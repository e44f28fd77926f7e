#include "platform/host/cdrom/sheet_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/host/cdrom/image_file.h"
#include "platform/host/files/file_calls.h"

namespace cdrom {

namespace {

// A sheet lists at most 99 tracks of a few lines each: a mebibyte is far
// beyond any real one, and keeps a wrong file from filling memory.
constexpr size_t kMaxSheetBytes = 1 << 20;

void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | code >> 6);
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | code >> 12);
        *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | code >> 18);
        *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string FromUtf16(const std::string& bytes, size_t from, bool bigEndian) {
    std::string text;
    auto unit = [&](size_t i) {
        const uint32_t a = static_cast<uint8_t>(bytes[i]);
        const uint32_t b = static_cast<uint8_t>(bytes[i + 1]);
        return bigEndian ? a << 8 | b : b << 8 | a;
    };
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        uint32_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(code, &text);
    }
    return text;
}

bool ReadAll(int descriptor, size_t size, std::string* bytes) {
    bytes->resize(size);
    bool failed;
    bytes->resize(ReadFromFile(descriptor, 0, size, reinterpret_cast<uint8_t*>(&(*bytes)[0]), &failed));
    return !failed;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return folder + "/" + name;
}

// The entry of `folder` whose name is `name` but for the case of its ASCII
// letters; the first in byte order when several are. Empty when none is.
std::string CaseBlindEntry(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return "";
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) found.push_back(entry->d_name);
    }
    closedir(dir);
    if (found.empty()) return "";
    return *std::min_element(found.begin(), found.end());
}

// `name` (with `/` between its parts) under `folder`, each part matched
// without regard to case where it does not exist as written.
std::string CaseBlindPath(const std::string& folder, const std::string& name) {
    std::string path = name[0] == '/' ? "" : folder;
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find('/', begin);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty()) continue;
        const std::string base = path.empty() ? "/" : path;
        std::string next = (path.empty() ? "" : path) + "/" + part;
        if (!Exists(next)) {
            const std::string entry = CaseBlindEntry(base, part);
            if (entry.empty()) return "";
            next = (path.empty() ? "" : path) + "/" + entry;
        }
        path = next;
    }
    return path;
}

}  // namespace

bool ReadSheetText(const std::string& path, std::string* text, std::string* reason) {
    // O_NONBLOCK: a FIFO would otherwise hold the open until a writer came.
    const int descriptor = HostFileCalls.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (descriptor < 0) {
        *reason = std::string("cannot read: ") + strerror(errno);
        return false;
    }
    struct stat info;
    std::string bytes;
    bool ok = false;
    if (HostFileCalls.Stat(descriptor, &info) != 0) {
        *reason = std::string("cannot read: ") + strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > kMaxSheetBytes) {
        *reason = "larger than 1 MiB: no cue sheet";
    } else if (!ReadAll(descriptor, static_cast<size_t>(info.st_size), &bytes)) {
        *reason = std::string("cannot read: ") + strerror(errno);
    } else {
        ok = true;
    }
    HostFileCalls.Close(descriptor);
    if (!ok) return false;

    auto starts = [&](const char* mark, size_t length) { return bytes.compare(0, length, mark, length) == 0; };
    if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4)) {
        *reason = "UTF-32, which is not read (save the sheet as UTF-8)";
        return false;
    }
    if (starts("\xEF\xBB\xBF", 3)) {
        *text = bytes.substr(3);
    } else if (starts("\xFF\xFE", 2)) {
        *text = FromUtf16(bytes, 2, false);
    } else if (starts("\xFE\xFF", 2)) {
        *text = FromUtf16(bytes, 2, true);
    } else if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
        // UTF-16 without a mark: a sheet starts with an ASCII keyword.
        *text = FromUtf16(bytes, 0, false);
    } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') {
        *text = FromUtf16(bytes, 0, true);
    } else {
        *text = bytes;
    }
    if (text->find('\0') != std::string::npos) {
        *reason = "zero bytes in the text: no cue sheet";
        return false;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        *reason = "empty: no TRACK in the sheet";
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FindNamedFile(const std::string& folder, const std::string& name) {
    const std::string given = Join(folder, name);
    if (Exists(given)) return given;
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (Exists(Join(folder, slashed))) return Join(folder, slashed);
    std::string found = CaseBlindPath(folder, slashed);
    if (!found.empty()) return found;
    const std::string bare = slashed.substr(slashed.rfind('/') + 1);
    if (!bare.empty()) {
        if (Exists(folder + "/" + bare)) return folder + "/" + bare;
        found = CaseBlindEntry(folder, bare);
        if (!found.empty()) return folder + "/" + found;
    }
    return given;
}

}  // namespace cdrom
