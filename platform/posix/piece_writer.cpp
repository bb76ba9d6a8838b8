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

// Every piece goes out through a shared mapping of the pages it touches: a
// store is never a write past the end of the file, so a file that another
// program cuts meanwhile is never grown back (a store past its end faults, or
// falls in the last page beyond the end and is dropped), and a million
// one-byte edits cost a store each instead of a system call each. Only the
// pages that hold an edit are touched; the kernel writes them back as it
// would after pwrite, and a flush covers them.
//
// The mapping covers this many bytes at a time and is released before the
// next: the pages it touched leave the process with it, so the memory held
// does not grow with the number of pages a patch touches.
constexpr int64_t kWindow = int64_t{4} << 20;
// A window that would hold fewer pieces than this covers only the pages of
// its first piece: pieces far apart map a page or two each.
constexpr size_t kPiecesWorthWindow = 8;
// A page written through a mapping may be one of a larger block of pages that
// the kernel keeps together (up to 2 MiB), and a hole in such a block is
// filled whole. Near a hole, pieces go out as positioned writes, which
// allocate only the blocks they write: a sparse image stays sparse.
constexpr int64_t kPageBlock = int64_t{2} << 20;

int64_t page_size() {
  static const int64_t page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
  return page;
}

int64_t current_size(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Whether the file is shorter than `size`: another program cut it (on Linux
// a lock does not keep others from writing). What it left is kept.
bool found_short(int fd, int64_t size) { return current_size(fd) < size; }

// Where the holes of the file lie, asked once for each stretch without one.
class HoleFinder {
 public:
  HoleFinder(int fd, int64_t size) : fd_(fd), size_(size) {}

  // Whether no hole lies in the blocks of pages around [start, end).
  bool clear(int64_t start, int64_t end) {
    const int64_t from = start / kPageBlock * kPageBlock;
    const int64_t to = std::min(size_, (end + kPageBlock - 1) / kPageBlock * kPageBlock);
    if (from < known_from_ || to > known_until_) {
      // SEEK_HOLE moves the descriptor's offset, which the caller's reads use.
      const off_t saved = ::lseek(fd_, 0, SEEK_CUR);
      const off_t hole = ::lseek(fd_, static_cast<off_t>(from), SEEK_HOLE);
      if (saved < 0 || ::lseek(fd_, saved, SEEK_SET) != saved) return false;
      known_from_ = from;
      known_until_ = hole < 0 ? from : static_cast<int64_t>(hole);  // unknown: as a hole
    }
    return to <= known_until_;
  }

 private:
  int fd_;
  int64_t size_;
  int64_t known_from_ = 0;
  int64_t known_until_ = -1;  // no hole in [known_from_, known_until_)
};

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
    const int64_t stop =
        std::min<int64_t>(pieces[k].offset + static_cast<int64_t>(pieces[k].length), end);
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
  void* mapped =
      ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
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

// Positioned writes of one piece from `done` on, with the size checked before
// and after each. A write into a file that another program cut below the
// write's end grows it again: what the write added is cut off, down to the
// write's own offset and no further.
PiecesWritten write_piece(int fd, const WritePiece& piece, int64_t done, int64_t size,
                          bool& wrote) {
  const auto length = static_cast<int64_t>(piece.length);
  // The last byte of the file goes through a mapping: a write there would give
  // a cut file back its old size unseen.
  const int64_t direct = piece.offset + length == size ? length - 1 : length;
  while (done < direct) {
    const int64_t at = piece.offset + done;
    if (found_short(fd, size)) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
    const ssize_t put = ::pwrite(fd, piece.bytes + done, static_cast<size_t>(direct - done),
                                 static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put > 0) wrote = true;
    const int64_t now = current_size(fd);
    if (now < size) {
      if (put > 0 && now == at + put) {
        while (::ftruncate(fd, static_cast<off_t>(at)) != 0 && errno == EINTR) {
        }
      }
      return PiecesWritten::kFailed;
    }
    if (put <= 0) return PiecesWritten::kFailed;
    done += put;
  }
  if (done < length) {
    if (found_short(fd, size)) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
    const int stored = store_last_byte(fd, size, piece.bytes + length - 1);
    wrote = true;
    if (stored == 0) return PiecesWritten::kFailed;
    if (stored < 0) {
      // No mapping on this file system: a positioned write, checked after.
      ssize_t put = 0;
      do {
        put = ::pwrite(fd, piece.bytes + length - 1, 1, static_cast<off_t>(size - 1));
      } while (put < 0 && errno == EINTR);
      if (put != 1) return PiecesWritten::kFailed;
    }
  }
  return PiecesWritten::kAll;
}

// Moves the cursor past what a window [.., end) held: a piece that runs past
// its end goes on from there; one that begins at or after it is whole still
// to write.
void pass_window(const WritePiece* pieces, size_t count, int64_t end, Cursor& at) {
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

}  // namespace

PiecesWritten write_pieces(int fd, const WritePiece* pieces, size_t count, int64_t size) {
  BusErrorGuard guard;
  if (!guard.installed()) return PiecesWritten::kFailed;
  const int64_t page = page_size();
  HoleFinder holes(fd, size);
  bool mappable = true;
  bool wrote = false;
  Cursor at;
  while (at.index < count) {
    const WritePiece& first = pieces[at.index];
    const int64_t offset = first.offset + at.done;
    const int64_t start = offset / page * page;
    // The window ends with the last page that a piece beginning in it
    // touches; a window of few pieces, with the first piece's last page.
    int64_t reach = first.offset + static_cast<int64_t>(first.length);
    size_t upto = at.index + 1;
    for (; upto < count && pieces[upto].offset < start + kWindow; ++upto) {
    }
    if (upto - at.index >= kPiecesWorthWindow) {
      for (size_t k = at.index; k < upto; ++k)
        reach = std::max(reach, pieces[k].offset + static_cast<int64_t>(pieces[k].length));
    }
    const int64_t end = std::min({size, start + kWindow, (reach + page - 1) / page * page});
    if (!mappable || !holes.clear(start, end)) {
      // Every piece that begins in this window goes out as positioned writes,
      // so that each piece is looked at a bounded number of times however
      // densely the pieces lie.
      for (size_t k = at.index; k < upto; ++k) {
        const PiecesWritten result = write_piece(fd, pieces[k], k == at.index ? at.done : 0, size, wrote);
        if (result != PiecesWritten::kAll) return result;
      }
      at = Cursor{upto, 0};
      continue;
    }
    if (found_short(fd, size)) return wrote ? PiecesWritten::kFailed : PiecesWritten::kNone;
    const int stored = store_window(fd, start, end, pieces, count, at);
    if (stored < 0) {
      mappable = false;  // no mapping on this file system (or a descriptor it refuses)
      continue;
    }
    wrote = true;
    if (stored == 0) return PiecesWritten::kFailed;
    pass_window(pieces, count, end, at);
  }
  return found_short(fd, size) ? PiecesWritten::kFailed : PiecesWritten::kAll;
}

int64_t write_limit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(INT64_MAX))
    return INT64_MAX;
  return static_cast<int64_t>(limit.rlim_cur);
}

}  // namespace kv::posix
