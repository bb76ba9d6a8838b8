#include "lib/f/edit_writes.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "lib/arguments.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"
#include "lib/f/patch_edits.h"

namespace kv {
namespace {

// Pieces are handed on in batches, so the list stays small however many
// edits a patch holds.
constexpr size_t kBatch = 65536;

EditProgress edit_progress = nullptr;

void report_progress(const char* label, int64_t done, int64_t total) {
  if (edit_progress != nullptr) edit_progress(label, done, total);
}

// The check reads the file in blocks of at least this many bytes.
constexpr size_t kReadBlock = 256 * 1024;

struct Edit {
  int64_t offset = 0;
  const char* old_bytes = nullptr;
  const char* new_bytes = nullptr;
  size_t length = 0;
  int64_t end() const { return offset + static_cast<int64_t>(length); }
};

// The last patch put in file order: its table, a signature of its offsets
// and lengths, and the sorted keys.
struct SortedKeys {
  const void* table = nullptr;
  uint64_t signature = 0;
  std::vector<uint64_t> keys;
};

SortedKeys& sorted_keys() {
  static SortedKeys sorted;
  return sorted;
}

// Lets the memory of the sorted keys go.
void forget_sorted_keys() {
  SortedKeys& sorted = sorted_keys();
  sorted.table = nullptr;
  std::vector<uint64_t>().swap(sorted.keys);
}

// Sorts keys that are all below 2^bits. One pass in place puts them in
// 2,048 buckets by their top bits (an American flag sort), then each bucket
// is sorted alone: small enough to stay in the processor's cache, which a
// sort of millions of keys at once does not.
void sort_keys(std::vector<uint64_t>& keys, int bits) {
  constexpr int kBucketBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBucketBits;
  if (keys.size() < 8 * kBuckets || bits <= kBucketBits) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  const int shift = bits - kBucketBits;
  std::vector<size_t> start(kBuckets + 1, 0);
  for (const uint64_t key : keys) ++start[(key >> shift) + 1];
  for (size_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  std::vector<size_t> next(start.begin(), start.end() - 1);
  for (size_t b = 0; b < kBuckets; ++b) {
    while (next[b] < start[b + 1]) {
      uint64_t key = keys[next[b]];
      for (size_t home = key >> shift; home != b; home = key >> shift) std::swap(key, keys[next[home]++]);
      keys[next[b]++] = key;
    }
  }
  for (size_t b = 0; b < kBuckets; ++b)
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(start[b]),
              keys.begin() + static_cast<std::ptrdiff_t>(start[b + 1]));
}

// The edits of a patch's tables, in patch order (1-based) and in file order.
// A patch whose edits follow each other in file order without overlapping,
// as every listing does, is walked as it stands; any other is put in file
// order through a sorted list of offsets and numbers (8 bytes an edit, or 12
// past 16 million edits or 1 TiB), edits at one offset in patch order.
class EditList {
 public:
  EditList(lua_State* L, int offsets, int olds, int news, int64_t count)
      : L_(L), offsets_(offsets), olds_(olds), news_(news), count_(count),
        store_(to_patch_edits(L, offsets)) {}

  // Reads every edit once: false when one is not an offset and two byte
  // strings of one length.
  bool prepare() {
    int64_t reached = 0;
    uint64_t signature = static_cast<uint64_t>(count_);
    for (int64_t i = 1; i <= count_; ++i) {
      Edit edit;
      if (!read(i, edit) || edit.length == 0 ||
          edit.offset > INT64_MAX - static_cast<int64_t>(edit.length))
        return false;
      signature =
          signature * 0x100000001B3u + static_cast<uint64_t>(edit.offset) * 31 + edit.length;
      if (edit.offset < reached) ordered_ = false;
      reached = std::max(reached, edit.end());
      largest_end_ = std::max(largest_end_, edit.end());
      total_bytes_ += static_cast<int64_t>(edit.length);
    }
    if (ordered_ || count_ > UINT32_MAX) return ordered_;
    if (largest_end_ < (int64_t{1} << (64 - kIndexBits)) && count_ <= (int64_t{1} << kIndexBits)) {
      // Offset and number in one word: a plain sort of numbers, 8 bytes an
      // edit. The check's sort serves the writes that follow it.
      SortedKeys& sorted = sorted_keys();
      keyed_ = true;
      if (sorted.table == lua_topointer(L_, offsets_) && sorted.signature == signature &&
          sorted.keys.size() == static_cast<size_t>(count_))
        return true;
      sorted.table = lua_topointer(L_, offsets_);
      sorted.signature = signature;
      keys_.resize(static_cast<size_t>(count_));
      uint64_t largest = 0;
      for (int64_t i = 1; i <= count_; ++i) {
        const uint64_t key =
            static_cast<uint64_t>(offset_of(i)) << kIndexBits | static_cast<uint64_t>(i - 1);
        keys_[static_cast<size_t>(i - 1)] = key;
        largest = std::max(largest, key);
      }
      int bits = 0;
      while (bits < 64 && (largest >> bits) != 0) ++bits;
      sort_keys(keys_, bits);
      keyed_ = true;
      return true;
    }
    file_offsets_.resize(static_cast<size_t>(count_));
    order_.resize(static_cast<size_t>(count_));
    for (int64_t i = 1; i <= count_; ++i) {
      file_offsets_[static_cast<size_t>(i - 1)] = offset_of(i);
      order_[static_cast<size_t>(i - 1)] = static_cast<uint32_t>(i - 1);
    }
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return file_offsets_[a] != file_offsets_[b] ? file_offsets_[a] < file_offsets_[b] : a < b;
    });
    return true;
  }

  int64_t count() const { return count_; }
  int64_t largest_end() const { return largest_end_; }
  // The bytes of all the edits together.
  int64_t total_bytes() const { return total_bytes_; }

  // The patch-order number (1-based) of the k-th edit in file order (0-based).
  int64_t nth(int64_t k) const {
    if (ordered_) return k + 1;
    const auto at = static_cast<size_t>(k);
    if (keyed_) return static_cast<int64_t>(keys_[at] & kIndexMask) + 1;
    return int64_t{order_[at]} + 1;
  }

  int64_t offset_of_nth(int64_t k) const {
    const auto at = static_cast<size_t>(k);
    if (keyed_) return static_cast<int64_t>(keys_[at] >> kIndexBits);
    if (!ordered_) return file_offsets_[order_[at]];
    if (store_ != nullptr) return store_->offset(k + 1);
    lua_rawgeti(L_, offsets_, k + 1);
    const int64_t offset = lua_tointeger(L_, -1);
    lua_pop(L_, 1);
    return offset;
  }

  // The offset of edit number i (1-based, patch order).
  int64_t offset_of(int64_t i) const {
    if (store_ != nullptr) return store_->offset(i);
    lua_rawgeti(L_, offsets_, i);
    const int64_t offset = lua_tointeger(L_, -1);
    lua_pop(L_, 1);
    return offset;
  }

  // The k-th edit in file order (0-based), and its number in patch order.
  int64_t read_nth(int64_t k, Edit& edit) const {
    const int64_t i = nth(k);
    if (!keyed_) {
      read(i, edit);
      return i;
    }
    // The offset is in the key: only the bytes are looked up.
    edit.offset = offset_of_nth(k);
    if (store_ != nullptr) {
      // Edits out of patch order lie at random places of the list: those a
      // few steps ahead are asked for now, so their memory arrives while
      // these are read.
      constexpr int64_t kEntriesAhead = 64;
      constexpr int64_t kBytesAhead = 32;
      if (k + kEntriesAhead < count_) store_->prefetch_entry(nth(k + kEntriesAhead));
      if (k + kBytesAhead < count_) store_->prefetch_bytes(nth(k + kBytesAhead));
      edit.length = store_->length(i);
      edit.old_bytes = store_->old_bytes(i);
      edit.new_bytes = store_->new_bytes(i);
      return i;
    }
    lua_rawgeti(L_, olds_, i);
    lua_rawgeti(L_, news_, i);
    edit.old_bytes = lua_tolstring(L_, -2, &edit.length);
    edit.new_bytes = lua_tostring(L_, -1);
    lua_pop(L_, 2);
    return i;
  }

  // Edit number i (1-based, patch order). Only strings already in the
  // tables: their bytes stay alive after they leave the stack.
  bool read(int64_t i, Edit& edit) const {
    if (store_ != nullptr) {
      if (i > store_->count()) return false;
      edit.offset = store_->offset(i);
      edit.length = store_->length(i);
      edit.old_bytes = store_->old_bytes(i);
      edit.new_bytes = store_->new_bytes(i);
      return edit.offset >= 0;
    }
    lua_rawgeti(L_, offsets_, i);
    lua_rawgeti(L_, olds_, i);
    lua_rawgeti(L_, news_, i);
    int is_integer = 0;
    edit.offset = lua_tointegerx(L_, -3, &is_integer);
    size_t old_length = 0;
    size_t new_length = 0;
    edit.old_bytes = lua_type(L_, -2) == LUA_TSTRING ? lua_tolstring(L_, -2, &old_length) : nullptr;
    edit.new_bytes = lua_type(L_, -1) == LUA_TSTRING ? lua_tolstring(L_, -1, &new_length) : nullptr;
    edit.length = old_length;
    lua_pop(L_, 3);
    return is_integer && edit.offset >= 0 && edit.old_bytes != nullptr &&
           edit.new_bytes != nullptr && old_length == new_length;
  }

 private:
  lua_State* L_;
  int offsets_, olds_, news_;
  int64_t count_;
  const PatchEdits* store_;  // the edits, when they come as one list rather than three tables
  bool ordered_ = true;
  bool keyed_ = false;  // in file order through the sorted keys
  int64_t largest_end_ = 0;
  int64_t total_bytes_ = 0;
  static constexpr int kIndexBits = 24;
  static constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
  std::vector<uint64_t>& keys_ = sorted_keys().keys;  // offset << kIndexBits | number - 1
  std::vector<int64_t> file_offsets_;
  std::vector<uint32_t> order_;
};

// A run of edits in file order that overlap one another (each begins before
// the furthest end of those before it), with the bytes the patch leaves over
// their span: for each byte, the new and the old byte of the last edit in
// patch order that covers it. A lone edit, the common case, keeps its own.
class Cluster {
 public:
  // Gathers the cluster that begins with the k-th edit in file order; gives
  // the place in file order after it.
  int64_t gather(const EditList& edits, int64_t k) {
    members_.clear();
    Edit first;
    members_.push_back(Member{edits.read_nth(k, first), first});
    start_ = first.offset;
    end_ = first.end();
    for (++k; k < edits.count() && edits.offset_of_nth(k) < end_; ++k) {
      Edit next;
      members_.push_back(Member{edits.read_nth(k, next), next});
      end_ = std::max(end_, next.end());
    }
    if (members_.size() == 1) {
      new_ = first.new_bytes;
      old_ = first.old_bytes;
    } else {
      // The edits laid over one another in patch order: the later one's bytes remain.
      std::vector<Member> by_patch = members_;
      std::sort(by_patch.begin(), by_patch.end(),
                [](const Member& a, const Member& b) { return a.number < b.number; });
      new_buffer_.assign(static_cast<size_t>(end_ - start_), '\0');
      old_buffer_.assign(static_cast<size_t>(end_ - start_), '\0');
      for (const Member& member : by_patch) {
        const auto at = static_cast<size_t>(member.edit.offset - start_);
        std::memcpy(&new_buffer_[at], member.edit.new_bytes, member.edit.length);
        std::memcpy(&old_buffer_[at], member.edit.old_bytes, member.edit.length);
      }
      new_ = new_buffer_.data();
      old_ = old_buffer_.data();
    }
    return k;
  }

  struct Member {
    int64_t number;  // in patch order, 1-based
    Edit edit;
  };
  const std::vector<Member>& members() const { return members_; }
  int64_t start() const { return start_; }
  int64_t end() const { return end_; }
  // What the patch leaves over the span, and the old bytes it would restore.
  const char* left_new() const { return new_; }
  const char* left_old() const { return old_; }
  // Hands over the buffer of an overlapping cluster, so that it outlives the
  // next gather (its bytes wait in a batch of writes).
  std::string take(bool old) { return std::move(old ? old_buffer_ : new_buffer_); }
  bool overlapping() const { return members_.size() > 1; }

 private:
  std::vector<Member> members_;
  int64_t start_ = 0;
  int64_t end_ = 0;
  const char* new_ = nullptr;
  const char* old_ = nullptr;
  std::string new_buffer_;
  std::string old_buffer_;
};

// Reads a file in ascending order of offset, a block at a time.
class BlockReader {
 public:
  BlockReader(Files& fs, FileHandle file) : fs_(fs), file_(file) {}

  // The bytes at [offset, offset + length), as many as the file gives;
  // `available` receives their count. With `ahead`, a whole block is read
  // for the edits that follow close by; without, only these bytes (edits far
  // apart, as in a large sparse image, each cost a short read).
  const char* bytes(int64_t offset, size_t length, size_t& available, bool ahead) {
    if (offset < start_ ||
        offset + static_cast<int64_t>(length) > start_ + static_cast<int64_t>(held_)) {
      const size_t want = ahead ? std::max(length, kReadBlock) : length;
      if (block_.size() < want) block_.resize(want);
      start_ = offset;
      held_ = 0;
      if (fs_.set_file_pointer(file_, offset, MoveMethod::kBegin) == offset) {
        while (held_ < want) {
          uint32_t done = 0;
          const auto part = static_cast<uint32_t>(std::min<size_t>(want - held_, 1u << 30));
          if (!fs_.read_file(file_, block_.data() + held_, part, done) || done == 0) break;
          held_ += done;
        }
      }
    }
    const auto from = static_cast<size_t>(offset - start_);
    available = held_ > from ? std::min(length, held_ - from) : 0;
    return block_.data() + from;
  }

 private:
  Files& fs_;
  FileHandle file_;
  std::vector<char> block_;
  int64_t start_ = 0;
  size_t held_ = 0;
};

// The state byte of one edit (see check_edits).
char edit_state(const char* found, size_t available, const char* expected, const char* written,
                size_t length) {
  if (available < length) return 0;
  const bool holds_expected = std::memcmp(found, expected, length) == 0;
  const bool holds_written = std::memcmp(found, written, length) == 0;
  if (holds_expected || holds_written)
    return static_cast<char>((holds_expected ? 1 : 0) | (holds_written ? 2 : 0));
  for (size_t i = 0; i < length; ++i)
    if (found[i] != expected[i] && found[i] != written[i]) return 0;
  return 4;
}

bool check_arguments(lua_State* L, FileHandle& file, int64_t& count, bool& reverse) {
  file = check_int32(L, 1);
  if (to_patch_edits(L, 2) == nullptr) {
    check_table(L, 2);
    check_table(L, 3);
    check_table(L, 4);
  }
  count = check_int64(L, 5);
  reverse = lua_toboolean(L, 6) != 0;
  return count >= 0;
}

// The states of every edit, or false.
bool states_of(lua_State* L, FileHandle file, int64_t count, bool reverse, std::string& states) {
  EditList edits(L, 2, 3, 4, count);
  if (!edits.prepare()) return false;
  states.assign(static_cast<size_t>(count), '\0');
  BlockReader reader(files(), file);
  Cluster cluster;
  for (int64_t k = 0; k < count;) {
    report_progress("Checking", k, count);
    k = cluster.gather(edits, k);
    const bool near =
        k < count && edits.offset_of_nth(k) - cluster.end() < static_cast<int64_t>(kReadBlock);
    for (const Cluster::Member& member : cluster.members()) {
      const Edit& edit = member.edit;
      const auto at = static_cast<size_t>(edit.offset - cluster.start());
      size_t available = 0;
      const char* found =
          reader.bytes(edit.offset, edit.length, available, near || cluster.overlapping());
      const char* expected = reverse ? cluster.left_new() + at : edit.old_bytes;
      const char* written = reverse ? cluster.left_old() + at : cluster.left_new() + at;
      states[static_cast<size_t>(member.number - 1)] =
          edit_state(found, available, expected, written, edit.length);
    }
  }
  return true;
}

enum class Outcome { kWritten, kLimit, kShort, kFailed };

Outcome write_all(lua_State* L, FileHandle file, int64_t count, bool reverse, int64_t size) {
  EditList edits(L, 2, 3, 4, count);
  Files& fs = files();
  OpenFile* record = handle_records().find(file);
  if (record == nullptr || !record->writable || !edits.prepare() || edits.largest_end() > size)
    return Outcome::kFailed;
  // A write past the file-size limit would fail, and a store through a
  // mapping would pass it: refused before anything is written, whatever the
  // road.
  if (edits.largest_end() > fs.write_limit()) return Outcome::kLimit;
  const int64_t now = fs.get_file_size(file);
  if (now == kInvalidFileSize) return Outcome::kFailed;
  if (now < size) return Outcome::kShort;
  record->wrote = true;  // from the first piece on, the close must flush
  std::vector<WritePiece> batch;
  batch.reserve(std::min<int64_t>(count, kBatch));
  // The bytes of overlapping edits in the batch; a deque never moves them
  // (a short string's bytes live inside it).
  std::deque<std::string> held;
  bool wrote = false;
  Cluster cluster;
  for (int64_t k = 0; k < count;) {
    k = cluster.gather(edits, k);
    const char* bytes = reverse ? cluster.left_old() : cluster.left_new();
    if (cluster.overlapping()) {
      held.push_back(cluster.take(reverse));
      bytes = held.back().data();
    }
    batch.push_back(
        WritePiece{cluster.start(), bytes, static_cast<size_t>(cluster.end() - cluster.start())});
    if (batch.size() == kBatch || k == count) {
      const PiecesWritten result = fs.write_pieces(file, batch.data(), batch.size(), size);
      if (result == PiecesWritten::kNone && !wrote) return Outcome::kShort;
      if (result != PiecesWritten::kAll) return Outcome::kFailed;
      wrote = true;
      batch.clear();
      held.clear();
      report_progress("Writing", k, count);
    }
  }
  forget_sorted_keys();
  return fs.get_file_size(file) < size ? Outcome::kFailed : Outcome::kWritten;
}

}  // namespace

void set_edit_progress(EditProgress report) { edit_progress = report; }

int check_edits(lua_State* L) {
  FileHandle file = kInvalidHandle;
  int64_t count = 0;
  bool reverse = false;
  if (!check_arguments(L, file, count, reverse)) return push_nil(L);
  std::string states;
  if (!states_of(L, file, count, reverse, states)) return push_nil(L);
  lua_pushlstring(L, states.data(), states.size());
  return 1;
}

int write_edits(lua_State* L) {
  FileHandle file = kInvalidHandle;
  int64_t count = 0;
  bool reverse = false;
  if (!check_arguments(L, file, count, reverse)) return push_nil(L);
  const int64_t size = check_int64(L, 7);
  switch (write_all(L, file, count, reverse, size)) {
    case Outcome::kWritten:
      lua_pushboolean(L, 1);
      return 1;
    case Outcome::kLimit:
      lua_pushnil(L);
      lua_pushliteral(L, "limit");
      return 2;
    case Outcome::kShort:
      lua_pushnil(L);
      lua_pushliteral(L, "short");
      return 2;
    case Outcome::kFailed:
      break;
  }
  lua_pushnil(L);
  lua_pushliteral(L, "failed");
  return 2;
}

}  // namespace kv
