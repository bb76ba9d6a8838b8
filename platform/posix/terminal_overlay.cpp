#include "platform/posix/terminal_overlay.h"

#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/terminal.h"
#include "platform/terminal/ansi.h"
#include "platform/terminal/cp437.h"

namespace kv {
namespace {

constexpr char kEnterAlternateScreen[] = "\x1b[?1049h\x1b[H\x1b[0m\x1b[2J";
constexpr char kLeaveAlternateScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalOverlay::~TerminalOverlay() { close(); }

bool TerminalOverlay::open() {
  if (!terminal::available() || !terminal::can_draw() || !terminal::window_size(columns_, rows_))
    return false;
  TerminalConsole* console = standard_terminal_console();
  if (console != nullptr) console->flush();
  utf8_ = terminal::locale_is_utf8();
  colours_ = terminal::colours_wanted();
  if (!terminal::write(kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1)) return false;
  open_ = true;
  // The backdrop: what the console model shows.
  if (console != nullptr) {
    console->forget_terminal_state();
    console->redraw_everything();
    console->flush();
    console->forget_terminal_state();
  }
  return true;
}

void TerminalOverlay::close() {
  if (!open_) return;
  open_ = false;
  terminal::write(kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  if (TerminalConsole* console = standard_terminal_console()) console->forget_terminal_state();
}

void TerminalOverlay::draw(int column, int row, const std::string& bytes, Attribute attribute) {
  if (row < 0 || row >= rows_ || column >= columns_) return;
  pending_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  pending_ += colour_sequence(attribute, colours_);
  for (size_t i = 0; i < bytes.size() && column + static_cast<int>(i) < columns_; ++i) {
    if (column + static_cast<int>(i) < 0) continue;
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    pending_ += (utf8_ || (byte >= 0x20 && byte < 0x7F)) ? cp437_glyph(byte) : "?";
  }
}

void TerminalOverlay::show(int cursor_column, int cursor_row) {
  pending_ += "\x1b[0m";
  if (cursor_column >= 0) {
    pending_ += "\x1b[" + std::to_string(cursor_row + 1) + ";" + std::to_string(cursor_column + 1) +
                "H\x1b[?25h";
  } else {
    pending_ += "\x1b[?25l";
  }
  terminal::write(pending_.data(), pending_.size());
  pending_.clear();
}

int TerminalOverlay::read_key() {
  int code = standard_keyboard().get_key_code();
  if (code == 224) code = 224 * 256 + standard_keyboard().get_key_code();
  return code;
}

}  // namespace kv
