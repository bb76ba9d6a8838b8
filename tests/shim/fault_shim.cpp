// A library preloaded into the tool (LD_PRELOAD) to make a write fail, or to
// cut the file short as another program would, at a chosen call:
//
//   KV_FAULT_CALL   pwrite, write, mmap, munmap or lseek: the call that is counted
//   KV_FAULT_NTH    which one of those calls (1 is the first)
//   KV_FAULT_DO     "cut:SIZE"  the file of the call is cut to SIZE bytes just
//                               before it (for munmap: just after, the file of
//                               the last shared mapping)
//                   "fail"      the call fails with ENOSPC, as on a full disk
//                   "kill"      the process is killed (SIGKILL) in the call: a
//                               pwrite first writes half its bytes, a munmap
//                               first releases the mapping
//
// Only calls on a descriptor open for writing, and mappings of one that can
// be written, are counted.
//
//   KV_CLOCK        seconds that time() reports, for a clock past 2038
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Fault {
  const char* call = nullptr;
  long nth = 0;
  long cut = -1;  // the size to cut to; -1 to fail instead
  bool kill = false;
  long seen = 0;
  int mapped_fd = -1;
};

Fault& fault() {
  static Fault plan = [] {
    Fault made;
    made.call = std::getenv("KV_FAULT_CALL");
    const char* nth = std::getenv("KV_FAULT_NTH");
    const char* what = std::getenv("KV_FAULT_DO");
    made.nth = nth != nullptr ? std::atol(nth) : 0;
    if (what != nullptr && std::strncmp(what, "cut:", 4) == 0) made.cut = std::atol(what + 4);
    made.kill = what != nullptr && std::strcmp(what, "kill") == 0;
    return made;
  }();
  return plan;
}

bool writable(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// Whether this call is the chosen one.
bool strikes(const char* call, int fd) {
  Fault& plan = fault();
  if (plan.call == nullptr || std::strcmp(plan.call, call) != 0 || fd < 0 || !writable(fd))
    return false;
  return ++plan.seen == plan.nth;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using MmapFunction = void* (*)(void*, size_t, int, int, int, off_t);
using MunmapFunction = int (*)(void*, size_t);
using LseekFunction = off_t (*)(int, off_t, int);

void die() { ::kill(::getpid(), SIGKILL); }

ssize_t faulty_pwrite(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  static const auto real = next<PwriteFunction>(name);
  if (strikes("pwrite", fd)) {
    if (fault().kill) {
      real(fd, bytes, count / 2, offset);
      die();
    }
    if (fault().cut < 0) {
      errno = ENOSPC;
      return -1;
    }
    ::ftruncate(fd, fault().cut);
  }
  return real(fd, bytes, count, offset);
}

void* faulty_mmap(const char* name, void* address, size_t length, int protection, int flags,
                  int fd, off_t offset) {
  static const auto real = next<MmapFunction>(name);
  if ((flags & MAP_SHARED) != 0 && (protection & PROT_WRITE) != 0) {
    fault().mapped_fd = fd;
    if (strikes("mmap", fd)) {
      if (fault().kill) die();
      if (fault().cut < 0) {
        errno = ENOSPC;
        return MAP_FAILED;
      }
      ::ftruncate(fd, fault().cut);
    }
  }
  return real(address, length, protection, flags, fd, offset);
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return faulty_pwrite("pwrite", fd, bytes, count, offset);
}
ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return faulty_pwrite("pwrite64", fd, bytes, count, offset);
}
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return faulty_mmap("mmap", address, length, protection, flags, fd, offset);
}
void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return faulty_mmap("mmap64", address, length, protection, flags, fd, offset);
}
int munmap(void* address, size_t length) {
  static const auto real = next<MunmapFunction>("munmap");
  const int result = real(address, length);
  const int fd = fault().mapped_fd;
  fault().mapped_fd = -1;  // only the release of a file's mapping counts
  if (strikes("munmap", fd)) {
    if (fault().kill) die();
    if (fault().cut < 0) {
      errno = EINVAL;
      return -1;
    }
    ::ftruncate(fd, fault().cut);
  }
  return result;
}

off_t lseek(int fd, off_t offset, int whence) {
  static const auto real = next<LseekFunction>("lseek");
  if (strikes("lseek", fd) && fault().cut >= 0) ::ftruncate(fd, fault().cut);
  return real(fd, offset, whence);
}
off_t lseek64(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (strikes("write", fd)) {
    if (fault().kill) die();
    if (fault().cut < 0) {
      errno = ENOSPC;
      return -1;
    }
    ::ftruncate(fd, fault().cut);
  }
  return real(fd, bytes, count);
}

time_t time(time_t* out) {
  static const auto real = next<time_t (*)(time_t*)>("time");
  const char* clock = std::getenv("KV_CLOCK");
  if (clock == nullptr) return real(out);
  const time_t now = static_cast<time_t>(std::atoll(clock));
  if (out != nullptr) *out = now;
  return now;
}

}  // extern "C"
