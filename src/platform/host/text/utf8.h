// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8, which terminals speak and sheets and CD-TEXT are read into.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_TEXT_UTF8_H
#define KLANGSCHAUFEL_PLATFORM_HOST_TEXT_UTF8_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// Writes the UTF-8 form of code point `code` to `out` (room for 4 bytes) and
// returns how many bytes it took.
size_t EncodeUtf8(uint32_t code, char* out);

// The length of the well-formed UTF-8 character at `at` of `text` (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF), 0 when there is
// none; `code` receives its code point.
size_t Utf8CharacterAt(const std::string& text, size_t at, uint32_t* code);

// Whether `text` is well-formed UTF-8 throughout.
bool IsUtf8Text(const std::string& text);

#endif
