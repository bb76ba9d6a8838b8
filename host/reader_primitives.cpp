// Helpers for the patch reader's common case, where a pattern match per
// digit would cost most of the reading.
//
//   plain(text, p, ended, size, offsets, olds, news, n)  the patch reader's common case: the
//                                edits of plain digits, each on a line after the one before (a
//                                remark after the data passed with the rest of its line), as a
//                                listing writes them, from position p of the patch text on (see
//                                script/patch_reader.lua, NEXT_PLAIN_EDIT); each is checked
//                                against the file's size and kept at offsets/olds/news[n + 1...].
//                                Gives the position where the first text that is not such an
//                                edit starts, and the new count; nil, the line that refuses an
//                                edit and the position where its offset begins. Whatever it
//                                stops at is left to the script, also every edit that the
//                                script refuses as mistyped or cut.
//                                The edits may go into a list of `edits()` given in place of
//                                offsets (olds and news then nil)
//   stream(h, text, p, ended, size, list)  plain's work, for a list, going on past the end of
//                                the text by reading the open patch file h itself, so that a
//                                listing's many edits are read without a string of the
//                                engine per piece. Gives what plain gives, while it read
//                                nothing more; once it read: 1, the count, the text from
//                                where it stopped on (a line break, or after the last data
//                                at the end of the file), the count of line ends passed from
//                                p to there, the bytes read, whether the file ended, whether
//                                a read failed, and whether the new text begins past p. It
//                                reads at most a few tens of megabytes a call, so that the
//                                script can show its progress, and hands an edit longer
//                                than a few megabytes, and long runs of anything else, to
//                                the script.
//   edits()                      a new, empty compact list of a patch's edits
//                                (lib/f/patch_edits.h), which check and put take in place of
//                                the offsets table
//   keep(list, offset, old, new)  adds an edit to the list
//   columns(list)                three tables that read the list as the script reads a
//                                patch's edits: offsets, olds and news, each entry looked up
//                                when it is read
//   lines(text, i, j)            the count of line ends (LF, CR, or CR LF as one) from position
//                                i to j; a CR at j is left out when a LF follows it
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/plain_edit_scan.h"
#include "host/primitive_groups.h"
#include "lib/arguments.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"
#include "lib/f/patch_edits.h"

namespace kv {
namespace {

// The patch text read at a time past the script's text, and the most read
// in one call.
constexpr uint32_t kStreamPiece = 1u << 18;
constexpr size_t kStreamBudget = size_t{64} << 20;

// Whether a run that stopped for more text with `held` bytes from its last
// line on is carried on to the next read. An edit's digits are, up to 16 MiB
// (an edit of 4 MiB); anything else (blanks, an offset, a remark) only while
// short, as the script keeps a long run of those in far less memory.
bool carried_on(const PlainRun& run, size_t held) {
  constexpr size_t kLongestData = size_t{16} << 20;
  constexpr size_t kLongestOther = size_t{64} << 10;
  return run.why == PlainStop::kMoreText && held <= (run.in_data ? kLongestData : kLongestOther);
}

// Edits kept in the compact list, their bytes decoded in place.
class ListSink final : public PlainEditSink {
 public:
  explicit ListSink(PatchEdits& list) : list_(list) {}
  char* room(int64_t offset, size_t length) override { return list_.add_room(offset, length); }

 private:
  PatchEdits& list_;
};

// Edits kept in the script's three tables at stack indices 5, 6 and 7.
class TableSink final : public PlainEditSink {
 public:
  TableSink(lua_State* L, int64_t n) : L_(L), n_(n) {}
  char* room(int64_t offset, size_t length) override {
    offset_ = offset;
    length_ = length;
    bytes_.resize(2 * length);
    return bytes_.data();
  }
  void kept() override {
    ++n_;
    lua_pushinteger(L_, offset_);
    lua_rawseti(L_, 5, n_);
    lua_pushlstring(L_, bytes_.data(), length_);
    lua_rawseti(L_, 6, n_);
    lua_pushlstring(L_, bytes_.data() + length_, length_);
    lua_rawseti(L_, 7, n_);
  }
  int64_t count() const { return n_; }

 private:
  lua_State* L_;
  int64_t n_;
  int64_t offset_ = 0;
  size_t length_ = 0;
  std::string bytes_;
};

int push_refusal(lua_State* L, const PlainRun& run) {
  lua_pushnil(L);
  lua_pushstring(L, run.refusal);
  push_whole(L, static_cast<int64_t>(run.refused_at) + 1);
  return 3;
}

size_t check_position(lua_State* L, int index) {
  return static_cast<size_t>(std::max<int64_t>(check_int64(L, index), 1) - 1);
}

int plain_edits(lua_State* L) {
  size_t length = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(check_string(L, 1, &length));
  const size_t p = check_position(L, 2);
  const bool ended = lua_toboolean(L, 3) != 0;
  const int64_t size = check_int64(L, 4);
  PatchEdits* list = to_patch_edits(L, 5);
  if (list == nullptr) {
    check_table(L, 5);
    check_table(L, 6);
    check_table(L, 7);
  }
  const int64_t n = check_int64(L, 8);
  PlainRun run;
  int64_t count = n;
  if (list != nullptr) {
    ListSink sink(*list);
    run = scan_plain_edits(text, length, p, ended, false, size, sink);
    count = list->count();
  } else {
    TableSink sink(L, n);
    run = scan_plain_edits(text, length, p, ended, false, size, sink);
    count = sink.count();
  }
  if (run.why == PlainStop::kRefused) return push_refusal(L, run);
  push_whole(L, static_cast<int64_t>(run.stop) + 1);
  push_whole(L, count);
  return 2;
}

PatchEdits& check_edits_list(lua_State* L, int index) {
  PatchEdits* list = to_patch_edits(L, index);
  if (list == nullptr) luaL_typeerror(L, index, "edit list");
  return *list;
}

int stream_edits(lua_State* L) {
  const FileHandle file = check_int32(L, 1);
  size_t length = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(check_string(L, 2, &length));
  const size_t p = std::min(check_position(L, 3), length);
  const bool ended = lua_toboolean(L, 4) != 0;
  const int64_t size = check_int64(L, 5);
  PatchEdits& list = check_edits_list(L, 6);
  ListSink sink(list);
  // First the text in hand, as plain reads it, but whole lines only.
  PlainRun run = scan_plain_edits(text, length, p, ended, true, size, sink);
  if (run.why == PlainStop::kRefused) return push_refusal(L, run);
  if (!carried_on(run, length - run.stop)) {
    push_whole(L, static_cast<int64_t>(run.stop) + 1);
    push_whole(L, list.count());
    return 2;
  }
  // Then on in a buffer of its own: the line the text ends in, and more of the
  // file after it, until text that is no such edit, the end of the file, a
  // long line or the most read in one call.
  int64_t lines = count_line_ends(reinterpret_cast<const char*>(text + p),
                                  reinterpret_cast<const char*>(text + run.stop),
                                  reinterpret_cast<const char*>(text + length));
  bool moved = run.stop > p;
  // The buffer is not cleared on growing: each read fills what it adds.
  size_t held = length - run.stop;
  size_t capacity = held + kStreamPiece;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity]);
  std::memcpy(buffer.get(), text + run.stop, held);
  Files& fs = files();
  size_t read = 0;
  bool file_ended = false;
  bool failed = false;
  while (carried_on(run, held) && read < kStreamBudget) {
    if (capacity - held < kStreamPiece) {
      capacity = std::max(2 * capacity, held + kStreamPiece);
      std::unique_ptr<unsigned char[]> larger(new unsigned char[capacity]);
      std::memcpy(larger.get(), buffer.get(), held);
      buffer = std::move(larger);
    }
    uint32_t got = 0;
    failed = !fs.read_file(file, buffer.get() + held, kStreamPiece, got);
    held += got;
    read += got;
    if (failed) break;
    file_ended = got < kStreamPiece;
    // A refused edit stops the run at its line, where the script reads it
    // again and says where it stands.
    run = scan_plain_edits(buffer.get(), held, 0, file_ended, true, size, sink);
    const auto* start = reinterpret_cast<const char*>(buffer.get());
    lines += count_line_ends(start, start + run.stop, start + held);
    std::memmove(buffer.get(), buffer.get() + run.stop, held - run.stop);
    held -= run.stop;
    if (run.stop > 0) moved = true;
  }
  if (read > 0) handle_records().moved(file, false);
  push_whole(L, 1);
  push_whole(L, list.count());
  lua_pushlstring(L, reinterpret_cast<const char*>(buffer.get()), held);
  push_whole(L, lines);
  push_whole(L, static_cast<int64_t>(read));
  lua_pushboolean(L, file_ended);
  lua_pushboolean(L, failed);
  lua_pushboolean(L, moved);
  return 8;
}

int new_edits(lua_State* L) {
  push_patch_edits(L);
  return 1;
}

int keep_edit(lua_State* L) {
  PatchEdits& list = check_edits_list(L, 1);
  const int64_t offset = check_int64(L, 2);
  size_t old_length = 0;
  size_t new_length = 0;
  const char* old_bytes = check_string(L, 3, &old_length);
  const char* new_bytes = check_string(L, 4, &new_length);
  if (old_length != new_length) luaL_argerror(L, 4, "not the old data's length");
  list.add(offset, old_bytes, new_bytes, old_length);
  return 0;
}

// The __index of a column: upvalue 1 is the list, upvalue 2 the column
// (0 offsets, 1 olds, 2 news).
int column_entry(lua_State* L) {
  const PatchEdits& list = check_edits_list(L, lua_upvalueindex(1));
  const lua_Integer column = lua_tointeger(L, lua_upvalueindex(2));
  int is_integer = 0;
  const lua_Integer i = lua_tointegerx(L, 2, &is_integer);
  if (!is_integer || i < 1 || i > list.count()) return push_nil(L);
  if (column == 0) {
    push_whole(L, list.offset(i));
  } else {
    lua_pushlstring(L, column == 1 ? list.old_bytes(i) : list.new_bytes(i), list.length(i));
  }
  return 1;
}

int edit_columns(lua_State* L) {
  check_edits_list(L, 1);
  for (int column = 0; column < 3; ++column) {
    lua_createtable(L, 0, 0);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, column);
    lua_pushcclosure(L, column_entry, 2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
  }
  return 3;
}

int line_ends(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  const int64_t first = std::max<int64_t>(check_int64(L, 2), 1);
  const int64_t last = std::min<int64_t>(check_int64(L, 3), static_cast<int64_t>(length));
  if (last < first) {
    push_whole(L, 0);
    return 1;
  }
  // A LF always counts; a CR only when no LF follows it (past j too).
  push_whole(L, count_line_ends(text + first - 1, text + last, text + length));
  return 1;
}

}  // namespace

void add_reader_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"plain", plain_edits}, {"edits", new_edits}, {"keep", keep_edit},
      {"columns", edit_columns}, {"lines", line_ends}, {"stream", stream_edits},
      {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
