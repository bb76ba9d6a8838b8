// A modal layer on the controlling terminal for message boxes and dialogs.
//
// It draws on the terminal's alternate screen: first what the console shows,
// then the dialog over it. Closing leaves the alternate screen, so the
// terminal puts back exactly what it showed before, whatever wrote it.
#pragma once

#include <string>

#include "platform/console.h"

namespace kv {

class TerminalOverlay {
 public:
  TerminalOverlay() = default;
  TerminalOverlay(const TerminalOverlay&) = delete;
  TerminalOverlay& operator=(const TerminalOverlay&) = delete;
  ~TerminalOverlay();

  // False when there is no terminal to draw on (none, or TERM=dumb).
  bool open();
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Draws bytes (shown as code page 437 glyphs) from a cell on.
  void draw(int column, int row, const std::string& bytes, Attribute attribute);
  // Shows what was drawn, with the cursor at the cell or hidden (column < 0).
  void show(int cursor_column = -1, int cursor_row = 0);
  // One key as a console gives it (224 x 256 + second code for the arrows).
  int read_key();

 private:
  void close();

  bool open_ = false;
  bool utf8_ = true;
  bool colours_ = true;
  int columns_ = 0;
  int rows_ = 0;
  std::string pending_;
};

}  // namespace kv
