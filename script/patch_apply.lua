-- Whether each edit starts at or after the end of the one before it, so
-- that the file can be read a block at a time for the check.
local function InOrder(offsets, bytes, count)
  local reached = 0
  for i = 1, count do
    if offsets[i] < reached then return false end
    reached = offsets[i] + #bytes[i]
  end
  return true
end

-- Reads what the file holds at every edit and compares it with the bytes
-- the check expects and with the bytes the write would put there. Lists
-- each edit that does not hold its expected bytes. Gives three counts: the
-- edits holding their expected bytes, those holding the bytes to be
-- written, and those holding one or the other.
local function CheckEdits(h, edits, expected, written)
  local offsets, count = edits.offset, edits.count
  local ordered = InOrder(offsets, expected, count)
  local matching, inPlace, either = 0, 0, 0
  local windowStart, windowEnd, window = 0, 0, ""
  local total, done = 0, 0
  for i = 1, count do total = total + #expected[i] end
  for i = 1, count do
    local offset, want = offsets[i], expected[i]
    local length = #want
    local found
    if i & 255 == 1 then Progress("Checking", done, total) end
    done = done + length
    if ordered then
      if offset < windowStart or offset + length > windowEnd then
        if length > BLOCK then Progress("Checking", done - length, total) end
        f.pos(h, offset + 1)
        window = f.get(h, length > BLOCK and length or BLOCK) or ""
        windowStart, windowEnd = offset, offset + #window
      end
      found = sub(window, offset - windowStart + 1, offset - windowStart + length)
    else
      f.pos(h, offset + 1)
      found = f.get(h, length)
    end
    local holdsExpected, holdsWritten = found == want, found == written[i]
    if holdsExpected then
      matching = matching + 1
    else
      Emit(format("Byte mismatch in data from offset %08X\n", offset))
    end
    if holdsWritten then inPlace = inPlace + 1 end
    if holdsExpected or holdsWritten then either = either + 1 end
  end
  Progress()
  FlushOutput()
  return matching, inPlace, either
end

-- The bytes of edits the native writer is handed at a time.
local WRITE_SLICE = 4 << 20

-- Writes every edit's bytes in patch order, and no other byte: edits that
-- follow each other without a gap go out as one write. False at the first
-- move or write that fails. The native helper writes them all in one call.
local function WriteEdits(h, edits, written)
  if Native.put then
    -- A slice of the edits at a time, so that the progress line can follow.
    local count, total, done = edits.count, 0, 0
    for i = 1, count do total = total + #written[i] end
    local first = 1
    while first <= count do
      local last, bytes = first, #written[first]
      while last < count and bytes < WRITE_SLICE do
        last = last + 1
        bytes = bytes + #written[last]
      end
      Progress("Writing", done, total)
      if Native.put(h, edits.offset, written, first, last) == nil then
        Progress()
        return false
      end
      done = done + bytes
      first = last + 1
    end
    Progress()
    return true
  end
  local offsets, count = edits.offset, edits.count
  local i = 1
  while i <= count do
    local start, bytes = offsets[i], written[i]
    local stop = start + #bytes
    if offsets[i + 1] == stop then
      local pieces, n = {bytes}, 1
      while offsets[i + 1] == stop do
        i = i + 1
        n = n + 1
        pieces[n] = written[i]
        stop = stop + #written[i]
      end
      bytes = a.str(pieces)
    end
    if f.pos(h, start + 1) == nil or f.set(h, bytes) ~= #bytes then return false end
    i = i + 1
  end
  return true
end

-- The advice after a check that found edits without their expected bytes.
-- The file may already hold the patch's result, or hold it in part after an
-- interrupted run; each case says what will help. Gives the exit status.
local function Advise(edits, reverse, matching, inPlace, either)
  local count = edits.count
  c.att(2)
  if inPlace == count then
    if reverse then
      c.set("\n  The file already holds the old bytes of every edit. There is nothing to reverse.\n")
    else
      c.set("\n  The patch is already in place. It can be reversed by using the /R switch.\n")
    end
    return 0
  end
  if either == count then
    local patched = reverse and matching or inPlace
    c.set("\n  The file is partly patched: " .. patched .. " of " .. count ..
          " edits are in place.\n  /F completes the patch, /F/R undoes it.\n")
    return 2
  end
  c.set("\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n")
  return 2
end

-- Checks the file against the patch's old bytes and writes the new ones;
-- /F writes without checking, /R checks the new bytes and writes the old
-- ones back, /F/R writes the old ones without checking. The file to patch is
-- opened first: its size as opened bounds the edits, and its exclusive open
-- keeps the patch from being read from the same file. Gives the exit status.
local function PatchFile(path, patchPath)
  local switches = arg[4] or ""
  local force = find(switches, "[-/][Ff]")
  local reverse = find(switches, "[-/][Rr]")

  local h = f.acc(path, 1)
  if not h then
    return Failure("The source file can not be opened for writing! It is read-only or in use.\n")
  end
  local size = (f.pos(h, -1) or 1) - 1  -- the end is at size + 1; 0 throughout an empty file
  if size < 0 then size = 0 end

  local edits = ReadPatch(patchPath, size)
  if not edits then
    f.acc(h)
    return 2
  end

  local expected, written = edits.old, edits.new
  if reverse then expected, written = written, expected end
  if not force then
    local matching, inPlace, either = CheckEdits(h, edits, expected, written)
    if matching < edits.count then
      f.pos(h, -1)
      f.acc(h)
      return Advise(edits, reverse, matching, inPlace, either)
    end
  end

  local wrote = WriteEdits(h, edits, written)
  -- The move to the end keeps the size at the close; the close is where the
  -- bytes reach the disk, so success is told only after it.
  f.pos(h, -1)
  local closed = f.acc(h)
  if not (wrote and closed) then
    return Failure("Patch write failed! The file may be partly patched.\n")
  end
  if force and reverse then
    c.att(12)
    c.set("  The file was restored by force. The old bytes of every edit were written.\n")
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
  return 0
end
