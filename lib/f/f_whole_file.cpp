// f.load and f.save: a whole file read into a string or written from one.
#include <algorithm>

#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "lib/f/file_access.h"

namespace kv {

int f_load(lua_State* L) {
  const char* path = check_name(L, 1);
  Files& fs = files();
  int64_t size = 0;
  if (path == nullptr || !fs.stat(path, size) || size > kLargestSmallFile) return push_nil(L);
  // The room is made before the open, so that an allocation failure, which
  // unwinds, never leaves the file open and locked.
  luaL_Buffer buffer;
  char* room = luaL_buffinitsize(L, &buffer, static_cast<size_t>(size));
  const FileHandle file = fs.create_file(path, FileAccess::kRead, Disposition::kOpenExisting);
  if (file == kInvalidHandle) return push_nil(L);
  const auto expected = static_cast<uint32_t>(size);  // never more than the size found
  uint32_t total = 0;
  uint32_t asked = 0;
  uint32_t got = 0;
  bool failed = false;
  do {
    asked = std::min(expected - total, kTransferPiece);
    failed = !fs.read_file(file, room + total, asked, got);
    total += got;
  } while (!failed && total < expected && got == asked);
  if (!fs.close_handle(file)) failed = true;
  if (failed) return push_nil(L);
  luaL_pushresultsize(&buffer, total);
  return 1;
}

int f_save(lua_State* L) {
  const char* path = check_name(L, 1);
  size_t length = 0;
  const char* data = check_string(L, 2, &length);
  if (path == nullptr || length > kLargestSmallFile) return push_nil(L);
  Files& fs = files();
  const FileHandle file = fs.create_file(path, FileAccess::kWrite, Disposition::kCreateAlways);
  if (file == kInvalidHandle) return push_nil(L);
  uint32_t written = 0;
  // The flush comes before the close so that a failure the disk reports only
  // then is still seen while the file can be emptied: a failed save leaves
  // the file empty, never half written.
  bool saved = fs.write_file(file, data, static_cast<uint32_t>(length), written) &&
               written == length && fs.flush_file_buffers(file);
  if (!saved && fs.set_file_pointer(file, 0, MoveMethod::kBegin) == 0 && fs.set_end_of_file(file))
    fs.flush_file_buffers(file);
  saved = fs.close_handle(file) && saved;
  if (!saved) return push_nil(L);
  push_whole(L, written);
  return 1;
}

}  // namespace kv
