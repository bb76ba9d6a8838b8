// Text output, wrap, scrolling, paging and the cursor functions of `c`,
// over an in-memory console of 80 x 25 cells.
#include <gtest/gtest.h>

#include <string>

#include "lib/c/console_state.h"
#include "platform/terminal/redirected_output.h"
#include "platform/terminal/terminal_console.h"
#include "support/script_runner.h"
#include "support/scripted_keyboard.h"

namespace kv {
namespace {

using testing::run_script;

// The console keeps 80 x 25 cells in memory, and every byte sent to the terminal lands in
// `terminal_bytes`.
class ConsoleOutput : public ::testing::Test {
 protected:
  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) text += console.character_at(column, row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string run(const std::string& code) { return run_script(code); }
  // The row's characters, a cell's bytes each, with "|" between cells.
  std::string row_cells(int row, int count) const {
    std::string text;
    for (int column = 0; column < count; ++column) text += console.text_at(column, row) + "|";
    return text;
  }

  std::string terminal_bytes;
  TerminalConsole console{80, 25, 0, 0, true,
                          [this](const char* bytes, size_t length) {
                            terminal_bytes.append(bytes, length);
                          }};
  testing::ScriptedKeyboard keyboard;
  testing::ScriptDevices devices{console, keyboard};
};

// An empty script still opens the library. It records 0-based last column and row 79 and 24 for 80
// x 25, and the saved attribute 7. Cell (0, 0) is left blank.
TEST_F(ConsoleOutput, OpeningReadsTheBufferAndErasesTheProbe) {
  run("");
  const ConsoleState& state = console_state();
  EXPECT_EQ(state.redirected, 0);
  EXPECT_EQ(state.last_column, 79);
  EXPECT_EQ(state.last_row, 24);
  EXPECT_EQ(state.saved_attribute, 7);
  EXPECT_EQ(console.character_at(0, 0), ' ');
}

// c.pos() returns the 1-based column and row plus the buffer size. Coordinates are clamped to 1
// through the size. With a zero coordinate, or only one argument, c.pos moves nothing and reports
// the position. A move with two coordinates returns nothing.
TEST_F(ConsoleOutput, CursorQueryGivesOneBasedPositionAndBufferSize) {
  EXPECT_EQ(run("c.set('abc\\nde') return c.pos()"), "3, 2, 80, 25");
  EXPECT_EQ(run("c.pos(-2, 3) return c.pos()"), "1, 3, 80, 25");
  EXPECT_EQ(run("c.pos(4, 4) return c.pos(0, 5)"), "4, 4, 80, 25");
  EXPECT_EQ(run("c.pos(6, 6) return c.pos(5)"), "6, 6, 80, 25");
  EXPECT_EQ(run("return c.pos(2, 2)"), "");
  EXPECT_EQ(run("c.pos(100, 100) return c.pos()"), "80, 25, 80, 25");
}

// Eighty letters fill the row and leave the cursor at the start of the next row. A following "\n"
// then advances just one row, so row 5 ends at row 7.
TEST_F(ConsoleOutput, RowOfExactlyTheWidthWrapsWithoutItsOwnLineFeed) {
  const std::string letters(80, 'x');
  EXPECT_EQ(run("c.set('" + letters + "') return c.pos()"), "1, 2, 80, 25");
  EXPECT_EQ(run("c.pos(1, 5) c.set('" + letters + "\\n') return c.pos()"), "1, 7, 80, 25");
  EXPECT_EQ(row_text(4), letters);
  EXPECT_EQ(row_text(5), "");
}

// Each text starts at column 1. A tab goes to the next multiple of 8, so after five letters the
// cursor is at 0-based 8. Backspace at column 0 stays there. A zero byte takes a cell, so "a\0bc"
// ends at 4.
TEST_F(ConsoleOutput, ControlBytesMoveTheCursor) {
  struct Case {
    const char* text;
    int column;
  } cases[] = {
      {"abcde\\t", 8}, {"\\b", 0}, {"abc\\r", 0}, {"abc\\bX", 3}, {"a\\0bc", 4}, {"", 0},
  };
  for (const Case& c : cases) {
    run(std::string("c.pos(1, 1) c.set('") + c.text + "')");
    EXPECT_EQ(run("local x = c.pos() return x"), std::to_string(c.column + 1)) << c.text;
  }
}

// "b" would land on the bottom row, so the buffer scrolls one row instead. "a" and "b" end on rows
// 23 and 24, the bottom row stays empty, and no key is read.
TEST_F(ConsoleOutput, TextReachingTheBottomRowScrollsTheBuffer) {
  run("c.pos(1, 1) c.set('top') c.pos(1, 24) c.set('a\\nb')");
  EXPECT_EQ(row_text(22), "a");
  EXPECT_EQ(row_text(23), "b");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(row_text(0), "");  // "top" went up into the terminal's scroll-back
  EXPECT_EQ(run("local x, y = c.pos() return x, y"), "2, 24");
  EXPECT_EQ(keyboard.reads, 0);
}

// With paging on, reaching the bottom row waits for one key and clears the screen. The rest of the
// text then starts at the top.
TEST_F(ConsoleOutput, PagingWaitsAtTheBottomRowAndClears) {
  keyboard = testing::ScriptedKeyboard{'x'};
  run("c.pos(1, 24) c.set('a\\nb', 1)");
  EXPECT_EQ(keyboard.reads, 1);
  EXPECT_EQ(row_text(0), "b");
  EXPECT_EQ(row_text(23), "");
}

// The last value yields a keyboard with 224 and then 27 in place of the one built before it. Each
// key stops the text after "a", so "rest" never shows.
TEST_F(ConsoleOutput, EscOrCtrlCAtAPageStopsTheText) {
  for (int key : {27, 3, 224 * 256 + 27}) {
    keyboard = testing::ScriptedKeyboard{key & 0xFF, 27};
    if (key > 255) keyboard = testing::ScriptedKeyboard{224, 27};
    run("c.pos(1, 1) c.set('" + std::string(80, ' ') + "') c.pos(1, 24) c.set('a\\nrest', 1)");
    EXPECT_EQ(row_text(23), "a") << key;
    EXPECT_EQ(row_text(0), "") << key;
  }
}

// 76 letters, a space and "word" make 81 cells. Paging moves "word" whole to the next row. Without
// paging the row ends in " wor".
TEST_F(ConsoleOutput, PagingMovesTheLastWordOfAFullRowToTheNextRow) {
  // 76 letters, a space, then "word" crosses the row's end.
  const std::string text = std::string(76, 'x') + " word end";
  run("c.pos(1, 1) c.set('" + text + "', 1)");
  EXPECT_EQ(row_text(0), std::string(76, 'x'));
  EXPECT_EQ(row_text(1), "word end");
  // Without paging the word is cut at the row's end.
  run("c.pos(1, 5) c.set('" + text + "')");
  EXPECT_EQ(row_text(4), std::string(76, 'x') + " wor");
}

// A 20-letter word begun at column 71 moves once to the next row, where it fits.
TEST_F(ConsoleOutput, PagingWrapsAWordThatStartsMidRowInsteadOfLooping) {
  run("c.pos(71, 1) c.set('" + std::string(20, 'y') + "', 1)");
  EXPECT_EQ(row_text(1), std::string(20, 'y'));
}

// Each decoded character takes one cell, so these 12 characters leave the cursor at column 13.
TEST_F(ConsoleOutput, ATextThatReadsAsUtf8TakesACellForEachCharacter) {
  EXPECT_EQ(run("c.pos(1, 1) c.set('C:\\\\Ωμ.bin 日本') return c.pos()"),
            "13, 1, 80, 25");
  EXPECT_EQ(row_cells(0, 13), "C|:|\\|Ω|μ|.|b|i|n| |日|本| |");
  // A character is never split at the row's end.
  EXPECT_EQ(run("c.pos(79, 3) c.set('aΩΩ') return c.pos()"), "2, 4, 80, 25");
  EXPECT_EQ(row_cells(2, 80).substr(2 * 78), "a|Ω|");
  EXPECT_EQ(row_cells(3, 1), "Ω|");
  // Colour is painted on the characters' cells, not on one cell a byte.
  run("c.att(14) c.pos(1, 6) c.set('ΩΩ') c.att(7)");
  EXPECT_EQ(console.attribute_at(1, 5), 14);
  EXPECT_EQ(console.attribute_at(2, 5), 7);
  // Paging counts a word in characters.
  run("c.pos(1, 8) c.set('" + std::string(76, 'x') + " ωορδ end', 1)");
  EXPECT_EQ(row_text(7), std::string(76, 'x'));
  EXPECT_EQ(row_cells(8, 4), "ω|ο|ρ|δ|");
}

TEST_F(ConsoleOutput, CodePage437TextKeepsACellForEachByte) {
  // "┌──┐": its last pair alone would read as UTF-8, the text as a whole does not.
  EXPECT_EQ(run("c.pos(1, 1) c.set('\\218\\196\\196\\191') return c.pos()"), "5, 1, 80, 25");
  EXPECT_EQ(row_text(0), "\xDA\xC4\xC4\xBF");
  // So does a Latin-1 name beside a sequence.
  EXPECT_EQ(run("c.pos(1, 2) c.set('Ω caf\\233') return c.pos()"), "8, 2, 80, 25");
}

// Attributes end up in 0 to 15. 20 becomes 15, -3 becomes 0, 7.9 is cut to 7, and the text '12' is
// read as a number. The stored text attribute matches the painted cell.
TEST_F(ConsoleOutput, ColoursAreClampedAndPaintedOnText) {
  struct Case {
    const char* value;
    int attribute;
  } cases[] = {{"20", 15}, {"-3", 0}, {"7.9", 7}, {"1e10", 0}, {"'12'", 12}};
  for (const Case& c : cases) {
    run(std::string("c.att(") + c.value + ") c.pos(1, 1) c.set('Z')");
    EXPECT_EQ(console.attribute_at(0, 0), c.attribute) << c.value;
    EXPECT_EQ(console_state().text_attribute, c.attribute) << c.value;
  }
}

// A zero byte stays a zero in its cell, but the terminal is sent a space. The final "\n\0" leaves
// the cursor at 2, 2.
TEST_F(ConsoleOutput, AZeroByteIsWrittenAsASpaceAndTheTextGoesOn) {
  run("c.pos(1, 1) c.set('a\\0b\\0\\0c\\n\\0')");
  EXPECT_EQ(row_text(0), std::string("a\0b\0\0c", 6));
  console.finish();
  EXPECT_NE(terminal_bytes.find("a b  c"), std::string::npos) << terminal_bytes;
  EXPECT_EQ(run("local x, y = c.pos() return x, y"), "2, 2");
}

// The bottom row is written through the console directly, before the library opens.
TEST_F(ConsoleOutput, ClearingLeavesEveryRowBlankAlsoTheOldBottomRow) {
  console.set_cursor_position(0, 24);
  console.write_console("bottom", 6);  // text on the bottom row, as another program leaves it
  run("c.cls()");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(row), "") << row;
}

// c.cmd(2) sets the fill colour, and c.cls blanks every row in it, then homes the cursor to 1, 1.
TEST_F(ConsoleOutput, ClearingScrollsHeightMinusOneRowsInTheFillColour) {
  run("c.pos(1, 3) c.set('middle') c.pos(1, 25) c.cmd(2) c.cls()");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(row), "") << row;
  EXPECT_EQ(console.attribute_at(5, 5), 2);
  EXPECT_EQ(run("return c.pos()"), "1, 1, 80, 25");
  EXPECT_EQ(console_state().fill_attribute, 2);
}

TEST_F(ConsoleOutput, NilAndNumbersAreWrittenAsText) {
  run("c.pos(1, 1) c.set(nil) c.set(12) c.set(2.5)");
  EXPECT_EQ(row_text(0), "nil122.5");
}

// Colour 15 goes out as SGR 97, 2 as 32 and 9 as 94, while 7 sends only the reset.
TEST_F(ConsoleOutput, ColoursReachTheTerminalAsEscapeSequences) {
  run("c.pos(1, 1) c.att(15) c.set('W') c.att(2) c.set('g') c.att(9) c.set('b') c.att(7) "
      "c.set('d')");
  console.finish();
  EXPECT_NE(terminal_bytes.find("\x1b[0;97mW\x1b[0;32mg\x1b[0;94mb\x1b[0md"), std::string::npos)
      << terminal_bytes;
}

// Into a file, colours, clearing and cursor moves send no bytes. The 300-byte line is not wrapped
// and a zero byte passes through unchanged. c.pos reports 1, 1 and a size of 256 x 256.
TEST(RedirectedConsoleOutput, FileGetsExactlyTheTextBytes) {
  std::string file;
  RedirectedOutput output(true, [&](const char* bytes, size_t length) {
    file.append(bytes, length);
  });
  testing::ScriptedKeyboard keyboard;
  testing::ScriptDevices devices(output, keyboard);
  const std::string long_line(300, 'L');
  EXPECT_EQ(run_script("c.att(15) c.set('a\\tb\\r\\n\\b') c.cls() c.pos(5, 5) "
                       "c.set('" + long_line + "\\n') c.set('x\\0shown') return c.pos()"),
            "1, 1, 256, 256");
  // The output buffers its bytes, so it is flushed before the file is compared.
  output.flush();
  EXPECT_EQ(file, "a\tb\r\n\b" + long_line + std::string("\nx\0shown", 8));
  EXPECT_EQ(console_state().redirected, 1);
  EXPECT_EQ(keyboard.reads, 0);
}

// Paging is for a screen: into a file every line arrives, with no key read,
// whether a keyboard is there (it would wait unseen) or not (Esc at once).
TEST(RedirectedConsoleOutput, PagedTextArrivesWholeWithoutAKey) {
  for (bool keyboard_there : {true, false}) {
    std::string file;
    RedirectedOutput output(true, [&](const char* bytes, size_t length) {
      file.append(bytes, length);
    });
    testing::ScriptedKeyboard keyboard =
        keyboard_there ? testing::ScriptedKeyboard{'x', 'x', 'x'} : testing::ScriptedKeyboard{};
    testing::ScriptDevices devices(output, keyboard);
    // Both texts are paged: 300 short lines and one 600-byte line, each longer than a screen.
    run_script("c.set(strrep('line\\n', 300), 1) c.set(strrep('y', 600) .. '\\n', 1)");
    output.flush();
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += "line\n";
    EXPECT_EQ(file, expected + std::string(600, 'y') + "\n") << keyboard_there;
    EXPECT_EQ(keyboard.reads, 0) << keyboard_there;
  }
}

}  // namespace
}  // namespace kv
