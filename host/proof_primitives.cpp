// Helpers for the proof a listing carries in its end line: the hashes of the
// two files and the checksum of the edits (see script/listing_proof.lua).
//
//   hasher()                     a new hash of a file's bytes (XXH3, 128 bits)
//   hash(hasher, bytes)          adds the bytes of the string
//   hash_rest(hasher, h, limit)  reads the open file `h` (an `f.acc` handle) on from its
//                                position, at most `limit` bytes, and adds them; a hole's zeros
//                                are added from memory, not read. Gives the count added
//   digest(hasher)               the hash as `xxhsum -H2` writes it, 32 lower-case digits
//   edit_sum(sum, bytes)         the edit checksum `sum` fed with the bytes of the string
//   edit_bytes(list)             the bytes of all the edits of the reader's compact list
//   edits_sum(offsets, olds, news, count)  the edit checksum of edits 1 to count; `offsets`
//                                may be the reader's compact list of edits (lib/f/patch_edits.h)
#include <algorithm>
#include <new>

#include "host/edit_checksum.h"
#include "host/file_hash.h"
#include "host/primitive_groups.h"
#include "lib/arguments.h"
#include "lib/f/file_access.h"
#include "lib/f/patch_edits.h"

namespace kv {
namespace {

constexpr char kHasherType[] = "kelvador.hasher";

FileHash* check_hasher(lua_State* L, int arg) {
  return *static_cast<FileHash**>(luaL_checkudata(L, arg, kHasherType));
}

int collect_hasher(lua_State* L) {
  auto** slot = static_cast<FileHash**>(luaL_checkudata(L, 1, kHasherType));
  delete *slot;
  *slot = nullptr;
  return 0;
}

int hasher(lua_State* L) {
  auto** slot = static_cast<FileHash**>(lua_newuserdatauv(L, sizeof(FileHash*), 0));
  *slot = nullptr;
  if (luaL_newmetatable(L, kHasherType)) {
    lua_pushcfunction(L, collect_hasher);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  *slot = new FileHash();
  return 1;
}

int hash(lua_State* L) {
  FileHash* state = check_hasher(L, 1);
  size_t length = 0;
  const char* bytes = check_string(L, 2, &length);
  state->add(bytes, length);
  return 0;
}

int hash_rest(lua_State* L) {
  FileHash* state = check_hasher(L, 1);
  const FileHandle file = check_int32(L, 2);
  const int64_t limit = check_int64(L, 3);
  static unsigned char* const buffer = new unsigned char[kTransferPiece];
  Files& fs = files();
  const int64_t start = fs.set_file_pointer(file, 0, MoveMethod::kCurrent);
  int64_t count = 0;
  while (count < limit) {
    bool hole = false;
    int64_t end = 0;
    if (start >= 0 && fs.find_extent(file, start + count, hole, end) && hole &&
        end > start + count) {
      const int64_t zeros = std::min(end - start - count, limit - count);
      if (fs.set_file_pointer(file, zeros, MoveMethod::kCurrent) != kInvalidSetFilePointer) {
        state->add_zeros(zeros);
        count += zeros;
        continue;
      }
    }
    const auto asked = static_cast<uint32_t>(std::min<int64_t>(kTransferPiece, limit - count));
    uint32_t got = 0;
    if (!fs.read_file(file, buffer, asked, got) || got == 0) break;
    state->add(buffer, got);
    count += got;
  }
  push_whole(L, count);
  return 1;
}

int digest(lua_State* L) {
  const std::string text = check_hasher(L, 1)->digest();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int edit_sum(lua_State* L) {
  const auto sum = static_cast<uint64_t>(check_int64(L, 1));
  size_t length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(check_string(L, 2, &length));
  lua_pushinteger(L, static_cast<lua_Integer>(edit_sum_bytes(sum, bytes, length)));
  return 1;
}

int edits_sum(lua_State* L) {
  if (const PatchEdits* list = to_patch_edits(L, 1)) {
    const int64_t count = std::min(check_int64(L, 4), list->count());
    uint64_t sum = kEditSumStart;
    for (int64_t i = 1; i <= count; ++i) {
      sum = edit_sum_edit(sum, static_cast<uint64_t>(list->offset(i)),
                          reinterpret_cast<const unsigned char*>(list->old_bytes(i)),
                          reinterpret_cast<const unsigned char*>(list->new_bytes(i)), list->length(i));
    }
    lua_pushinteger(L, static_cast<lua_Integer>(sum));
    return 1;
  }
  check_table(L, 1);
  check_table(L, 2);
  check_table(L, 3);
  const int64_t count = check_int64(L, 4);
  uint64_t sum = kEditSumStart;
  for (int64_t i = 1; i <= count; ++i) {
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 2, i);
    lua_rawgeti(L, 3, i);
    size_t old_length = 0;
    size_t new_length = 0;
    const auto* old_bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(L, -2, &old_length));
    const auto* new_bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(L, -1, &new_length));
    if (old_bytes == nullptr || new_bytes == nullptr || old_length != new_length) {
      return luaL_error(L, "edit %d has no old and new bytes of one length", static_cast<int>(i));
    }
    sum = edit_sum_edit(sum, static_cast<uint64_t>(lua_tointeger(L, -3)), old_bytes, new_bytes,
                        old_length);
    lua_pop(L, 3);
  }
  lua_pushinteger(L, static_cast<lua_Integer>(sum));
  return 1;
}

int edit_bytes(lua_State* L) {
  const PatchEdits* list = to_patch_edits(L, 1);
  if (list == nullptr) return luaL_typeerror(L, 1, "list of edits");
  int64_t bytes = 0;
  for (int64_t i = 1; i <= list->count(); ++i) bytes += static_cast<int64_t>(list->length(i));
  push_whole(L, bytes);
  return 1;
}

}  // namespace

FileHash* optional_file_hash(lua_State* L, int arg) {
  if (lua_isnoneornil(L, arg)) return nullptr;
  return check_hasher(L, arg);
}

void add_proof_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"hasher", hasher},       {"hash", hash},
                                        {"hash_rest", hash_rest}, {"digest", digest},
                                        {"edit_sum", edit_sum},   {"edits_sum", edits_sum},
                                        {"edit_bytes", edit_bytes}, {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
