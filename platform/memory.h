// How the C runtime's allocator treats freed memory.
#pragma once

namespace kv {

// Asks the allocator to keep freed blocks of up to tens of megabytes for
// reuse instead of handing them back to the system at once: the tool makes
// and drops strings of a block's size at a high rate, and giving their pages
// back and faulting them in again would cost more than the work itself.
void keep_freed_memory();

}  // namespace kv
