// The native helpers handed to the tool script as its main chunk's argument.
#include "host/tool_primitives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/runner.h"
#include "unit/f/temp_folder.h"

namespace kv {
namespace {

// Runs `code` with the helpers as its argument `N`; the code gives one string.
std::string with_primitives(const std::string& code) {
  const char* words[] = {"test"};
  lua_State* L = new_tool_state(1, words);
  const std::string chunk = "local N = ...\n" + code;
  std::string result;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=test", "t") != LUA_OK ||
      lua_pcall(L, push_tool_primitives(L), 1, 0) != LUA_OK || !lua_isstring(L, -1)) {
    result = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "no string");
  } else {
    result = lua_tostring(L, -1);
  }
  lua_close(L);
  return result;
}

TEST(ToolPrimitives, AreNoGlobal) {
  EXPECT_EQ(with_primitives("return format('%s %s', N ~= nil, differ or agree or runs)"),
            "true nil");
}

struct Case {
  const char* code;
  const char* expected;
};

TEST(ToolPrimitives, DifferAndAgreeStayWithinTheCommonLength) {
  const Case cases[] = {
      {"N.differ('abc', 'abc')", "nil"},
      {"N.differ('abc', 'abx')", "3"},
      {"N.differ('abc', 'xbc', 2)", "nil"},
      {"N.differ('ab', 'ab\\0')", "nil"},
      {"N.differ('abc', 'xbc', 0)", "1"},
      {"N.differ('abc', 'xbx', -7)", "1"},
      {"N.differ('abc', 'abx', 9)", "nil"},
      {"N.differ('', '')", "nil"},
      {"N.agree('abc', 'xbz')", "2"},
      {"N.agree('abc', 'xyz')", "nil"},
      {"N.agree('abc', 'xyc', 3)", "3"},
      {"N.agree('abc', 'abc', 4)", "nil"},
      {"N.agree('abcd', 'xyz')", "nil"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_primitives(std::string("return format('%s', ") + c.code + ")"), c.expected)
        << c.code;
  }
}

// Every place of one changed or one agreeing byte in strings long enough for
// the word-at-a-time scans, from every start, against a byte-by-byte scan.
TEST(ToolPrimitives, DifferAndAgreeMatchAByteScan) {
  EXPECT_EQ(with_primitives(R"(
    local wrong = 0
    local length = 75
    local same, other = string.rep('a', length), string.rep('b', length)
    for k = 1, length do
      local changed = string.sub(same, 1, k - 1) .. 'x' .. string.sub(same, k + 1)
      local agreeing = string.sub(other, 1, k - 1) .. 'a' .. string.sub(other, k + 1)
      for from = 1, length + 1 do
        local want = from <= k and k or nil
        if N.differ(same, changed, from) ~= want then wrong = wrong + 1 end
        if N.agree(same, agreeing, from) ~= want then wrong = wrong + 1 end
      end
    end
    -- Long strings: the difference on either side of the edges of the
    -- stretches that are compared whole.
    local long = string.rep('a', 10000)
    local places = {1, 4095, 4096, 4097, 8192, 8193, 9993, 10000}
    for i = 1, #places do
      local k = places[i]
      local changed = string.sub(long, 1, k - 1) .. 'x' .. string.sub(long, k + 1)
      if N.differ(long, changed) ~= k or N.differ(long, changed, k > 1 and k - 1 or 1) ~= k then
        wrong = wrong + 1
      end
    end
    return format('%d wrong', wrong))"),
            "0 wrong");
}

TEST(ToolPrimitives, RunsGivesTheClosedRunsAndWhereAnOpenOneStarts) {
  const Case cases[] = {
      {"N.runs('aXbYc', 'aXcZc', 16)", "00000012: 6259 635A\n|nil"},
      {"N.runs('abcde', 'xbxdx', 0)", "00000000: 61 78\n00000002: 63 78\n|5"},
      {"N.runs('abcde', 'xbxdx', 0, 2)", "00000002: 63 78\n|5"},
      {"N.runs('abc', 'abc', 0)", "|nil"},
      {"N.runs('ax', 'bx', 0x100000000)", "100000000: 61 62\n|nil"},
      {"N.runs('ab', 'xyz', 7)", "|1"},
      {"N.runs(string.rep('a', 32) .. '=', string.rep('b', 32) .. '=', 0)",
       "00000000: 6161616161616161616161616161616161616161616161616161616161616161 "
       "6262626262626262626262626262626262626262626262626262626262626262\n|nil"},
      {"N.runs(string.rep('a', 33) .. '=', string.rep('b', 33) .. '=', 0)",
       "00000000: 616161616161616161616161616161616161616161616161616161616161616161\n"
       "          626262626262626262626262626262626262626262626262626262626262626262\n|nil"},
      // With text: bytes 32 to 126 as themselves, others as ".".
      {"N.runs('a\\0~ =', 'b\\127\\255 =', 0, 1, true)", "00000000: 61007E 627FFF  a.~ b..\n|nil"},
      {"N.runs(string.rep('a', 33) .. '=', string.rep(' ', 33) .. '=', 0, 1, true)",
       "00000000: 616161616161616161616161616161616161616161616161616161616161616161\n"
       "          202020202020202020202020202020202020202020202020202020202020202020  "
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa " "                                 \n|nil"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_primitives(std::string("local text, open = ") + c.code +
                              "\nreturn format('%s|%s', text, open)"),
              c.expected)
        << c.code;
  }
}

// With a limit, the lines come in pieces that end once they reach it, each
// with the position to go on from; the pieces together are the whole: the
// same lines, checksum and count, and the open run's start on the last one.
TEST(ToolPrimitives, RunsWithALimitGivesTheSameLinesInPieces) {
  EXPECT_EQ(with_primitives(R"(
    -- Runs of one to four bytes at several spacings, a run open at the end.
    local one, two = {}, {}
    for k = 1, 300 do
      one[k] = 'a'
      two[k] = (k % 7 < k % 5 or k > 296) and 'b' or 'a'
    end
    one, two = a.str(one), a.str(two)
    local whole, open, sum, count = N.runs(one, two, 16, 1, true, 5)
    local wrong, limits = '', {1, 16, 17, 40, 100000}
    for i = 1, #limits do
      local limit = limits[i]
      local parts, from, pieces = {}, 1, 0
      local total, last_open, last_sum = 0, nil, 5
      while from do
        local lines, piece_open, piece_sum, found, resume =
            N.runs(one, two, 16, from, true, last_sum, limit)
        pieces = pieces + 1
        parts[pieces] = lines
        -- A piece passes the limit by its last line alone (lines of runs
        -- this short hold less than 64 bytes).
        if resume and (#lines < limit or #lines >= limit + 64) then
          wrong = wrong .. limit .. ': piece of ' .. #lines .. '; '
        end
        if resume and piece_open then wrong = wrong .. limit .. ': open before the end; ' end
        total, last_open, last_sum, from = total + found, piece_open, piece_sum, resume
      end
      if a.str(parts) ~= whole or total ~= count or last_open ~= open or last_sum ~= sum then
        wrong = wrong .. limit .. ': differs; '
      end
      if limit == 1 and pieces < count then wrong = wrong .. '1: ' .. pieces .. ' pieces; ' end
    end
    return format('%d runs, open %s; %s', count, open, wrong))"),
            "34 runs, open 297; ");
}

// skip reads past the agreeing bytes of two open files and leaves both at
// the first byte that differs, or where a file ended, or at the limit.
TEST(ToolPrimitives, SkipStopsAtADifferenceAnEndOrTheLimit) {
  testing::TempFolder folder;
  std::string one(200000, '\0');
  for (size_t k = 0; k < one.size(); ++k) one[k] = static_cast<char>(k * 7 % 251);
  std::string two = one;
  two[150000] ^= 1;
  folder.write("one.bin", one);
  folder.write("two.bin", two);
  folder.write("short.bin", one.substr(0, 70000));
  EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + R"(]]
    local h1, h2 = f.acc(D .. 'one.bin'), f.acc(D .. 'two.bin')
    f.pos(h1, 1) f.pos(h2, 1)
    local found = {}
    local function step(limit)
      found[#found + 1] = format('%d@%d,%d', N.skip(h1, h2, limit), f.pos(h1), f.pos(h2))
    end
    step(1000)      -- the limit
    step(200000)    -- the difference
    step(200000)    -- still there
    f.get(h1, 1) f.get(h2, 1)
    step(200000)    -- the end of both
    local h3 = f.acc(D .. 'short.bin')
    f.pos(h1, 1) f.pos(h3, 1)
    h2 = h3
    step(200000)    -- the end of the shorter
    step(-5)
    return a.str(found, ' '))"),
            "1000@1001,1001 149000@150001,150001 0@150001,150001 49999@200001,200001 "
            "70000@70001,70001 0@70001,70001 ");
}

// A sparse file of `size` bytes holding `bytes` at `offset` and holes
// elsewhere; with `keep`, the bytes are added to the file as it is.
void write_sparse(const std::string& path, int64_t size, int64_t offset, const std::string& bytes,
                  bool keep = false) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | (keep ? 0 : O_TRUNC), 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Over holes skip passes on without reading, and stops exactly where it
// stops when it reads: at a difference inside data, at stored zeros that
// agree with a hole, at the limit, at the end of the shorter file.
TEST(ToolPrimitives, SkipPassesHolesExactly) {
  testing::TempFolder folder;
  constexpr int64_t kMiB = 1 << 20;
  write_sparse(folder.path("x.bin"), 8 * kMiB, 4 * kMiB + 100, "X");
  write_sparse(folder.path("y.bin"), 8 * kMiB, 4 * kMiB + 100, "Y");
  // Stored zeros for the first MiB, then a hole, then a byte.
  write_sparse(folder.path("zeros.bin"), 8 * kMiB, 6 * kMiB, "Z");
  write_sparse(folder.path("stored.bin"), 8 * kMiB, 6 * kMiB, "Z");
  write_sparse(folder.path("stored.bin"), 8 * kMiB, 0, std::string(kMiB, '\0'), true);
  write_sparse(folder.path("short.bin"), 2 * kMiB, 0, "");
  EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + R"(]]
    local found = {}
    local function step(one, two, limit, from)
      local h1, h2 = f.acc(D .. one), f.acc(D .. two)
      f.pos(h1, from or 1) f.pos(h2, from or 1)
      found[#found + 1] = format('%d@%d,%d', N.skip(h1, h2, limit), f.pos(h1), f.pos(h2))
      f.acc(h1) f.acc(h2)
    end
    step('x.bin', 'y.bin', 1 << 40)            -- the difference after a hole
    step('x.bin', 'y.bin', 3 << 20)            -- the limit inside a hole
    step('x.bin', 'y.bin', 1 << 40, 4194405)   -- the difference itself
    step('x.bin', 'zeros.bin', 1 << 40)        -- a hole and data both hold zeros
    step('zeros.bin', 'stored.bin', 1 << 40)   -- stored zeros agree with a hole
    step('x.bin', 'short.bin', 1 << 40)        -- the end of the shorter
    return a.str(found, ' '))"),
            "4194404@4194405,4194405 3145728@3145729,3145729 0@4194405,4194405 "
            "4194404@4194405,4194405 8388608@8388609,8388609 2097152@2097153,2097153 ");
}

// plain keeps the edits of plain digits that follow each other line by line,
// checked as the reader checks them, and stops where the script must read on.
TEST(ToolPrimitives, PlainReadsListingEditsAndStopsAtTheRest) {
  const Case cases[] = {
      {"'\\n00000001: 41 42\\n00000002: 43 44\\n', 1, true, 16", "33 2 1:A>B 2:C>D"},
      // A remark after the data is passed with its line (a listing with
      // text); one whose line goes on past the text is the script's.
      {"'\\n00000001: 41 42 comment\\n00000002: 43 44\\n', 1, true, 16", "41 2 1:A>B 2:C>D"},
      {"'\\n00000001: 41 42  A B \"x\\r00000002: 43 44', 1, true, 16", "41 2 1:A>B 2:C>D"},
      {"'\\n00000001: 41 42  A B', 1, false, 16", "17 1 1:A>B"},
      {"'\\r\\n\\t 00000001:\\n41\\n          42', 1, true, 16", "30 1 1:A>B"},
      {"'\\n00000000: 141 242\\n', 1, true, 16", "19 1 0:\\1A>\\2B"},
      // Left to the script: a quote after the data, data that may go on in
      // the next piece, an offset of seven digits, no line break before it.
      {"'\\n00000001: 41 42\"x\"', 1, true, 16", "1 0"},
      {"'\\n00000001: 41 42', 1, false, 16", "1 0"},
      {"'\\n00000001: 41 42', 1, true, 16", "17 1 1:A>B"},
      {"'\\n0000001: 41 42\\n', 1, true, 16", "1 0"},
      {"'00000001: 41 42\\n', 1, true, 16", "1 0"},
      // Refused edits, by value at any length.
      {"'\\n00000001: 4142 43\\n', 1, true, 16", "nil Patch edit data length does not match!\\n at 2"},
      {"'\\n100000000: 00 01\\n', 1, true, 1 << 32", "nil Patch edit data goes past end of file!\\n at 2"},
      {"'\\n0000000100000000: 00 01\\n', 1, true, (1 << 32) + 1", "25 1 4294967296:\\0>\\1"},
      {"'\\nFFFFFFFFFFFFFFFF: 00 01\\n', 1, true, 1 << 62", "nil Patch edit data goes past end of file!\\n at 2"},
      // Where the refused edit's offset begins: after the edits kept and the blanks.
      {"'\\n00000001: 41 42\\r\\n \\t00000002: 4142 43\\n', 1, true, 16",
       "nil Patch edit data length does not match!\\n at 21"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(with_primitives(R"(
      local function Escaped(bytes)
        return (string.gsub(bytes, '[%z\1\2]', function(c) return '\\' .. string.byte(c) end))
      end
      local o, x, y = {}, {}, {}
      local p, n, at = N.plain()" + std::string(each.code) + R"(, o, x, y, 0)
      if not p then return 'nil ' .. string.gsub(n, '\n', '\\n') .. ' at ' .. at end
      local shown = p .. ' ' .. n
      for i = 1, n do shown = shown .. ' ' .. o[i] .. ':' .. Escaped(x[i]) .. '>' .. Escaped(y[i]) end
      return shown)"),
              each.expected)
        << each.code;
  }
}

// put writes what the patch leaves at each edit and no other byte, in any
// order of the edits, the later of two overlapping edits remaining (with
// reverse, the old bytes); it refuses (nil and why) a read-only handle, an
// edit past the size, an entry that is no string, and a file shorter than
// the size given, before writing anything.
// lines counts LF, CR and CR LF as one line end each, a pair split by j once.
TEST(ToolPrimitives, LinesCountsLineEnds) {
  const Case cases[] = {
      {"N.lines('a\\nb\\r\\nc\\rd', 1, 7)", "3"},
      {"N.lines('a\\r\\nb', 1, 2)", "0"},
      {"N.lines('a\\r\\nb', 1, 3)", "1"},
      {"N.lines('a\\r', 1, 2)", "1"},
      {"N.lines('\\n\\n\\n', 2, 9)", "2"},
      {"N.lines('abc', 3, 1)", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_primitives(std::string("return format('%d', ") + c.code + ")"), c.expected) << c.code;
  }
}

TEST(ToolPrimitives, PutWritesWhatThePatchLeavesOrRefuses) {
  testing::TempFolder folder;
  folder.write("t.bin", "ABCDEFGH");
  EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + R"(]]
    local results = {}
    local function put(write, offsets, olds, news, reverse, size)
      local h = f.acc(D .. 't.bin', write)
      local done, why = N.put(h, offsets, olds, news, #offsets, reverse, size or 8)
      results[#results + 1] = format('%s/%s', done, why)
      f.pos(h, -1)
      f.acc(h)
      results[#results + 1] = f.load(D .. 't.bin')
    end
    put(1, {6, 0, 3}, {'GH', 'A', 'DE'}, {'gh', 'a', 'de'})
    put(1, {1, 2}, {'BC', 'CD'}, {'xy', 'zw'})
    put(1, {1, 2}, {'BC', 'CD'}, {'xy', 'zw'}, true)
    put(0, {1}, {'B'}, {'b'})
    put(1, {7}, {'hh'}, {'HH'})
    put(1, {2}, {7}, {7})
    put(1, {2}, {'C'}, {'c'}, false, 9)
    return a.str(results, ' '))"),
            "true/nil aBCdeFgh true/nil axzweFgh true/nil aBCDeFgh nil/failed aBCDeFgh "
            "nil/failed aBCDeFgh nil/failed aBCDeFgh nil/short aBCDeFgh ");
}

// check gives one state an edit, in patch order: 1 the expected bytes, 2 what
// the writes leave (the later edit's bytes where edits overlap), 4 a mix of
// the two inside one edit; with reverse, the patch's result is expected.
TEST(ToolPrimitives, CheckTellsEachEditsState) {
  testing::TempFolder folder;
  folder.write("t.bin", "ABCDEFGH");
  EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + R"(]]
    local h = f.acc(D .. 't.bin')
    local function states(offsets, olds, news, reverse)
      local s = N.check(h, offsets, olds, news, #offsets, reverse)
      return s and a.str({strbyte(s, 1, -1)}, ',') or 'nil'
    end
    local results = {
      states({4, 0, 2}, {'EF', 'AB', 'CD'}, {'ef', 'ab', 'cd'}),
      states({0, 2}, {'xx', 'CD'}, {'AB', 'cd'}),
      states({0}, {'AX'}, {'YB'}),
      states({0}, {'AX'}, {'YZ'}),
      states({1, 2}, {'zz', 'zz'}, {'BC', 'CD'}),
      states({1, 2}, {'zz', 'zz'}, {'BC', 'CD'}, true),
      states({1, 2}, {'zz', 'zz'}, {'Bz', 'Dz'}, true),
      states({1}, {7}, {7}),
    }
    f.acc(h)
    return a.str(results, ' '))"),
            "1,1,1, 2,1, 4, 0, 2,2, 1,1, 0,0, nil ");
}

// The edits' offsets are 64-bit: on a sparse file of 5 GiB an edit just past
// 4 GiB lands there, through positioned writes (one edit) and through the
// mapping (a hundred), and the check finds it in place.
TEST(ToolPrimitives, PutAndCheckReachPastFourGiB) {
  testing::TempFolder folder;
  folder.write("big.bin", "");
  ASSERT_EQ(::truncate(folder.path("big.bin").c_str(), int64_t{5} << 30), 0);
  EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + R"(]]
    local base = (1 << 32) + 5
    local results = {}
    for round = 1, 2 do
      local count = round == 1 and 1 or 100
      local offsets, olds, news = {}, {}, {}
      for i = 1, count do offsets[i], olds[i], news[i] = base + i * 4096, '\0\0', 'k' .. i % 10 end
      local h = f.acc(D .. 'big.bin', 1)
      results[#results + 1] = format('%s', N.put(h, offsets, olds, news, count, false, 5 << 30))
      local s = N.check(h, offsets, olds, news, count, false)
      results[#results + 1] = format('%d', #(gsub(s, '\2', '')))
      f.pos(h, base + count * 4096 + 1)
      results[#results + 1] = a.hex(f.get(h, 3))
      f.pos(h, -1)
      f.acc(h)
    end
    return a.str(results, ' '))"),
            "true 0 6B3100 true 0 6B3000 ");
}

// kind tells what a name leads to without opening it, drive names with "."
// and ".." resolved, and gives a file's whole size, also past 2 GiB.
TEST(ToolPrimitives, KindTellsFilesFoldersAndEverythingElse) {
  testing::TempFolder folder;
  folder.write("sub/a.bin", "abc");
  folder.write("empty.bin", "");
  ASSERT_EQ(::mkfifo(folder.path("pipe").c_str(), 0600), 0);
  folder.write("big.bin", "");
  ASSERT_EQ(::truncate(folder.path("big.bin").c_str(), int64_t{3} << 30), 0);  // sparse
  const Case cases[] = {
      {R"(D .. [[sub\a.bin]])", "file 3"},
      {R"(D .. [[sub\..\sub\.\A.BIN]])", "file 3"},
      {R"(D .. [[empty.bin]])", "file 0"},
      {R"(D .. [[big.bin]])", "file 3221225472"},
      {R"(D .. [[sub]])", "folder nil"},
      {R"(D .. [[sub\a.bin\..]])", "folder nil"},
      {R"(D .. [[pipe]])", "other nil"},
      {R"([[/dev/null]])", "other nil"},
      {R"([[/proc/self/status]])", "other nil"},
      {R"(D .. [[sub\a.bin\]])", "nil nil"},
      {R"(D .. [[sub\*.bin]])", "nil nil"},
      {R"(D .. [[nothere.bin]])", "nil nil"},
      {R"(D .. [[sub\a.bin]] .. '\0')", "nil nil"},
      {R"('')", "nil nil"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + "]] local kind, size = N.kind(" +
                              c.code + ") return format('%s %s', kind, size)"),
              c.expected)
        << c.code;
  }
}

// share opens for reading alongside other shared opens, never alongside an
// exclusive one (f.acc), and a read-only file too; its handle reads and closes
// as f.acc's does.
TEST(ToolPrimitives, ShareReadsBesideReadersButNotBesideAnExclusiveOpen) {
  testing::TempFolder folder;
  folder.write("fix.txt", "abc");
  folder.write("ro.bin", "xyz");
  folder.make_read_only("ro.bin");
  const Case cases[] = {
      {"local a, b = N.share(P), N.share(P) local s = f.get(b, 3) f.acc(a) f.acc(b) return s", "abc"},
      {"local a = f.acc(P) local b = N.share(P) f.acc(a) return format('%s', b)", "nil"},
      {"local a = N.share(P) local b = f.acc(P) local c = f.acc(P, 1) f.acc(a) "
       "return format('%s %s', b, c)", "nil nil"},
      {"local a = N.share(P) f.acc(a) local b = f.acc(P, 1) f.acc(b) return format('%s', b ~= nil)",
       "true"},
      {"local a = N.share(D .. [[ro.bin]]) local s = f.get(a, 3) f.acc(a) return s", "xyz"},
      {"return format('%s %s', N.share(D .. [[nothere]]), N.share(D))", "nil nil"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_primitives("local D = [[" + folder.windows() + "]] local P = D .. [[fix.txt]] " +
                              c.code),
              c.expected)
        << c.code;
  }
  EXPECT_EQ(with_primitives("return N.version"), KELVADOR_VERSION);
}

TEST(ToolPrimitives, RejectWrongArguments) {
  EXPECT_NE(with_primitives("return N.differ('a')").find("bad argument #2"), std::string::npos);
  EXPECT_NE(with_primitives("return N.runs('a', 'b', 'x')").find("bad argument #3"),
            std::string::npos);
}

}  // namespace
}  // namespace kv
