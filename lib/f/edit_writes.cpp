#include "lib/f/edit_writes.h"

#include <vector>

#include "lib/arguments.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"

namespace kv {
namespace {

// Pieces are handed on in batches, so the list stays small however many
// edits a patch holds.
constexpr size_t kBatch = 65536;

}  // namespace

int write_edits(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  check_table(L, 2);
  check_table(L, 3);
  const int32_t first = check_int32(L, 4);
  const int32_t last = check_int32(L, 5);
  OpenFile* record = handle_records().find(file);
  Files& fs = files();
  const int64_t size = fs.get_file_size(file);
  if (record == nullptr || !record->writable || size == kInvalidFileSize || size > UINT32_MAX)
    return push_nil(L);
  record->wrote = true;  // from the first piece on, the close must flush
  std::vector<WritePiece> batch;
  batch.reserve(kBatch);
  for (int64_t i = first; i <= last; ++i) {
    lua_rawgeti(L, 2, i);
    lua_rawgeti(L, 3, i);
    int is_integer = 0;
    const lua_Integer offset = lua_tointegerx(L, -2, &is_integer);
    size_t length = 0;
    // Only a string already in the table: its bytes stay alive after it
    // leaves the stack (a converted number would not).
    const char* bytes = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
    lua_pop(L, 2);
    if (!is_integer || bytes == nullptr || offset < 0 ||
        static_cast<uint64_t>(offset) + length > static_cast<uint64_t>(size))
      return push_nil(L);
    batch.push_back(WritePiece{static_cast<uint32_t>(offset), bytes, static_cast<uint32_t>(length)});
    if (batch.size() == kBatch || i == last) {
      if (!fs.write_pieces(file, batch.data(), batch.size())) return push_nil(L);
      batch.clear();
    }
  }
  lua_pushboolean(L, 1);
  return 1;
}

}  // namespace kv
