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
  local edits = ReadPatch(arg[2], f.chk(arg[1]))
  if not edits then return end
  local offsets, old, new = edits.offset, edits.old, edits.new
  local lengths = {}
  for i = 1, edits.count do lengths[i] = #old[i] end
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

