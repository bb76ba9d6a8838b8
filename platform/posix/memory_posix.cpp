#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <new>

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

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t whole_huge_pages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

// The mapping is made one huge page larger and trimmed to a huge page's
// boundary, as only aligned runs can be backed by huge pages.
void* allocate_pages(size_t bytes) {
  const size_t length = whole_huge_pages(bytes);
  void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
  return reinterpret_cast<void*>(aligned);
}

void free_pages(void* pages, size_t bytes) {
  if (pages != nullptr) munmap(pages, whole_huge_pages(bytes));
}

}  // namespace kv
