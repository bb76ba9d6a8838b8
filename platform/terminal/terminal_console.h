// A Windows console screen buffer kept in memory and shown on a terminal.
//
// The buffer has the terminal window's size. It keeps every cell's character
// and attribute, so attributes can be painted and characters read back, and it
// sends the changes to the terminal as escape sequences: colours (attribute 7,
// the console's colour at start, stands for the terminal's own default
// colours; without colours, a coloured background shows as reverse video and
// everything else plainly), cursor placement, and scrolling, which pushes the
// top row into the terminal's scroll-back as a line feed at the bottom does.
// Changed cells are drawn when the output is flushed or shown, or before the
// buffer scrolls; what is drawn is passed on at least every 64 KiB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kv {

class TerminalConsole final : public Console {
 public:
  using Sink = std::function<void(const char* bytes, size_t length)>;

  static constexpr Attribute kDefaultAttribute = 7;
  static constexpr Attribute kNoAttribute = 0xFFFF;

  TerminalConsole(int width, int height, int cursor_column, int cursor_row, bool utf8, Sink sink,
                  bool colours = true);

  bool is_disk_file() override { return false; }
  bool read_screen_buffer_info(ScreenBufferInfo& info) override;
  bool set_text_attribute(Attribute attribute) override;
  bool paint_cell(Attribute attribute, int column, int row) override;
  bool write_console(const char* bytes, size_t length) override;
  void set_utf8_text(bool utf8) override { utf8_text_ = utf8; }
  bool write_file(const char* bytes, size_t length) override;
  bool set_cursor_position(int column, int row) override;
  bool scroll_up(int last_column, int last_row, Attribute fill) override;
  bool read_character(int column, int row, char& character) override;
  bool set_cursor_info(int size_percent, bool visible) override;
  bool set_title(const char* title) override;
  void flush() override;
  void show() override { flush(); }
  // Flushes and leaves the terminal in its default colours.
  void finish();

  // Marks every cell for drawing at the next flush.
  void redraw_everything();
  // After something else drew on the terminal: its colours and cursor are unknown.
  void forget_terminal_state();

  // For tests.
  Attribute attribute_at(int column, int row) const { return cell(column, row).attribute; }
  char character_at(int column, int row) const { return cell(column, row).bytes[0]; }
  std::string text_at(int column, int row) const {
    const Cell& shown = cell(column, row);
    return std::string(shown.bytes, shown.size);
  }

 private:
  // A cell holds one character: a byte, or the bytes of a UTF-8 sequence.
  struct Cell {
    char bytes[4] = {' ', 0, 0, 0};
    uint8_t size = 1;
    Attribute attribute = kDefaultAttribute;
    bool dirty = false;
  };
  static Cell blank(Attribute attribute, bool dirty) {
    Cell made;
    made.attribute = attribute;
    made.dirty = dirty;
    return made;
  }

  // Rows are kept in a ring, so that scrolling the whole buffer moves no cells.
  size_t first_cell_of(int row) const {
    return static_cast<size_t>((top_ + row) % height_) * static_cast<size_t>(width_);
  }
  Cell& cell(int column, int row) { return cells_[first_cell_of(row) + column]; }
  const Cell& cell(int column, int row) const { return cells_[first_cell_of(row) + column]; }
  void mark_dirty(Cell& changed, int row) {
    changed.dirty = true;
    dirty_rows_[(top_ + row) % height_] = 1;
  }
  bool inside(int column, int row) const {
    return column >= 0 && column < width_ && row >= 0 && row < height_;
  }
  void put_character(const char* bytes, size_t size);
  void new_line();
  void scroll_buffer(int last_column, int last_row, Attribute fill);
  void draw_dirty_cells();
  void draw_row_with_wide_characters(int row);
  bool drawn_wide(const Cell& shown) const;
  std::string_view glyph(const Cell& shown) const;
  void move_terminal_cursor(int column, int row);
  void select_colours(Attribute attribute);
  void emit(std::string_view text);

  int width_;
  int height_;
  int cursor_column_;
  int cursor_row_;
  bool utf8_;  // the terminal's own: whether it takes UTF-8 at all
  bool colours_;
  bool utf8_text_ = false;  // the text written now: its UTF-8 sequences are characters
  Sink sink_;
  Attribute text_attribute_ = kDefaultAttribute;
  std::vector<Cell> cells_;
  std::vector<char> dirty_rows_;  // by ring row: whether any cell of it is dirty
  int top_ = 0;                   // the ring row that is the buffer's row 0
  // What the terminal shows now: its colours and its cursor (-1 when unknown).
  Attribute terminal_attribute_ = kDefaultAttribute;
  int terminal_column_ = -1;
  int terminal_row_ = -1;
  std::string pending_;
};

}  // namespace kv
