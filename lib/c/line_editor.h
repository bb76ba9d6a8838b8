// The one-line editor behind c.get.
#pragma once

#include <cstddef>

#include "platform/console.h"

namespace kv {

// Edits the zero-ended text in `buffer` in a field at the library cursor, at
// most `size` - 1 bytes long and `width` - 1 columns wide (less when the row
// has less room). Enter keeps the text; Esc or Ctrl+C empties it, and on an
// empty text cancels, which gives back the initial text (cut to the limit).
void edit_line(char* buffer, Attribute attribute, int size, int width);

// Writes `count` spaces at the console cursor, then puts the cursor back.
void write_spaces(int count);

}  // namespace kv
