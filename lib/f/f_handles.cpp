// f.acc, f.pos, f.get, f.set, f.chk: files held open as numeric handles, and
// the size of a named file.
//
// A position is the byte offset plus one; the end of the file is size + 1,
// and every position of an empty file is 0. On a file under 2 GiB numbers are
// truncated to 32 bits; on a file of 2 GiB or more positions are exact 64-bit
// integers, so every byte of it can be reached.
#include <algorithm>

#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"

namespace kv {
namespace {

OpenFiles& open_files = handle_records();

// Optional numbers of `f.pos`: missing and nil both count as 0.
int32_t number_or_zero(lua_State* L, int arg) {
  return lua_isnoneornil(L, arg) ? 0 : check_int32(L, arg);
}

int64_t wide_number_or_zero(lua_State* L, int arg) {
  return lua_isnoneornil(L, arg) ? 0 : check_int64(L, arg);
}

int open_file(lua_State* L, bool write) {
  const char* path = check_name(L, 1);
  if (path == nullptr) return push_nil(L);
  Files& fs = files();
  const FileHandle file = fs.create_file(path, write ? FileAccess::kReadWrite : FileAccess::kRead,
                                         Disposition::kOpenExisting);
  if (file == kInvalidHandle) return push_nil(L);
  if (fs.get_file_size(file) == kInvalidFileSize) {
    fs.close_handle(file);
    return push_nil(L);
  }
  fs.set_file_pointer(file, 0, MoveMethod::kEnd);
  open_files.opened(file, write);
  push_whole(L, file);
  return 1;
}

// Readies a handle with write access for its close: the position becomes the
// end of the file, but only when that changes the size (a cut of the same
// size would still give the file a new time) and not after `f.pos(h, -1)`,
// so that bytes another program appended since that move are kept. Then
// whatever changed is flushed to the disk, so that a close that succeeds
// means the bytes are there. False when any step fails.
bool settle_before_close(Files& fs, FileHandle file, const OpenFile& record) {
  bool cut = false;
  bool settled = true;
  if (!record.at_end) {
    const int64_t size = fs.get_file_size(file);
    const int64_t here = fs.set_file_pointer(file, 0, MoveMethod::kCurrent);
    if (size == kInvalidFileSize || here == kInvalidSetFilePointer) return false;
    cut = here != size;
    if (cut) settled = fs.set_end_of_file(file);
  }
  if (record.wrote || cut) settled = fs.flush_file_buffers(file) && settled;
  return settled;
}

int close_file(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  const OpenFile record = open_files.closing(file);
  Files& fs = files();
  // A read-only handle is never cut; the handle is closed whatever came before.
  bool closed = !record.writable || settle_before_close(fs, file, record);
  closed = fs.close_handle(file) && closed;
  if (!closed) return push_nil(L);
  push_whole(L, 1);
  return 1;
}

// Writes at offset `here` of a file of `size` bytes; a write that moved fewer
// bytes than asked has failed. A write that runs past the end writes its part
// past the end first, so that a disk that runs out of space, or a size limit,
// fails it before a byte of the file has changed.
bool write_at(Files& fs, FileHandle file, int64_t here, int64_t size, const char* data,
              uint32_t length, uint32_t& written) {
  if (here >= size || here + length <= size)
    return fs.write_file(file, data, length, written) && written == length;
  const auto inside = static_cast<uint32_t>(size - here);
  const int64_t end = here + length;
  uint32_t outside_written = 0;
  uint32_t inside_written = 0;
  const bool wrote = fs.set_file_pointer(file, size, MoveMethod::kBegin) == size &&
                     fs.write_file(file, data + inside, length - inside, outside_written) &&
                     outside_written == length - inside &&
                     fs.set_file_pointer(file, here, MoveMethod::kBegin) == here &&
                     fs.write_file(file, data, inside, inside_written) &&
                     inside_written == inside &&
                     fs.set_file_pointer(file, end, MoveMethod::kBegin) == end;
  written = outside_written + inside_written;
  return wrote;
}

// After a write that failed part way: what went out past the old end of the
// file is cut off, and the position goes back to where the write began, so
// the file keeps its size and the handle its place.
void undo_failed_write(Files& fs, FileHandle file, int64_t position, int64_t old_size) {
  if (fs.get_file_size(file) > old_size &&
      fs.set_file_pointer(file, old_size, MoveMethod::kBegin) == old_size)
    fs.set_end_of_file(file);
  fs.set_file_pointer(file, position, MoveMethod::kBegin);
}

// Notes bytes that went to the file, also those of a failed write, which may
// have changed bytes in place: the close flushes them.
void note_write(FileHandle file) {
  if (OpenFile* record = open_files.find(file)) record->wrote = true;
}

// The position reported for an offset: 0 throughout an empty file.
int64_t position_of(int64_t offset, int64_t size) { return size == 0 ? 0 : offset + 1; }

}  // namespace

OpenFiles& handle_records() {
  static OpenFiles records;
  return records;
}

int f_acc(lua_State* L) {
  const bool write = optional_int32(L, 2, 0) != 0;  // examined before argument 1
  switch (lua_type(L, 1)) {
    case LUA_TSTRING:
      return open_file(L, write);
    case LUA_TNUMBER:
      return close_file(L);
    default:
      raise_argument_error(L, 1, "path string or file handle expected");
  }
}

int f_pos(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  // Both readings of the position are taken here; the file's size picks one.
  const int32_t narrow_n = number_or_zero(L, 2);
  const int64_t wide_n = wide_number_or_zero(L, 2);
  const bool relative = number_or_zero(L, 3) != 0;
  Files& fs = files();
  const int64_t size = fs.get_file_size(file);
  const int64_t n = is_large_file(size) ? wide_n : narrow_n;
  const int64_t saved = fs.set_file_pointer(file, 0, MoveMethod::kCurrent);
  if (saved == kInvalidSetFilePointer) return push_nil(L);
  if (n == 0) {
    push_whole(L, position_of(saved, size));
    return 1;
  }
  // Refused moves are decided without forming a target that could overflow.
  int64_t distance = 0;
  MoveMethod method = MoveMethod::kBegin;
  bool refused = false;
  if (relative) {
    refused = n < -saved || n > size - saved;
    distance = refused ? 0 : saved + n;
  } else if (n > 0) {
    distance = n - 1;
    refused = distance > size;
  } else {
    distance = n + 1;  // from the end: -1 is the end itself
    method = MoveMethod::kEnd;
    refused = -distance > size;
  }
  const int64_t moved =
      refused ? kInvalidSetFilePointer : fs.set_file_pointer(file, distance, method);
  if (moved == kInvalidSetFilePointer) {
    fs.set_file_pointer(file, saved, MoveMethod::kBegin);
    return push_nil(L);
  }
  open_files.moved(file, !relative && n == -1);
  push_whole(L, position_of(moved, size));
  return 1;
}

int f_get(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  uint32_t remaining = static_cast<uint32_t>(check_int32(L, 2));  // -1 reads to the end
  Files& fs = files();
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  bool failed = false;
  uint32_t asked = 0;
  uint32_t got = 0;
  uint32_t total = 0;
  do {  // at least one read, so a handle that is not open fails even for 0 bytes
    asked = std::min(remaining, kTransferPiece);
    failed = !fs.read_file(file, luaL_prepbuffsize(&buffer, asked), asked, got);
    luaL_addsize(&buffer, got);
    remaining -= got;
    total += got;
  } while (!failed && remaining != 0 && got == asked);
  luaL_pushresult(&buffer);
  if (total > 0) open_files.moved(file, false);
  if (failed) return push_nil(L);  // the bytes read before the failure are dropped
  return 1;
}

int f_set(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  size_t length = 0;
  const char* data = check_string(L, 2, &length);
  Files& fs = files();
  const int64_t here = fs.set_file_pointer(file, 0, MoveMethod::kCurrent);
  const int64_t size = fs.get_file_size(file);
  if (here == kInvalidSetFilePointer || size == kInvalidFileSize) return push_nil(L);
  // A write that would take a file under 2 GiB to 2 GiB or more is refused
  // whole; so is data of 2 GiB or more, on any file.
  const bool refused =
      length > static_cast<uint64_t>(kLargestSmallFile) ||
      (is_large_file(size) ? here > INT64_MAX - static_cast<int64_t>(length)
                           : here + static_cast<int64_t>(length) > kLargestSmallFile);
  if (refused) return push_nil(L);
  uint32_t written = 0;
  const bool wrote = write_at(fs, file, here, size, data, static_cast<uint32_t>(length), written);
  if (written > 0) note_write(file);
  if (!wrote) {
    undo_failed_write(fs, file, here, size);
    return push_nil(L);
  }
  if (written > 0) open_files.moved(file, false);
  push_whole(L, written);
  return 1;
}

int f_chk(lua_State* L) {
  const char* path = check_name(L, 1);
  int64_t size = 0;
  if (path == nullptr || !files().stat(path, size)) return push_nil(L);
  push_whole(L, size);
  return 1;
}

}  // namespace kv
