// The console keyboard on Linux: the controlling terminal, read in raw mode.
#include <signal.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/terminal.h"
#include "platform/terminal/key_decoder.h"

namespace kv {
namespace {

class TerminalKeyboard final : public Keyboard {
 public:
  int get_key_code() override {
    // Whatever was written must be on screen before the wait.
    standard_console().flush();
    terminal::enter_raw_mode();
    const int code = decoder_.next_code();
    terminal::leave_raw_mode();
    return code;
  }

 private:
  KeyDecoder decoder_{terminal::read_byte};
};

}  // namespace

Keyboard& standard_keyboard() {
  static TerminalKeyboard keyboard;
  return keyboard;
}

bool terminal_paging() { return standard_terminal_console() != nullptr && terminal::available(); }

void end_as_interrupted() {
  standard_console().flush();
  // The handler for Ctrl+C puts the terminal back and ends the process by
  // the signal, so the shell sees an interrupted program; where the signal
  // is ignored, the status tells it instead.
  ::raise(SIGINT);
  std::exit(130);
}

}  // namespace kv
