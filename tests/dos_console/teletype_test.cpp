#include "platform/dos/teletype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen of cells in memory behind the three primitives.
std::vector<uint16_t> Cells;

const uint8_t Grey = 0x07;
const uint8_t YellowOnBlue = 0x1E;

struct Teletype : ::testing::Test {
    TextGrid grid{};

    void Start(uint16_t columns, uint16_t rows, uint16_t row = 0, uint16_t column = 0) {
        grid = TextGrid{columns, rows, row, column};
        // A marker cell everywhere, so blanks that the code writes show.
        Cells.assign(size_t(columns) * rows, uint16_t(0x4F00 | '.'));
    }
    void Write(const std::string& text, uint8_t attribute = Grey) {
        TeletypeWrite(&grid, text.data(), uint16_t(text.size()), attribute);
    }
    std::string Row(uint16_t row) const {
        std::string text;
        for (uint16_t c = 0; c < grid.Columns; ++c) text += char(Cells[row * grid.Columns + c] & 0xFF);
        return text;
    }
    uint8_t AttributeAt(uint16_t row, uint16_t column) const {
        return uint8_t(Cells[row * grid.Columns + column] >> 8);
    }
};

TEST_F(Teletype, WritesCharactersInTheirAttributeAndMovesTheCursor) {
    Start(10, 3, 1, 2);
    Write("ab");
    Write("\x84", YellowOnBlue);  // code page 437 bytes above 7Fh are glyphs
    EXPECT_EQ(Row(1), "..ab\x84.....");
    EXPECT_EQ(AttributeAt(1, 2), Grey);
    EXPECT_EQ(AttributeAt(1, 4), YellowOnBlue);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.Column, 5);
}

TEST_F(Teletype, CarriageReturnLineFeedAndBackspace) {
    Start(10, 3);
    Write("abc\nd");           // LF keeps the column
    EXPECT_EQ(Row(1), "...d......");
    Write("\rxy\b\bz");        // BS moves back without erasing
    EXPECT_EQ(Row(1), "zy.d......");
    EXPECT_EQ(grid.Column, 1);
    Write("\r\b\b");            // never left of column 1
    EXPECT_EQ(grid.Column, 0);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(Row(1), "zy.d......");
}

TEST_F(Teletype, WrapsAtTheRightEdgeAtOnce) {
    Start(40, 3);
    Write(std::string(39, 'a') + "bc");
    EXPECT_EQ(Row(0), std::string(39, 'a') + "b");
    EXPECT_EQ(Row(1).substr(0, 2), "c.");
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.Column, 1);

    // A line of exactly the screen width leaves the cursor on the next row,
    // so its CR LF makes an empty line: what the BIOS teletype does too.
    Start(4, 3);
    Write("abcd\r\nx");
    EXPECT_EQ(Row(0), "abcd");
    EXPECT_EQ(Row(1), "....");
    EXPECT_EQ(Row(2), "x...");
}

TEST_F(Teletype, ScrollsUpBelowTheLastRowWithABlankRowInTheCurrentAttribute) {
    Start(4, 3);
    Write("11\r\n22\r\n33");
    Write("\r\n44", YellowOnBlue);
    EXPECT_EQ(Row(0), "22..");
    EXPECT_EQ(Row(1), "33..");
    EXPECT_EQ(Row(2), "44  ");
    EXPECT_EQ(AttributeAt(1, 0), Grey);        // moved rows keep their colours
    EXPECT_EQ(AttributeAt(2, 3), YellowOnBlue);
    EXPECT_EQ(grid.Row, 2);
    EXPECT_EQ(grid.Column, 2);

    // Filling the last cell scrolls too.
    Write("ab", Grey);
    EXPECT_EQ(Row(1), "44ab");
    EXPECT_EQ(Row(2), "    ");
    EXPECT_EQ(AttributeAt(2, 0), Grey);
    EXPECT_EQ(grid.Row, 2);
    EXPECT_EQ(grid.Column, 0);
}

TEST_F(Teletype, ClearBlanksEverythingInTheAttributeAndHomesTheCursor) {
    Start(5, 2, 1, 3);
    TeletypeClear(&grid, YellowOnBlue);
    for (uint16_t cell : Cells) EXPECT_EQ(cell, uint16_t(YellowOnBlue << 8 | ' '));
    EXPECT_EQ(grid.Row, 0);
    EXPECT_EQ(grid.Column, 0);
}

}  // namespace

void GridPutCell(uint16_t index, uint16_t cell) {
    Cells.at(index) = cell;
}

void GridMoveCells(uint16_t to, uint16_t from, uint16_t count) {
    ASSERT_LT(to, from);
    ASSERT_LE(size_t(from) + count, Cells.size());
    for (uint16_t i = 0; i < count; ++i) Cells[to + i] = Cells[from + i];
}

void GridFillCells(uint16_t index, uint16_t count, uint16_t cell) {
    ASSERT_LE(size_t(index) + count, Cells.size());
    for (uint16_t i = 0; i < count; ++i) Cells[index + i] = cell;
}
