// Files as the `f` library sees them.
//
// Each call stands for one Windows or C runtime call, with the parameters the
// library uses and nothing more. Every open but `open_shared` is exclusive
// (share mode 0): while a handle is open, every other open of the same file
// through this interface fails at once. Names are Windows names: a drive letter and a colon, then
// components separated by backslashes or slashes. On Linux every name that
// does not begin with a drive letter and a colon is a Linux name instead,
// used as the system resolves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// Handles are numbers of the interface's own, never the system's descriptors.
using FileHandle = int32_t;
constexpr FileHandle kInvalidHandle = -1;  // INVALID_HANDLE_VALUE

// Offsets and sizes are 64-bit; no file offset or size is negative.
constexpr int64_t kInvalidSetFilePointer = -1;
constexpr int64_t kInvalidFileSize = -1;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// File attribute bits.
constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;

enum class FileAccess { kRead, kWrite, kReadWrite };  // GENERIC_READ and/or GENERIC_WRITE
enum class Disposition { kOpenExisting, kCreateAlways, kOpenAlways, kCreateNew };
enum class MoveMethod { kBegin, kCurrent, kEnd };  // FILE_BEGIN, FILE_CURRENT, FILE_END

// The fields of WIN32_FIND_DATA that are used, the names in UTF-8 (up to three
// bytes for each of the system's 260 and 14 UTF-16 units).
struct FindData {
  uint32_t attributes = 0;
  char name[3 * 260] = {};           // cFileName: the name as stored
  char alternate_name[3 * 14] = {};  // cAlternateFileName: the 8.3 name, empty when there is none
};

// What a name leads to.
enum class EntryKind {
  kNothing,  // no entry, or a name that can name none (a file's name and a separator)
  kFile,     // a regular file, whose size is the count of its bytes
  kFolder,   // a folder, also a drive's root
  kOther,    // a device, a pipe, a socket, or a file whose size says nothing of its bytes
  kNetwork,  // a name on another machine (\\server\share\...), which the tool does not take
};

// One stretch of bytes to write at its own offset.
struct WritePiece {
  int64_t offset;
  const char* bytes;
  size_t length;
};

// How a call of `write_pieces` ended.
enum class PiecesWritten {
  kAll,      // every piece is written
  kNone,     // the file was found shorter than expected before any write: nothing written
  kFailed,   // a write failed, or the file was found shorter part way: some may be written
};

// An existing entry named in the system's own form (a Linux name).
struct NativeEntry {
  std::string folder;  // absolute, ending with the separator
  std::string name;    // as stored; empty for the root
  uint32_t attributes = 0;
  char separator = '/';  // the system's own, after a folder's name
};

class Files {
 public:
  virtual ~Files() = default;

  // CreateFileA with share mode 0, no security attributes, flags or template.
  // kOpenExisting never creates; kCreateAlways creates or empties; kOpenAlways
  // creates when missing and keeps the contents otherwise; kCreateNew
  // (CREATE_NEW) only creates, and fails when the name is taken. Folders cannot be
  // opened. Fails with kInvalidHandle.
  virtual FileHandle create_file(const char* path, FileAccess access, Disposition disposition) = 0;
  // CreateFileA for reading an existing file with FILE_SHARE_READ: other
  // opens for reading alone may share it meanwhile, while an open for
  // writing, or an exclusive one, fails (and this one fails while such an
  // open holds the file). Patch files are read so, that parallel runs can
  // share one. The default is the exclusive open.
  virtual FileHandle open_shared(const char* path) {
    return create_file(path, FileAccess::kRead, Disposition::kOpenExisting);
  }
  // GetStdHandle(STD_INPUT_HANDLE), duplicated: a handle on the process's
  // standard input for reading it in binary (a pipe, a file or a device),
  // closed with close_handle. Moves may fail, as on a pipe. kInvalidHandle
  // when standard input is a terminal (`terminal` is then set) or cannot be
  // used.
  virtual FileHandle open_standard_input(bool& terminal) {
    terminal = false;
    return kInvalidHandle;
  }
  // SetFilePointerEx: the new offset from the start, or kInvalidSetFilePointer
  // when it would be negative or past what the system allows, or when the
  // handle is not open.
  virtual int64_t set_file_pointer(FileHandle file, int64_t distance, MoveMethod method) = 0;
  // GetFileSizeEx: the size, or kInvalidFileSize when the handle is not open.
  virtual int64_t get_file_size(FileHandle file) = 0;
  // ReadFile: up to `count` bytes at the current position; fewer only at the
  // end of the file. `done` receives the count moved.
  virtual bool read_file(FileHandle file, void* buffer, uint32_t count, uint32_t& done) = 0;
  // WriteFile: all `count` bytes at the current position.
  virtual bool write_file(FileHandle file, const void* bytes, uint32_t count, uint32_t& done) = 0;
  // WriteFile of each piece at its own offset, the file pointer left where it
  // was. The pieces come in ascending order of offset, none overlapping the
  // next, and lie inside `size` bytes, the size the file is expected to have.
  // Only the pieces' bytes are written, and the file never grows: a file
  // found shorter than `size` (another program cut it) before the first
  // write gives kNone, during or after the writes kFailed, and keeps the
  // size the other program left. Stops at the first failure.
  virtual PiecesWritten write_pieces(FileHandle file, const WritePiece* pieces, size_t count,
                                     int64_t size) = 0;
  // The largest offset a write may reach in this process (the file-size limit
  // of `ulimit -f`); writes beyond it fail.
  virtual int64_t write_limit() { return INT64_MAX; }
  // SetEndOfFile: the current position becomes the end; needs write access.
  virtual bool set_end_of_file(FileHandle file) = 0;
  // FlushFileBuffers.
  virtual bool flush_file_buffers(FileHandle file) = 0;
  // CloseHandle: the number is never valid again.
  virtual bool close_handle(FileHandle file) = 0;
  // GetFileAttributesA; "X:" alone names the drive. kInvalidFileAttributes on failure.
  virtual uint32_t get_file_attributes(const char* path) = 0;
  // FindFirstFileA followed at once by FindClose: the first entry matching
  // `pattern`, whose last component may hold the wildcards * and ?.
  virtual bool find_first_file(const char* pattern, FindData& entry) = 0;
  // _stat: the size of a named file or folder (0 for a folder), without opening it.
  virtual bool stat(const char* path, int64_t& size) = 0;
  // What `name` leads to, links followed, without opening it for reading or
  // writing; a file's size (also 2 GiB or more) into `size`.
  virtual EntryKind entry_kind(const char* name, int64_t& size) = 0;
  // What the file holds from `from` on, without moving the file pointer (a
  // sparse file's layout): `hole` when the bytes up to `end` read as zeros
  // because no data is stored there, otherwise data up to `end` (which may
  // hold zeros too). False when the system does not tell.
  virtual bool find_extent(FileHandle /*file*/, int64_t /*from*/, bool& /*hole*/,
                           int64_t& /*end*/) {
    return false;
  }
  // rename of the C runtime: never replaces an existing target.
  virtual bool rename(const char* from, const char* to) = 0;
  // remove of the C runtime: files only, never a folder or a file in use.
  virtual bool remove(const char* path) = 0;
  // Whether the name's last component is a symbolic link (lstat). Names of a
  // system without links never are.
  virtual bool is_symbolic_link(const char* /*path*/) { return false; }
  // The entry a name in the system's own form leads to; false when it names
  // nothing. On Windows the system's own form is a name in the \\?\ form,
  // which the system takes literally: no "." or "..", no trailing dots or
  // spaces dropped, no wildcards.
  virtual bool find_native(const char* /*name*/, NativeEntry& /*entry*/) { return false; }
  // rand of the C runtime: 0 to 32767.
  virtual int rand() = 0;
};

// The files of this system; the backend is chosen by the build.
Files& standard_files();

}  // namespace kv
