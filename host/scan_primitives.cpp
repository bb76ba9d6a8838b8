// Helpers for the listing's inner loops over two blocks of bytes, where a
// script loop would cost a call or a short string per byte. Positions are
// 1-based as in the engine's string functions; a scan covers the common
// length of the two strings.
//
//   differ(s1, s2 [, from])      first position from `from` on where the bytes differ, or nil
//   agree(s1, s2 [, from])       first position from `from` on where the bytes agree, or nil
//   runs(s1, s2, base [, from [, text [, sum [, limit]]]])  the listing lines of the runs of
//                                differing bytes from `from` on that end before the common end
//                                (offsets are base + position - 1), each ended by its bytes as
//                                text when `text` is true (see TextPart in script/shared.lua);
//                                the position where a run reaching that end starts, or nil; the
//                                edit checksum `sum` fed with those runs (host/edit_checksum.h)
//                                and their count. With `limit`, the lines end once they hold
//                                `limit` bytes or more, and a fifth result gives the position
//                                to go on from (nil when the scan reached the end); the
//                                position of a run reaching the end is then nil.
//   tally(s1, s2, from, to [, before])  over positions `from` to `to` (cut to the common
//                                length): how many bytes differ, how many runs of differing
//                                bytes begin there (a run that goes on from the byte before
//                                `from`, when `before` is true, is not counted again), and the
//                                positions of the first and the last differing byte, or nil
//   skip(h1, h2, limit [, hasher1, hasher2])  reads two open files (`f.acc` handles) on from
//                                their current positions while their bytes agree, at most
//                                `limit` bytes, adding them to the files' hashers;
//                                leaves both just after the agreeing bytes and gives their
//                                count. It stops early, there too, where a file gives no more
//                                bytes or a read fails. Where both files have a hole (a sparse
//                                file's unstored zeros) it passes on without reading.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "host/edit_checksum.h"
#include "host/file_hash.h"
#include "host/primitive_groups.h"
#include "host/progress.h"
#include "lib/arguments.h"
#include "lib/f/file_access.h"

namespace kv {
namespace {

constexpr uint64_t kLowBits = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr char kHexDigits[] = "0123456789ABCDEF";

uint64_t load_word(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The index within a word of the first byte whose marker bits are set.
size_t first_marked_byte(uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(marks) / 8;
  return std::countl_zero(marks) / 8;
}

// 0-based index of the first differing byte in [from, end), or `end`.
size_t first_difference(const unsigned char* x, const unsigned char* y, size_t from, size_t end) {
  // Equal stretches are the common case: the library's vector compare passes
  // them a few kilobytes at a time, and the words of the one that differs
  // are looked at one by one.
  constexpr size_t kStretch = 4096;
  size_t p = from;
  while (end - p >= kStretch && std::memcmp(x + p, y + p, kStretch) == 0) p += kStretch;
  for (; p + 8 <= end; p += 8) {
    const uint64_t marks = load_word(x + p) ^ load_word(y + p);
    if (marks != 0) return p + first_marked_byte(marks);
  }
  while (p < end && x[p] == y[p]) ++p;
  return p;
}

// 0-based index of the first agreeing byte in [from, end), or `end`.
size_t first_agreement(const unsigned char* x, const unsigned char* y, size_t from, size_t end) {
  size_t p = from;
  for (; p + 8 <= end; p += 8) {
    const uint64_t d = load_word(x + p) ^ load_word(y + p);
    // A zero byte of `d` is an agreeing pair; the lowest marked byte is exact.
    const uint64_t zeros = (d - kLowBits) & ~d & kHighBits;
    if (zeros != 0) {
      if constexpr (std::endian::native == std::endian::little) return p + first_marked_byte(zeros);
      break;  // the borrow can mark a byte above a zero: look byte by byte
    }
  }
  while (p < end && x[p] != y[p]) ++p;
  return p;
}

struct BytePair {
  const unsigned char* one;
  const unsigned char* two;
  size_t common;  // the length both strings have
};

BytePair check_pair(lua_State* L) {
  size_t length1 = 0;
  size_t length2 = 0;
  const char* one = check_string(L, 1, &length1);
  const char* two = check_string(L, 2, &length2);
  return {reinterpret_cast<const unsigned char*>(one), reinterpret_cast<const unsigned char*>(two),
          std::min(length1, length2)};
}

// The optional start position as a 0-based index; before the first byte counts as the first.
size_t check_from(lua_State* L, int arg) {
  return static_cast<size_t>(std::max<int32_t>(optional_int32(L, arg, 1), 1) - 1);
}

int push_position_or_nil(lua_State* L, size_t index, size_t end) {
  if (index < end) {
    push_whole(L, static_cast<int64_t>(index) + 1);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

char* put_hex(char* out, const unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    *out++ = kHexDigits[bytes[i] >> 4];
    *out++ = kHexDigits[bytes[i] & 15];
  }
  return out;
}

// The offset as at least eight upper-case hexadecimal digits, as "%08X" writes it.
char* put_offset(char* out, uint64_t offset) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = kHexDigits[offset & 15];
    offset >>= 4;
  } while (offset != 0);
  for (int i = count; i < 8; ++i) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Bytes 32 to 126 as themselves, every other byte as ".".
char* put_text(char* out, const unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) *out++ = bytes[i] >= 32 && bytes[i] <= 126 ? bytes[i] : '.';
  return out;
}

// One listing line: offset, the first file's bytes, the second's; runs longer
// than 32 bytes put the second file's bytes on a line of their own. With
// `text`, two spaces, the first file's bytes as text, a space and the second's.
void add_run_line(luaL_Buffer* buffer, uint64_t offset, const unsigned char* one,
                  const unsigned char* two, size_t length, bool text) {
  static constexpr char kLongSeparator[] = "\n          ";
  const size_t text_size = text ? 3 + 2 * length : 0;
  char* const start =
      luaL_prepbuffsize(buffer, 16 + 2 + 4 * length + sizeof kLongSeparator + text_size);
  char* out = put_offset(start, offset);
  *out++ = ':';
  *out++ = ' ';
  out = put_hex(out, one, length);
  if (length <= 32) {
    *out++ = ' ';
  } else {
    std::memcpy(out, kLongSeparator, sizeof kLongSeparator - 1);
    out += sizeof kLongSeparator - 1;
  }
  out = put_hex(out, two, length);
  if (text) {
    *out++ = ' ';
    *out++ = ' ';
    out = put_text(out, one, length);
    *out++ = ' ';
    out = put_text(out, two, length);
  }
  *out++ = '\n';
  luaL_addsize(buffer, static_cast<size_t>(out - start));
}

// differ and agree: the first position from arg 3 on where the pair differs,
// or agrees again; nil when there is none before the common length.
template <size_t (*find)(const unsigned char*, const unsigned char*, size_t, size_t)>
int find_in_pair(lua_State* L) {
  const BytePair pair = check_pair(L);
  const size_t from = check_from(L, 3);
  if (from >= pair.common) return push_position_or_nil(L, from, pair.common);
  return push_position_or_nil(L, find(pair.one, pair.two, from, pair.common), pair.common);
}

int differ(lua_State* L) { return find_in_pair<first_difference>(L); }

int agree(lua_State* L) { return find_in_pair<first_agreement>(L); }

int runs(lua_State* L) {
  const BytePair pair = check_pair(L);
  const int64_t base = check_int64(L, 3);
  size_t p = check_from(L, 4);
  const bool text = lua_toboolean(L, 5) != 0;
  auto sum = lua_isnoneornil(L, 6) ? kEditSumStart : static_cast<uint64_t>(check_int64(L, 6));
  // Without a limit, a block where every other byte differs gives lines of
  // eight times its size in one string; the listing asks for them in pieces
  // of bounded size instead, which the allocator serves again and again from
  // the same memory (some heaps serve every block of a megabyte or so from
  // fresh pages of the system, and pay for each page on every block).
  const bool limited = !lua_isnoneornil(L, 7);
  const size_t limit = limited ? static_cast<size_t>(std::max<int64_t>(check_int64(L, 7), 1)) : 0;
  int64_t count = 0;
  luaL_Buffer buffer;
  if (limited) {
    // Room for the limit and the line that passes it, when its run is short.
    luaL_buffinitsize(L, &buffer, limit + 256);
  } else {
    luaL_buffinit(L, &buffer);
  }
  size_t open = pair.common;    // where a run reaching the end starts
  size_t resume = pair.common;  // where the lines stopped at the limit
  while (p < pair.common) {
    if (limited && luaL_bufflen(&buffer) >= limit) {
      resume = p;
      break;
    }
    const size_t start = first_difference(pair.one, pair.two, p, pair.common);
    if (start == pair.common) break;
    const size_t stop = first_agreement(pair.one, pair.two, start + 1, pair.common);
    if (stop == pair.common) {
      open = start;
      break;
    }
    const auto offset = static_cast<uint64_t>(base + static_cast<int64_t>(start));
    add_run_line(&buffer, offset, pair.one + start, pair.two + start, stop - start, text);
    sum = edit_sum_edit(sum, offset, pair.one + start, pair.two + start, stop - start);
    ++count;
    p = stop + 1;
  }
  luaL_pushresult(&buffer);
  push_position_or_nil(L, open, pair.common);
  lua_pushinteger(L, static_cast<lua_Integer>(sum));
  push_whole(L, count);
  if (!limited) return 4;
  push_position_or_nil(L, resume, pair.common);
  return 5;
}

int tally(lua_State* L) {
  const BytePair pair = check_pair(L);
  size_t p = check_from(L, 3);
  const auto to = static_cast<size_t>(
      std::clamp<int64_t>(check_int64(L, 4), 0, static_cast<int64_t>(pair.common)));
  const bool before = lua_toboolean(L, 5) != 0;
  const size_t from = p;
  int64_t differing = 0;
  int64_t starts = 0;
  size_t first = to;
  size_t last = to;
  while (p < to) {
    const size_t start = first_difference(pair.one, pair.two, p, to);
    if (start == to) break;
    const size_t stop = first_agreement(pair.one, pair.two, start + 1, to);
    if (start != from || !before) ++starts;
    differing += static_cast<int64_t>(stop - start);
    if (first == to) first = start;
    last = stop - 1;
    p = stop;
  }
  push_whole(L, differing);
  push_whole(L, starts);
  push_position_or_nil(L, first, to);
  push_position_or_nil(L, last, to);
  return 4;
}

// The pieces `skip` reads of each file: agreeing stretches pass through
// these buffers and never become strings.
constexpr uint32_t kSkipPiece = 64 * 1024;

// What a file holds from a position on, as far as the system tells: a hole
// (zeros, stored nowhere) or data, up to `end`; unknown when `end` is -1.
struct Extent {
  bool hole = false;
  int64_t end = -1;
};

// The extent that holds `at`, asked again only once `at` has left the last one.
void update_extent(Files& fs, FileHandle file, int64_t at, Extent& extent) {
  if (at < extent.end || extent.end == INT64_MAX) return;
  if (!fs.find_extent(file, at, extent.hole, extent.end) || extent.end <= at)
    extent = {false, INT64_MAX};  // no holes known from here on: everything is read
}

int skip(lua_State* L) {
  const FileHandle file1 = check_int32(L, 1);
  const FileHandle file2 = check_int32(L, 2);
  const int64_t limit = check_int64(L, 3);
  FileHash* const hash1 = optional_file_hash(L, 4);
  FileHash* const hash2 = optional_file_hash(L, 5);
  static unsigned char* const buffers = new unsigned char[2 * kSkipPiece];
  unsigned char* const bytes1 = buffers;
  unsigned char* const bytes2 = buffers + kSkipPiece;
  Files& fs = files();
  // Where both files have a hole they agree (zeros) without being read.
  const int64_t start1 = fs.set_file_pointer(file1, 0, MoveMethod::kCurrent);
  const int64_t start2 = fs.set_file_pointer(file2, 0, MoveMethod::kCurrent);
  const bool holes_known = start1 >= 0 && start2 >= 0;
  Extent extent1;
  Extent extent2;
  int64_t count = 0;
  while (count < limit) {
    if (holes_known) {
      update_extent(fs, file1, start1 + count, extent1);
      update_extent(fs, file2, start2 + count, extent2);
      if (extent1.hole && extent2.hole) {
        const int64_t zeros =
            std::min({extent1.end - start1 - count, extent2.end - start2 - count, limit - count});
        if (fs.set_file_pointer(file1, zeros, MoveMethod::kCurrent) == kInvalidSetFilePointer ||
            fs.set_file_pointer(file2, zeros, MoveMethod::kCurrent) == kInvalidSetFilePointer) {
          fs.set_file_pointer(file1, start1 + count, MoveMethod::kBegin);
          fs.set_file_pointer(file2, start2 + count, MoveMethod::kBegin);
          break;
        }
        count += zeros;
        if (hash1) hash1->add_zeros(zeros);
        if (hash2) hash2->add_zeros(zeros);
        progress().advance(zeros);
        continue;
      }
    }
    const auto asked = static_cast<uint32_t>(std::min<int64_t>(kSkipPiece, limit - count));
    uint32_t got1 = 0;
    uint32_t got2 = 0;
    if (!fs.read_file(file1, bytes1, asked, got1)) got1 = 0;
    if (!fs.read_file(file2, bytes2, asked, got2)) got2 = 0;
    const uint32_t common = std::min(got1, got2);
    const auto agreeing = static_cast<uint32_t>(first_difference(bytes1, bytes2, 0, common));
    count += agreeing;
    if (hash1) hash1->add(bytes1, agreeing);
    if (hash2) hash2->add(bytes2, agreeing);
    progress().advance(agreeing);
    if (agreeing < asked) {
      // Back to the first byte that differs or was not given.
      fs.set_file_pointer(file1, -static_cast<int32_t>(got1 - agreeing), MoveMethod::kCurrent);
      fs.set_file_pointer(file2, -static_cast<int32_t>(got2 - agreeing), MoveMethod::kCurrent);
      break;
    }
  }
  push_whole(L, count);
  return 1;
}

}  // namespace

void add_scan_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"differ", differ}, {"agree", agree}, {"runs", runs},
                                        {"tally", tally},   {"skip", skip},   {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
