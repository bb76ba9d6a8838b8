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

-- What the patch leaves at each edit, from `pieces` (its new or its old
-- bytes): each edit's own bytes, except where a later edit overlaps it, whose
-- bytes remain there. For the script equivalents; the native helpers work
-- this out in file order.
local function LeftBytes(edits, pieces)
  local offsets, count = edits.offset, edits.count
  if InOrder(offsets, pieces, count) then return pieces end
  local left = {}
  for i = 1, count do
    local offset, bytes = offsets[i], pieces[i]
    for k = 1, #bytes do left[offset + k] = sub(bytes, k, k) end
  end
  local result = {}
  for i = 1, count do
    local offset, parts = offsets[i], {}
    for k = 1, #pieces[i] do parts[k] = left[offset + k] end
    result[i] = a.str(parts)
  end
  return result
end

-- The state of one edit, as the native check gives it: 1 when it holds the
-- expected bytes, plus 2 when it holds the bytes the writes leave; 4 when it
-- holds neither but each byte is one or the other (a torn edit).
local function StateOf(found, expected, written)
  if found == expected or found == written then
    return (found == expected and 1 or 0) | (found == written and 2 or 0)
  end
  if found == nil or #found ~= #expected then return 0 end
  for k = 1, #found do
    local b = byte(found, k)
    if b ~= byte(expected, k) and b ~= byte(written, k) then return 0 end
  end
  return 4
end

-- The states of every edit, in patch order, through the script equivalents:
-- the file is read a block at a time when the edits come in file order.
local function ScriptStates(h, edits, reverse)
  local offsets, count = edits.offset, edits.count
  local leftNew = LeftBytes(edits, edits.new)
  local expected, written = edits.old, leftNew
  if reverse then expected, written = leftNew, LeftBytes(edits, edits.old) end
  local ordered = InOrder(offsets, expected, count)
  local states = {}
  local windowStart, windowEnd, window = 0, 0, ""
  for i = 1, count do
    local offset, want = offsets[i], expected[i]
    local length = #want
    local found
    if ordered then
      if offset < windowStart or offset + length > windowEnd then
        f.pos(h, offset + 1)
        window = f.get(h, length > BLOCK and length or BLOCK) or ""
        windowStart, windowEnd = offset, offset + #window
      end
      found = sub(window, offset - windowStart + 1, offset - windowStart + length)
    else
      f.pos(h, offset + 1)
      found = f.get(h, length)
    end
    states[i] = StateOf(found, want, written[i])
  end
  return states
end

-- Reads what the file holds at every edit and compares it with the bytes
-- the check expects and with the bytes the writes would leave there (where
-- edits overlap, the later edit's). Lists each edit that does not hold its
-- expected bytes, in patch order. Gives four counts: the edits holding their
-- expected bytes, those holding the bytes the writes leave, those holding
-- one or the other, and those torn between the two.
local function CheckEdits(h, edits, reverse)
  local offsets, count = edits.offset, edits.count
  local native = Native.check and Native.check(h, offsets, edits.old, edits.new, count, reverse)
  local states = native or ScriptStates(h, edits, reverse)
  Progress()
  local matching, inPlace, either, torn = 0, 0, 0, 0
  for i = 1, count do
    local state
    if native then state = byte(native, i) else state = states[i] end
    if state & 1 ~= 0 then
      matching = matching + 1
    else
      Emit(format("Byte mismatch in data from offset %08X\n", offsets[i]))
    end
    if state & 2 ~= 0 then inPlace = inPlace + 1 end
    if state & 3 ~= 0 then either = either + 1 end
    if state & 4 ~= 0 then torn = torn + 1 end
  end
  FlushOutput()
  return matching, inPlace, either, torn
end

-- Writes what the patch leaves at every edit (with `reverse`, the old
-- bytes), and no other byte, into the file opened with `size` bytes. True
-- when all went out; otherwise nil and "limit", "short" (both: nothing
-- written) or "failed". The native helper writes in file order, a window at
-- a time, and never grows the file; the script equivalent writes in patch
-- order, so that the later of two overlapping edits remains.
local function WriteEdits(h, edits, reverse, size)
  if Native.put then
    local wrote, why = Native.put(h, edits.offset, edits.old, edits.new, edits.count, reverse, size)
    Progress()
    return wrote, why
  end
  local offsets, pieces = edits.offset, reverse and edits.old or edits.new
  if (f.pos(h, -1) or 0) - 1 < size then return nil, "short" end
  for i = 1, edits.count do
    local bytes = pieces[i]
    if f.pos(h, offsets[i] + 1) == nil or f.set(h, bytes) ~= #bytes then return nil, "failed" end
  end
  if (f.pos(h, -1) or 0) - 1 ~= size then return nil, "failed" end
  return true
end

-- The advice after a check that found edits without their expected bytes.
-- The file may already hold the patch's result, or hold it in part after an
-- interrupted run, which may have torn one edit; each case says what will
-- help. Gives the exit status.
local function Advise(edits, reverse, matching, inPlace, either, torn)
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
  if either + torn == count then
    local patched = reverse and matching or inPlace
    local partly = ""
    if torn == 1 then
      partly = ", 1 is partly written"
    elseif torn > 1 then
      partly = ", " .. torn .. " are partly written"
    end
    local text = "\n  The file is partly patched: " .. patched .. " of " .. count ..
                 " edits are in place" .. partly .. ".\n  /F completes the patch, /F/R undoes it.\n"
    c.set(text)
    Tell(sub(text, 2))  -- the blank line before the advice belongs to the output
    return 2
  end
  local text = "\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n"
  c.set(text)
  Tell(sub(text, 2))
  return 2
end

-- Checks the file against the patch's old bytes and writes the new ones;
-- /F writes without checking, /R checks the new bytes and writes the old
-- ones back, /F/R writes the old ones without checking. The file to patch is
-- opened first: its size as opened bounds the edits, and its exclusive open
-- keeps the patch from being read from the same file. Gives the exit status.
local function PatchFile(path, patchPath)
  -- From here on the file may change: the status tells what became of it,
  -- also when the closing line cannot be written.
  if Native.patching then Native.patching() end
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

  if not force then
    local matching, inPlace, either, torn = CheckEdits(h, edits, reverse)
    if matching < edits.count then
      f.pos(h, -1)
      f.acc(h)
      return Advise(edits, reverse, matching, inPlace, either, torn)
    end
  end

  local wrote, why = WriteEdits(h, edits, reverse, size)
  -- The move to the end keeps the size at the close (a file that another
  -- program cut is not grown back); the close is where the bytes reach the
  -- disk, so success is told only after it.
  f.pos(h, -1)
  local closed = f.acc(h)
  if why == "limit" then
    return Failure("Patch not written! An edit ends past the file size limit (ulimit -f).\n")
  elseif why == "short" then
    return Failure("Patch write failed! The file shrank since it was opened. Nothing was written.\n")
  elseif not (wrote and closed) then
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
