/*
 * Opens the controlling terminal on first use and, through that one descriptor, switches input to
 * raw mode, reads typed bytes with a pushback buffer, asks where the cursor is and reads the
 * window size. A successful open registers an exit hook and handlers for SIGINT, SIGTERM, SIGHUP
 * and SIGQUIT, so the saved modes come back on a normal exit and on those signals. Raw mode nests
 * by counting: only the outermost enter saves the modes, and only the matching last leave restores
 * them. query_cursor reads through read_byte and gives stray keys back with unread.
 */
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kv::terminal {
namespace {

// How long query_cursor waits for each byte of the reply before it counts the terminal as not
// answering.
constexpr int kReplyTimeoutMs = 500;

int tty_fd = -2;  // -2: not opened yet; -1: there is none
// The modes from before the outermost enter_raw_mode; they mean something only while raw_depth >
// 0.
termios saved_modes;
// Nesting count of enter_raw_mode; restore_modes also reads and zeroes it from the signal handler,
// hence sig_atomic_t.
volatile sig_atomic_t raw_depth = 0;
// Bytes given back by unread; read_byte serves them before it reads the terminal.
std::string unread_bytes;
void (*signal_cleanup)() = nullptr;
void (*interrupt_cleanup)() = nullptr;

void restore_modes() {
  if (raw_depth > 0 && tty_fd >= 0) tcsetattr(tty_fd, TCSANOW, &saved_modes);
  raw_depth = 0;
}

// Runs the cleanups in the order set_interrupt_cleanup describes, then puts back the default
// action and raises the signal again, so the process ends as that signal would have ended it.
void on_fatal_signal(int signal_number) {
  if (interrupt_cleanup != nullptr) interrupt_cleanup();
  restore_modes();
  if (signal_cleanup != nullptr) signal_cleanup();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Every signal that ends the process by default runs the cleanups first.
void catch_fatal_signals() {
  // Installs the handlers once, whether reached from tty or from set_interrupt_cleanup.
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

int tty() {
  // Opened at most once: a failure leaves -1, and later calls do not try again.
  if (tty_fd == -2) {
    tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty_fd >= 0) {
      // The exit hook and the handlers come only with a real terminal, since without one there are
      // no modes to restore.
      std::atexit(restore_modes);
      catch_fatal_signals();
    }
  }
  return tty_fd;
}

}  // namespace

bool locale_is_utf8() {
  // The first non-empty variable decides, so LC_ALL=C together with LANG=en_US.UTF-8 gives false.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0)
      return std::strstr(value, "UTF-8") != nullptr || std::strstr(value, "utf8") != nullptr ||
             std::strstr(value, "utf-8") != nullptr || std::strstr(value, "UTF8") != nullptr;
  }
  return false;
}

bool available() { return tty() >= 0; }

bool can_draw() {
  const char* type = std::getenv("TERM");
  return type != nullptr && *type != 0 && std::strcmp(type, "dumb") != 0;
}

bool colours_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == 0;
}

void enter_raw_mode() {
  if (tty() < 0) return;
  raw_depth = raw_depth + 1;
  // Inner calls only count; the outermost one alone saves and changes the modes.
  if (raw_depth > 1) return;
  if (tcgetattr(tty_fd, &saved_modes) != 0) {
    // Without saved modes nothing could be restored later, so the count is undone.
    raw_depth = 0;
    return;
  }
  termios raw = saved_modes;
  // With ICRNL cleared, Enter arrives as a carriage return; with ISIG cleared, Ctrl+C arrives as a
  // byte and raises no signal.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Each read waits for at least one byte and uses no timer between bytes.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty_fd, TCSANOW, &raw);
}

void leave_raw_mode() {
  if (raw_depth == 0) return;
  raw_depth = raw_depth - 1;
  if (raw_depth == 0 && tty_fd >= 0) tcsetattr(tty_fd, TCSANOW, &saved_modes);
}

int read_byte(int timeout_ms) {
  if (!unread_bytes.empty()) {
    const unsigned char byte = static_cast<unsigned char>(unread_bytes.front());
    unread_bytes.erase(0, 1);
    return byte;
  }
  if (tty() < 0) return -1;
  for (;;) {
    pollfd waiting{tty_fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, timeout_ms);
    // An interrupted poll starts again with the full timeout.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    unsigned char byte = 0;
    const ssize_t count = ::read(tty_fd, &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    // A read of zero bytes, the end of input, also gives -1.
    return count == 1 ? byte : -1;
  }
}

void unread(const char* bytes, int length) { unread_bytes.append(bytes, length); }

bool query_cursor(int output_fd, int& column, int& row) {
  if (tty() < 0) return false;
  enter_raw_mode();
  static const char kAsk[] = "\x1b[6n";
  bool answered = ::write(output_fd, kAsk, sizeof kAsk - 1) == sizeof kAsk - 1;
  // The reply is ESC [ row ; column R; keys typed meanwhile are kept for later.
  std::string seen;
  while (answered) {
    const int byte = read_byte(kReplyTimeoutMs);
    if (byte < 0) {
      answered = false;
      break;
    }
    seen += static_cast<char>(byte);
    const size_t start = seen.rfind("\x1b[");
    if (byte == 'R' && start != std::string::npos &&
        std::sscanf(seen.c_str() + start, "\x1b[%d;%dR", &row, &column) == 2) {
      seen.erase(start);
      --row;
      --column;
      break;
    }
  }
  leave_raw_mode();
  // Everything read except the reply goes back for read_byte, and all of it when no reply came.
  unread(seen.data(), static_cast<int>(seen.size()));
  return answered;
}

bool write(const char* bytes, size_t length) {
  if (tty() < 0) return false;
  while (length > 0) {
    const ssize_t written = ::write(tty_fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool window_size(int& columns, int& rows) {
  winsize size{};
  // A width or height of zero counts as unknown.
  if (tty() < 0 || ::ioctl(tty_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void set_signal_cleanup(void (*cleanup)()) { signal_cleanup = cleanup; }

void set_interrupt_cleanup(void (*cleanup)()) {
  interrupt_cleanup = cleanup;
  // The handlers are installed here even when no terminal was opened.
  catch_fatal_signals();
}

}  // namespace kv::terminal
