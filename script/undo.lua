-- The undo listing of a forced run: before a forced patch writes its first
-- byte, the bytes it is about to overwrite are saved beside the file as an
-- ordinary patch, whose /P turns the file back into what it was. It is
-- written, flushed and closed before the first write to the file, so a run
-- that stops in the middle leaves a complete one.

local WriteUndo, UndoAdvice
do
  -- The file is read this many bytes at a time around edits close together.
  local WINDOW = 131072
  -- Undo lines are written to the file a batch of this many bytes at a time.
  local BATCH = 65536
  -- The names tried beside the file: NAME.undo.txt, NAME.undo-2.txt, ...
  local NAMES = 999

  -- The positions 1 to count, ordered by keys[position], equal keys in
  -- their order (a merge sort: the engine's table library is not there).
  local function Ordered(keys, count)
    local order = {}
    local sorted = true
    for i = 1, count do
      order[i] = i
      if i > 1 and keys[i] < keys[i - 1] then sorted = false end
    end
    if sorted then return order end
    local other, width = {}, 1
    while width < count do
      local low = 1
      while low <= count do
        local middle = low + width < count + 1 and low + width or count + 1
        local high = low + 2 * width < count + 1 and low + 2 * width or count + 1
        local left, right = low, middle
        for k = low, high - 1 do
          if right >= high or (left < middle and keys[order[left]] <= keys[order[right]]) then
            other[k], left = order[left], left + 1
          else
            other[k], right = order[right], right + 1
          end
        end
        low = high
      end
      order, other = other, order
      width = width * 2
    end
    return order
  end

  -- A name as a command line takes it: quoted when it holds anything but
  -- letters, digits and the signs that paths are made of.
  local function Word(name)
    if find(name, "^[%w%./_:\\%-+,=@]+$") then return name end
    return "\"" .. name .. "\""
  end

  -- The undo file: created at its first line under the first free name
  -- beside the file, filled a batch at a time. `failed` holds the line that
  -- tells why it could not be written.
  local function NewUndo(path, heading)
    return {path = path, heading = heading, batch = {}, count = 0, bytes = 0}
  end

  local function Create(undo)
    for k = 1, NAMES do
      local name = undo.path .. (k == 1 and ".undo.txt" or ".undo-" .. k .. ".txt")
      local h
      if Native.create then
        h = Native.create(name)
      elseif not Kind(name) and f.save(name, "") then
        h = f.acc(name, 1)
      end
      if h then
        undo.h, undo.name = h, name
        return true
      end
      if not Kind(name) then
        undo.failed = "The undo listing " .. Printable(name) ..
                      " can not be created! The folder may be read-only."
        return false
      end
    end
    undo.failed = "Every name for an undo listing beside the file is taken (up to " ..
                  Printable(undo.path) .. ".undo-" .. NAMES .. ".txt)!"
    return false
  end

  local function Flush(undo)
    if undo.failed or undo.count == 0 then return end
    local text = a.str(undo.batch)
    if not undo.h then
      if not Create(undo) then return end
      text = undo.heading .. text
    end
    undo.batch, undo.count, undo.bytes = {}, 0, 0
    if f.set(undo.h, text) ~= #text then
      undo.failed = "The undo listing " .. Printable(undo.name) ..
                    " could not be written! The disk may be full."
    end
  end

  local function Add(undo, lines)
    if lines == "" then return end
    undo.count = undo.count + 1
    undo.batch[undo.count] = lines
    undo.bytes = undo.bytes + #lines
    if undo.bytes >= BATCH then Flush(undo) end
  end

  -- What the writes leave from `start` to `stop` (0-based, `stop` not
  -- included), which holds `before`: the bytes of the edits order[first] to
  -- order[last], the later edit's where they overlap.
  local function After(before, start, order, first, last, offsets, pieces, overlapping)
    if not overlapping then
      local parts, n, at = {}, 0, start
      for j = first, last do
        local i = order[j]
        if offsets[i] > at then
          n = n + 1
          parts[n] = sub(before, at - start + 1, offsets[i] - start)
        end
        n = n + 1
        parts[n] = pieces[i]
        at = offsets[i] + #pieces[i]
      end
      n = n + 1
      parts[n] = sub(before, at - start + 1)
      return a.str(parts)
    end
    local indices = {}
    for j = first, last do indices[j - first + 1] = order[j] end
    local inPatchOrder = Ordered(indices, last - first + 1)
    local bytes = {}
    for k = 1, #before do bytes[k] = sub(before, k, k) end
    for j = 1, last - first + 1 do
      local i = indices[inPatchOrder[j]]
      local piece, at = pieces[i], offsets[i] - start
      for k = 1, #piece do bytes[at + k] = sub(piece, k, k) end
    end
    return a.str(bytes)
  end

  -- Writes the undo listing of the writes of a forced run (with `reverse`,
  -- the old bytes of each edit) to the file open as `h`, at `path`. Gives
  -- the undo listing's name; false when the writes would change no byte
  -- (no listing is then needed, nor written); or nil and the line that
  -- says why it could not be written, which is then removed.
  WriteUndo = function(h, path, patchPath, edits, reverse)
    local offsets, count = edits.offset, edits.count
    local pieces = reverse and edits.old or edits.new
    local patchName = patchPath == STANDARD_INPUT and "standard input" or Printable(patchPath)
    local undo = NewUndo(path, "Undo listing: the bytes that a forced patch overwrote; /P puts them back.\n" ..
                               "  File:  " .. Printable(path) .. "\n  Patch: " .. patchName ..
                               (reverse and " /P /F /R\n" or " /P /F\n") .. ListingProof.MARKER .. "\n")
    -- Its end line, as a listing's: the runs and their checksum.
    local listed, sum = 0, SUM_START
    local order = Ordered(offsets, count)
    local j = 1
    while j <= count and not undo.failed do
      local first = j
      local start = offsets[order[j]]
      local stop = start + #pieces[order[j]]
      local overlapping = false
      j = j + 1
      while j <= count do
        local offset = offsets[order[j]]
        if offset < stop then
          overlapping = true
        elseif offset - start >= WINDOW then
          break
        end
        local ending = offset + #pieces[order[j]]
        if ending > stop then stop = ending end
        j = j + 1
      end
      f.pos(h, start + 1)
      local before = f.get(h, stop - start)
      if not before or #before ~= stop - start then
        undo.failed = "The bytes to be overwritten could not be read!"
        break
      end
      local after = After(before, start, order, first, j - 1, offsets, pieces, overlapping)
      local lines, open, runsSum, found = Runs(after, before, start, 1, false, sum)
      Add(undo, lines)
      sum, listed = runsSum, listed + found
      if open then
        local old, new = sub(after, open), sub(before, open)
        Add(undo, RunLine(start + open - 1, old, new, false))
        sum, listed = SumEdit(sum, start + open - 1, old, new), listed + 1
      end
    end
    if listed > 0 then Add(undo, ListingProof.EndLine(listed, sum)) end
    Flush(undo)
    if undo.h and not f.acc(undo.h) and not undo.failed then
      undo.failed = "The undo listing " .. Printable(undo.name) ..
                    " could not be written! The disk may be full."
    end
    if undo.failed then
      if undo.name then f.del(undo.name) end
      return nil, undo.failed
    end
    return undo.name or false
  end

  -- The lines after a forced run that saved an undo listing: where it is
  -- and the command that puts the file back.
  UndoAdvice = function(path, name)
    return "  The bytes it overwrote are in " .. Printable(name) .. ".\n  To undo it: kelvador " ..
           Printable(Word(path)) .. " " .. Printable(Word(name)) .. " /P\n"
  end
end
