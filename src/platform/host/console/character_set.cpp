// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/console/character_set.h"

#include <iconv.h>
#include <strings.h>

#include "platform/host/console/code_page_437.h"
#include "platform/host/text/utf8.h"

namespace {

struct StandIn {
    uint16_t Code;
    const char* Ascii;
};

// The letters and signs of code page 437 as a German reader writes them on
// a machine without them.
const StandIn Spellings[] = {
    {0x00C4, "Ae"}, {0x00D6, "Oe"},  {0x00DC, "Ue"},  {0x00E4, "ae"}, {0x00F6, "oe"},
    {0x00FC, "ue"}, {0x00DF, "ss"},  {0x00C7, "C"},   {0x00E7, "c"},  {0x00E9, "e"},
    {0x00E8, "e"},  {0x00EA, "e"},   {0x00EB, "e"},   {0x00C9, "E"},  {0x00E1, "a"},
    {0x00E0, "a"},  {0x00E2, "a"},   {0x00E5, "a"},   {0x00C5, "A"},  {0x00E6, "ae"},
    {0x00C6, "AE"}, {0x00ED, "i"},   {0x00EC, "i"},   {0x00EE, "i"},  {0x00EF, "i"},
    {0x00F3, "o"},  {0x00F2, "o"},   {0x00F4, "o"},   {0x00FA, "u"},  {0x00F9, "u"},
    {0x00FB, "u"},  {0x00FF, "y"},   {0x00F1, "n"},   {0x00D1, "N"},  {0x00AA, "a"},
    {0x00BA, "o"},  {0x00A2, "c"},   {0x00A3, "L"},   {0x00A5, "Y"},  {0x20A7, "Pts"},
    {0x0192, "f"},  {0x00BF, "?"},   {0x00A1, "!"},   {0x00AB, "<<"}, {0x00BB, ">>"},
    {0x00AC, "-"},  {0x00BD, "1/2"}, {0x00BC, "1/4"}, {0x00B5, "u"},  {0x00B1, "+-"},
    {0x2265, ">="}, {0x2264, "<="},  {0x00F7, "/"},   {0x2248, "~"},  {0x2261, "="},
    {0x00B0, "o"},  {0x00B7, "."},   {0x2219, "."},   {0x2022, "*"},  {0x00B2, "2"},
    {0x207F, "n"},  {0x00A0, " "},   {0x2190, "<-"},  {0x2192, "->"}, {0x2191, "^"},
    {0x2193, "v"},  {0x25BA, ">"},   {0x25C4, "<"},   {0x25B2, "^"},  {0x25BC, "v"},
    {0x25A0, "#"},  {0x221E, "oo"},
};

void Convert(iconv_t converter, uint32_t code, std::string& out) {
    if (code < 0x80) {
        out.assign(1, static_cast<char>(code));
        return;
    }
    out = AsciiStandIn(code);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return;
    }
    char utf8[4];
    char* in = utf8;
    size_t inLeft = EncodeUtf8(code, utf8);
    char converted[16];
    char* at = converted;
    size_t outLeft = sizeof converted;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &at, &outLeft) != static_cast<size_t>(-1) &&
        iconv(converter, nullptr, nullptr, &at, &outLeft) != static_cast<size_t>(-1)) {
        out.assign(converted, static_cast<size_t>(at - converted));
    }
}

}  // namespace

bool IsUtf8(const char* codeset) {
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

const char* AsciiStandIn(uint32_t code) {
    for (const StandIn& standIn : Spellings) {
        if (standIn.Code == code) {
            return standIn.Ascii;
        }
    }
    // Box drawing: the lines as - = |, every corner and joint as +.
    if (code >= 0x2500 && code <= 0x257F) {
        switch (code) {
            case 0x2500:
                return "-";
            case 0x2550:
                return "=";
            case 0x2502:
            case 0x2551:
                return "|";
            default:
                return "+";
        }
    }
    if (code >= 0x2580 && code <= 0x259F) {
        return "#";  // blocks and shades
    }
    return "?";
}

void FillGlyphTable(const char* codeset, GlyphTable& table) {
    iconv_t converter = iconv_open(codeset, "UTF-8");
    for (int byte = 0; byte < 256; ++byte) {
        Convert(converter, CodePage437Glyph(static_cast<uint8_t>(byte)), table.Bytes[byte]);
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter);
    }
}
