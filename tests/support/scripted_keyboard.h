// A keyboard that gives prepared codes, then Esc, and counts the reads.
#pragma once

#include <deque>
#include <initializer_list>

#include "platform/keyboard.h"

namespace kv::testing {

class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard(std::initializer_list<int> codes = {}) : codes_(codes) {}
  int get_key_code() override {
    ++reads;
    if (codes_.empty()) return 27;
    const int code = codes_.front();
    codes_.pop_front();
    return code;
  }
  int reads = 0;

 private:
  std::deque<int> codes_;
};

}  // namespace kv::testing
