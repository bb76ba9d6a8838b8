-- What the tool's pieces share: the native helpers or their script
-- equivalents, the block size, byte-to-hex texts, failure lines and the
-- batched output of listing lines.

-- The tool's executable hands its main chunk a table of native helpers for
-- the inner loops over blocks of bytes; a script runner hands it nothing, and
-- the script equivalents below give the same results.
local Native = ... or {}

-- Files are compared and patched in blocks of this many bytes; memory use
-- stays bounded by it and by the longest run of differing bytes.
local BLOCK = 32768

local sub, byte, find, format, gsub = string.sub, string.byte, string.find, string.format, string.gsub

-- The hexadecimal text of every single byte, for the many one-byte runs.
local HEX = {}
for value = 0, 255 do
  HEX[string.char(value)] = format("%02X", value)
end

-- Shows a failure's lines, just written to standard output, on standard
-- error too when the output goes to a file or a pipe and a person watches
-- standard error. Only the tool's executable does; a script runner does not.
local Tell = Native.tell or function() end

-- Writes one line in red for a problem the user must see (or more than one,
-- each ended by a line feed); gives the exit status that goes with it.
local function Failure(text)
  c.att(4)
  c.set(text)
  Tell(text)
  return 2
end

-- Output lines are gathered and written a batch at a time, of about this
-- many bytes.
local BATCH_BYTES = 65536
local Batch, BatchCount, BatchBytes = {}, 0, 0

local function FlushOutput()
  if BatchCount == 1 then
    c.set(Batch[1])
  elseif BatchCount > 1 then
    c.set(a.str(Batch))
  end
  if BatchCount > 0 then Batch, BatchCount, BatchBytes = {}, 0, 0 end
end

local function Emit(line)
  BatchCount = BatchCount + 1
  Batch[BatchCount] = line
  BatchBytes = BatchBytes + #line
  if BatchCount >= 512 or BatchBytes >= BATCH_BYTES then FlushOutput() end
end

-- The progress line of long work: Progress(label, done, total [, listing])
-- tells how many of the total bytes are done, Progress() ends it. Shown by
-- the tool's executable alone; a script runner shows none.
local Progress = Native.progress or function() end

-- What a name leads to: "file" and its size, "folder", "other" (a device, a
-- pipe, a file whose size says nothing of its bytes), or nil. The script
-- equivalent sees only what the `f` table shows: an entry that is no folder
-- is a file, with nil for a size that f.chk does not give.
local Kind = Native.kind or function(name)
  local found = f.pne({}, name)
  if found == 2 then return "folder" end
  if found == 1 then return "file", f.chk(name) end
  return nil
end

-- The first position from `from` (1 when absent) on where two byte strings
-- differ, over their common length; nil when they agree to its end.
local Differ = Native.differ or function(s1, s2, from)
  if s1 == s2 then return nil end
  local p = from or 1
  if p < 1 then p = 1 end
  local n = #s1 < #s2 and #s1 or #s2
  while p <= n do
    local q = p + 63
    if q > n then q = n end
    if sub(s1, p, q) ~= sub(s2, p, q) then
      while byte(s1, p) == byte(s2, p) do p = p + 1 end
      return p
    end
    p = q + 1
  end
  return nil
end

-- The first position from `from` (1 when absent) on where two byte strings
-- hold the same byte, over their common length; nil when there is none.
local Agree = Native.agree or function(s1, s2, from)
  local p = from or 1
  if p < 1 then p = 1 end
  local n = #s1 < #s2 and #s1 or #s2
  while p <= n do
    if byte(s1, p) == byte(s2, p) then return p end
    p = p + 1
  end
  return nil
end

-- Bytes as the listing with text shows them: 32 to 126 as themselves, every
-- other byte as ".", so that the text can never break or colour a line.
local function AsText(bytes)
  return (gsub(bytes, "[^ -~]", "."))
end

-- What the listing with text writes after a run's new data: two spaces, the
-- first file's bytes as text, a space, the second file's. The patch reader
-- takes the rest of an edit's line for a remark, so the listing stays a patch.
local function TextPart(bytes1, bytes2)
  return "  " .. AsText(bytes1) .. " " .. AsText(bytes2)
end

-- The listing line of one run of differing bytes at a 0-based offset; the
-- second file's bytes go on a line of their own after 32 bytes. With
-- `withText`, the run's bytes as text follow the second file's bytes.
local function RunLine(offset, bytes1, bytes2, withText)
  local hex1 = #bytes1 == 1 and HEX[bytes1] or a.hex(bytes1)
  local hex2 = #bytes2 == 1 and HEX[bytes2] or a.hex(bytes2)
  local separator = " "
  if #hex1 > 64 then separator = "\n          " end
  local text = withText and TextPart(bytes1, bytes2) or ""
  return format("%08X: %s%s%s%s\n", offset, hex1, separator, hex2, text)
end

-- The checksum of a listing's edits, which its end line carries (see
-- host/edit_checksum.h): FNV-1a over 64 bits, fed for each edit in order its
-- offset as one word, its old bytes, its new bytes and its length as one
-- word. The engine's integers wrap around as the native helper's do.
local SUM_START, SUM_PRIME = 0xCBF29CE484222325, 0x100000001B3

local function SumWord(sum, word)
  return (sum ~ word) * SUM_PRIME
end

local SumBytes = Native.edit_sum or function(sum, bytes)
  for i = 1, #bytes do sum = (sum ~ byte(bytes, i)) * SUM_PRIME end
  return sum
end

local function SumEdit(sum, offset, old, new)
  return SumWord(SumBytes(SumBytes(SumWord(sum, offset), old), new), #old)
end

-- The listing lines of the runs of differing bytes from `from` (1 when
-- absent) on that end before the two strings' common end, the offset of
-- position p being base + p - 1, with their bytes as text when `withText`;
-- the position where a run that reaches the common end starts, or nil; and
-- the edit checksum `sum` fed with the runs listed, and their number.
local Runs = Native.runs or function(s1, s2, base, from, withText, sum)
  local lines, count = {}, 0
  local p = from or 1
  while true do
    local start = Differ(s1, s2, p)
    if not start then break end
    local stop = Agree(s1, s2, start + 1)
    if not stop then return a.str(lines), start, sum, count end
    count = count + 1
    local old, new = sub(s1, start, stop - 1), sub(s2, start, stop - 1)
    lines[count] = RunLine(base + start - 1, old, new, withText)
    sum = SumEdit(sum, base + start - 1, old, new)
    p = stop + 1
  end
  return a.str(lines), nil, sum, count
end
