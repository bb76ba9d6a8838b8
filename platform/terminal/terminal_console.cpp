#include "platform/terminal/terminal_console.h"

#include <algorithm>

#include "platform/terminal/ansi.h"
#include "platform/console_text.h"
#include "platform/terminal/cp437.h"

namespace kv {
namespace {

// What is drawn goes out in pieces of about this size, also within one call.
constexpr size_t kLargestPending = 64 * 1024;

}  // namespace

TerminalConsole::TerminalConsole(int width, int height, int cursor_column, int cursor_row,
                                 bool utf8, Sink sink, bool colours)
    : width_(width),
      height_(height),
      cursor_column_(std::clamp(cursor_column, 0, width - 1)),
      cursor_row_(std::clamp(cursor_row, 0, height - 1)),
      utf8_(utf8),
      colours_(colours),
      sink_(std::move(sink)),
      cells_(static_cast<size_t>(width) * height),
      dirty_rows_(static_cast<size_t>(height), 0) {}

bool TerminalConsole::read_screen_buffer_info(ScreenBufferInfo& info) {
  info.width = static_cast<int16_t>(width_);
  info.height = static_cast<int16_t>(height_);
  info.cursor_column = static_cast<int16_t>(cursor_column_);
  info.cursor_row = static_cast<int16_t>(cursor_row_);
  info.attributes = text_attribute_;
  return true;
}

bool TerminalConsole::set_text_attribute(Attribute attribute) {
  text_attribute_ = attribute;
  return true;
}

bool TerminalConsole::paint_cell(Attribute attribute, int column, int row) {
  if (!inside(column, row)) return false;
  Cell& target = cell(column, row);
  target.attribute = attribute;
  mark_dirty(target, row);
  return true;
}

bool TerminalConsole::write_console(const char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char byte = bytes[i];
    const size_t size = utf8_text_ ? character_length(bytes + i, length - i) : 1;
    if (size > 1) {  // a UTF-8 sequence: one character in one cell
      put_character(bytes + i, size);
      i += size - 1;
      continue;
    }
    switch (byte) {
      case '\n':
        cursor_column_ = 0;
        new_line();
        break;
      case '\r':
        cursor_column_ = 0;
        break;
      case '\b':
        if (cursor_column_ > 0) --cursor_column_;
        break;
      case '\t':  // the console writes spaces up to the next tab stop
        do {
          put_character(" ", 1);
        } while (cursor_column_ % 8 != 0 && cursor_column_ != 0);
        break;
      case '\a':
        emit("\a");
        break;
      default:
        put_character(&byte, 1);
    }
  }
  return true;
}

// On a console, writing to the output handle is a console write.
bool TerminalConsole::write_file(const char* bytes, size_t length) {
  return write_console(bytes, length);
}

bool TerminalConsole::set_cursor_position(int column, int row) {
  if (!inside(column, row)) return false;
  cursor_column_ = column;
  cursor_row_ = row;
  return true;
}

bool TerminalConsole::scroll_up(int last_column, int last_row, Attribute fill) {
  last_column = std::min(last_column, width_ - 1);
  last_row = std::min(last_row, height_ - 1);
  if (last_column < 0 || last_row < 1) return false;
  scroll_buffer(last_column, last_row, fill);
  return true;
}

bool TerminalConsole::read_character(int column, int row, char& character) {
  if (!inside(column, row)) return false;
  character = cell(column, row).bytes[0];
  return true;
}

bool TerminalConsole::set_cursor_info(int size_percent, bool visible) {
  emit(size_percent >= 50 ? "\x1b[2 q" : "\x1b[4 q");
  emit(visible ? "\x1b[?25h" : "\x1b[?25l");
  return true;
}

bool TerminalConsole::set_title(const char* title) {
  std::string text = "\x1b]0;";
  // Control bytes would end or change the sequence: they are left out.
  for (const char* p = title; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F) text += *p;
  emit(text + "\a");
  return true;
}

void TerminalConsole::flush() {
  draw_dirty_cells();
  move_terminal_cursor(cursor_column_, cursor_row_);
  if (!pending_.empty()) {
    sink_(pending_.data(), pending_.size());
    pending_.clear();
  }
}

void TerminalConsole::finish() {
  draw_dirty_cells();
  select_colours(kDefaultAttribute);
  flush();
}

void TerminalConsole::redraw_everything() {
  for (Cell& each : cells_) each.dirty = true;
  std::fill(dirty_rows_.begin(), dirty_rows_.end(), 1);
}

void TerminalConsole::forget_terminal_state() {
  terminal_attribute_ = kNoAttribute;
  terminal_column_ = -1;
  terminal_row_ = -1;
}

void TerminalConsole::put_character(const char* bytes, size_t size) {
  Cell& target = cell(cursor_column_, cursor_row_);
  std::copy(bytes, bytes + size, target.bytes);
  target.size = static_cast<uint8_t>(size);
  target.attribute = text_attribute_;
  mark_dirty(target, cursor_row_);
  if (++cursor_column_ == width_) {
    cursor_column_ = 0;
    new_line();
  }
}

void TerminalConsole::new_line() {
  if (cursor_row_ + 1 < height_) {
    ++cursor_row_;
  } else {
    scroll_buffer(width_ - 1, height_ - 1, text_attribute_);
  }
}

void TerminalConsole::scroll_buffer(int last_column, int last_row, Attribute fill) {
  if (last_column == width_ - 1 && last_row == height_ - 1) {
    // The terminal scrolls itself: what is drawn must be on screen first, so
    // that the top row reaches the scroll-back as it was. The terminal blanks
    // its new row in the current background, so that must be black.
    draw_dirty_cells();
    if ((terminal_attribute_ & 0xF0) != 0) select_colours(kDefaultAttribute);
    if (terminal_row_ != height_ - 1) move_terminal_cursor(0, height_ - 1);
    emit("\r\n");
    terminal_column_ = 0;
    top_ = (top_ + 1) % height_;
    // Any fill but the default colours has to be drawn.
    const bool drawn = fill != kDefaultAttribute;
    Cell* const row = &cells_[first_cell_of(last_row)];
    std::fill(row, row + width_, blank(fill, drawn));
    dirty_rows_[(top_ + last_row) % height_] = drawn ? 1 : 0;
    return;
  }
  for (int row = 0; row < last_row; ++row)
    for (int column = 0; column <= last_column; ++column) {
      cell(column, row) = cell(column, row + 1);
      mark_dirty(cell(column, row), row);
    }
  for (int column = 0; column <= last_column; ++column) {
    cell(column, last_row) = blank(fill, false);
    mark_dirty(cell(column, last_row), last_row);
  }
}

void TerminalConsole::draw_dirty_cells() {
  for (int row = 0; row < height_; ++row) {
    char& row_dirty = dirty_rows_[(top_ + row) % height_];
    if (!row_dirty) continue;
    row_dirty = 0;
    bool wide = false;
    const Cell* const cells = &cells_[first_cell_of(row)];
    for (int column = 0; column < width_ && !wide; ++column)
      wide = cells[column].size > 1 && drawn_wide(cells[column]);
    if (wide) {
      draw_row_with_wide_characters(row);
      continue;
    }
    for (int column = 0; column < width_; ++column) {
      Cell& drawn = cell(column, row);
      if (!drawn.dirty) continue;
      drawn.dirty = false;
      move_terminal_cursor(column, row);
      select_colours(drawn.attribute);
      emit(glyph(drawn));
      // At the last column the terminal holds its cursor there, waiting to wrap.
      terminal_column_ = column + 1 < width_ ? column + 1 : -1;
    }
  }
}

// A character the terminal draws two columns wide still takes one cell of
// the buffer, as on a console; on the terminal it pushes the cells after it
// one column to the right. So from its first changed cell on, such a row is
// drawn whole, each cell where the ones before it leave it, up to the
// terminal's last column: the text reads as written, and what would pass
// the row's end is left out rather than wrapped onto the next row.
void TerminalConsole::draw_row_with_wide_characters(int row) {
  int first = 0;
  while (first < width_ && !cell(first, row).dirty) ++first;
  int place = first;
  for (int column = 0; column < first; ++column)
    if (drawn_wide(cell(column, row))) ++place;
  for (int column = first; column < width_; ++column) {
    Cell& drawn = cell(column, row);
    drawn.dirty = false;
    const int span = drawn_wide(drawn) ? 2 : 1;
    if (place + span > width_) continue;
    move_terminal_cursor(place, row);
    select_colours(drawn.attribute);
    emit(glyph(drawn));
    place += span;
    terminal_column_ = place < width_ ? place : -1;
  }
  // What a wider row drew before beyond the end of this one is cleared.
  if (place < width_) {
    move_terminal_cursor(place, row);
    select_colours(kDefaultAttribute);
    emit("\x1b[K");
  }
}

bool TerminalConsole::drawn_wide(const Cell& shown) const {
  return utf8_ && shown.size > 1 && kv::drawn_wide(sequence_code_point(shown.bytes, shown.size));
}

// A byte as its code page 437 glyph, a UTF-8 sequence as itself; on a
// terminal that takes no UTF-8, what is no printable ASCII is a "?".
std::string_view TerminalConsole::glyph(const Cell& shown) const {
  if (shown.size > 1) return utf8_ ? std::string_view(shown.bytes, shown.size) : "?";
  const unsigned char byte = static_cast<unsigned char>(shown.bytes[0]);
  return utf8_ || (byte >= 0x20 && byte < 0x7F) ? cp437_glyph(byte) : "?";
}

void TerminalConsole::move_terminal_cursor(int column, int row) {
  if (column == terminal_column_ && row == terminal_row_) return;
  emit("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
  terminal_column_ = column;
  terminal_row_ = row;
}

void TerminalConsole::select_colours(Attribute attribute) {
  if (!colours_) attribute = (attribute & 0xF0) != 0 ? 0x70 : kDefaultAttribute;
  if (attribute == terminal_attribute_) return;
  emit(colour_sequence(attribute, colours_));
  terminal_attribute_ = attribute;
}

void TerminalConsole::emit(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= kLargestPending) {
    sink_(pending_.data(), pending_.size());
    pending_.clear();
  }
}

}  // namespace kv
