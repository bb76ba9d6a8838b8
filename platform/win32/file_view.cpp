#include "platform/win32/file_view.h"

namespace kv {

// One byte stored where a fault can be caught without __try (which GCC does
// not have): on a fault at the store, the exception handler below resumes
// the routine at its end, where it then gives 0 instead of 1. The routine
// touches no stack, so resuming past the store leaves nothing undone.
extern "C" {
bool kv_store_byte(char* at, char byte);
extern const char kv_store_byte_store[];
extern const char kv_store_byte_end[];
}

asm(R"(
    .text
    .p2align 4
    .globl kv_store_byte
    .globl kv_store_byte_store
    .globl kv_store_byte_end
kv_store_byte:
    xorl %eax, %eax
kv_store_byte_store:
    movb %dl, (%rcx)
    movl $1, %eax
kv_store_byte_end:
    ret
)");

namespace {

// A fault on the store of kv_store_byte and nowhere else: the page of a
// mapped file that the file no longer holds. Windows says
// EXCEPTION_IN_PAGE_ERROR; Wine, whose view is a Linux mapping that then
// raises SIGBUS, says EXCEPTION_ACCESS_VIOLATION. The store's address is
// always inside a writable view, so either can only mean the missing page.
LONG CALLBACK resume_after_store_fault(EXCEPTION_POINTERS* fault) {
  CONTEXT* context = fault->ContextRecord;
  const DWORD code = fault->ExceptionRecord->ExceptionCode;
  if (context->Rip != reinterpret_cast<DWORD64>(kv_store_byte_store) ||
      (code != EXCEPTION_IN_PAGE_ERROR && code != EXCEPTION_ACCESS_VIOLATION))
    return EXCEPTION_CONTINUE_SEARCH;
  context->Rip = reinterpret_cast<DWORD64>(kv_store_byte_end);
  return EXCEPTION_CONTINUE_EXECUTION;
}

bool fault_handler_added() {
  static const bool added = AddVectoredExceptionHandler(1, resume_after_store_fault) != nullptr;
  return added;
}

DWORD allocation_granularity() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  return system.dwAllocationGranularity;
}

}  // namespace

FileView::FileView(HANDLE file, int64_t offset, size_t length) {
  if (!fault_handler_added() || offset < 0 || length == 0) return;
  mapping_ = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (mapping_ == nullptr) return;
  // A view starts at a multiple of the allocation granularity; it cannot
  // reach past the mapping's size, so a file cut before the mapping gives none.
  const int64_t start = offset / allocation_granularity() * allocation_granularity();
  const auto before = static_cast<size_t>(offset - start);
  view_ = MapViewOfFile(mapping_, FILE_MAP_WRITE, static_cast<DWORD>(start >> 32),
                        static_cast<DWORD>(start), before + length);
  if (view_ == nullptr) return;
  bytes_ = static_cast<char*>(view_) + before;
  length_ = length;
}

FileView::~FileView() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

bool FileView::store(const char* bytes, size_t length) {
  if (bytes_ == nullptr || length > length_) return false;
  for (size_t i = 0; i < length; ++i)
    if (!kv_store_byte(bytes_ + i, bytes[i])) return false;
  // FlushFileBuffers covers a view's pages only once they are handed on.
  return FlushViewOfFile(bytes_, length) != 0;
}

}  // namespace kv
