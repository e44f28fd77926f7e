// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/text/code_page_1252.h"

#include <stdint.h>

#include "platform/host/text/utf8.h"

namespace cdrom {

namespace {

// 80h to 9Fh. Every other byte is the code point of its value: ASCII below,
// ISO 8859-1 above.
const uint16_t HighCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80h
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90h
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t CharacterOf(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? HighCharacters[byte - 0x80] : byte;
}

// The byte that stands for `code`, or -1 when none does.
int ByteOf(uint32_t code) {
    for (int byte = 0x80; byte < 0xA0; ++byte) {
        if (HighCharacters[byte - 0x80] == code) {
            return byte;
        }
    }
    return code < 0x80 || (code >= 0xA0 && code <= 0xFF) ? static_cast<int>(code) : -1;
}

}  // namespace

std::string FromCodePage1252(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        char encoded[4];
        text.append(encoded, EncodeUtf8(CharacterOf(static_cast<uint8_t>(byte)), encoded));
    }
    return text;
}

bool ToCodePage1252(const std::string& text, std::string* bytes) {
    bytes->clear();
    for (size_t at = 0; at < text.size();) {
        uint32_t code;
        const size_t length = Utf8CharacterAt(text, at, &code);
        const int byte = length > 0 ? ByteOf(code) : -1;
        if (byte < 0) {
            return false;
        }
        *bytes += static_cast<char>(byte);
        at += length;
    }
    return true;
}

}  // namespace cdrom
