-- Kelvador: edits a file as binary data without changing its size.
-- The host runs this script once with the command line in `arg`; it defines
-- Main and HelpText and calls Main.

local CREDIT = ", by the Kelvador team, 2026."

-- Files are compared and patched in blocks of this many bytes; memory use
-- stays bounded by it and by the longest run of differing bytes.
local BLOCK = 32768

local sub, byte, find, format, gsub = string.sub, string.byte, string.find, string.format, string.gsub

-- The hexadecimal text of every single byte, for the many one-byte runs.
local HEX = {}
for value = 0, 255 do
  HEX[string.char(value)] = format("%02X", value)
end

-- Output lines are gathered and written a batch at a time.
local Batch, BatchCount = {}, 0

local function FlushOutput()
  if BatchCount > 0 then
    c.set(a.str(Batch))
    Batch, BatchCount = {}, 0
  end
end

local function Emit(line)
  BatchCount = BatchCount + 1
  Batch[BatchCount] = line
  if BatchCount >= 512 then FlushOutput() end
end

-- The first position from p on where the blocks differ, known to lie within
-- sixteen bytes: two native calls instead of two per byte.
local function FirstOfSixteen(b1, b2, p)
  local a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16 = byte(b1, p, p + 15)
  local c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16 = byte(b2, p, p + 15)
  if a1 ~= c1 then return p
  elseif a2 ~= c2 then return p + 1
  elseif a3 ~= c3 then return p + 2
  elseif a4 ~= c4 then return p + 3
  elseif a5 ~= c5 then return p + 4
  elseif a6 ~= c6 then return p + 5
  elseif a7 ~= c7 then return p + 6
  elseif a8 ~= c8 then return p + 7
  elseif a9 ~= c9 then return p + 8
  elseif a10 ~= c10 then return p + 9
  elseif a11 ~= c11 then return p + 10
  elseif a12 ~= c12 then return p + 11
  elseif a13 ~= c13 then return p + 12
  elseif a14 ~= c14 then return p + 13
  elseif a15 ~= c15 then return p + 14
  elseif a16 ~= c16 then return p + 15
  end
end

-- The comparison listing: one line per run of differing bytes over the
-- common length, then a line on the difference in size.
local function CompareFiles(size1, size2)
  local path1 = FP1.lp .. FP1.ln .. FP1.le
  local path2 = FP2.lp .. FP2.ln .. FP2.le
  local h1 = f.acc(path1)
  f.pos(h1, 1)
  local h2 = f.acc(path2)
  f.pos(h2, 1)
  c.set("Comparing files:\n  " .. path1 .. "\n  " .. path2 .. "\n")

  local remaining = size1 < size2 and size1 or size2
  local difference = size1 - size2

  -- The open run: its 0-based start, the bytes it gathered in earlier blocks,
  -- and where it starts in the current block (1 when it began in an earlier one).
  local runStart, carried1, carried2, runFrom = nil, nil, nil, 1
  -- How far past its search start the last run was found: differences often
  -- recur at a fixed stride, so the next one is looked for there first.
  local stride = nil

  local function CloseRun(b1, b2, stop)
    local bytes1, bytes2 = sub(b1, runFrom, stop - 1), sub(b2, runFrom, stop - 1)
    if carried1 then
      bytes1, bytes2 = a.str(carried1) .. bytes1, a.str(carried2) .. bytes2
    end
    local line
    if #bytes1 == 1 then
      line = format("%08X: %s %s\n", runStart, HEX[bytes1], HEX[bytes2])
    else
      local hex1 = a.hex(bytes1)
      local separator = " "
      if #hex1 > 64 then separator = "\n          " end
      line = format("%08X: %s%s%s\n", runStart, hex1, separator, a.hex(bytes2))
    end
    Emit(line)
    runStart, carried1, carried2 = nil, nil, nil
  end

  -- The first position from p on where the blocks differ, or nil.
  local function FirstDifference(b1, b2, p, n)
    if stride then
      local q = p + stride
      if q <= n and byte(b1, q) ~= byte(b2, q) and sub(b1, p, q - 1) == sub(b2, p, q - 1) then
        return q
      end
    end
    local size = 64
    while p <= n do
      local q = p + size - 1
      if q > n then q = n end
      if sub(b1, p, q) ~= sub(b2, p, q) then
        while q - p >= 16 do
          local m = (p + q) // 2
          if sub(b1, p, m) == sub(b2, p, m) then p = m + 1 else q = m end
        end
        return FirstOfSixteen(b1, b2, p)
      end
      p = q + 1
      size = size * 2
    end
    return nil
  end

  local base = 0
  while remaining > 0 do
    local n = remaining < BLOCK and remaining or BLOCK
    local b1, b2 = f.get(h1, n) or "", f.get(h2, n) or ""
    -- A file that shrank meanwhile ends the comparison at its end.
    if #b1 < n or #b2 < n then
      n = #b1 < #b2 and #b1 or #b2
      remaining = n
    end
    if b1 == b2 then
      if runStart then CloseRun(b1, b2, 1) end
    else
      local p = 1
      while p <= n do
        if runStart then
          while p <= n and byte(b1, p) ~= byte(b2, p) do p = p + 1 end
          if p > n then break end
          CloseRun(b1, b2, p)
          p = p + 1
        end
        local q = FirstDifference(b1, b2, p, n)
        if not q then break end
        stride = q - p
        runStart, runFrom, p = base + q - 1, q, q + 1
      end
    end
    if runStart then
      carried1, carried2 = carried1 or {}, carried2 or {}
      carried1[#carried1 + 1] = sub(b1, runFrom, n)
      carried2[#carried2 + 1] = sub(b2, runFrom, n)
      runFrom = 1
    end
    base = base + n
    remaining = remaining - n
  end
  if runStart then CloseRun("", "", 1) end
  FlushOutput()

  f.acc(h1)
  f.acc(h2)

  local first, second = "1", "2"
  if difference < 0 then
    first, second, difference = "2", "1", -difference
  end
  if difference > 0 then
    c.att(15)
    local ending = "s"
    if difference == 1 then ending = "" end
    c.set("File " .. first .. " is longer than File " .. second .. " by " .. difference ..
          " byte" .. ending .. ".\n")
  end
end

-- An edit: eight hexadecimal offset digits, a colon, whitespace, the old
-- data, whitespace, the new data.
local EDIT = "(%x%x%x%x%x%x%x%x):%s+(%x+)%s+(%x+)%s-"

-- Reads the patch file into its edits: offsets, lengths, old and new bytes,
-- each keyed 1 to n. Nil after reporting a patch that cannot be used.
local function ReadPatch()
  local size = f.chk(arg[1])
  local text = gsub(f.load(arg[2]), "\r", " ")
  -- Line breaks count as spaces; quoted text becomes the hexadecimal form
  -- of its bytes, a pair of single quotes standing for a zero byte.
  if find(text, "\"", 1, true) then
    text = gsub(text, "\n", " ")
    text = gsub(text, "\"(.-)\"", function(quoted)
      return a.hex(gsub(quoted, "''", "\0"))
    end)
  end

  local offsets, lengths, old, new, counts = {}, {}, {}, {}, {}
  local n = 0
  local function Record(offsetText, oldText, newText)
    n = n + 1
    if offsetText then
      offsets[n] = a.int(offsetText, 16)
      old[n], lengths[n] = a.raw(oldText)
      new[n], counts[n] = a.raw(newText)
    end
  end

  if not find(text, "\0", 1, true) then
    -- Every edit found is one edit; everything around the edits is comment text.
    gsub(text, EDIT, Record)
  else
    -- A zero byte ends a line piece, and with it whatever edit followed on
    -- that line: the text is cut into lines, each ending with its edit.
    text = gsub(gsub(gsub(text, "\n", " "), EDIT, "%1,%2,%3\n"), " ", "")
    local lines = a.tab(text, "\n")
    local i = 1
    while lines[i] ~= nil and lines[i] ~= "" do
      local _, _, offsetText, oldText, newText =
        find(lines[i], "(%x%x%x%x%x%x%x%x),(%x+),(%x+)$")
      Record(offsetText, oldText, newText)
      i = i + 1
    end
  end

  for i = 1, n do
    if lengths[i] ~= counts[i] then
      c.att(4)
      c.set("Patch edit data length does not match!\n")
      return nil
    end
    if offsets[i] + lengths[i] > size then
      c.att(4)
      c.set("Patch edit data goes past end of file!\n")
      return nil
    end
  end
  if offsets[1] == nil then
    c.att(4)
    c.set("No useable data in patch file!\n")
    return nil
  end
  return offsets, lengths, old, new
end

-- Whether each edit starts at or after the end of the one before it, so
-- that edits can be checked and written a block at a time.
local function InOrder(offsets, lengths)
  local reached = 0
  local i = 1
  while offsets[i] do
    if offsets[i] < reached then return false end
    reached = offsets[i] + lengths[i]
    i = i + 1
  end
  return true
end

-- Checks every edit's expected bytes; true when all match.
local function CheckEdits(h, offsets, lengths, expected)
  local matching = true
  local ordered = InOrder(offsets, lengths)
  local windowStart, windowEnd, window = 0, 0, ""
  local i = 1
  while offsets[i] do
    local offset, length = offsets[i], lengths[i]
    local found
    if ordered and (offset < windowStart or offset + length > windowEnd) then
      local size = length > BLOCK and length or BLOCK
      f.pos(h, offset + 1)
      window = f.get(h, size) or ""
      windowStart, windowEnd = offset, offset + #window
    end
    if ordered and offset + length <= windowEnd then
      found = sub(window, offset - windowStart + 1, offset - windowStart + length)
    else
      f.pos(h, offset + 1)
      found = f.get(h, length)
    end
    if found ~= expected[i] then
      matching = false
      Emit(format("Byte mismatch in data from offset %08X\n", offset))
    end
    i = i + 1
  end
  FlushOutput()
  return matching
end

-- Writes one stretch of the file; false when the move or the write failed.
local function WriteAt(h, offset, bytes)
  return f.pos(h, offset + 1) ~= nil and f.set(h, bytes) == #bytes
end

-- Writes every edit's bytes in patch order; false at the first failed write.
local function WriteEdits(h, offsets, lengths, written)
  if not InOrder(offsets, lengths) then
    local i = 1
    while offsets[i] do
      if not WriteAt(h, offsets[i], written[i]) then return false end
      i = i + 1
    end
    return true
  end
  -- In order: the edits that fall within a block are written together, with
  -- the unchanged bytes between them written back as they were read.
  local i = 1
  while offsets[i] do
    local first, last = i, i
    local stop = offsets[i] + lengths[i]
    while offsets[last + 1] and offsets[last + 1] + lengths[last + 1] - offsets[first] <= BLOCK do
      last = last + 1
      stop = offsets[last] + lengths[last]
    end
    local start = offsets[first]
    f.pos(h, start + 1)
    local original = f.get(h, stop - start)
    if original and #original == stop - start then
      local pieces, count, from = {}, 0, 1
      for k = first, last do
        local at = offsets[k] - start + 1
        count = count + 1
        pieces[count] = sub(original, from, at - 1)
        count = count + 1
        pieces[count] = written[k]
        from = at + lengths[k]
      end
      if not WriteAt(h, start, a.str(pieces)) then return false end
    else
      for k = first, last do
        if not WriteAt(h, offsets[k], written[k]) then return false end
      end
    end
    i = last + 1
  end
  return true
end

-- Checks the file against the patch's old bytes and writes the new ones;
-- /F writes without checking, /R writes the old bytes back.
local function PatchFile()
  local offsets, lengths, old, new = ReadPatch()
  if not offsets then return end
  local switches = arg[4] or ""
  local force = find(switches, "[-/][Ff]")
  local reverse = find(switches, "[-/][Rr]")
  _ = nil

  local h = f.acc(arg[1], 1)
  if not force then
    if reverse then old, new = new, old end
    if not CheckEdits(h, offsets, lengths, old) then _ = 1 end
  end

  if _ then
    c.att(2)
    c.set("\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n")
  elseif not WriteEdits(h, offsets, lengths, new) then
    c.att(4)
    c.set("Patch write failed! The file may be partly patched.\n")
  elseif force then
    c.att(12)
    c.set("  The file was patched by force. WARNING: A forced patch cannot be reversed!)\n")
  elseif reverse then
    c.att(10)
    c.set("  The file was restored by patch reversal. (Invalid if the patch was forced!)\n")
  else
    c.att(10)
    c.set("  The file is patched. The same patch can be reversed by using the /R switch.\n")
  end

  f.pos(h, -1)
  f.acc(h)
end

function Main()
  if arg[1] == nil then
    c.att(15)
    c.set("\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n")
    c.att(7)
    c.set("\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n")
    return
  end

  if arg[2] == nil then
    arg[1] = string.upper(arg[1])
    c.cls()
    if string.find(arg[1], "^[/-]%?") or string.find(arg[1], "HELP") then
      return HelpText()
    end
  end

  c.set("\n")
  FP1 = {}
  if f.pne(FP1, arg[1]) ~= 1 then
    c.att(4)
    c.set("The source file does not exist!\n")
    return
  end
  FP2 = {}
  if f.pne(FP2, arg[2]) ~= 1 then
    c.att(4)
    c.set("The second file does not exist!\n")
    return
  end
  local size1 = f.chk(arg[1])
  if size1 == 0 then
    c.att(4)
    c.set("The source file is empty!\n")
    return
  end
  local size2 = f.chk(arg[2])
  if size2 == 0 then
    c.att(4)
    c.set("The second file is empty!\n")
    return
  end

  if arg[3] == nil then
    CompareFiles(size1, size2)
  elseif string.find(arg[3], "^[-/][Pp]") then
    PatchFile()
  end
end

-- Body lines are exactly 80 characters (the console's wrap starts the next
-- row) or shorter and end with a line feed.
local function PageBreak(paging)
  c.set("\n\t\t\t   Press a key to continue...\n", paging)
  a.key()
  c.cls()
  c.att(15)
  c.set("\n        Kelvador v2.0" .. CREDIT .. " Help text, continued...\n")
end

function HelpText()
  _, _, Sx, Sy = c.pos()
  c.cls()

  c.att(15)
  c.set("\n                    Kelvador v2.0" .. CREDIT .. "\n")
  c.att(2)
  c.set("\n  COMPARING FILES:\n\n")
  c.att(7)
  c.set("Specify two source files as arguments, with no extra arguments or switches used.")
  c.set("Every difference is then printed in a form compatible with the output of FC /B, ")
  c.set("and the list can be redirected to a file. The output of FC can be used as patch ")
  c.set("too, but patches from Kelvador's own comparisons are more readable and handy.\n")
  c.att(2)
  c.set("\n  PATCHING FILES:\n\n")
  c.att(7)
  c.set("Specify the file to be patched, as the first argument, then specify a patch file")
  c.set("as the second argument, and /P as the third. Add /F as the fourth argument only ")
  c.set("if the patch must be forced. Before anything is written, Kelvador will check the")
  c.set("edits of the patch against the file, and lists each problem that it finds.\n\n")
  c.set("The output can be redirected to a file, so that a long list of errors is kept. A")
  c.set("patch that was applied can be reversed with /P /R, unless it had to be forced.\n\n")
  c.set("A forced patch writes its new data whatever the file holds, so it can't be taken")
  c.set("back safely: so if you ever have to force a patch, work on a copy of the file.\n")

  if Sy == 25 then PageBreak(1) end
  c.set("\n")

  c.att(2)
  c.set("  PATCH FORMAT:\n\n")
  c.att(15)
  c.set("00000008: 08 4B")
  c.att(7)
  c.set("  A HEX offset and two data entries, usually HEX values, make one")
  c.att(15)
  c.set("00000009: 09 42")
  c.att(7)
  c.set("  edit. The smallest unit of bits is one byte, or one character.\n\n")
  c.set("Blank lines or comments can be inserted. Comments may also exist after any edit.\n")
  c.att(15)
  c.set("00000017: 11 3F")
  c.att(7)
  c.set("  Edits that are contiguous but separate will usually look better")
  c.att(15)
  c.set("0000001B: 4F4C442E 4E455721")
  c.att(7)
  c.set("  if they are formatted as a group edit, on one line.")
  c.att(15)
  c.set("0000001F: 4D 00")
  c.att(7)
  c.set("  Just take care not to overlap this offset with bytes before it!\n")
  c.set("The second set of bytes in a group edit may appear under the first, for clarity.\n")
  c.att(15)
  c.set("00000020: 4F4C443A\"Zoodle\"00\n          4E45573A\"Wurdle\"00")
  c.att(7)
  c.set("  Make sure that only spaces precede this group.\n\n")
  c.set("Quoted text, and unchanged HEX data bytes, can make a group edit easier to read.")
  c.set("Never place a comment after the first group! Each edit is always formed by three")
  c.set("entries. You can also make patch files with \"FC /B File1 File2 > Patchfile.txt\".")

  if Sy == 25 or Sy == 50 then PageBreak(0) end
  c.set("\n")

  c.att(2)
  c.set("  UTF-16 TEXT NOTATION:\n\n")
  c.att(15)
  c.set("00000030: \"Z''o''o''d''l''e''\"\n          \"W''u''r''d''l''e''\"")
  c.att(7)
  c.set("  A pair of single quotes represents a byte of 00.\n")
  c.set("Many binary files use UTF-16 to store 7-bit ASCII characters, each followed by a")
  c.set("HEX value of 00. Writing these strings as readable text is possible in Kelvador.")
  c.set("NOTE: in some systems a 00 byte is preceding the other byte, not following.\n")
  c.att(2)
  c.set("\n  WHY KELVADOR EXISTS:\n\n")
  c.att(7)
  c.set("This is the critical point when editing bits: A normal editor makes it easier to")
  c.set("change the size of a file than to keep it, as it inserts and deletes text while ")
  c.set("you type, and it may add line endings. A bit editor instead modifies the data in")
  c.set("place, without changing any other bit, and it never changes the size of a file. ")
  c.set("Most program and data files depend on their exact format, with every value kept ")
  c.set("at a fixed offset, so that a single byte added or lost can break the whole file.")
  c.set("Kelvador makes these edits from the command line, and it suits batch files that ")
  c.set("edit several files in the same way, all at once.\n")
end

Main()
