// How the program takes memory: the C runtime's allocator, and large blocks
// of whole pages.
#pragma once

#include <cstddef>

namespace kv {

// Asks the allocator to keep freed blocks of up to tens of megabytes for
// reuse instead of handing them back to the system at once: the tool makes
// and drops strings of a block's size at a high rate, and giving their pages
// back and faulting them in again would cost more than the work itself.
void keep_freed_memory();

// Memory for large blocks that are filled once and kept, in whole pages:
// on Linux in runs the system may back with huge pages, so that filling
// them costs one page fault per 2 MiB rather than one per 4 KiB (the cost
// of filling a patch's edit list was mostly those faults). `bytes` is
// rounded up to whole huge pages. Throws std::bad_alloc when there is no
// memory; free_pages takes what allocate_pages gave and the same `bytes`.
void* allocate_pages(size_t bytes);
void free_pages(void* pages, size_t bytes);

}  // namespace kv
