// The console model: the console's own handling of written bytes, and what
// the terminal is sent.
#include "platform/terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

class TerminalModel : public ::testing::Test {
 protected:
  // Reads all 10 cells of the row one by one, so blank cells come back as spaces and expected rows
  // are padded to full width.
  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < 10; ++column) text += console.character_at(column, row);
    return text;
  }
  std::string sent;
  // sent is declared before console, so it is built before and destroyed after it, and the
  // callback can append to it for the console's whole life; the console is 10 columns by 4 rows.
  TerminalConsole console{10, 4, 0, 0, true,
                          [this](const char* bytes, size_t length) { sent.append(bytes, length); }};
};

TEST_F(TerminalModel, WritesWrapAtTheRowEndAndScrollAtTheBottom) {
  console.write_console("0123456789ab", 12);
  EXPECT_EQ(row_text(0), "0123456789");
  EXPECT_EQ(row_text(1), "ab        ");
  // The cursor starts at row 1 column 2; two line feeds reach row 3, c lands there, and the last
  // feed scrolls everything up one row, leaving the cursor at row 3 column 0.
  console.write_console("\n\nc\n", 4);
  EXPECT_EQ(row_text(0), "ab        ");  // the first row was pushed out
  EXPECT_EQ(row_text(2), "c         ");
  ScreenBufferInfo info;
  ASSERT_TRUE(console.read_screen_buffer_info(info));
  EXPECT_EQ(info.cursor_column, 0);
  EXPECT_EQ(info.cursor_row, 3);
}

TEST_F(TerminalModel, TabWritesSpacesToTheNextStop) {
  console.write_console("xxxxxxxxxx", 10);
  console.set_cursor_position(1, 0);
  // From column 1 the next stop is column 8, so columns 1 to 7 are overwritten with spaces, not
  // just skipped.
  console.write_console("\t", 1);
  EXPECT_EQ(row_text(0), "x       xx");
}

TEST_F(TerminalModel, CellsKeepTheirAttributeAndCharacter) {
  console.set_text_attribute(0x1E);
  console.write_console("A", 1);
  // paint_cell changes only the attribute; column 10 lies past the last column of a 10-wide
  // console and is refused.
  EXPECT_TRUE(console.paint_cell(0x0C, 0, 0));
  EXPECT_FALSE(console.paint_cell(0x0C, 10, 0));
  char seen = 0;
  EXPECT_TRUE(console.read_character(0, 0, seen));
  EXPECT_EQ(seen, 'A');
  EXPECT_EQ(console.attribute_at(0, 0), 0x0C);
  EXPECT_FALSE(console.set_cursor_position(0, 4));
}

TEST_F(TerminalModel, SendsColoursGlyphsAndCursorWhenFlushed) {
  console.set_text_attribute(0x1E);  // yellow on blue
  console.write_console("\x01" "B", 2);
  console.set_cursor_position(3, 2);
  EXPECT_EQ(sent, "");
  console.finish();
  // Nothing goes out before finish; the 0x01 byte is drawn as a glyph, and cursor (3, 2) becomes
  // the one-based row 3 column 4.
  EXPECT_EQ(sent, "\x1b[1;1H\x1b[0;93;44m☺B\x1b[0m\x1b[3;4H");
}

TEST_F(TerminalModel, ScrollingDrawsFirstThenFeedsALineAtTheBottom) {
  console.write_console("top", 3);
  console.scroll_up(9, 3, 7);
  EXPECT_EQ(sent, "");
  console.flush();
  // The row is drawn before the line feed at the bottom row scrolls the terminal, then the cursor
  // returns to where writing stopped.
  EXPECT_EQ(sent, "\x1b[1;1Htop\x1b[4;1H\r\n\x1b[1;4H");
  EXPECT_EQ(row_text(0), "          ");
}

TEST_F(TerminalModel, RowsStayInOrderOverManyScrolls) {
  for (char line = 'a'; line <= 'z'; ++line) {
    const char text[] = {line, '\n'};
    console.write_console(text, 2);
  }
  console.set_cursor_position(0, 1);
  console.write_console("Y", 1);
  EXPECT_EQ(row_text(0), "x         ");
  EXPECT_EQ(row_text(1), "Y         ");
  EXPECT_EQ(row_text(2), "z         ");
  EXPECT_EQ(row_text(3), "          ");
  console.flush();
  // Each row is drawn once, just before the line feed that scrolls it up.
  EXPECT_EQ(sent.substr(0, 21), "\x1b[1;1Ha\x1b[2;1Hb\x1b[3;1Hc");
  // Once writing reaches the bottom row, rows are drawn in place and scrolled with a bare line
  // feed, with no new position sequence.
  EXPECT_NE(sent.find("\x1b[4;1Hd\r\ne\r\nf\r\n"), std::string::npos) << sent;
}

TEST_F(TerminalModel, LongOutputIsPassedOnBeforeAnyFlush) {
  const std::string lines(200000, '\n');
  console.write_console("x", 1);
  console.write_console(lines.data(), lines.size());
  // 200000 line feeds scroll far more than four rows, and the console passes output on while
  // writing rather than holding it all for a flush.
  EXPECT_GT(sent.size(), 100000u);
}

TEST(TerminalModelWithoutColours, BackgroundsBecomeReverseVideoAndColoursPlain) {
  std::string sent;
  TerminalConsole console{10, 4, 0, 0, true,
                          [&](const char* bytes, size_t length) { sent.append(bytes, length); },
                          false};
  console.set_text_attribute(0x0C);
  console.write_console("R", 1);
  console.set_text_attribute(0x1F);
  console.write_console("B", 1);
  console.set_text_attribute(0x0A);
  console.write_console("G", 1);
  console.finish();
  // Without colours a nonzero background (0x1F) becomes reverse video, and a black background
  // (0x0C, 0x0A) is written plain.
  EXPECT_EQ(sent, "\x1b[1;1HR\x1b[0;7mB\x1b[0mG");
}

TEST_F(TerminalModel, Utf8TextIsACharacterACellAndReachesTheTerminalAsItself) {
  console.set_utf8_text(true);
  console.write_console("\xCE\xA9m\xC4\xBF", 5);  // Ωm and U+013F
  console.set_utf8_text(false);
  // Each byte here is one cell: 0xC4 and 0xBF are sent translated to their UTF-8 box characters.
  console.write_console("\xC4\xBF", 2);  // the same bytes as code page 437: ─┐
  EXPECT_EQ(console.text_at(0, 0), "\xCE\xA9");
  EXPECT_EQ(console.text_at(2, 0), "\xC4\xBF");
  EXPECT_EQ(console.text_at(3, 0), "\xC4");
  console.flush();
  EXPECT_EQ(sent, "\x1b[1;1H\xCE\xA9m\xC4\xBF\xE2\x94\x80\xE2\x94\x90");
}

TEST_F(TerminalModel, WideCharactersPushTheRestOfTheirRowRight) {
  // 日本.bin: each ideograph takes one cell and two terminal columns; the
  // row is drawn whole and what would pass its end is left out.
  console.set_utf8_text(true);
  // 14 bytes make 10 cells but 12 terminal columns, so the final "bc" falls past column 10 and the
  // filled row wraps the cursor to row 2.
  console.write_console("\xE6\x97\xA5\xE6\x9C\xAC.bin abc", 14);
  console.flush();
  EXPECT_EQ(sent, "\x1b[1;1H\xE6\x97\xA5\xE6\x9C\xAC.bin a\x1b[2;1H");
  // A change after them draws the row on from that cell, shifted.
  sent.clear();
  console.set_cursor_position(2, 0);
  console.write_console("X", 1);
  console.flush();
  // Cells 0 and 1 fill terminal columns 1 to 4, so the redraw starts at column 5.
  EXPECT_EQ(sent, "\x1b[1;5HXbin a\x1b[1;4H");
}

TEST_F(TerminalModel, TitleKeepsNoControlBytes) {
  console.set_title("a\x1b]b\x07" "c");
  console.flush();
  // The escape and bell bytes are dropped, and the rest goes out inside an OSC 0 sequence ended by
  // a bell.
  EXPECT_NE(sent.find("\x1b]0;a]bc\a"), std::string::npos);
}

}  // namespace
}  // namespace kv
