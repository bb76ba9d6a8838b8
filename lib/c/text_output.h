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

// Writes every byte of the text; a zero byte is a byte like any other (a
// console shows it as a space). It never writes on the bottom row: there it
// scrolls the buffer, or with paging waits for a key and clears the screen
// (Esc or Ctrl+C ends the call with the rest unwritten). Paging applies only
// to a console: redirected output takes every byte at once.
void write_text(const char* text, size_t length, Attribute attribute, bool paging);

}  // namespace kv
