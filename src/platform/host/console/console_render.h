// What the console writes to the terminal for the program's text, kept apart
// from the terminal itself so it can be checked byte by byte.
#ifndef KLANGSCHAUFEL_HOST_CONSOLE_CONSOLE_RENDER_H
#define KLANGSCHAUFEL_HOST_CONSOLE_CONSOLE_RENDER_H

#include <stdint.h>

#include <string>

// The attribute the terminal shows now, or NoAttribute when unknown (at start,
// and after anything else may have written to it).
const int NoAttribute = -1;

struct RenderState {
    bool colour;        // false: plain text for a file or pipe, no sequences
    int shown = NoAttribute;
};

// Appends code page 437 `text` in `attribute`: the attribute's sequence
// first if the terminal shows another one, then the text in UTF-8. CR, LF,
// BS and BEL are the terminal's own controls; every other byte is a glyph.
void RenderText(RenderState& state, const char* text, uint16_t length, uint8_t attribute,
                std::string& out);

// Appends a clear of a `rows` × `columns` screen to blanks in `attribute`,
// cursor top-left. The blanks are written, not just erased: an erase leaves
// the background to the terminal's goodwill, written blanks hold it.
void RenderClear(RenderState& state, uint8_t attribute, int rows, int columns,
                 std::string& out);

#endif
