// Writes many short stretches of one file at their own offsets.
#pragma once

#include <cstddef>

#include "platform/files.h"

namespace kv::posix {

// Writes the pieces in order into the file open for reading and writing as
// `fd`, without moving its offset and without touching any other byte. The
// pieces must lie inside the file. False at the first failure.
bool write_pieces(int fd, const WritePiece* pieces, size_t count);

}  // namespace kv::posix
