// Text output with the library's own cursor tracking, wrap, scrolling and paging.
#pragma once

#include <cstddef>

#include "platform/console.h"

namespace kv {

// Writes a run of bytes and paints its cells in `attribute`. With `to_file`
// the bytes go out as they are (they also reach redirected output); without
// it they go to the console only. The library cursor is left where it was.
void write_run(const char* bytes, size_t length, Attribute attribute, bool to_file);

void write_byte(char byte);

// Writes the text up to its first zero byte. It never writes on the bottom row:
// there it scrolls the buffer (paging off) or waits for a key and clears the
// screen (paging on; Esc or Ctrl+C ends the call with the rest unwritten).
void write_text(const char* text, Attribute attribute, bool paging);

}  // namespace kv
