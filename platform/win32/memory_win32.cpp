#include <windows.h>

#include <new>

#include "platform/memory.h"

namespace kv {

// The process heap keeps freed blocks of a block's size in its own segments.
void keep_freed_memory() {}

void* allocate_pages(size_t bytes) {
  void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) throw std::bad_alloc();
  return pages;
}

void free_pages(void* pages, size_t) {
  if (pages != nullptr) VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace kv
