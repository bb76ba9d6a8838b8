// Hexadecimal digits found and decoded many at a time must give what one at a
// time gives: every byte value at every place of a block, and digit runs of
// every length and alignment, in either case.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/hex_digits.h"

namespace kv {
namespace {

bool one_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

TEST(HexDigits, EveryByteStopsARunWhereverItStands) {
  for (int c = 0; c < 256; ++c) {
    for (size_t place = 0; place < 40; ++place) {
      std::string text(48, 'a');
      text[place] = static_cast<char>(c);
      const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
      const size_t expected = one_digit(static_cast<unsigned char>(c)) ? text.size() : place;
      ASSERT_EQ(skip_hex_digits(bytes, 0, text.size()), expected) << c << " at " << place;
      ASSERT_EQ(skip_hex_digits(bytes, place, place), place);  // an empty range
    }
  }
}

TEST(HexDigits, RunsOfEveryLengthDecodeAsPairsFromTheEnd) {
  std::mt19937 random(7);
  const char* digits = "0123456789abcdefABCDEF";
  for (size_t length = 0; length < 100; ++length) {
    for (size_t start = 0; start < 3; ++start) {
      std::string text(start, ' ');
      for (size_t k = 0; k < length; ++k) text += digits[random() % 22];
      std::string expected;
      size_t i = start;
      if (length % 2 == 1) expected += static_cast<char>(std::stoi(text.substr(i++, 1), nullptr, 16));
      for (; i < text.size(); i += 2) expected += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
      std::string decoded((length + 1) / 2, '\0');
      decode_hex_digits(reinterpret_cast<const unsigned char*>(text.data()), start, text.size(), decoded.data());
      ASSERT_EQ(decoded, expected) << text;
    }
  }
}

}  // namespace
}  // namespace kv
