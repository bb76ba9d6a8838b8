// Terminal key sequences become the codes a console keyboard gives.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Decodes all of `input` (as if typed at once) and returns the codes.
std::vector<int> decode(const std::string& input) {
  size_t next = 0;
  // The reader ignores its argument and gives -1 once input runs out; bytes pass through unsigned
  // char so 0xC3 cannot be mistaken for that end mark.
  KeyDecoder decoder([&](int) -> int {
    return next < input.size() ? static_cast<unsigned char>(input[next++]) : -1;
  });
  std::vector<int> codes;
  while (next < input.size() || decoder.has_pending()) codes.push_back(decoder.next_code());
  return codes;
}

// Cursor keys give 224 then a code and function keys 0 then one, from both the ESC [ and ESC O
// forms. Ctrl is dropped, an unknown sequence vanishes, and ESC before a plain letter stays 27.
// UTF-8 becomes its code page byte or nothing.
TEST(KeyDecoder, MapsTerminalKeysToConsoleCodes) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<int> codes;
  } cases[] = {
      {"letters", "aZ~", {'a', 'Z', '~'}},
      {"enter", "\r", {13}},
      {"backspace", "\x7f", {8}},
      {"ctrl+c", "\x03", {3}},
      {"esc alone", "\x1b", {27}},
      {"up", "\x1b[A", {224, 72}},
      {"down", "\x1b[B", {224, 80}},
      {"right", "\x1b[C", {224, 77}},
      {"left", "\x1bOD", {224, 75}},
      {"ctrl+up", "\x1b[1;5A", {224, 72}},
      {"home", "\x1b[H", {224, 71}},
      {"home vt", "\x1b[1~", {224, 71}},
      {"end", "\x1b[4~", {224, 79}},
      {"end xterm", "\x1bOF", {224, 79}},
      {"page up", "\x1b[5~", {224, 73}},
      {"page down", "\x1b[6~", {224, 81}},
      {"insert", "\x1b[2~", {224, 82}},
      {"delete", "\x1b[3~", {224, 83}},
      {"f1", "\x1bOP", {0, 59}},
      {"f4", "\x1bOS", {0, 62}},
      {"f1 vt", "\x1b[11~", {0, 59}},
      {"f5", "\x1b[15~", {0, 63}},
      {"f6", "\x1b[17~", {0, 64}},
      {"f10", "\x1b[21~", {0, 68}},
      {"f2 linux console", "\x1b[[B", {0, 60}},
      {"esc then f1", "\x1b\x1bOP", {27, 0, 59}},
      {"alt+x", "\x1bx", {27, 'x'}},
      {"unknown sequence dropped", "\x1b[99~q", {'q'}},
      {"utf-8 in code page", "\xc3\xa9", {0x82}},
      {"utf-8 not in code page", "\xe2\x82\xacz", {'z'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.codes) << c.name;
}

// With input ended from the start, each read still yields 27, a lone Esc, rather than waiting or
// failing.
TEST(KeyDecoder, EndedInputReadsAsEsc) {
  KeyDecoder decoder([](int) { return -1; });
  EXPECT_EQ(decoder.next_code(), 27);
  EXPECT_EQ(decoder.next_code(), 27);
}

}  // namespace
}  // namespace kv
