// Helpers for the tool script's inner loops over two blocks of bytes, where a
// script loop would cost a call or a short string per byte. Positions are
// 1-based as in the engine's string functions; a scan covers the common
// length of the two strings.
//
//   differ(s1, s2 [, from])      first position from `from` on where the bytes differ, or nil
//   agree(s1, s2 [, from])       first position from `from` on where the bytes agree, or nil
//   runs(s1, s2, base [, from [, text]])  the listing lines of the runs of differing bytes
//                                from `from` on that end before the common end (offsets are
//                                base + position - 1), each ended by its bytes as text when
//                                `text` is true (see TextPart in script/shared.lua), and the
//                                position where a run reaching that end starts, or nil
//   skip(h1, h2, limit)          reads two open files (`f.acc` handles) on from their current
//                                positions while their bytes agree, at most `limit` bytes;
//                                leaves both just after the agreeing bytes and gives their
//                                count. It stops early, there too, where a file gives no more
//                                bytes or a read fails. Where both files have a hole (a sparse
//                                file's unstored zeros) it passes on without reading.
//   check(h, offsets, olds, news, count, reverse)  what the file holds at each edit of a
//                                patch, one byte an edit (see lib/f/edit_writes.h)
//   put(h, offsets, olds, news, count, reverse, size)  a patch's writes (see
//                                lib/f/edit_writes.h)
//   patching()                   the run patches a file: its status follows the file's
//                                outcome, also when the output cannot be written
//   plain(text, p, ended, size, offsets, olds, news, n)  the patch reader's common case: the
//                                edits of plain digits, each on a line after the one before (a
//                                remark after the data passed with the rest of its line), as a
//                                listing writes them, from position p of the patch text on (see
//                                script/patch_reader.lua, NEXT_PLAIN_EDIT); each is checked
//                                against the file's size and kept at offsets/olds/news[n + 1...].
//                                Gives the position where the first text that is not such an
//                                edit starts, and the new count; nil, the line that refuses an
//                                edit and the position where its offset begins. Whatever it
//                                stops at is left to the script
//   lines(text, i, j)            the count of line ends (LF, CR, or CR LF as one) from position
//                                i to j; a CR at j is left out when a LF follows it
//   progress(label, done, total [, listing])  the progress line of long work (see
//                                host/progress.h): a new label or total starts a stretch,
//                                `done` bytes of it are done; skip adds the bytes it passes.
//                                progress() ends it and erases the line
//   tell(text)                   a failure's lines, which the script has written to standard
//                                output, shown on standard error too, in the colour set for
//                                them, when standard output goes elsewhere than the terminal
//                                that standard error shows: so a person sees them also when
//                                the output goes to a file. Nothing otherwise
//   pager()                      true when the help pages as on a Linux terminal (by its
//                                height; q and Esc end it; Ctrl+C ends the program), nil
//                                where the console's own paging holds (see platform/keyboard.h)
//   interrupt()                  ends the program as Ctrl+C does; for a key read as Ctrl+C
//   share(name), input()         a patch file's handle, opened for reading under a shared lock,
//                                or on standard input (see host/patch_inputs.h)
//   version                      the program's version, as the build names it ("2.0")
//   kind(name)                   what a name leads to, without opening it: "file" and its size
//                                (also 2 GiB or more), "folder", "other" (a device, a pipe, a
//                                socket, a /proc file), or nil when it leads to nothing
#include "host/tool_primitives.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/patch_inputs.h"
#include "host/progress.h"
#include "lib/arguments.h"
#include "lib/f/edit_writes.h"
#include "lib/f/file_access.h"
#include "host/runner.h"
#include "lib/c/console_state.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/status_line.h"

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
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  size_t open = pair.common;  // where a run reaching the end starts
  while (p < pair.common) {
    const size_t start = first_difference(pair.one, pair.two, p, pair.common);
    if (start == pair.common) break;
    const size_t stop = first_agreement(pair.one, pair.two, start + 1, pair.common);
    if (stop == pair.common) {
      open = start;
      break;
    }
    add_run_line(&buffer, static_cast<uint64_t>(base + static_cast<int64_t>(start)),
                 pair.one + start, pair.two + start, stop - start, text);
    p = stop + 1;
  }
  luaL_pushresult(&buffer);
  push_position_or_nil(L, open, pair.common);
  return 2;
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
        const int64_t zeros = std::min({extent1.end - start1 - count, extent2.end - start2 - count,
                                        limit - count});
        if (fs.set_file_pointer(file1, zeros, MoveMethod::kCurrent) == kInvalidSetFilePointer ||
            fs.set_file_pointer(file2, zeros, MoveMethod::kCurrent) == kInvalidSetFilePointer) {
          fs.set_file_pointer(file1, start1 + count, MoveMethod::kBegin);
          fs.set_file_pointer(file2, start2 + count, MoveMethod::kBegin);
          break;
        }
        count += zeros;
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

// The patch reader's fast road (see the table above): the same edits, in
// the same order, that the script's pattern NEXT_PLAIN_EDIT and its checks
// would keep, found without a pattern match per digit.
// The value of each hexadecimal digit by its byte; -1 for other bytes.
struct DigitValues {
  int8_t of[256];
  constexpr DigitValues() : of() {
    for (int c = 0; c < 256; ++c) of[c] = -1;
    for (int d = 0; d < 10; ++d) of['0' + d] = static_cast<int8_t>(d);
    for (int d = 0; d < 6; ++d) {
      of['A' + d] = static_cast<int8_t>(10 + d);
      of['a' + d] = static_cast<int8_t>(10 + d);
    }
  }
};
constexpr DigitValues kDigitValues;

bool is_hex_digit(unsigned char c) { return kDigitValues.of[c] >= 0; }

int digit_value(unsigned char c) { return kDigitValues.of[c]; }

// The C locale's white space, as the script's %s.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t skip_hex(const unsigned char* text, size_t p, size_t end) {
  while (p < end && is_hex_digit(text[p])) ++p;
  return p;
}

size_t skip_space(const unsigned char* text, size_t p, size_t end) {
  while (p < end && is_space(text[p])) ++p;
  return p;
}

// The offset of the digits in [first, stop), by value; sixteen or more that
// matter lie past the end of any file and give the largest integer.
int64_t offset_value(const unsigned char* text, size_t first, size_t stop) {
  while (first < stop && text[first] == '0') ++first;
  if (stop - first > 15) return INT64_MAX;
  int64_t value = 0;
  for (size_t i = first; i < stop; ++i) value = value * 16 + digit_value(text[i]);
  return value;
}

// The bytes of the digits in [first, stop), paired from the end: with an odd
// count the first digit makes a byte by itself.
void push_digit_bytes(lua_State* L, const unsigned char* text, size_t first, size_t stop,
                      std::string& scratch) {
  const size_t count = stop - first;
  scratch.resize((count + 1) / 2);
  size_t out = 0;
  size_t i = first;
  if (count % 2 == 1) scratch[out++] = static_cast<char>(digit_value(text[i++]));
  for (; i < stop; i += 2)
    scratch[out++] = static_cast<char>(digit_value(text[i]) * 16 + digit_value(text[i + 1]));
  lua_pushlstring(L, scratch.data(), scratch.size());
}

int plain_edits(lua_State* L) {
  size_t length = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(check_string(L, 1, &length));
  size_t p = static_cast<size_t>(std::max<int64_t>(check_int64(L, 2), 1) - 1);
  const bool ended = lua_toboolean(L, 3) != 0;
  const int64_t size = check_int64(L, 4);
  check_table(L, 5);
  check_table(L, 6);
  check_table(L, 7);
  int64_t n = check_int64(L, 8);
  std::string scratch;
  while (p < length && (text[p] == '\r' || text[p] == '\n')) {
    size_t q = p;
    while (q < length && (text[q] == '\r' || text[q] == '\n')) ++q;
    while (q < length && (text[q] == ' ' || text[q] == '\t')) ++q;
    const size_t o1 = q;
    const size_t o2 = skip_hex(text, o1, length);
    if (o2 - o1 < 8 || o2 >= length || text[o2] != ':') break;
    const size_t d1 = skip_space(text, o2 + 1, length);
    if (d1 == o2 + 1) break;
    const size_t d2 = skip_hex(text, d1, length);
    if (d2 == d1) break;
    const size_t e1 = skip_space(text, d2, length);
    if (e1 == d2) break;
    const size_t e2 = skip_hex(text, e1, length);
    if (e2 == e1) break;
    // Data that reach the end of the text may go on in the next piece, and a
    // quote after them carries them on: both are the script's to read.
    if (e2 == length ? !ended : text[e2] == '"') break;
    const int64_t offset = offset_value(text, o1, o2);
    const auto old_length = static_cast<int64_t>((d2 - d1 + 1) / 2);
    if (old_length != static_cast<int64_t>((e2 - e1 + 1) / 2)) {
      lua_pushnil(L);
      lua_pushliteral(L, "Patch edit data length does not match!\n");
      push_whole(L, static_cast<int64_t>(o1) + 1);
      return 3;
    }
    if (old_length > size - offset) {
      lua_pushnil(L);
      lua_pushliteral(L, "Patch edit data goes past end of file!\n");
      push_whole(L, static_cast<int64_t>(o1) + 1);
      return 3;
    }
    ++n;
    lua_pushinteger(L, offset);
    lua_rawseti(L, 5, n);
    push_digit_bytes(L, text, d1, d2, scratch);
    lua_rawseti(L, 6, n);
    push_digit_bytes(L, text, e1, e2, scratch);
    lua_rawseti(L, 7, n);
    // The rest of the line is a remark, as a listing with text writes one:
    // passed when the line ends within the text, else left to the script.
    size_t end = e2;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    p = end < length ? end : e2;
    if (end == length) break;
  }
  push_whole(L, static_cast<int64_t>(p) + 1);
  push_whole(L, n);
  return 2;
}

int line_ends(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  const int64_t first = std::max<int64_t>(check_int64(L, 2), 1);
  const int64_t last = std::min<int64_t>(check_int64(L, 3), static_cast<int64_t>(length));
  int64_t count = 0;
  for (int64_t k = first - 1; k < last; ++k) {
    if (text[k] == '\n') ++count;
    // A CR LF pair is counted at its LF, also when that lies past j.
    if (text[k] == '\r' && !(static_cast<size_t>(k) + 1 < length && text[k + 1] == '\n')) ++count;
  }
  push_whole(L, count);
  return 1;
}

// The check's and the writes' reports, on the same line.
void show_edit_progress(const char* label, int64_t done, int64_t total) {
  Progress& line = progress();
  if (!line.runs(label, total)) line.begin(label, total, false);
  line.reach(done);
}

int show_progress(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    progress().end();
    return 0;
  }
  size_t length = 0;
  const char* label = check_string(L, 1, &length);
  const int64_t done = check_int64(L, 2);
  const int64_t total = check_int64(L, 3);
  const bool listing = lua_toboolean(L, 4) != 0;
  Progress& line = progress();
  if (!line.runs(std::string(label, length), total)) line.begin(std::string(label, length), total, listing);
  line.reach(done);
  return 0;
}

int patching(lua_State*) {
  survive_closed_pipe();
  keep_status_when_output_fails();
  return 0;
}

int tell(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  if (standard_output_is_terminal() || !error_output_is_terminal()) return 0;
  progress().hide();  // the progress line on standard error goes first, as before any line
  write_error_lines(std::string(text, length), console_state().text_attribute, status_colours_wanted());
  return 0;
}

int pager(lua_State* L) {
  if (!terminal_paging()) return push_nil(L);
  lua_pushboolean(L, 1);
  return 1;
}

int interrupt(lua_State*) { end_as_interrupted(); }

int kind(lua_State* L) {
  const char* name = check_name(L, 1);
  if (name == nullptr) return push_nil(L);
  int64_t size = 0;
  switch (files().entry_kind(name, size)) {
    case EntryKind::kFile:
      lua_pushliteral(L, "file");
      push_whole(L, size);
      return 2;
    case EntryKind::kFolder:
      lua_pushliteral(L, "folder");
      return 1;
    case EntryKind::kOther:
      lua_pushliteral(L, "other");
      return 1;
    case EntryKind::kNothing:
      break;
  }
  return push_nil(L);
}

const luaL_Reg kPrimitives[] = {
    {"differ", differ},   {"agree", agree}, {"runs", runs},     {"skip", skip},
    {"put", write_edits}, {"kind", kind},   {"check", check_edits}, {"patching", patching},
    {"progress", show_progress}, {"plain", plain_edits}, {"lines", line_ends},
    {"tell", tell}, {"pager", pager}, {"interrupt", interrupt},
    {"share", open_shared_file}, {"input", open_standard_input}, {nullptr, nullptr},
};

}  // namespace

int push_tool_primitives(lua_State* L) {
  // The tool's data are a patch's edits, kept for the whole run, and large
  // pieces of text that die young: a generational collector passes over the
  // edits once they are old instead of in every cycle.
  lua_gc(L, LUA_GCGEN, 0, 0);
  set_edit_progress(show_edit_progress);
  luaL_newlib(L, kPrimitives);
  lua_pushliteral(L, KELVADOR_VERSION);
  lua_setfield(L, -2, "version");
  return 1;
}

}  // namespace kv
