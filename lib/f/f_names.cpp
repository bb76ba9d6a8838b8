// f.ren and f.del: a file renamed, or removed, optionally after its contents
// were overwritten with generated words.
#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "lib/f/file_access.h"
#include "lib/f/overwrite.h"

namespace kv {
namespace {

int push_result(lua_State* L, bool succeeded) {
  if (succeeded)
    push_whole(L, 1);
  else
    lua_pushnil(L);
  return 1;
}

// Writes generated words over every byte of the file, the last word cut at
// the file's end so that the file never grows. False when any of it failed:
// a file that was not wholly overwritten is kept, not removed unprotected.
// A symbolic link is removed as a link: the file it leads to is not touched.
bool overwrite_contents(const char* path) {
  Files& fs = files();
  if (fs.is_symbolic_link(path)) return true;
  int64_t size = 0;
  if (!fs.stat(path, size) || size == 0) return true;  // the removal alone decides
  const uint64_t words = overwrite_word_count(static_cast<uint64_t>(size));
  const FileHandle file = fs.create_file(path, FileAccess::kWrite, Disposition::kOpenExisting);
  if (file == kInvalidHandle) return false;
  bool covered = fs.get_file_size(file) == size && fs.set_file_pointer(file, 0, MoveMethod::kBegin) == 0;
  const uint32_t first = static_cast<uint32_t>(fs.rand()) << 16;
  uint32_t x = first + static_cast<uint32_t>(fs.rand());
  unsigned char piece[4096];
  uint64_t left = static_cast<uint64_t>(size);
  for (uint64_t done = 0; covered && done < words;) {
    uint32_t length = 0;
    for (; length < sizeof piece && done < words; ++done) {
      x = next_overwrite_word(x);
      for (int shift = 0; shift < 32; shift += 8)
        piece[length++] = static_cast<unsigned char>(x >> shift);
    }
    if (length > left) length = static_cast<uint32_t>(left);
    uint32_t written = 0;
    covered = fs.write_file(file, piece, length, written) && written == length;
    left -= length;
  }
  covered = covered && fs.flush_file_buffers(file);
  return fs.close_handle(file) && covered;
}

}  // namespace

int f_ren(lua_State* L) {
  const char* from = check_name(L, 1);
  const char* to = check_name(L, 2);
  return push_result(L, from != nullptr && to != nullptr && files().rename(from, to));
}

int f_del(lua_State* L) {
  const char* path = check_name(L, 1);
  const bool overwrite = !lua_isnoneornil(L, 2) && check_int32(L, 2) == 1;
  if (path == nullptr || (overwrite && !overwrite_contents(path))) return push_result(L, false);
  return push_result(L, files().remove(path));
}

}  // namespace kv
