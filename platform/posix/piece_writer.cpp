#include "platform/posix/piece_writer.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kv::posix {
namespace {

// A patch may hold a million one-byte edits: one system call each would cost
// far more than the edits. Through a shared mapping each byte is a store, and
// only the pages that hold an edit are touched; the kernel writes them back
// as it would after pwrite, and a flush covers them. A few pieces go out as
// positioned writes.
constexpr size_t kPiecesWorthMapping = 64;

// The mapping covers this many bytes at a time and is released before the
// next: the pages it touched leave the process with it, so the memory held
// does not grow with the number of pages a patch touches.
constexpr int64_t kWindow = int64_t{4} << 20;
// A window that would hold fewer pieces than this is written with positioned
// writes instead.
constexpr size_t kPiecesWorthWindow = 8;

int64_t page_size() {
  static const int64_t page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
  return page;
}

int64_t current_size(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Whether the file is shorter than `size`: another program cut it (on Linux
// a lock does not keep others from writing). A positioned write at `offset`
// into a file cut below it has grown the file again, with a hole where the
// cut bytes were; what it added is cut off.
bool found_short(int fd, int64_t size, int64_t offset) {
  const int64_t now = current_size(fd);
  if (now >= size) return false;
  if (now > offset) {
    while (::ftruncate(fd, static_cast<off_t>(offset)) != 0 && errno == EINTR) {
    }
  }
  return true;
}

// A store into a mapped page that the file system cannot back (a full disk
// under a hole, a page past the end of a file cut short by another program,
// an I/O error) raises SIGBUS. While a guard is armed the handler jumps back
// to it, and the store becomes a failed write instead of the end of the
// process. The flag is what the language lets a handler read; the fences keep
// the compiler from moving the jump buffer's setup or the stores across it.
sigjmp_buf guard_jump;
volatile sig_atomic_t guard_armed = 0;

extern "C" void on_bus_error(int signal_number) {
  if (guard_armed != 0) {
    guard_armed = 0;
    siglongjmp(guard_jump, 1);
  }
  // Not a store of ours: the signal does what it would have done.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Installs the handler for the time of one call, and puts back what was there.
class BusErrorGuard {
 public:
  BusErrorGuard() {
    struct sigaction guard {};
    guard.sa_handler = on_bus_error;
    sigemptyset(&guard.sa_mask);
    installed_ = ::sigaction(SIGBUS, &guard, &saved_) == 0;
  }
  ~BusErrorGuard() {
    if (installed_) ::sigaction(SIGBUS, &saved_, nullptr);
  }
  bool installed() const { return installed_; }

 private:
  struct sigaction saved_ {};
  bool installed_ = false;
};

// Where the writes have got to: a piece, and the bytes of it already written.
struct Cursor {
  size_t index = 0;
  int64_t done = 0;
};

// Copies the pieces' bytes from `from` on that lie before `end` into the
// window mapped at `base` from file offset `start`. False when a store
// faulted. Nothing here changes after sigsetjmp, so nothing is lost by the
// jump.
bool store_guarded(char* base, int64_t start, int64_t end, const WritePiece* pieces, size_t count,
                   Cursor from) {
  if (sigsetjmp(guard_jump, 1) != 0) return false;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guard_armed = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  for (size_t k = from.index; k < count; ++k) {
    const int64_t skip = k == from.index ? from.done : 0;
    const int64_t at = pieces[k].offset + skip;
    if (at >= end) break;
    const int64_t stop = std::min<int64_t>(pieces[k].offset + static_cast<int64_t>(pieces[k].length), end);
    std::memcpy(base + (at - start), pieces[k].bytes + skip, static_cast<size_t>(stop - at));
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guard_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return true;
}

// Maps [start, end) of the file, stores what falls in it, and releases it.
// -1 when the file cannot be mapped, 0 when a store faulted, 1 when stored.
int store_window(int fd, int64_t start, int64_t end, const WritePiece* pieces, size_t count,
                 Cursor from) {
  const auto length = static_cast<size_t>(end - start);
  void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                        static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return -1;
  const bool stored = store_guarded(static_cast<char*>(mapped), start, end, pieces, count, from);
  const bool released = ::munmap(mapped, length) == 0;
  return stored && released ? 1 : 0;
}

// The last byte of the file through a mapping of its page: a store past the
// end of a file that another program cut faults instead of growing it, as a
// positioned write there would (back to its old size, leaving no trace).
int store_last_byte(int fd, int64_t size, const char* byte) {
  const int64_t start = (size - 1) / page_size() * page_size();
  const WritePiece last{size - 1, byte, 1};
  return store_window(fd, start, size, &last, 1, Cursor{});
}

// Positioned writes, from `from` on. The size is checked before and after
// each write.
PiecesWritten write_each(int fd, const WritePiece* pieces, size_t count, int64_t size, Cursor from,
                         bool wrote) {
  for (size_t i = from.index; i < count; ++i) {
    const WritePiece& piece = pieces[i];
    auto done = static_cast<size_t>(i == from.index ? from.done : 0);
    const bool ends_file =
        piece.length > 0 && piece.offset + static_cast<int64_t>(piece.length) == size;
    const size_t direct = ends_file ? piece.length - 1 : piece.length;
    while (done < direct) {
      const int64_t at = piece.offset + static_cast<int64_t>(done);
      if (found_short(fd, size, at)) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
      const ssize_t put = ::pwrite(fd, piece.bytes + done, direct - done, static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      wrote = true;
      if (found_short(fd, size, at) || put <= 0) return PiecesWritten::kFailed;
      done += static_cast<size_t>(put);
    }
    if (ends_file && done < piece.length) {
      if (found_short(fd, size, size - 1))
        return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
      const int stored = store_last_byte(fd, size, piece.bytes + piece.length - 1);
      wrote = true;
      if (stored == 0) return PiecesWritten::kFailed;
      if (stored < 0) {
        // No mapping on this file system: a positioned write, checked after.
        ssize_t put = 0;
        do {
          put = ::pwrite(fd, piece.bytes + piece.length - 1, 1, static_cast<off_t>(size - 1));
        } while (put < 0 && errno == EINTR);
        if (put != 1) return PiecesWritten::kFailed;
      }
    }
  }
  return found_short(fd, size, size) ? PiecesWritten::kFailed : PiecesWritten::kAll;
}

// Stores through a shared mapping, one window at a time, in file order.
PiecesWritten map_each(int fd, const WritePiece* pieces, size_t count, int64_t size) {
  const int64_t page = page_size();
  Cursor at;
  bool wrote = false;
  while (at.index < count) {
    const int64_t offset = pieces[at.index].offset + at.done;
    const int64_t start = offset / page * page;
    // The window ends with the last page that a piece beginning in it
    // touches: pieces far apart map a page or two each, not 4 MiB.
    int64_t reach = offset + 1;
    size_t upto = at.index;
    for (; upto < count && pieces[upto].offset < start + kWindow; ++upto)
      reach = std::max(reach, pieces[upto].offset + static_cast<int64_t>(pieces[upto].length));
    if (upto - at.index < kPiecesWorthWindow) {
      // Mapping and releasing a window costs more than a few positioned
      // writes (the release flushes the processor's page tables).
      const PiecesWritten result = write_each(fd, pieces, upto, size, at, wrote);
      if (result != PiecesWritten::kAll) return result;
      wrote = true;
      at = Cursor{upto, 0};
      continue;
    }
    const int64_t end = std::min({size, start + kWindow, (reach + page - 1) / page * page});
    if (found_short(fd, size, size)) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
    const int stored = store_window(fd, start, end, pieces, count, at);
    if (stored < 0) return write_each(fd, pieces, count, size, at, wrote);
    wrote = true;
    if (stored == 0) return PiecesWritten::kFailed;
    // On past what the window held: a piece that runs past its end goes on
    // from there; one that begins at or after it is whole still to write.
    while (at.index < count) {
      const WritePiece& piece = pieces[at.index];
      if (piece.offset >= end) break;
      const int64_t stop = piece.offset + static_cast<int64_t>(piece.length);
      if (stop > end) {
        at.done = end - piece.offset;
        break;
      }
      ++at.index;
      at.done = 0;
    }
  }
  return found_short(fd, size, size) ? PiecesWritten::kFailed : PiecesWritten::kAll;
}

}  // namespace

PiecesWritten write_pieces(int fd, const WritePiece* pieces, size_t count, int64_t size) {
  BusErrorGuard guard;
  if (!guard.installed()) return PiecesWritten::kFailed;
  if (count < kPiecesWorthMapping) return write_each(fd, pieces, count, size, Cursor{}, false);
  return map_each(fd, pieces, count, size);
}

int64_t write_limit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(INT64_MAX))
    return INT64_MAX;
  return static_cast<int64_t>(limit.rlim_cur);
}

}  // namespace kv::posix
