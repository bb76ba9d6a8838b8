// Writes many short stretches of one file at their own offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace kv::posix {

// Writes the pieces, in ascending order of offset and none overlapping the
// next, into the file open for reading and writing as `fd`, without moving
// its offset, without touching any other byte and without growing the file
// (see Files::write_pieces). `size` is the size the file must still have.
PiecesWritten write_pieces(int fd, const WritePiece* pieces, size_t count, int64_t size);

// The file-size limit of this process (ulimit -f) in bytes; INT64_MAX when
// there is none.
int64_t write_limit();

}  // namespace kv::posix
