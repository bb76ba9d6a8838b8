// The line editor c.get, the cursor shape c.cur and the title c.bar, over an
// in-memory console of 80 x 25 cells with prepared keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_console.h"
#include "support/script_runner.h"
#include "support/scripted_keyboard.h"

namespace kv {
namespace {

// The Up arrow arrives as two codes: the prefix 224 and then 72.
constexpr int kUp[] = {224, 72};

// Bytes the console sends to the terminal collect in `sent`, while `devices` puts this console and
// keyboard in front of scripts.
class ConsoleInput : public ::testing::Test {
 protected:
  // Trailing spaces are cut. For an all-blank row, find_last_not_of gives npos, and npos + 1 wraps
  // to 0, giving "".
  std::string row_text(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) text += console.character_at(column, row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Each call gets fresh keys and starts its field at column 1, row 1.
  std::string edit(std::initializer_list<int> keys, const std::string& call) {
    keyboard = testing::ScriptedKeyboard(keys);
    return testing::run_script("c.pos(1, 1) return " + call);
  }

  std::string sent;
  TerminalConsole console{80, 25, 0, 0, true,
                          [this](const char* bytes, size_t length) { sent.append(bytes, length); }};
  testing::ScriptedKeyboard keyboard;
  // Members are built in declaration order, so `devices` must follow the console and keyboard it
  // is given.
  testing::ScriptDevices devices{console, keyboard};
};

// Enter (13) ends the edit. Esc (27) or Ctrl+C (3) first empties the text, and a second one
// cancels with the initial text. After the 224 prefix both codes are dropped, but after the 0
// prefix the second code is typed, so 59 gives ';'. Bytes above 127 are dropped, but 127 itself is
// kept. In "typing past the limit" the text is cut to 12345, 'x' is refused, backspace removes
// '5', and 'y' gives 1234y.
TEST_F(ConsoleInput, EditsAndReturnsTheLine) {
  struct Case {
    const char* name;
    std::initializer_list<int> keys;
    const char* call;
    const char* result;
  } cases[] = {
      {"typing", {'h', 'i', 13}, "c.get('', 10)", "\"hi\""},
      {"initial text kept", {13}, "c.get('abc', 10)", "\"abc\""},
      {"cut to the limit", {13}, "c.get('123456789012', 5)", "\"12345\""},
      {"typing past the limit", {'x', 8, 'y', 13}, "c.get('123456789012', 5)", "\"1234y\""},
      {"limit 0", {'a', 'b', 13}, "c.get('abc', 0)", "\"\""},
      {"limit 0 and Esc", {27}, "c.get('abc', 0)", "\"\""},
      {"Esc empties", {27, 'z', 13}, "c.get('abc', 10)", "\"z\""},
      {"Esc twice cancels", {27, 27}, "c.get('abc', 10)", "\"abc\""},
      {"Enter on emptied", {27, 13}, "c.get('abc', 10)", "\"\""},
      {"Ctrl+C as Esc", {3, 3}, "c.get('abc', 10)", "\"abc\""},
      {"backspace", {8, 8, 13}, "c.get('abc', 10)", "\"a\""},
      {"backspace on empty", {8, 'q', 13}, "c.get('', 10)", "\"q\""},
      {"arrow ignored", {kUp[0], kUp[1], 13}, "c.get('ab', 10)", "\"ab\""},
      {"F1 adds its second code", {0, 59, 13}, "c.get('', 10)", "\";\""},
      {"high bytes ignored", {200, 128, 127, 13}, "c.get('', 10)", "\"\\x7F\""},
      {"number as text", {13}, "c.get(42, 5)", "\"42\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit(c.keys, c.call), c.result) << c.name;
  }
  // A limit of 999 still returns only 260 bytes of a 300-byte text.
  EXPECT_EQ(edit({13}, "strlen(c.get(strrep('x', 300), 999))"), "260");
}

// From column 71 the row has ten cells left. The last nine characters of the text fill nine of
// them and the tenth stays blank.
TEST_F(ConsoleInput, FieldShowsTheEndOfALongTextWithinTheRowsRoom) {
  keyboard = testing::ScriptedKeyboard({13});
  testing::run_script("c.pos(71, 3) c.att(14) c.get('abcdefghijkl', 50)");
  EXPECT_EQ(row_text(2), std::string(70, ' ') + "defghijkl");
  EXPECT_EQ(console.attribute_at(70, 2), 14);
  // The library cursor stays at the field start.
  EXPECT_EQ(testing::run_script("c.pos(71, 3) c.get('x', 5) local x, y = c.pos() return x, y"),
            "71, 3");
}

TEST_F(ConsoleInput, FieldCountsCharactersOfAUtf8Text) {
  // Nine cells of room show the last nine characters, whatever their bytes.
  keyboard = testing::ScriptedKeyboard({13});
  testing::run_script(
      "c.pos(71, 3) c.get('αβγδεζηθικλμ', 50)");
  std::string shown;
  for (int column = 70; column < 80; ++column) shown += console.text_at(column, 2);
  // The tenth cell stays blank here as well, now with two-byte characters.
  EXPECT_EQ(shown, "δεζηθικλμ ");
  // Backspace takes the last character whole.
  EXPECT_EQ(edit({8, 13}, "c.get('abΩ', 10)"), "\"ab\"");
  // A lone byte left over after "ab" also goes with a single backspace.
  EXPECT_EQ(edit({8, 13}, "c.get('ab\\206', 10)"), "\"ab\"");
  // The limit never parts a character's bytes; code page 437 bytes are each one.
  EXPECT_EQ(edit({13}, "c.get('abΩ', 3)"), "\"ab\"");
  EXPECT_EQ(edit({13}, "c.get('abΩ', 4)"), "\"ab\\xCE\\xA9\"");
  // These three bytes do not read as UTF-8, so each is one character and a limit of 2 keeps two of
  // them.
  EXPECT_EQ(edit({13}, "c.get('\\218\\196\\191', 2)"), "\"\\xDA\\xC4\"");
}

// After two backspaces the row shows only "a", so the cells of the removed "bc" were cleared.
TEST_F(ConsoleInput, FieldIsBlankedAtEveryKey) {
  keyboard = testing::ScriptedKeyboard({8, 8, 13});
  testing::run_script("c.pos(1, 2) c.get('abc', 10, 4)");
  EXPECT_EQ(row_text(1), "a");
}

TEST_F(ConsoleInput, ArgumentsAreChecked) {
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"c.get()", "#1 to `get' (string expected, got no value)"},
      {"c.get(nil, 5)", "#1 to `get' (string expected, got nil)"},
      {"c.get('x')", "#2 to `get' (number expected, got no value)"},
      {"c.get('x', 5, nil)", "#3 to `get' (number expected, got nil)"},
      {"c.cur()", "#1 to `cur' (number expected, got no value)"},
      {"c.bar()", "#1 to `bar' (string expected, got no value)"},
      {"c.bar({})", "#1 to `bar' (string expected, got table)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(testing::run_script(std::string("return ") + c.call),
              std::string("error: bad argument ") + c.error)
        << c.call;
}

// c.cur(0) hides the cursor, while 150 and -5 show it with other shapes. c.bar sets the terminal
// title from the text of any value, including nil.
TEST_F(ConsoleInput, CursorShapeAndTitleReachTheTerminal) {
  struct Case {
    const char* code;
    const char* sequence;
  } cases[] = {
      {"c.cur(0)", "\x1b[4 q\x1b[?25l"},
      {"c.cur(150)", "\x1b[2 q\x1b[?25h"},
      {"c.cur(-5)", "\x1b[4 q\x1b[?25h"},
      {"c.bar(nil)", "\x1b]0;nil\a"},
      {"c.bar(7)", "\x1b]0;7\a"},
  };
  for (const Case& c : cases) {
    // `sent` is cleared for each case, and flush pushes out buffered bytes. A substring search
    // allows other bytes around the expected sequence.
    sent.clear();
    testing::run_script(c.code);
    console.flush();
    EXPECT_NE(sent.find(c.sequence), std::string::npos) << c.code;
  }
}

}  // namespace
}  // namespace kv
