// The number-text unit's routines, called directly. The parser's results for
// script texts are covered through a.int; here the bounds and the in-place work.
#include "lib/util/number_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(FindText, FindsWithinTheLimitAndBeforeTheZeroByte) {
  struct Case {
    std::string text;  // stored without a terminator of its own beyond its bytes
    int32_t n;
    const char* pattern;
    int32_t expected;
  } cases[] = {
      {std::string("abc\0", 4), 10, "b", 2},  {std::string("abcabc\0", 7), 10, "ca", 3},
      {std::string("abc\0", 4), 10, "", 4},    // the empty pattern finds the terminator
      {std::string("abc\0", 4), 3, "", 0},     // ... only within n bytes
      {std::string("abc\0", 4), 2, "c", 0},    // nothing past n
      {std::string("a\0b\0", 4), 4, "b", 0},   // nothing past the zero byte
      {std::string("ab\0", 3), 10, "abc", 0},  // a pattern longer than the text
      {std::string("abc"), 3, "", 0},          // no zero byte at all: n bounds the read
      {std::string("abc"), 3, "c", 3},        {std::string("\0", 1), 1, "", 1},
      {std::string("x"), 0, "", 0},
  };
  for (const Case& c : cases) {
    // An exact-size heap copy lets the address sanitizer catch a read past n.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    EXPECT_EQ(find_text(bytes.data(), c.n, c.pattern), c.expected)
        << "'" << c.text << "' n=" << c.n << " pattern='" << c.pattern << "'";
  }
}

TEST(FoldCase, ChangesAsciiLettersOnlyUpToTheZeroByteOrTheLimit) {
  char text[] = "aZ\xE4\xC4 {@}-q\0bc";
  EXPECT_EQ(fold_case(text, 100, 1), 10);
  EXPECT_EQ(std::string(text, 13), std::string("AZ\xE4\xC4 {@}-Q\0bc", 13));
  EXPECT_EQ(fold_case(text, 3, 0), 3);
  EXPECT_EQ(std::string(text, 4), "az\xE4\xC4");
}

TEST(ParseInteger, ParsesNoMoreThanNMinusOneCharactersWithoutAZeroByte) {
  std::vector<char> text = {'1', '2', '3'};
  uint32_t value = 0;
  int32_t sign = 7;
  EXPECT_EQ(parse_integer(text.data(), 3, &value, &sign, 10), 0);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(sign, 0);
}

TEST(ParseInteger, ASlashAtTheEndTouchesNothingBeyondTheText) {
  std::vector<char> text = {'1', '2', '/', 'x'};  // the x lies outside n - 1
  uint32_t value = 0;
  int32_t sign = 0;
  EXPECT_EQ(parse_integer(text.data(), 4, &value, &sign, 10), 0);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(text[3], 'x');
}

TEST(ParseInteger, WorksOnItsCopyAndLeavesTheSignOnABadCharacter) {
  char text[] = "-1a/x1f!";
  uint32_t value = 0;
  int32_t sign = 99;
  EXPECT_EQ(parse_integer(text, sizeof text, &value, &sign, 16), 8);
  EXPECT_EQ(value, 0x1A1Fu);  // what was read before the bad character, not yet negated
  EXPECT_EQ(sign, 99);
  EXPECT_STREQ(text, "-1A/x1F!");
}

TEST(FormatInteger, RightAlignsInASpaceFilledField) {
  char field[12];
  std::memset(field, '#', sizeof field);
  EXPECT_EQ(format_integer(field, 10, 0xFFFFFFFFu, 1, 16), 7);
  EXPECT_EQ(std::string(field, 10), std::string("       -1\0", 10));
  EXPECT_EQ(field[10], '#');  // nothing written past the size

  EXPECT_EQ(format_integer(field, 12, 0x80000000u, -3, 10), 0);
  EXPECT_STREQ(field, "-2147483648");
}

TEST(FormatInteger, AShortFieldKeepsTheLowestDigitsInsideTheBuffer) {
  std::vector<char> field(4);
  EXPECT_EQ(format_integer(field.data(), 4, 12345, 1, 10), 0);
  EXPECT_STREQ(field.data(), "345");
  std::vector<char> one(1);
  EXPECT_EQ(format_integer(one.data(), 1, 7, 0, 10), 0);
  EXPECT_STREQ(one.data(), "");
}

TEST(AppendBounded, NeverUsesMoreThanTheCapacity) {
  struct Case {
    const char* start;
    int32_t capacity;
    std::vector<const char*> texts;
    const char* expected;
  } cases[] = {
      {"", 4, {"abcdef"}, "abc"},  // capacity j + 1 copies j characters
      {"", 7, {"abcdef"}, "abcdef"},
      {"", 8, {"abc"}, "abc"},
      {"ab", 10, {"cd", "", "ef"}, "abcdef"},
      {"ab", 5, {"cd", "ef"}, "abcd"},
      {"ab", 3, {"cd"}, "ab"},
      {"abcdef", 4, {"x"}, "abc"},  // the text already there is cut too
      {"abc", 1, {"x"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(static_cast<size_t>(c.capacity), '#');
    std::memcpy(buffer.data(), c.start,
                std::min(std::strlen(c.start) + 1, static_cast<size_t>(c.capacity)));
    switch (c.texts.size()) {
      case 1:
        append_bounded(buffer.data(), c.capacity, {c.texts[0]});
        break;
      case 2:
        append_bounded(buffer.data(), c.capacity, {c.texts[0], c.texts[1]});
        break;
      default:
        append_bounded(buffer.data(), c.capacity, {c.texts[0], c.texts[1], c.texts[2]});
    }
    EXPECT_STREQ(buffer.data(), c.expected) << c.start << " capacity " << c.capacity;
  }
}

TEST(NumberText, FormattedValuesParseBackInEveryBase) {
  std::mt19937 random(12345);
  for (int32_t base = 2; base <= 36; ++base) {
    for (int i = 0; i < 200; ++i) {
      const uint32_t value = i < 3 ? (i == 0 ? 0u : i == 1 ? 0xFFFFFFFFu : 0x80000000u) : random();
      for (int32_t sign : {0, 1}) {
        char field[68];
        const int32_t start = format_integer(field, sizeof field, value, sign, base);
        uint32_t parsed = 0;
        int32_t parsed_sign = 0;
        ASSERT_EQ(parse_integer(field + start, 68 - start, &parsed, &parsed_sign, base), 0)
            << field + start << " base " << base;
        EXPECT_EQ(parsed, value) << field + start << " base " << base;
      }
    }
  }
}

}  // namespace
}  // namespace kv
