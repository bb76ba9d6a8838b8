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
-- edits overlap, the later edit's). Gives the check: each edit's state
-- (StateAt) and four counts: `matching` edits hold their expected bytes,
-- `inPlace` the bytes the writes leave, `either` one or the other, and
-- `torn` are torn between the two.
local function CheckEdits(h, edits, reverse)
  local offsets, count = edits.offset, edits.count
  local native = Native.check and Native.check(h, edits.list or offsets, edits.old, edits.new, count, reverse)
  local states = native or ScriptStates(h, edits, reverse)
  Progress()
  local matching, inPlace, either, torn = 0, 0, 0, 0
  for i = 1, count do
    local state
    if native then state = byte(native, i) else state = states[i] end
    if state & 1 ~= 0 then matching = matching + 1 end
    if state & 2 ~= 0 then inPlace = inPlace + 1 end
    if state & 3 ~= 0 then either = either + 1 end
    if state & 4 ~= 0 then torn = torn + 1 end
  end
  return {native = native, states = states, matching = matching, inPlace = inPlace,
          either = either, torn = torn}
end

-- Whether edit i holds the bytes the check expects.
local function Holds(check, i)
  local state
  if check.native then state = byte(check.native, i) else state = check.states[i] end
  return state & 1 ~= 0
end

-- One line for each edit that does not hold its expected bytes, in patch
-- order, by the offset of the edit.
local function ListMismatches(check, edits)
  local offsets = edits.offset
  for i = 1, edits.count do
    if not Holds(check, i) then Emit(format("Byte mismatch in data from offset %08X\n", offsets[i])) end
  end
  FlushOutput()
end

-- The mismatching edits whose bytes are shown: enough to tell a wrong file
-- from a wrong patch, few enough to read.
local SHOWN_EDITS, SHOWN_BYTES = 20, 16

-- The bytes the check expects at edit i: its old bytes, or with `reverse`
-- what the patch leaves there, its new bytes under those of later edits
-- that overlap it.
local function ExpectedAt(edits, i, reverse, ordered)
  if not reverse then return edits.old[i] end
  local bytes = edits.new[i]
  if ordered then return bytes end
  local offset, length = edits.offset[i], #bytes
  for j = i + 1, edits.count do
    local other, new = edits.offset[j], edits.new[j]
    local from = offset > other and offset or other
    local to = offset + length < other + #new and offset + length or other + #new
    if from < to then
      bytes = sub(bytes, 1, from - offset) .. sub(new, from - other + 1, to - other) ..
              sub(bytes, to - offset + 1)
    end
  end
  return bytes
end

-- For the first SHOWN_EDITS edits that do not hold their expected bytes, a
-- line with what the file holds and what the patch expects, from the first
-- byte that differs on, at most SHOWN_BYTES bytes of each; then how many
-- more there are.
local function ShowMismatchBytes(h, edits, reverse, check)
  local ordered = not reverse or InOrder(edits.offset, edits.new, edits.count)
  local shown, more = 0, 0
  for i = 1, edits.count do
    if not Holds(check, i) then
      if shown == SHOWN_EDITS then
        more = more + 1
      else
        shown = shown + 1
        local offset, expected = edits.offset[i], ExpectedAt(edits, i, reverse, ordered)
        -- An edit may be long: it is read a block at a time up to the first
        -- byte that differs.
        local at, found = 0, ""
        while at < #expected do
          f.pos(h, offset + at + 1)
          local want = #expected - at
          found = f.get(h, want < BLOCK and want or BLOCK) or ""
          local differs = Differ(found, sub(expected, at + 1, at + #found))
          if differs then
            at = at + differs - 1
            break
          end
          if #found == 0 then break end
          at = at + #found
        end
        f.pos(h, offset + at + 1)
        local length = #expected - at
        if length > SHOWN_BYTES then length = SHOWN_BYTES end
        found = f.get(h, length) or ""
        local cut = at + length < #expected and "..." or ""
        Emit(format("  From offset %08X the file holds %s%s, the patch expects %s%s.\n",
                    offset + at, a.hex(found), cut, a.hex(sub(expected, at + 1, at + length)), cut))
      end
    end
  end
  if more == 1 then
    Emit("  1 more edit does not hold the bytes the patch expects.\n")
  elseif more > 1 then
    Emit("  " .. more .. " more edits do not hold the bytes the patch expects.\n")
  end
  FlushOutput()
end

-- The size of the file open as `h` now; the position is then at its end.
local function SizeNow(h)
  return (f.pos(h, -1) or 1) - 1
end

-- Writes the byte at `position` back as the file holds it: whether a write
-- there goes out.
local function WriteBack(h, position)
  f.pos(h, position)
  local held = f.get(h, 1)
  return held ~= nil and #held == 1 and f.pos(h, position) ~= nil and f.set(h, held) == 1
end

-- The script equivalent of the native writes: what the patch leaves at each
-- edit, in patch order, so that every byte written is already its final one
-- and a run stopped anywhere leaves each byte old or final. The size is
-- checked before and after each write: a file that another program cuts is
-- never grown back and never cut further, except that the bytes a write put
-- past the cut are taken back (the third result, where the file must end).
-- Before any write, the last byte the patch reaches is written back as the
-- file holds it, which a file-size limit below it refuses; when it is, the
-- first byte tells a limit (writes below it go out) from writes that fail
-- anywhere.
local function ScriptWrites(h, edits, reverse, size)
  local offsets, count = edits.offset, edits.count
  local pieces = LeftBytes(edits, reverse and edits.old or edits.new)
  if SizeNow(h) < size then return nil, "short" end
  local first, reach = size, 0
  for i = 1, count do
    local stop = offsets[i] + #pieces[i]
    if stop > reach then reach = stop end
    if offsets[i] < first then first = offsets[i] end
  end
  if not WriteBack(h, reach) then
    if SizeNow(h) < size then return nil, "short" end
    if WriteBack(h, first + 1) then return nil, "limit" end
    return nil, "failed"
  end
  for i = 1, count do
    local offset, bytes = offsets[i], pieces[i]
    if SizeNow(h) < size or f.pos(h, offset + 1) == nil then
      return nil, i == 1 and "short" or "failed"  -- the write-back changed no byte
    end
    local put = f.set(h, bytes)
    local now = SizeNow(h)
    if now < size then
      -- Cut meanwhile: a write past the cut grew the file back up to its end.
      if now == offset + #bytes then return nil, "failed", offset end
      return nil, "failed"
    end
    if put ~= #bytes then return nil, "failed" end
  end
  return true
end

-- Writes what the patch leaves at every edit (with `reverse`, the old
-- bytes), and no other byte, into the file opened with `size` bytes. True
-- when all went out; otherwise nil and "limit", "short" (both: nothing
-- written) or "failed", and for the script equivalent perhaps the offset
-- where the file must be cut back to. The native helper writes in file
-- order, a window at a time, and never grows the file.
local function WriteEdits(h, edits, reverse, size)
  if Native.put then
    local wrote, why = Native.put(h, edits.list or edits.offset, edits.old, edits.new, edits.count, reverse, size)
    Progress()
    return wrote, why
  end
  return ScriptWrites(h, edits, reverse, size)
end

-- A patch of at least this many edits, nine in ten of which find neither
-- their old nor their new bytes, was made for another file: forcing it is
-- never the advice.
local ANOTHER_FILE_EDITS = 5

-- The closing line after a check that found edits without their expected
-- bytes. The file may already hold the patch's result, or hold it in part
-- after an interrupted run, which may have torn one edit; each case says what
-- will help. `lines` tells whether lines about the edits came before, which
-- an empty line then sets apart; `named`, lines that name the file, go first.
-- Gives the exit status.
local function Advise(edits, reverse, check, lines, named)
  local count = edits.count
  local gap = lines and "\n" or ""
  if named then  -- what the file is, by the listing's end line, before the advice
    c.att(7)
    c.set(gap .. named)
    gap = ""
  end
  c.att(2)
  if check.inPlace == count then
    if reverse then
      c.set(gap .. "  The file already holds the old bytes of every edit. There is nothing to reverse.\n")
    else
      c.set(gap .. "  The patch is already in place. It can be reversed by using the /R switch.\n")
    end
    return 0
  end
  local torn = check.torn
  if check.either + torn == count then
    local patched = reverse and check.matching or check.inPlace
    local partly = ""
    if torn == 1 then
      partly = ", 1 is partly written"
    elseif torn > 1 then
      partly = ", " .. torn .. " are partly written"
    end
    local text = "  The file is partly patched: " .. patched .. " of " .. count ..
                 " edits are in place" .. partly .. ".\n  /F completes the patch, /F/R undoes it.\n"
    c.set(gap .. text)
    Tell(text)  -- the empty line before it sets it apart in the output only
    return 2
  end
  local text = "  This patch may be valid. It can be forced with /F, but can not be reversed.\n"
  local neither = count - check.either - torn
  if count >= ANOTHER_FILE_EDITS and neither * 10 >= count * 9 then
    text = "  This patch was made for another file: " .. neither .. " of " .. count ..
           " edits find neither their old nor their new bytes.\n" ..
           "  Forcing it would write every edit into a file it does not fit.\n"
  end
  c.set(gap .. text)
  Tell(text)
  return 2
end

-- Closes a file that was opened to patch or check: the move to the end
-- keeps its size.
local function Close(h)
  f.pos(h, -1)
  return f.acc(h)
end

-- The road of a check that found edits without their expected bytes: an
-- applied patch is told in one line; otherwise the edits and their bytes.
-- `all` lists every such edit by its offset first, as a refused patch run
-- does. Gives the exit status.
local function Refuse(h, edits, reverse, check, all, named)
  if check.inPlace == edits.count then
    Close(h)
    return Advise(edits, reverse, check, false, named)
  end
  if all then ListMismatches(check, edits) end
  ShowMismatchBytes(h, edits, reverse, check)
  Close(h)
  return Advise(edits, reverse, check, true, named)
end

-- The edits of the patch at `patchPath`, checked against the size of the
-- file open as `h`, and that size; nil after the reader's line, the file
-- then closed.
local function EditsFor(h, patchPath)
  local size = (f.pos(h, -1) or 1) - 1  -- the end is at size + 1; 0 throughout an empty file
  if size < 0 then size = 0 end
  local edits = ReadPatch(patchPath, size)
  if not edits then f.acc(h) end
  return edits, size
end

-- Checks the file against the patch as a patch run would, and writes
-- nothing: the file is opened for reading only, shared with other readers.
-- With `reverse`, checks the patch's reversal. Gives the exit status: 0 when
-- the patch run would write the file or find nothing to do.
local function CheckFile(path, patchPath, reverse)
  local h
  if Native.share then h = Native.share(path) else h = f.acc(path) end
  if not h then return Failure("The source file can not be opened! It is in use.\n") end
  local edits = EditsFor(h, patchPath)
  if not edits then return 2 end
  local check = CheckEdits(h, edits, reverse)
  -- A listing's end line names the file: the listing's first, its second or neither.
  local named = ListingProof.NameFile(h, SizeNow(h), edits.files, check.matching == edits.count)
  if check.matching < edits.count then return Refuse(h, edits, reverse, check, false, named) end
  Close(h)
  local count = edits.count .. (edits.count == 1 and " edit" or " edits")
  if named then
    c.att(7)
    c.set(named)
  end
  c.att(10)
  if reverse then
    c.set("  The patch can be reversed: " .. count .. " checked.\n")
  else
    c.set("  The patch can be applied: " .. count .. " checked.\n")
  end
  return 0
end

-- "1 edit", "7 edits": a count and its noun.
local function Counted(count, noun)
  return count .. " " .. noun .. (count == 1 and "" or "s")
end

-- The line before a writing run's closing line: how many edits and bytes
-- it wrote (where edits overlap, each edit's bytes count).
local function WrittenLine(edits)
  local bytes = 0
  if edits.list and Native.edit_bytes then
    bytes = Native.edit_bytes(edits.list)
  else
    for i = 1, edits.count do bytes = bytes + #edits.new[i] end
  end
  return "  Written: " .. Counted(edits.count, "edit") .. ", " .. Counted(bytes, "byte") .. ".\n"
end

-- Checks the file against the patch's old bytes and writes the new ones;
-- /F writes without checking, /R checks the new bytes and writes the old
-- ones back, /F/R writes the old ones without checking. A forced run first
-- saves the bytes it overwrites in an undo listing, unless `noUndo`. The file to patch is
-- opened first: its size as opened bounds the edits, and its exclusive open
-- keeps the patch from being read from the same file. Gives the exit status.
local function PatchFile(path, patchPath, force, reverse, noUndo)
  -- From here on the file may change: the status tells what became of it,
  -- also when the closing line cannot be written.
  if Native.patching then Native.patching() end

  local h = f.acc(path, 1)
  if not h then
    return Failure("The source file can not be opened for writing! It is read-only or in use.\n")
  end
  local edits, size = EditsFor(h, patchPath)
  if not edits then return 2 end

  if not force then
    local check = CheckEdits(h, edits, reverse)
    if check.matching < edits.count then return Refuse(h, edits, reverse, check, true) end
  end
  -- The undo listing's name; false when the run changes no byte.
  local undo = nil
  if force and not noUndo then
    local problem
    undo, problem = WriteUndo(h, path, patchPath, edits, reverse)
    if undo == nil then
      Close(h)
      return Failure("Patch not forced! " .. problem .. " Nothing was written.\n" ..
                     "Add /N to force the patch without an undo listing.\n")
    end
  end

  local wrote, why, cutBack = WriteEdits(h, edits, reverse, size)
  -- The move to the end keeps the size at the close (a file that another
  -- program cut is not grown back); the close is where the bytes reach the
  -- disk, so success is told only after it.
  if cutBack then f.pos(h, cutBack + 1) else f.pos(h, -1) end
  local closed = f.acc(h)
  -- Where nothing was written, an undo listing has nothing to undo.
  if undo and (why == "limit" or why == "short") then f.del(undo) end
  if why == "limit" then
    return Failure("Patch not written! An edit ends past the file size limit (ulimit -f).\n")
  elseif why == "short" then
    return Failure("Patch write failed! The file shrank since it was opened. Nothing was written.\n")
  elseif not (wrote and closed) then
    local saved = undo and "The bytes it held are in " .. Printable(undo) ..
                           "; /P /F with it puts them back.\n" or ""
    return Failure("Patch write failed! The file may be partly patched.\n" .. saved)
  end
  -- The counts come first, on a line of their own, so that the closing line
  -- stays the one that batch files look for.
  local counts = WrittenLine(edits)
  if force then
    c.att(12)
    local done = counts .. (reverse and "  The file was restored by force. The old bytes of every edit were written.\n"
                          or "  The file was patched by force.\n")
    if undo then
      c.set(done .. UndoAdvice(path, undo))
    elseif undo == false then
      c.set(done .. "  It held every byte written already: there is nothing to undo.\n")
    elseif reverse then
      c.set(done)
    else
      c.set(counts .. "  The file was patched by force. WARNING: A forced patch cannot be reversed!)\n")
    end
  elseif reverse then
    c.att(10)
    c.set(counts .. "  The file was restored by patch reversal. (Invalid if the patch was forced!)\n")
  else
    c.att(10)
    c.set(counts .. "  The file is patched. The same patch can be reversed by using the /R switch.\n")
  end
  return 0
end
