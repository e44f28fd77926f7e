// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal keyboard bytes as PC BIOS key words.
#ifndef KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_KEY_DECODER_H
#define KLANGSCHAUFEL_PLATFORM_HOST_CONSOLE_KEY_DECODER_H

#include <stddef.h>
#include <stdint.h>

// How long a lone Escape waits for the rest of a sequence before it counts as
// the Escape key. Terminals send a key's sequence in one write, so the rest
// normally comes at once; 50 ms is far below a typist's next key.
const int EscapeTimeoutMs = 50;

// The PC's Enter key, scan code 1Ch with CR.
const uint16_t EnterKey = 0x1C0D;

enum class KeyDecode {
    Key,         // `key` holds the key word; `consumed` bytes were used
    Incomplete,  // the bytes start a sequence whose rest has not come yet
    Skip,        // `consumed` bytes were a sequence with no PC key; drop them
};

struct DecodedKey {
    KeyDecode Result;
    size_t Consumed;
    uint16_t Key;  // scan code << 8 | character
};

// Decodes the first key in `bytes` (`count` > 0). With `final` false a prefix
// of a sequence is Incomplete; with `final` true (no more bytes came in time)
// it is taken as it stands: a lone Escape is the Escape key.
DecodedKey DecodeKey(const uint8_t* bytes, size_t count, bool final);

// The PC key word of a character the terminal sends as one byte: Enter for
// CR and for LF (a terminal whose modes someone else set, a pager's at its
// end, turns Enter into LF), Backspace for DEL and BS, the US-layout scan
// code for ASCII, scan code 0 for the rest.
uint16_t KeyForCharacter(uint8_t character);

#endif
