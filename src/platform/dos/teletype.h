// Teletype output over a text screen seen as a grid of 16-bit cells
// (character in the low byte, attribute in the high byte), row after row.
//
// The logic here knows nothing of video memory: it reaches the cells only
// through the three primitives below, which the DOS console implements on
// B800:0000 and the host tests implement on an array.
#ifndef KLANGSCHAUFEL_PLATFORM_DOS_TELETYPE_H
#define KLANGSCHAUFEL_PLATFORM_DOS_TELETYPE_H

#include <stdint.h>

struct TextGrid {
    uint16_t Columns;
    uint16_t Rows;
    uint16_t Row;     // cursor, from 0
    uint16_t Column;  // cursor, from 0
};

// Writes `length` bytes at the cursor in `attribute`. CR goes to column 0,
// LF one row down, BS one column left (not past column 0); every other byte
// is a glyph. After the last column the cursor wraps to the next row at once;
// below the last row the grid scrolls up and the new row is blank in
// `attribute`.
void TeletypeWrite(TextGrid* grid, const char* text, uint16_t length, uint8_t attribute);

// Blanks the whole grid in `attribute`; cursor top-left.
void TeletypeClear(TextGrid* grid, uint8_t attribute);

// ---- primitives the target supplies (cells numbered row * Columns + column)

void GridPutCell(uint16_t index, uint16_t cell);
// Copies `count` cells from `from` to `to`, with `to` below `from`.
void GridMoveCells(uint16_t to, uint16_t from, uint16_t count);
void GridFillCells(uint16_t index, uint16_t count, uint16_t cell);

#endif
