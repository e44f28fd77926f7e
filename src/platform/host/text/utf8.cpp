// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/text/utf8.h"

// Turns code points into UTF-8 bytes and back, keeping no state between calls. Decoding checks the
// bytes strictly and reports failure as length 0, which the whole-text check stops at. Encoding
// picks the length by the size of the code alone and checks nothing else, so a surrogate or a
// value above 10FFFFh must be kept out by the caller.
size_t EncodeUtf8(uint32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

// The length of the well-formed UTF-8 character at `at` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), 0 when there is
// none; `code` receives its code point.
size_t Utf8CharacterAt(const std::string& text, size_t at, uint32_t* code) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length;
    uint32_t value;
    // The smallest code point that needs this length: E0 80 AF decodes to 2Fh, below 800h, and is
    // refused as overlong.
    uint32_t least;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a cut-off character.
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Six bits a byte: E2 82 AC goes 2h, 82h, 20ACh.
        value = value << 6 | (next & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
        return 0;
    }
    *code = value;
    return length;
}

bool IsUtf8Text(const std::string& text) {
    uint32_t code;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharacterAt(text, at, &code);
        if (length == 0) {
            return false;
        }
        // At least 1 here, so the loop ends; empty text passes.
        at += length;
    }
    return true;
}
