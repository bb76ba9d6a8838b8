/*
 * Keeps edits in blocks of 65536 entries and their bytes in page chunks filled front to back, so
 * bytes already given out never move. A length of kLong or more is stored as that mark, with the
 * real length in a list kept by edit number. The list lives in an engine userdata whose __gc runs
 * the destructor.
 */
#include "lib/f/patch_edits.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"

namespace kv {
namespace {

constexpr const char* kMetatable = "kelvador.edits";

int collect(lua_State* L) {
  auto* edits = static_cast<PatchEdits*>(luaL_checkudata(L, 1, kMetatable));
  // The object was built with placement new, so the engine frees only its memory; this call
  // releases the blocks and chunks.
  edits->~PatchEdits();
  return 0;
}

}  // namespace

PatchEdits::Chunk::Chunk(size_t size)
    : size_(size), bytes_(static_cast<char*>(allocate_pages(size))) {}

PatchEdits::Chunk::~Chunk() { free_pages(bytes_, size_); }

char* PatchEdits::room_for(size_t bytes) {
  if (chunk_size_ - chunk_used_ < bytes) {
    // A long edit gets a chunk of its own size, so no chunk holds much unused.
    chunks_.emplace_back(new Chunk(std::max(bytes, kChunkBytes)));
    chunk_size_ = chunks_.back()->size();
    chunk_used_ = 0;
  }
  char* room = chunks_.back()->bytes() + chunk_used_;
  chunk_used_ += bytes;
  return room;
}

void PatchEdits::add(int64_t offset, const char* old_bytes, const char* new_bytes, size_t length) {
  char* data = add_room(offset, length);
  std::memcpy(data, old_bytes, length);
  std::memcpy(data + length, new_bytes, length);
}

char* PatchEdits::add_room(int64_t offset, size_t length) {
  // count_ still counts the edits before this one: at 65536 the last block is full, so edit 65537
  // starts the second block at index 0.
  if (count_ % kBlockEdits == 0) blocks_.emplace_back(new Block);
  char* data = room_for(2 * length);
  ++count_;
  Block& last = *blocks_.back();
  const size_t k = at(count_);
  last.offset[k] = offset;
  last.data[k] = data;
  last.length[k] = length < kLong ? static_cast<uint32_t>(length) : kLong;
  if (length >= kLong) long_lengths_.emplace_back(count_, length);
  return data;
}

size_t PatchEdits::length(int64_t i) const {
  const uint32_t length = block(i).length[at(i)];
  if (length != kLong) return length;
  // Edits are numbered in rising order, so the list stays sorted; pairing i with 0 finds its
  // entry.
  const auto found = std::lower_bound(long_lengths_.begin(), long_lengths_.end(),
                                      std::pair<int64_t, uint64_t>(i, 0));
  return static_cast<size_t>(found->second);
}

PatchEdits* push_patch_edits(lua_State* L) {
  void* memory = lua_newuserdatauv(L, sizeof(PatchEdits), 0);
  auto* edits = new (memory) PatchEdits();
  if (luaL_newmetatable(L, kMetatable)) {
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return edits;
}

PatchEdits* to_patch_edits(lua_State* L, int index) {
  return static_cast<PatchEdits*>(luaL_testudata(L, index, kMetatable));
}

}  // namespace kv
