// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/disc/sheet_text.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/host/disc/read_from_file.h"
#include "platform/host/files/file_calls.h"
#include "platform/host/files/plain_file.h"
#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

// A sheet lists at most 99 tracks of a few lines each: a mebibyte is far
// beyond any real one, and keeps a wrong file from filling memory.
constexpr size_t MaxSheetBytes = 1 << 20;

// Decodes the 16-bit units of `bytes` from offset `from` on, each put together in the byte order
// given; an odd byte at the end is left out.
std::string FromUtf16(const std::string& bytes, size_t from, bool bigEndian) {
    std::string text;
    auto unit = [&](size_t i) {
        const uint32_t a = static_cast<uint8_t>(bytes[i]);
        const uint32_t b = static_cast<uint8_t>(bytes[i + 1]);
        return bigEndian ? a << 8 | b : b << 8 | a;
    };
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        uint32_t code = unit(i);
        // A high surrogate is joined only with a low one right behind it, and the bound keeps that
        // second unit inside `bytes`. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in
        // hex, and the extra step skips the unit used up.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        char bytes[4];
        text.append(bytes, EncodeUtf8(code, bytes));
    }
    return text;
}

bool ReadAll(int descriptor, size_t size, std::string* bytes) {
    bytes->resize(size);
    bool failed;
    // Cut to what was really read, so a file that shrank after its size was taken leaves no zero
    // bytes at the end.
    bytes->resize(
        ReadFromFile(descriptor, 0, size, reinterpret_cast<uint8_t*>(&(*bytes)[0]), &failed));
    return !failed;
}

// Characters of a word that a message shows whole; of a longer one, as many
// from each end.
constexpr size_t MostShown = 48;
// Twice this is below MostShown, so the two ends never overlap, and the 43 characters of a cut
// word are fewer than the 49 or more it had.
constexpr size_t ShownOfEachEnd = 20;

// The length of the character at `at` of `text` (one for a byte that is no
// UTF-8), and whether a terminal shows it rather than acts on it.
size_t CharacterAt(const std::string& text, size_t at, bool* printable) {
    uint32_t code;
    const size_t length = Utf8CharacterAt(text, at, &code);
    *printable = length > 0 && code >= 0x20 && !(code >= 0x7F && code < 0xA0);
    // Never 0, so the loops that step by this length always come to an end.
    return length == 0 ? 1 : length;
}

// Where the character `count` characters into `text` begins.
size_t SkipCharacters(const std::string& text, size_t count) {
    size_t at = 0;
    bool printable;
    for (; count > 0 && at < text.size(); --count) {
        at += CharacterAt(text, at, &printable);
    }
    return at;
}

// Both `from` and `to` must be places where a character begins. One that is not printable is
// written byte by byte: U+0085 comes out as \xC2\x85.
void AppendShown(const std::string& text, size_t from, size_t to, std::string* out) {
    bool printable;
    for (size_t at = from; at < to;) {
        const size_t length = CharacterAt(text, at, &printable);
        if (printable) {
            out->append(text, at, length);
        } else {
            for (size_t i = 0; i < length; ++i) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(text[at + i]));
                *out += hex;
            }
        }
        at += length;
    }
}

}  // namespace

bool ReadSheetText(const std::string& path, std::string* text, std::string* reason) {
    const PlainFile file = OpenPlainFile(path.c_str(), O_RDONLY);
    if (file.Descriptor < 0) {
        *reason = file.NotPlain ? "not a regular file"
                                : std::string("cannot read: ") + strerror(file.Cause);
        return false;
    }
    std::string bytes;
    bool ok = false;
    // Checked before ReadAll, which takes memory for the whole size at once.
    if (static_cast<uint64_t>(file.Status.st_size) > MaxSheetBytes) {
        *reason = "larger than 1 MiB: not a sheet";
    } else if (!ReadAll(file.Descriptor, static_cast<size_t>(file.Status.st_size), &bytes)) {
        *reason = std::string("cannot read: ") + strerror(errno);
    } else {
        ok = true;
    }
    // One close for success and failure alike; the message from errno is already made, so closing
    // cannot change it.
    HostFileCalls.Close(file.Descriptor);
    if (!ok) {
        return false;
    }

    auto starts = [&](const char* mark, size_t length) {
        return bytes.compare(0, length, mark, length) == 0;
    };
    // Tested before the UTF-16 marks, because the little-endian UTF-32 mark begins with the same
    // FF FE.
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
    // Looked for only after decoding, when the zero halves of UTF-16 units are gone. From here on
    // a refusal leaves `text` filled, so only the result tells whether it is a sheet.
    if (text->find('\0') != std::string::npos) {
        *reason = "zero bytes in the text: not a sheet";
        return false;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        *reason = "empty: no TRACK in the sheet";
        return false;
    }
    return true;
}

// Counts characters, not bytes, before choosing the form, so no UTF-8 sequence is cut apart. Of
// 100 characters it shows the first 20, "..." and those from the 80th on.
std::string SheetExcerpt(const std::string& text) {
    size_t characters = 0;
    bool printable;
    for (size_t at = 0; at < text.size(); ++characters) {
        at += CharacterAt(text, at, &printable);
    }
    std::string shown;
    if (characters <= MostShown) {
        AppendShown(text, 0, text.size(), &shown);
    } else {
        AppendShown(text, 0, SkipCharacters(text, ShownOfEachEnd), &shown);
        shown += "...";
        AppendShown(text, SkipCharacters(text, characters - ShownOfEachEnd), text.size(), &shown);
    }
    return shown;
}

}  // namespace cdrom
