#include "platform/posix/piece_writer.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kv::posix {
namespace {

// A patch may hold a million one-byte edits: one system call each would cost
// far more than the edits. Through a shared mapping each byte is a store, and
// only the pages that hold an edit are touched; the kernel writes them back
// as it would after pwrite, and a flush covers them.
constexpr size_t kPiecesWorthMapping = 64;

bool write_each(int fd, const WritePiece* pieces, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    size_t done = 0;
    while (done < pieces[i].length) {
      const ssize_t put = ::pwrite(fd, pieces[i].bytes + done, pieces[i].length - done,
                                   static_cast<off_t>(pieces[i].offset) + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
  }
  return true;
}

// A store into a mapped page that the file system cannot back (a full disk
// under a hole, a file cut short by another program) raises SIGBUS: it
// becomes a failed write instead of the end of the process.
sigjmp_buf* active_guard = nullptr;

void on_bus_error(int) {
  if (active_guard != nullptr) siglongjmp(*active_guard, 1);
  ::signal(SIGBUS, SIG_DFL);
  ::raise(SIGBUS);
}

bool store_guarded(char* base, uint64_t start, const WritePiece* pieces, size_t count) {
  struct sigaction guard {};
  struct sigaction saved {};
  guard.sa_handler = on_bus_error;
  sigemptyset(&guard.sa_mask);
  if (::sigaction(SIGBUS, &guard, &saved) != 0) return false;
  sigjmp_buf jump;
  volatile bool stored = false;
  if (sigsetjmp(jump, 1) == 0) {
    active_guard = &jump;
    for (size_t i = 0; i < count; ++i)
      std::memcpy(base + (pieces[i].offset - start), pieces[i].bytes, pieces[i].length);
    stored = true;
  }
  active_guard = nullptr;
  ::sigaction(SIGBUS, &saved, nullptr);
  return stored;
}

}  // namespace

bool write_pieces(int fd, const WritePiece* pieces, size_t count) {
  if (count < kPiecesWorthMapping) return write_each(fd, pieces, count);
  uint64_t first = UINT64_MAX;
  uint64_t end = 0;
  for (size_t i = 0; i < count; ++i) {
    first = std::min<uint64_t>(first, pieces[i].offset);
    end = std::max<uint64_t>(end, uint64_t{pieces[i].offset} + pieces[i].length);
  }
  const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t start = first / page * page;
  if (end <= start) return true;
  void* mapped = ::mmap(nullptr, end - start, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                        static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return write_each(fd, pieces, count);
  const bool stored = store_guarded(static_cast<char*>(mapped), start, pieces, count);
  return ::munmap(mapped, end - start) == 0 && stored;
}

}  // namespace kv::posix
