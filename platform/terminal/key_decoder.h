// Turns the bytes a terminal sends for keys into the codes a console keyboard
// gives: printable keys as their byte, Enter 13, Backspace 8, Esc 27 (alone,
// when nothing follows at once), arrows and editing keys as 224 then their
// second code, F1 to F10 as 0 then 59 to 68.
#pragma once

#include <deque>
#include <functional>

namespace kv {

class KeyDecoder {
 public:
  // Returns the next byte, or -1 when none comes within timeout_ms (wait
  // without end when it is negative) or the input has ended.
  using ByteSource = std::function<int(int timeout_ms)>;

  explicit KeyDecoder(ByteSource source) : source_(std::move(source)) {}

  // The next code; 27 when the input has ended.
  int next_code();
  // Whether codes are waiting that next_code gives without reading.
  bool has_pending() const { return !codes_.empty() || unread_byte_ >= 0; }

 private:
  int read(int timeout_ms);
  bool decode_escape();
  bool decode_sequence(int introducer);
  void decode_utf8(int lead);
  void queue(int first, int second) {
    codes_.push_back(first);
    codes_.push_back(second);
  }

  ByteSource source_;
  int unread_byte_ = -1;
  std::deque<int> codes_;
};

}  // namespace kv
