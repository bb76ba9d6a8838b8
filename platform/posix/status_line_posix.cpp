// The status line on Linux: escape sequences on standard error's terminal.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/terminal.h"
#include "platform/status_line.h"
#include "platform/terminal/ansi.h"

namespace kv {
namespace {

void write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// Back to the line's start, and everything from there to its end erased.
constexpr char kEraseLine[] = "\r\x1b[K";

}  // namespace

bool error_output_shows_status() { return ::isatty(STDERR_FILENO) && terminal::can_draw(); }

bool status_colours_wanted() { return terminal::colours_wanted(); }

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO); }

bool error_output_is_terminal() { return ::isatty(STDERR_FILENO); }

void write_error_lines(const std::string& text, int attribute, bool colour) {
  // A terminal without escape sequences gets the bare text. The colour ends
  // before the last line feed, so the terminal's next line starts plain.
  if (!colour || !terminal::can_draw() || text.empty()) {
    write_all(STDERR_FILENO, text.data(), text.size());
    return;
  }
  const size_t body = text.back() == '\n' ? text.size() - 1 : text.size();
  std::string line = colour_sequence(static_cast<Attribute>(attribute & 0x0F));
  line.append(text, 0, body);
  line += "\x1b[0m";
  line.append(text, body, std::string::npos);
  write_all(STDERR_FILENO, line.data(), line.size());
}

int error_output_columns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void draw_error_status(const std::string& text, bool colour) {
  std::string line = "\r";
  if (colour && !text.empty()) line += "\x1b[36m";
  line += text;
  if (colour && !text.empty()) line += "\x1b[0m";
  line += "\x1b[K\r";
  write_all(STDERR_FILENO, line.data(), line.size());
}

void erase_error_status_now() { write_all(STDERR_FILENO, kEraseLine, sizeof kEraseLine - 1); }

void erase_output_line_now() {
  static const char kErase[] = "\x1b[0m\x1b[K";
  write_all(STDOUT_FILENO, kErase, sizeof kErase - 1);
}

int64_t steady_milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void on_interruption(void (*cleanup)()) { terminal::set_interrupt_cleanup(cleanup); }

}  // namespace kv
