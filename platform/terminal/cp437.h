// The console's code page 437, for showing bytes on a UTF-8 terminal and for
// turning typed UTF-8 back into the bytes a console keyboard gives.
#pragma once

namespace kv {

// The UTF-8 text of the glyph the console shows for a byte (a space for 0).
const char* cp437_glyph(unsigned char byte);

// The byte whose glyph is the code point, or -1 when code page 437 has none.
int cp437_byte_for(unsigned code_point);

}  // namespace kv
