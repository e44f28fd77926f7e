// SPDX-License-Identifier: GPL-3.0-or-later
// Windows code page 1252, what Windows rippers write as "ANSI" in Western
// Europe and the Americas, against the UTF-8 that Linux names files in.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_TEXT_CODE_PAGE_1252_H
#define KLANGSCHAUFEL_PLATFORM_HOST_TEXT_CODE_PAGE_1252_H

#include <string>

namespace cdrom {

// `bytes` read as code page 1252, in UTF-8. The five bytes it leaves
// undefined (81h, 8Dh, 8Fh, 90h, 9Dh) are the C1 controls of their value, as
// Windows reads them, so that every byte has its character and comes back.
std::string FromCodePage1252(const std::string& bytes);

// `text`, UTF-8, in code page 1252. False when it is no UTF-8 or holds a
// character the code page has no byte for.
bool ToCodePage1252(const std::string& text, std::string* bytes);

}  // namespace cdrom

#endif
