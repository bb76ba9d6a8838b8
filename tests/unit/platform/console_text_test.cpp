// How the console splits text into characters: UTF-8 sequences, read only
// in a text that reads whole as UTF-8, and single bytes.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

std::vector<size_t> lengths(const std::string& text) {
  std::vector<size_t> found;
  for (size_t at = 0; at < text.size(); at += found.back())
    found.push_back(character_length(text.data() + at, text.size() - at));
  return found;
}

TEST(ConsoleText, WellFormedSequencesAreOneCharacterAndEveryOtherByteIsOne) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> lengths;
  } cases[] = {
      {"ASCII", "a\t\x01", {1, 1, 1}},
      {"two bytes, first and last", "\xC2\x80\xDF\xBF", {2, 2}},
      {"three bytes (CJK)", "\xE6\x97\xA5", {3}},
      {"four bytes, first and last", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {4, 4}},
      {"overlong two bytes", "\xC0\xAF\xC1\xBF", {1, 1, 1, 1}},
      {"overlong three bytes", "\xE0\x9F\xBF", {1, 1, 1}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {1, 1, 1, 1}},
      {"surrogate", "\xED\xA0\x80", {1, 1, 1}},
      {"last below the surrogates", "\xED\x9F\xBF", {3}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {1, 1, 1, 1}},
      {"F5 and up", "\xF5\x80\x80\x80", {1, 1, 1, 1}},
      {"lone continuation", "\x80\xBF", {1, 1}},
      {"cut short at the end", "a\xE6\x97", {1, 1, 1}},
      {"cut short by ASCII", "\xE6\x97" "a", {1, 1, 1}},
      {"code page 437: \"─┐\" is U+013F", "\xC4\xBF", {2}},
      {"code page 437: \"──\"", "\xC4\xC4", {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(lengths(c.text), c.lengths) << c.name;
}

TEST(ConsoleText, ATextReadsAsUtf8OnlyWhole) {
  struct Case {
    std::string text;
    bool utf8;
    size_t cells;
  } cases[] = {
      {"", true, 0},
      {"plain", true, 5},
      {"\xCE\xA9m.bin", true, 6},                        // Ωm.bin
      {"C:\\\xE6\x97\xA5\xE6\x9C\xAC.bin", true, 9},    // C:\日本.bin
      {"\xDA\xC4\xC4\xBF", false, 4},                    // ┌──┐: its last pair alone would read
      {"\xCE\xA9 caf\xE9", false, 7},                    // a Latin-1 byte beside a sequence
      {"\xC4\xBF", true, 1},                             // "─┐" alone reads as U+013F
      // ASCII is passed eight bytes at a time: what follows it, on and
      // around those edges, still counts.
      {"1234567\xE9", false, 8},
      {"12345678\xE9", false, 9},
      {"123456789\xE9" "0123456", false, 17},
      {"1234567\xCE\xA9" "0123456789", true, 18},
      {"12345678\xCE\xA9", true, 9},
      {"0123456789abcdef\xE6\x97", false, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reads_as_utf8(c.text.data(), c.text.size()), c.utf8) << c.text;
    EXPECT_EQ(cell_count(c.text.data(), c.text.size()), c.cells) << c.text;
  }
}

TEST(ConsoleText, TerminalColumnsAndFittingNeverPartACharacter) {
  struct Case {
    std::string text;
    size_t columns;
    std::string head, tail;  // fitted into 5 columns from the start and from the end
  } cases[] = {
      {"abcdefg", 7, "abcde", "cdefg"},
      {"\xCE\xA9\xCE\xBC.bin", 6, "\xCE\xA9\xCE\xBC.bi", "\xCE\xBC.bin"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6, "\xE6\x97\xA5\xE6\x9C\xAC",
       "\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"\xDA\xC4\xC4\xBF\xB3\xB3", 6, "\xDA\xC4\xC4\xBF\xB3", "\xC4\xC4\xBF\xB3\xB3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_columns(c.text.data(), c.text.size()), c.columns) << c.text;
    EXPECT_EQ(fit_columns(c.text, 5), c.head) << c.text;
    EXPECT_EQ(fit_columns(c.text, 5, true), c.tail) << c.text;
  }
}

TEST(ConsoleText, CodePointsAndWideForms) {
  EXPECT_EQ(sequence_code_point("\xCE\xA9", 2), U'\u03A9');
  EXPECT_EQ(sequence_code_point("\xE6\x97\xA5", 3), U'\u65E5');
  EXPECT_EQ(sequence_code_point("\xF0\x9F\x98\x80", 4), U'\U0001F600');
  EXPECT_TRUE(drawn_wide(U'\u65E5'));    // 日
  EXPECT_TRUE(drawn_wide(U'\uFF0E'));    // fullwidth full stop
  EXPECT_TRUE(drawn_wide(U'\uAC00'));    // Hangul
  EXPECT_FALSE(drawn_wide(U'\u03A9'));   // Ω
  EXPECT_FALSE(drawn_wide(U'\u2215'));   // division slash
  EXPECT_FALSE(drawn_wide(U'\uFF61'));   // halfwidth katakana full stop
}

}  // namespace
}  // namespace kv
