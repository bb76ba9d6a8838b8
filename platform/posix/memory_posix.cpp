#include <malloc.h>

#include "platform/memory.h"

namespace kv {

void keep_freed_memory() {
#ifdef M_MMAP_THRESHOLD
  // glibc: blocks below 32 MiB come from the heap, and the heap's free top is
  // cut back only past 64 MiB.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace kv
