// The console keyboard on Windows: the C runtime's _getch.
#include <conio.h>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace kv {
namespace {

class Win32Keyboard final : public Keyboard {
 public:
  int get_key_code() override {
    // Whatever was written must have reached the output before the wait.
    standard_console().flush();
    const int code = _getch();
    // No console to read (a detached process): Esc, so no wait can hang.
    return code == EOF ? 27 : code;
  }
};

}  // namespace

Keyboard& standard_keyboard() {
  static Win32Keyboard keyboard;
  return keyboard;
}

bool terminal_paging() { return false; }

void end_as_interrupted() {
  // The status of a console program ended by Ctrl+C (STATUS_CONTROL_C_EXIT).
  std::exit(static_cast<int>(0xC000013AL));
}

}  // namespace kv
