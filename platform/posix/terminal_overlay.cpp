/*
 * Shows dialogs on the terminal's alternate screen. open flushes the console, switches screens and
 * redraws the console model there as a backdrop. draw only appends cursor moves, colours and
 * glyphs to a pending buffer, and show sends that buffer in a single write with the cursor placed
 * or hidden. close, also run by the destructor, leaves the alternate screen. Keys come from the
 * standard keyboard.
 */
#include "platform/posix/terminal_overlay.h"

#include <cstdlib>
#include <cstring>

#include "platform/console_text.h"
#include "platform/keyboard.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/terminal.h"
#include "platform/terminal/ansi.h"
#include "platform/terminal/cp437.h"

namespace kv {
namespace {

// Switches to the alternate screen, homes the cursor, resets the colours and clears the screen.
constexpr char kEnterAlternateScreen[] = "\x1b[?1049h\x1b[H\x1b[0m\x1b[2J";
// Colours are reset and the cursor shown before the main screen returns, so that screen is left
// neither in the overlay's colours nor with a hidden cursor.
constexpr char kLeaveAlternateScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalOverlay::~TerminalOverlay() { close(); }

bool TerminalOverlay::open() {
  if (!terminal::available() || !terminal::can_draw() || !terminal::window_size(columns_, rows_))
    return false;
  TerminalConsole* console = standard_terminal_console();
  // Output still pending in the console reaches the main screen before that screen is swapped
  // away.
  if (console != nullptr) console->flush();
  utf8_ = terminal::locale_is_utf8();
  colours_ = terminal::colours_wanted();
  if (!terminal::write(kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1)) return false;
  open_ = true;
  // The backdrop: what the console model shows.
  if (console != nullptr) {
    // The model forgets what it thinks the terminal shows, so the redraw writes every cell to the
    // fresh screen. It forgets again afterwards because the overlay then draws over those cells.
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
  // The main screen comes back with its own cursor and colours, which may not match what the
  // console remembers.
  if (TerminalConsole* console = standard_terminal_console()) console->forget_terminal_state();
}

void TerminalOverlay::draw(int column, int row, const std::string& bytes, Attribute attribute) {
  // Rows outside the window and text that starts right of it are dropped. The terminal counts from
  // 1, so column 3, row 0 moves the cursor with ESC [1;4H.
  if (row < 0 || row >= rows_ || column >= columns_) return;
  pending_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  pending_ += colour_sequence(attribute, colours_);
  // Text that reads whole as UTF-8 (a name) shows its characters as
  // themselves, a wide one in two columns; other text, the frames' code page
  // 437 bytes among it, a glyph for each byte.
  const bool utf8_text = reads_as_utf8(bytes.data(), bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t size = utf8_text ? character_length(bytes.data() + i, bytes.size() - i) : 1;
    const int width =
        size > 1 && drawn_wide(sequence_code_point(bytes.data() + i, size)) ? 2 : 1;
    // Stops at the first character that would not fit whole, so a wide character never straddles
    // the right edge.
    if (column + width > columns_) break;
    // Cells left of column 0 are not written but still move the column on, so text may start past
    // the left edge.
    if (column >= 0) {
      const unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (size > 1)
        pending_ += utf8_ ? bytes.substr(i, size) : "?";
      else
        pending_ += (utf8_ || (byte >= 0x20 && byte < 0x7F)) ? cp437_glyph(byte) : "?";
    }
    column += width;
    i += size;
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
  // Everything drawn reaches the terminal in one write, and the buffer is then emptied for the
  // next frame.
  terminal::write(pending_.data(), pending_.size());
  pending_.clear();
}

int TerminalOverlay::read_key() {
  int code = standard_keyboard().get_key_code();
  // A 224 prefix joins with the code after it: a second code of 72 gives 224 × 256 + 72 = 57416.
  if (code == 224) code = 224 * 256 + standard_keyboard().get_key_code();
  return code;
}

}  // namespace kv
