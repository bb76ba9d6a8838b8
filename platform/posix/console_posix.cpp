// Standard output on Linux: a console model shown on the terminal when it is
// one, otherwise a plain byte stream.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/terminal.h"
#include "platform/terminal/redirected_output.h"
#include "platform/terminal/terminal_console.h"

namespace kv {
namespace {

// The library keeps positions in 8 bits, so a larger window is used as a
// buffer of at most 256 x 256 cells.
constexpr int kLargestSide = 256;

bool output_failed = false;

void write_all(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {  // the bytes are lost, as on a console; the caller learns it at the end
      output_failed = true;
      return;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

std::unique_ptr<TerminalConsole> open_terminal() {
  winsize size{};
  int width = 80;
  int height = 25;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    width = std::min<int>(size.ws_col, kLargestSide);
    height = std::min<int>(size.ws_row, kLargestSide);
  }
  int column = 0;
  int row = height - 1;  // where a terminal that does not answer most likely stands
  if (!terminal::query_cursor(STDOUT_FILENO, column, row)) {
    column = 0;
    row = height - 1;
  }
  return std::make_unique<TerminalConsole>(width, height, column, row, terminal::locale_is_utf8(),
                                           write_all, terminal::colours_wanted());
}

Console* the_console = nullptr;
TerminalConsole* the_terminal = nullptr;

void flush_at_exit() {
  if (the_terminal != nullptr)
    the_terminal->finish();
  else
    the_console->flush();
}

// On a fatal signal only the colours are put back; the model is not touched.
void reset_colours_on_signal() {
  static const char kReset[] = "\x1b[0m";
  if (the_terminal != nullptr) (void)!::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
}

}  // namespace

Console& standard_console() {
  if (the_console == nullptr) {
    const bool on_terminal = ::isatty(STDOUT_FILENO);
    if (on_terminal && terminal::can_draw()) {
      the_terminal = open_terminal().release();
      the_console = the_terminal;
      terminal::set_signal_cleanup(reset_colours_on_signal);
    } else {
      // A terminal without escape sequences gets the bytes as a file would,
      // but sees them as soon as each function returns.
      struct stat status {};
      const bool disk_file = ::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
      the_console = new RedirectedOutput(disk_file, write_all, on_terminal);
    }
    // Registered before the library's own exit hook, so it runs after it.
    std::atexit(flush_at_exit);
  }
  return *the_console;
}

}  // namespace kv

namespace kv {

bool finish_standard_output() {
  if (the_console != nullptr) the_console->flush();
  return !output_failed;
}

void survive_closed_pipe() { ::signal(SIGPIPE, SIG_IGN); }

TerminalConsole* standard_terminal_console() {
  standard_console();
  return the_terminal;
}

}  // namespace kv
