#include "platform/terminal/key_decoder.h"

#include <cstdlib>
#include <string>

#include "platform/terminal/cp437.h"

namespace kv {
namespace {

// How long the rest of an escape sequence may take to arrive; an Esc key
// alone is followed by nothing.
constexpr int kSequenceTimeoutMs = 50;

constexpr int kExtended = 224;
constexpr int kFunction = 0;

// Second codes of the keys a console announces with 224.
int editing_key_for_letter(int letter) {
  switch (letter) {
    case 'A': return 72;  // up
    case 'B': return 80;  // down
    case 'C': return 77;  // right
    case 'D': return 75;  // left
    case 'H': return 71;  // home
    case 'F': return 79;  // end
    default: return -1;
  }
}

}  // namespace

int KeyDecoder::read(int timeout_ms) {
  const int byte = unread_byte_ >= 0 ? unread_byte_ : source_(timeout_ms);
  unread_byte_ = -1;
  return byte;
}

int KeyDecoder::next_code() {
  while (codes_.empty()) {
    const int byte = read(-1);
    if (byte < 0) return 27;
    if (byte == 27) {
      if (!decode_escape()) codes_.push_back(27);
    } else if (byte == 127) {
      codes_.push_back(8);  // the Backspace key of a terminal
    } else if (byte >= 0x80) {
      decode_utf8(byte);
    } else {
      codes_.push_back(byte);
    }
  }
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

// After an Esc: a key sequence, or Esc alone. Returns false for Esc alone.
bool KeyDecoder::decode_escape() {
  const int next = read(kSequenceTimeoutMs);
  if (next == '[' || next == 'O') {
    decode_sequence(next);
    return true;
  }
  // Esc alone, or Esc and then another key, which is decoded on its own.
  unread_byte_ = next;
  return false;
}

bool KeyDecoder::decode_sequence(int introducer) {
  std::string parameters;
  int final_byte = read(kSequenceTimeoutMs);
  if (introducer == '[' && final_byte == '[') {  // the Linux console's F1 to F5
    const int letter = read(kSequenceTimeoutMs);
    if (letter >= 'A' && letter <= 'E') queue(kFunction, 59 + (letter - 'A'));
    return true;
  }
  while (final_byte >= 0x20 && final_byte <= 0x3F) {
    parameters += static_cast<char>(final_byte);
    final_byte = read(kSequenceTimeoutMs);
  }
  if (final_byte < 0x40 || final_byte > 0x7E) {  // cut short: dropped, and what came kept
    unread_byte_ = final_byte;
    return true;
  }

  if (const int key = editing_key_for_letter(final_byte); key >= 0) {
    queue(kExtended, key);
  } else if (introducer == 'O' && final_byte >= 'P' && final_byte <= 'S') {
    queue(kFunction, 59 + (final_byte - 'P'));  // F1 to F4
  } else if (final_byte == 'Z') {
    queue(kFunction, 15);  // Shift+Tab
  } else if (final_byte == '~') {
    const int number = std::atoi(parameters.c_str());
    switch (number) {
      case 1: case 7: queue(kExtended, 71); break;   // home
      case 4: case 8: queue(kExtended, 79); break;   // end
      case 2: queue(kExtended, 82); break;           // insert
      case 3: queue(kExtended, 83); break;           // delete
      case 5: queue(kExtended, 73); break;           // page up
      case 6: queue(kExtended, 81); break;           // page down
      case 11: case 12: case 13: case 14: case 15:   // F1 to F5
        queue(kFunction, 59 + (number - 11));
        break;
      case 17: case 18: case 19: case 20: case 21:   // F6 to F10
        queue(kFunction, 64 + (number - 17));
        break;
      case 23: queue(kExtended, 133); break;         // F11
      case 24: queue(kExtended, 134); break;         // F12
      default: break;                                // not a console key: dropped
    }
  }
  return true;
}

// A typed character beyond ASCII arrives as UTF-8; the console gives its
// code page byte, or nothing when the code page has no such character.
void KeyDecoder::decode_utf8(int lead) {
  int continuation_count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  unsigned code_point = static_cast<unsigned>(lead) & (0x3Fu >> continuation_count);
  for (int i = 0; i < continuation_count; ++i) {
    const int byte = read(kSequenceTimeoutMs);
    if (byte < 0 || (byte & 0xC0) != 0x80) return;
    code_point = (code_point << 6) | (static_cast<unsigned>(byte) & 0x3Fu);
  }
  if (continuation_count == 0) return;
  if (const int byte = cp437_byte_for(code_point); byte >= 0) codes_.push_back(byte);
}

}  // namespace kv
