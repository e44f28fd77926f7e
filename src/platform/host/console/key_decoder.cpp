// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/console/key_decoder.h"

#include "platform/host/console/code_page_437.h"

namespace {

const uint8_t Escape = 0x1B;

// Scan codes of the US keyboard by ASCII character, 20h to 7Eh.
const uint8_t PrintableScanCodes[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

uint16_t Extended(uint8_t scan) {
    return static_cast<uint16_t>(scan << 8);
}

// Keys sent as ESC [ n ~ (VT220 and xterm), by n.
uint16_t TildeKey(unsigned number) {
    switch (number) {
        case 1:
        case 7:
            return Extended(0x47);  // Home
        case 2:
            return Extended(0x52);  // Ins
        case 3:
            return Extended(0x53);  // Del
        case 4:
        case 8:
            return Extended(0x4F);  // End
        case 5:
            return Extended(0x49);  // PgUp
        case 6:
            return Extended(0x51);  // PgDn
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return Extended(static_cast<uint8_t>(0x3B + number - 11));  // F1-F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return Extended(static_cast<uint8_t>(0x40 + number - 17));  // F6-F10
        case 23:
            return Extended(0x85);  // F11
        case 24:
            return Extended(0x86);  // F12
        default:
            return 0;
    }
}

// Keys named by the last byte of ESC [ ... or ESC O ... (modifiers ignored).
uint16_t LetterKey(uint8_t final) {
    switch (final) {
        case 'A':
            return Extended(0x48);  // Up
        case 'B':
            return Extended(0x50);  // Down
        case 'C':
            return Extended(0x4D);  // Right
        case 'D':
            return Extended(0x4B);  // Left
        case 'H':
            return Extended(0x47);  // Home
        case 'F':
            return Extended(0x4F);  // End
        case 'P':
            return Extended(0x3B);  // F1
        case 'Q':
            return Extended(0x3C);  // F2
        case 'R':
            return Extended(0x3D);  // F3
        case 'S':
            return Extended(0x3E);  // F4
        case 'Z':
            return Extended(0x0F);  // Shift-Tab
        case 'M':
            return EnterKey;  // keypad Enter in application mode
        default:
            return 0;
    }
}

DecodedKey Make(size_t consumed, uint16_t key) {
    return DecodedKey{key != 0 ? KeyDecode::Key : KeyDecode::Skip, consumed, key};
}

// ESC [ or ESC O and what follows: parameter bytes (digits, ';'), then one
// final byte.
DecodedKey DecodeSequence(const uint8_t* bytes, size_t count, bool final) {
    bool csi = bytes[1] == '[';
    // The Linux console sends F1-F5 as ESC [ [ A to ESC [ [ E.
    if (csi && count >= 3 && bytes[2] == '[') {
        if (count < 4) {
            return final ? Make(1, 0x011B) : DecodedKey{KeyDecode::Incomplete, 0, 0};
        }
        uint8_t letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') {
            return Make(4, Extended(static_cast<uint8_t>(0x3B + letter - 'A')));
        }
        return Make(4, 0);
    }
    unsigned firstNumber = 0;
    bool inFirst = true;
    for (size_t at = 2; at < count; ++at) {
        uint8_t byte = bytes[at];
        if (byte >= '0' && byte <= '9') {
            if (inFirst && firstNumber < 1000) {
                firstNumber = firstNumber * 10 + (byte - '0');
            }
            continue;
        }
        if (byte == ';' || (byte >= 0x20 && byte <= 0x3F)) {
            inFirst = false;
            continue;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            return Make(at + 1, byte == '~' ? TildeKey(firstNumber) : LetterKey(byte));
        }
        // Not a sequence after all: the Escape stands alone.
        return Make(1, 0x011B);
    }
    if (!final) {
        return DecodedKey{KeyDecode::Incomplete, 0, 0};
    }
    // ESC O and nothing more in time was Alt-O, not the start of a sequence.
    if (count == 2 && !csi) {
        return Make(2, Extended(PrintableScanCodes['O' - 0x20]));
    }
    return Make(1, 0x011B);
}

size_t Utf8Length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// A character outside ASCII, typed on a terminal that speaks UTF-8: the PC
// key word of its code page 437 byte, scan code 0 as for a character made
// with Alt and the keypad.
DecodedKey DecodeUtf8(const uint8_t* bytes, size_t count, bool final) {
    size_t length = Utf8Length(bytes[0]);
    if (length == 0) {
        return Make(1, 0);
    }
    uint32_t code = bytes[0] & (0x7F >> length);
    for (size_t at = 1; at < length; ++at) {
        if (at >= count) {
            return final ? Make(at, 0) : DecodedKey{KeyDecode::Incomplete, 0, 0};
        }
        if ((bytes[at] & 0xC0) != 0x80) {
            return Make(at, 0);
        }
        code = (code << 6) | (bytes[at] & 0x3F);
    }
    int character = CodePage437FromUnicode(code);
    return Make(length, character > 0 ? static_cast<uint16_t>(character) : 0);
}

}  // namespace

uint16_t KeyForCharacter(uint8_t character) {
    switch (character) {
        case 0x0D:
        case 0x0A:
            return EnterKey;
        case 0x08:
        case 0x7F:
            return 0x0E08;
        case 0x09:
            return 0x0F09;
        case Escape:
            return 0x011B;
        default:
            break;
    }
    if (character >= 0x20 && character < 0x7F) {
        return static_cast<uint16_t>(PrintableScanCodes[character - 0x20] << 8 | character);
    }
    if (character >= 0x01 && character <= 0x1A) {
        // Ctrl with a letter: the letter's scan code.
        return static_cast<uint16_t>(PrintableScanCodes['A' + character - 1 - 0x20] << 8 |
                                     character);
    }
    return character;
}

DecodedKey DecodeKey(const uint8_t* bytes, size_t count, bool final) {
    uint8_t first = bytes[0];
    if (first >= 0x80) {
        return DecodeUtf8(bytes, count, final);
    }
    if (first != Escape) {
        return Make(1, KeyForCharacter(first));
    }
    if (count == 1) {
        return final ? Make(1, 0x011B) : DecodedKey{KeyDecode::Incomplete, 0, 0};
    }
    uint8_t second = bytes[1];
    if (second == '[' || second == 'O') {
        return DecodeSequence(bytes, count, final);
    }
    // Alt with a letter comes as ESC and the letter in one write; the PC
    // gives character 0 and the letter's scan code.
    if ((second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z')) {
        return Make(2, Extended(PrintableScanCodes[second - 0x20]));
    }
    return Make(1, 0x011B);
}
