// Files on Linux. Exclusive use is an flock lock taken at every open: flock
// locks belong to one open file description, so two opens of the same file
// conflict inside one process as between processes. Handles are numbers of a
// table of our own, so no number a script makes up can reach a descriptor
// that is not one of its open files.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/files.h"
#include "platform/handle_table.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/piece_writer.h"
#include "platform/standard_streams.h"

namespace kv {
namespace {

using posix::entry_name;
using posix::LastComponent;
using posix::linux_path;
using posix::parent_of;
using posix::read_only;

constexpr int kCommonFlags = O_CLOEXEC | O_NOCTTY;

// A write past the file-size limit (ulimit -f) would end the process with
// SIGXFSZ; ignored, the write fails with EFBIG instead and the script sees a
// failed write. Set before main, so that it holds for every write.
const bool file_size_signal_ignored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// Opens a regular file at `path` and locks it (exclusively, or with
// LOCK_SH shared with other readers); -1 when it is a folder or
// anything but a regular file, when write access is asked of a read-only
// file, or when it is held elsewhere. O_NONBLOCK keeps the open of a named
// pipe from waiting for a writer.
int open_locked(const char* path, int flags, int lock = LOCK_EX) {
  int fd = -1;
  // A file opened to be read keeps its access time (a check writes nothing,
  // not even that) where the system lets this process ask it: for a file of
  // its own, or for root. Others' files are read as any reader does.
  if ((flags & O_ACCMODE) == O_RDONLY)
    fd = ::open(path, flags | kCommonFlags | O_NONBLOCK | O_NOATIME, 0666);
  if (fd < 0) fd = ::open(path, flags | kCommonFlags | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ((flags & O_ACCMODE) != O_RDONLY && read_only(info)) || ::flock(fd, lock | LOCK_NB) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Takes the lock of the regular file at `path` for the time of a rename or a
// removal, as Windows refuses both for a file that is open.
int hold_for_name_change(const char* path) {
  int fd = open_locked(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) fd = open_locked(path, O_WRONLY | O_NOFOLLOW);
  return fd;
}

bool rename_without_replacing(const char* from, const char* to, bool folder) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a link cannot replace anything.
  if (!folder) {
    if (::link(from, to) != 0) return false;
    if (::unlink(from) == 0) return true;
    ::unlink(to);
    return false;
  }
  struct stat existing;
  if (::lstat(to, &existing) == 0 || errno != ENOENT) return false;
  return ::rename(from, to) == 0;
}

bool stat_following_links(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 || ::lstat(path.c_str(), &info) == 0;
}

// Whether `path` lies on a file system whose files the kernel makes up as
// they are read (/proc, /sys and their kind): their sizes say nothing of
// their bytes (0 for a /proc file full of text, 4096 for a /sys file of a few
// bytes), and a write there is a command to the kernel, not a patch.
bool on_pseudo_file_system(const std::string& path) {
  struct statfs system;
  if (::statfs(path.c_str(), &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
      return true;
    default:
      return false;
  }
}

class PosixFiles final : public Files {
 public:
  FileHandle create_file(const char* name, FileAccess access, Disposition disposition) override {
    const auto path =
        linux_path(name, disposition == Disposition::kOpenExisting ? LastComponent::kMustExist
                                                                   : LastComponent::kMayBeNew);
    if (!path) return kInvalidHandle;
    int flags = access == FileAccess::kRead    ? O_RDONLY
                : access == FileAccess::kWrite ? O_WRONLY
                                               : O_RDWR;
    if (disposition != Disposition::kOpenExisting) flags |= O_CREAT;
    if (disposition == Disposition::kCreateNew) flags |= O_EXCL;
    const int fd = open_locked(path->c_str(), flags);
    if (fd < 0) return kInvalidHandle;
    // Emptied only once the lock is held, so a file in use is never touched.
    if (disposition == Disposition::kCreateAlways && ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return kInvalidHandle;
    }
    return handles_.add(fd);
  }

  FileHandle open_shared(const char* name) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    if (!path) return kInvalidHandle;
    const int fd = open_locked(path->c_str(), O_RDONLY, LOCK_SH);
    return fd < 0 ? kInvalidHandle : handles_.add(fd);
  }

  // A descriptor of its own, so that closing the handle leaves descriptor 0
  // to the process.
  FileHandle open_standard_input(bool& terminal) override {
    terminal = ::isatty(STDIN_FILENO) != 0;
    if (terminal || standard_input_was_missing()) return kInvalidHandle;
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    return fd < 0 ? kInvalidHandle : handles_.add(fd);
  }

  int64_t set_file_pointer(FileHandle file, int64_t distance, MoveMethod method) override {
    const int fd = descriptor(file);
    if (fd < 0) return kInvalidSetFilePointer;
    int64_t base = 0;
    if (method == MoveMethod::kCurrent) {
      base = ::lseek(fd, 0, SEEK_CUR);
    } else if (method == MoveMethod::kEnd) {
      struct stat info;
      base = ::fstat(fd, &info) == 0 ? info.st_size : -1;
    }
    int64_t target = 0;
    if (base < 0 || __builtin_add_overflow(base, distance, &target) || target < 0 ||
        ::lseek(fd, target, SEEK_SET) < 0)
      return kInvalidSetFilePointer;
    return target;
  }

  int64_t get_file_size(FileHandle file) override {
    const int fd = descriptor(file);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) return kInvalidFileSize;
    return info.st_size;
  }

  bool find_extent(FileHandle file, int64_t from, bool& hole, int64_t& end) override {
    const int fd = descriptor(file);
    if (fd < 0 || from < 0) return false;
    const off_t saved = ::lseek(fd, 0, SEEK_CUR);
    if (saved < 0) return false;
    bool found = true;
    const off_t data = ::lseek(fd, from, SEEK_DATA);
    if (data < 0) {
      // No data from `from` on: a hole up to the end, unless `from` is past it.
      struct stat status {};
      found = errno == ENXIO && ::fstat(fd, &status) == 0 && from < status.st_size;
      if (found) {
        hole = true;
        end = status.st_size;
      }
    } else if (data > from) {
      hole = true;
      end = data;
    } else {
      const off_t next_hole = ::lseek(fd, from, SEEK_HOLE);
      found = next_hole > from;
      hole = false;
      end = next_hole;
    }
    return ::lseek(fd, saved, SEEK_SET) == saved && found;
  }

  bool read_file(FileHandle file, void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    const int fd = descriptor(file);
    if (fd < 0) return false;
    char* bytes = static_cast<char*>(buffer);
    while (done < count) {
      const ssize_t got = ::read(fd, bytes + done, std::min<uint32_t>(count - done, 1u << 30));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;  // the end of the file
      done += static_cast<uint32_t>(got);
    }
    return true;
  }

  bool write_file(FileHandle file, const void* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    const int fd = descriptor(file);
    if (fd < 0) return false;
    const char* data = static_cast<const char*>(bytes);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    struct stat info;
    if (count > 0 && at >= 0 && ::fstat(fd, &info) == 0 &&
        at + static_cast<off_t>(count) <= info.st_size) {
      // Bytes inside the file are written as a patch's are: never growing a
      // file that another program cuts meanwhile back to its old size.
      if (at + static_cast<int64_t>(count) > posix::write_limit())
        return false;  // as write(2): EFBIG
      const WritePiece piece{at, data, count};
      if (posix::write_pieces(fd, &piece, 1, info.st_size) != PiecesWritten::kAll) return false;
      done = count;
      return ::lseek(fd, at + static_cast<off_t>(count), SEEK_SET) >= 0;
    }
    while (done < count) {
      const ssize_t put = ::write(fd, data + done, std::min<uint32_t>(count - done, 1u << 30));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<uint32_t>(put);
    }
    // A write with no bytes still needs a handle open for writing.
    return count > 0 || (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
  }

  PiecesWritten write_pieces(FileHandle file, const WritePiece* pieces, size_t count,
                             int64_t size) override {
    const int fd = descriptor(file);
    if (fd < 0) return PiecesWritten::kFailed;
    return posix::write_pieces(fd, pieces, count, size);
  }

  int64_t write_limit() override { return posix::write_limit(); }

  bool set_end_of_file(FileHandle file) override {
    const int fd = descriptor(file);
    if (fd < 0) return false;
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    return here >= 0 && ::ftruncate(fd, here) == 0;
  }

  // The data and the size, not the times: what reading the file back needs.
  bool flush_file_buffers(FileHandle file) override {
    const int fd = descriptor(file);
    return fd >= 0 && ::fdatasync(fd) == 0;
  }

  bool close_handle(FileHandle file) override {
    const std::optional<int> fd = handles_.remove(file);
    if (!fd) return false;
    // After EINTR the descriptor is gone all the same on Linux.
    return ::close(*fd) == 0 || errno == EINTR;
  }

  uint32_t get_file_attributes(const char* name) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    struct stat info;
    if (!path || !stat_following_links(*path, info)) return kInvalidFileAttributes;
    return attributes_for(S_ISDIR(info.st_mode), !read_only(info), entry_name(*path));
  }

  bool find_first_file(const char* pattern, FindData& entry) override {
    std::optional<WindowsPath> path = parse_windows_path(pattern, NameUse::kSearch);
    if (!path) return false;
    const std::string last = path->components.back();
    const std::string given = path->last_as_given;
    path->components.pop_back();
    path->last_as_given.clear();
    const auto folder = linux_path(*path, LastComponent::kMustExist);
    if (!folder) return false;
    std::optional<std::string> name;
    if (!given.empty()) name = posix::stored_name(*folder, given);
    if (!name) name = posix::stored_name(*folder, last);
    struct stat info;
    if (!name || name->size() >= sizeof entry.name ||
        !stat_following_links(posix::join(*folder, *name), info))
      return false;
    entry = FindData{};
    entry.attributes = attributes_for(S_ISDIR(info.st_mode), !read_only(info), *name);
    name->copy(entry.name, name->size());
    return true;  // no 8.3 names on Linux: the alternate name stays empty
  }

  bool stat(const char* name, int64_t& size) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    struct stat info;
    if (!path || ::stat(path->c_str(), &info) != 0) return false;
    size = S_ISDIR(info.st_mode) ? 0 : info.st_size;
    return true;
  }

  EntryKind entry_kind(const char* name, int64_t& size) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    struct stat info;
    if (!path || ::stat(path->c_str(), &info) != 0) return EntryKind::kNothing;
    if (S_ISDIR(info.st_mode)) return EntryKind::kFolder;
    if (!S_ISREG(info.st_mode) || on_pseudo_file_system(*path)) return EntryKind::kOther;
    size = info.st_size;
    return EntryKind::kFile;
  }

  bool rename(const char* from, const char* to) override {
    const auto source = linux_path(from, LastComponent::kMustExist);
    if (!source) return false;
    if (!is_drive_name(to)) return *to != 0 && move(*source, to);
    const auto target_name = parse_windows_path(to, NameUse::kName);
    if (!target_name || target_name->components.empty()) return false;
    auto target = linux_path(*target_name, LastComponent::kMayBeNew);
    if (!target) return false;
    if (*target == *source) {
      // The target is the source itself, named in other letter case: a
      // change of case only, as Windows allows.
      target = posix::join(parent_of(*source), target_name->components.back());
      if (*target == *source) return false;
    }
    return move(*source, *target);
  }

  bool remove(const char* name) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    struct stat info;
    if (!path || ::lstat(path->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    int held = -1;
    if (S_ISREG(info.st_mode)) {
      if (read_only(info)) return false;  // Windows keeps a read-only file too
      if ((held = hold_for_name_change(path->c_str())) < 0) return false;
    }
    const bool removed = ::unlink(path->c_str()) == 0;
    if (held >= 0) ::close(held);
    return removed;
  }

  bool is_symbolic_link(const char* name) override {
    const auto path = linux_path(name, LastComponent::kMustExist);
    struct stat info;
    return path && ::lstat(path->c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  bool find_native(const char* name, NativeEntry& entry) override {
    if (is_drive_name(name)) return false;
    auto found = posix::native_entry(name);
    if (found) entry = std::move(*found);
    return found.has_value();
  }

  int rand() override { return std::rand() & 0x7FFF; }

 private:
  // Renames what `source` names, a file held while it moves.
  static bool move(const std::string& source, const std::string& target) {
    struct stat info;
    if (::lstat(source.c_str(), &info) != 0) return false;
    int held = -1;
    if (S_ISREG(info.st_mode) && (held = hold_for_name_change(source.c_str())) < 0) return false;
    const bool renamed =
        rename_without_replacing(source.c_str(), target.c_str(), S_ISDIR(info.st_mode));
    if (held >= 0) ::close(held);
    return renamed;
  }

  int descriptor(FileHandle file) const { return handles_.find(file, -1); }

  HandleTable<int> handles_;
};

}  // namespace

Files& standard_files() {
  static PosixFiles files;
  return files;
}

}  // namespace kv
