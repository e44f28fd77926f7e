// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/console/console_render.h"

#include "platform/host/console/attribute_sgr.h"
#include "platform/host/console/code_page_437.h"
#include "platform/host/text/utf8.h"

namespace {

void Select(RenderState& state, uint8_t attribute, std::string& out) {
    if (state.Controls != ScreenControls::Colour || state.Shown == attribute) {
        return;
    }
    char sequence[MaxSgrLength];
    out.append(sequence, AttributeSgr(attribute, sequence));
    state.Shown = attribute;
}

}  // namespace

void RenderText(RenderState& state,
                const char* text,
                uint16_t length,
                uint8_t attribute,
                std::string& out) {
    Select(state, attribute, out);
    for (uint16_t at = 0; at < length; ++at) {
        uint8_t byte = static_cast<uint8_t>(text[at]);
        if (state.UnixLines) {
            if (state.HeldCr && byte != '\n') {
                out.push_back('\r');
            }
            state.HeldCr = byte == '\r';
            if (state.HeldCr) {
                continue;
            }
        }
        if (byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a') {
            out.push_back(static_cast<char>(byte));
            continue;
        }
        if (state.Glyphs != nullptr) {
            out.append(state.Glyphs->Bytes[byte]);
            continue;
        }
        char utf8[4];
        out.append(utf8, EncodeUtf8(CodePage437Glyph(byte), utf8));
    }
}

void RenderClear(RenderState& state, uint8_t attribute, int rows, int columns, std::string& out) {
    if (state.Controls == ScreenControls::None) {
        return;
    }
    if (state.Controls == ScreenControls::Cursor) {
        out.append("\x1b[H\x1b[2J");
        return;
    }
    Select(state, attribute, out);
    out.append("\x1b[H\x1b[2J");
    std::string blanks(static_cast<size_t>(columns), ' ');
    for (int row = 1; row <= rows; ++row) {
        out.append("\x1b[" + std::to_string(row) + ";1H");
        out.append(blanks);
    }
    out.append("\x1b[H");
}

void RenderPassing(RenderState& state,
                   const char* text,
                   uint16_t length,
                   uint8_t attribute,
                   std::string& out) {
    if (state.Controls == ScreenControls::None || length == 0) {
        return;
    }
    RenderText(state, text, length, attribute, out);
    out.append("\x1b[" + std::to_string(length) + "D");
}

void RenderErase(RenderState& state, uint16_t length, uint8_t attribute, std::string& out) {
    if (state.Controls == ScreenControls::None || length == 0) {
        return;
    }
    Select(state, attribute, out);
    out.append("\x1b[" + std::to_string(length) + "X");
}

const char* LeavingSequence(ScreenControls controls) {
    switch (controls) {
        case ScreenControls::Colour:
            return "\x1b[0m\x1b[?25h";
        case ScreenControls::Cursor:
            return "\x1b[?25h";
        default:
            return "";
    }
}
