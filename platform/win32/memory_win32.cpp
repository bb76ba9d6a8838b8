#include "platform/memory.h"

namespace kv {

// The process heap keeps freed blocks of a block's size in its own segments.
void keep_freed_memory() {}

}  // namespace kv
