#include "platform/dos/teletype.h"

static uint16_t BlankCell(uint8_t attribute) {
    return uint16_t(attribute << 8 | ' ');
}

static void NextRow(TextGrid* grid, uint8_t attribute) {
    if (grid->Row + 1 < grid->Rows) {
        ++grid->Row;
        return;
    }
    uint16_t columns = grid->Columns;
    uint16_t last = uint16_t((grid->Rows - 1) * columns);
    GridMoveCells(0, columns, last);
    GridFillCells(last, columns, BlankCell(attribute));
}

void TeletypeWrite(TextGrid* grid, const char* text, uint16_t length, uint8_t attribute) {
    for (uint16_t i = 0; i < length; ++i) {
        uint8_t c = uint8_t(text[i]);
        switch (c) {
        case '\r':
            grid->Column = 0;
            break;
        case '\n':
            NextRow(grid, attribute);
            break;
        case '\b':
            if (grid->Column > 0) --grid->Column;
            break;
        default:
            GridPutCell(uint16_t(grid->Row * grid->Columns + grid->Column),
                        uint16_t(attribute << 8 | c));
            if (++grid->Column == grid->Columns) {
                grid->Column = 0;
                NextRow(grid, attribute);
            }
        }
    }
}

void TeletypeClear(TextGrid* grid, uint8_t attribute) {
    GridFillCells(0, uint16_t(grid->Rows * grid->Columns), BlankCell(attribute));
    grid->Row = 0;
    grid->Column = 0;
}
