// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/record/track_names.h"

#include <string.h>

#include "common/track_data.h"
#include "platform/host/text/utf8.h"

namespace {

// What FAT, exFAT and NTFS refuse in a name, besides control characters; '/'
// would also lead out of the folder on Linux.
bool RefusedSomewhere(uint32_t code) {
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    return control || (code < 0x80 && strchr("\\/:*?\"<>|", static_cast<int>(code)) != nullptr);
}

// Windows takes a name that ends in a dot or a blank only by dropping them,
// so a copy there would not keep the name.
std::string WithoutTrailingDotsAndBlanks(const std::string& text) {
    const size_t lastKept = text.find_last_not_of(". ");
    return lastKept == std::string::npos ? "" : text.substr(0, lastKept + 1);
}

}  // namespace

std::string NamePart(const std::string& text) {
    std::string part;
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code = 0;
        const size_t length = Utf8CharacterAt(text, at, &code);
        if (length == 0 || RefusedSomewhere(code)) {
            part += '_';
            at += length > 0 ? length : 1;
        } else {
            part.append(text, at, length);
            at += length;
        }
    }
    const size_t firstKept = part.find_first_not_of('.');
    return firstKept == std::string::npos ? ""
                                          : WithoutTrailingDotsAndBlanks(part.substr(firstKept));
}

std::string CutToWholeCharacters(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    size_t end = bytes;
    // Back over continuation bytes to the start of the character cut in two.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string TitledTrackName(int number,
                            const std::string& title,
                            const std::string& performer,
                            const std::string& discPerformer) {
    const std::string name = NamePart(title);
    if (name.empty() || number < 1 || number > MaxTrackNumber) {
        return "";
    }
    std::string head = std::to_string(number / 10) + std::to_string(number % 10) + " - ";
    const std::string by = NamePart(performer);
    if (!by.empty() && performer != discPerformer) {
        head += by + " - ";
    }
    const std::string tail = ".wav";
    std::string whole = head + name;
    // The extension always stays; what gives way is the end of the title,
    // or of a performer so long it leaves the title no room.
    return WithoutTrailingDotsAndBlanks(CutToWholeCharacters(whole, MaxNameBytes - tail.size())) +
           tail;
}
