// A patch's edits held compactly: an offset, a place and a length for each
// (20 bytes) and the old and new bytes side by side, so that millions of
// small edits fit in far less memory than three tables of the engine's values.
// Both the reader and the check and writes use it through the engine as one
// full userdata, in patch order, numbered from 1.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <vector>

namespace kv {

class PatchEdits {
 public:
  // Keeps an edit: its offset and its old and new bytes, of one length.
  void add(int64_t offset, const char* old_bytes, const char* new_bytes, size_t length);
  // Keeps an edit whose bytes the caller writes in place: room for `length`
  // old bytes followed by `length` new bytes, which saves a copy where the
  // bytes are decoded from text.
  char* add_room(int64_t offset, size_t length);

  int64_t count() const { return count_; }
  // Edit number i (1-based): its offset, its length and its bytes, which
  // stay where they are as long as the list lives.
  int64_t offset(int64_t i) const { return block(i).offset[at(i)]; }
  size_t length(int64_t i) const;
  const char* old_bytes(int64_t i) const { return block(i).data[at(i)]; }
  const char* new_bytes(int64_t i) const { return old_bytes(i) + length(i); }

  // Asks for the memory of edit i early, for a reader that goes through the
  // list out of order: its entry (place and length), or, once the entry is
  // there, its bytes.
  void prefetch_entry(int64_t i) const {
    const Block& b = block(i);
    __builtin_prefetch(&b.data[at(i)]);
    __builtin_prefetch(&b.length[at(i)]);
  }
  void prefetch_bytes(int64_t i) const { __builtin_prefetch(old_bytes(i)); }

 private:
  static constexpr uint32_t kLong = UINT32_MAX;
  // Edits come in blocks and bytes in chunks, each allocated once: growing
  // one array would need the old and the new copy at once.
  static constexpr int64_t kBlockEdits = 1 << 16;
  static constexpr size_t kChunkBytes = size_t{4} << 20;
  struct Block {
    int64_t offset[kBlockEdits];
    const char* data[kBlockEdits];  // the old bytes, then the new
    uint32_t length[kBlockEdits];   // kLong: the length is in long_lengths_
  };

  // A chunk of whole pages (platform/memory.h), filled once and kept.
  class Chunk {
   public:
    explicit Chunk(size_t size);
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    char* bytes() const { return bytes_; }
    size_t size() const { return size_; }

   private:
    size_t size_;
    char* bytes_;
  };

  const Block& block(int64_t i) const { return *blocks_[static_cast<size_t>((i - 1) / kBlockEdits)]; }
  static size_t at(int64_t i) { return static_cast<size_t>((i - 1) % kBlockEdits); }
  char* room_for(size_t bytes);

  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  size_t chunk_used_ = 0;
  size_t chunk_size_ = 0;
  std::vector<std::pair<int64_t, uint64_t>> long_lengths_;  // (number, length), by number
  int64_t count_ = 0;
};

// The engine's side: a new list pushed as a userdata, and the list at a stack
// index (nullptr when the value there is not one).
PatchEdits* push_patch_edits(lua_State* L);
PatchEdits* to_patch_edits(lua_State* L, int index);

}  // namespace kv
