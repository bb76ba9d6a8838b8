// The console keyboard, as the C runtime's _getch gives it.
#pragma once

namespace kv {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for a key without echo and returns its next code. Keys announced by
  // a prefix (224 for the arrows and editing keys, 0 for the function keys)
  // give the prefix first and their second code on the next call. When no
  // keyboard can be read it returns 27 (Esc) at once, so no wait can hang.
  virtual int get_key_code() = 0;
};

// The keyboard of this process's console; the backend is chosen by the build.
Keyboard& standard_keyboard();

// Whether a pager follows the habits of the terminal it runs on: true on
// Linux when standard output is a terminal whose keys are read (pages of its
// height; q and Esc end them; Ctrl+C, read there as a key, ends the program).
// False on Windows, whose console keeps its own paging.
bool terminal_paging();

// Ends the process as Ctrl+C ends it where it is not read as a key: the
// terminal is put back and the status is the one an interrupted program has
// (130 in a Linux shell).
[[noreturn]] void end_as_interrupted();

}  // namespace kv
