-- The map of the differences: one screen on which each row is a stretch of
-- the longer file and each mark a part of that stretch, showing how much of
-- it differs; beneath it the totals. It reads the files as the listing does
-- (holes passed unread) and keeps a count per mark, so its memory does not
-- grow with the files.

local MapFiles
do
  -- Marks, from none differing to all, and for a part past the end of the
  -- shorter file; each with its colour on a terminal.
  local SAME, SOME, MOST, ALL, PAST = ".", "-", "+", "#", "~"
  local COLOUR = {["."] = 2, ["-"] = 14, ["+"] = 12, ["#"] = 4, ["~"] = 3}

  -- Lines other than the map's rows: the empty line before the heading, the
  -- heading's three, the legend, the totals and the length line, and the
  -- shell's prompt after them.
  local OTHER_LINES = 8

  -- Over positions `from` to `to`: how many bytes differ, how many runs of
  -- differing bytes start there (one that goes on from the byte before is
  -- counted once, when `before`), and the first and last differing position.
  local Tally = Native.tally or function(s1, s2, from, to, before)
    local x, y = sub(s1, from, to), sub(s2, from, to)
    local count, runs, first, last = 0, 0, nil, nil
    local n = #x < #y and #x or #y
    local p = 1
    while true do
      local start = Differ(x, y, p)
      if not start then break end
      local stop = Agree(x, y, start + 1) or n + 1
      if start > 1 or not before then runs = runs + 1 end
      count = count + stop - start
      first = first or from + start - 1
      last = from + stop - 2
      p = stop
    end
    return count, runs, first, last
  end

  -- A size of a power of two as the legend shows it.
  local function SizeText(bytes)
    local units, scale = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"}, 0
    while bytes >= 1024 and scale < #units do
      bytes, scale = bytes // 1024, scale + 1
    end
    if scale > 0 then return bytes .. " " .. units[scale] end
    return bytes == 1 and "1 byte" or bytes .. " bytes"
  end

  local function Bytes(count)
    return count == 1 and "1 byte" or count .. " bytes"
  end

  -- The map's shape for `length` bytes: the screen's width and height (on
  -- a console whose output is redirected, the library reports 256 by 256:
  -- the map then takes 80 by 24, so that a file of it is the same
  -- anywhere), the bytes of a mark (a power of two, so that rows start at
  -- round offsets), marks a row, the rows, and the offsets' format.
  local function Shape(length)
    local _, _, width, height = c.pos()
    if width >= 256 and height >= 256 then width, height = 80, 24 end
    local digits = #format("%X", length - 1)
    if digits < 8 then digits = 8 end
    -- The last column stays free: a row that fills it would wrap on a console.
    local marks = width - 1 - digits - 2
    if marks >= 16 then
      marks = marks - marks % 16
    elseif marks < 1 then
      marks = 1
    end
    local rows = height - OTHER_LINES
    if rows < 1 then rows = 1 end
    local cell = 1
    while cell * marks * rows < length do cell = cell * 2 end
    local rowBytes = cell * marks
    return {cell = cell, marks = marks, rows = (length + rowBytes - 1) // rowBytes,
            offset = "%0" .. digits .. "X: "}
  end

  local function MarkOf(differing, common)
    if common <= 0 then return PAST end
    if differing == 0 then return SAME end
    if differing == common then return ALL end
    if differing * 2 >= common then return MOST end
    return SOME
  end

  -- Writes `text` in the colour of `mark` (nil: light grey).
  local function Put(text, mark)
    c.att(mark and COLOUR[mark] or 7)
    c.set(text)
  end

  local function DrawRows(shape, counts, common, length)
    local cell, marks = shape.cell, shape.marks
    for row = 0, shape.rows - 1 do
      Put(format(shape.offset, row * marks * cell))
      local pending, pendingMark = {}, nil
      for column = 0, marks - 1 do
        local k = row * marks + column
        local start = k * cell
        if start >= length then break end
        local stop = start + cell < length and start + cell or length
        local inCommon = (stop < common and stop or common) - start
        local mark = MarkOf(counts[k] or 0, inCommon)
        if mark ~= pendingMark and pendingMark then
          Put(a.str(pending), pendingMark)
          pending = {}
        end
        pending[#pending + 1] = mark
        pendingMark = mark
      end
      Put(a.str(pending), pendingMark)
      c.set("\n")
    end
  end

  local function DrawLegend(shape, size1, size2)
    Put("Each mark " .. SizeText(shape.cell) .. ":")
    local entries = {{SAME, "same"}, {SOME, "some"}, {MOST, "half or more"}, {ALL, "all"}}
    if size1 ~= size2 then
      entries[5] = {PAST, size1 < size2 and "only in File 2" or "only in File 1"}
    end
    for i = 1, #entries do
      local entry = entries[i]
      Put("  ")
      Put(entry[1], entry[1])
      Put(" " .. entry[2])
    end
    c.set("\n")
  end

  local function DrawTotals(totals)
    c.att(15)
    if totals.bytes == 0 then
      c.set("No byte differs.\n")
      return
    end
    local where
    if totals.first == totals.last then
      where = format(" at offset %08X", totals.first)
    else
      where = format(" from offset %08X to %08X", totals.first, totals.last)
    end
    c.set(Bytes(totals.bytes) .. (totals.bytes == 1 and " differs" or " differ") .. ", in " ..
          (totals.runs == 1 and "1 run" or totals.runs .. " runs") .. where .. ".\n")
  end

  -- Reads the common length of the two open files and counts the differing
  -- bytes of each mark (counts, keyed by the mark's 0-based index) and in
  -- all (totals). Gives the role of a file that gave fewer bytes than its
  -- size, or nil.
  local function Count(h1, h2, common, cell, counts, totals)
    local remaining, base, short = common, 0, nil
    local size, quiet = LISTING_BLOCK, false
    local before = false  -- whether the last byte counted differs
    while remaining > 0 and not short do
      Progress("Mapping", base, common, false)
      if quiet then
        local same = Skip(h1, h2, remaining)
        base, remaining, size = base + same, remaining - same, QUIET
        if remaining == 0 then break end
      end
      local n = remaining < size and remaining or size
      local b1, b2 = f.get(h1, n) or "", f.get(h2, n) or ""
      if #b1 < n then
        short = "source"
      elseif #b2 < n then
        short = "second"
      end
      local m = #b1 < #b2 and #b1 or #b2
      local p = 1
      while p <= m do
        local k = (base + p - 1) // cell
        local to = (k + 1) * cell - base
        if to > m then to = m end
        local count, runs, first, last = Tally(b1, b2, p, to, before)
        before = false
        if count > 0 then
          counts[k] = (counts[k] or 0) + count
          totals.bytes, totals.runs = totals.bytes + count, totals.runs + runs
          totals.first = totals.first or base + first - 1
          totals.last = base + last - 1
          before = last == to
        end
        p = to + 1
      end
      base = base + m
      remaining = remaining - n
      quiet = Skip and not before and m >= QUIET and not Differ(b1, b2, m - QUIET + 1)
      if size < LISTING_BLOCK then size = size * 2 end
    end
    Progress()
    return short
  end

  function MapFiles(path1, path2, size1, size2)
    local h1 = f.acc(path1)
    if not h1 then return Failure("The source file can not be opened! It is in use.\n") end
    local h2 = f.acc(path2)
    if not h2 then
      f.acc(h1)
      return Failure("The second file can not be opened! It is in use, or it is the source file.\n")
    end
    f.pos(h1, 1)
    f.pos(h2, 1)
    c.set("Mapping files:\n  " .. Printable(path1) .. " (" .. Bytes(size1) .. ")\n  " ..
          Printable(path2) .. " (" .. Bytes(size2) .. ")\n")
    local common = size1 < size2 and size1 or size2
    local length = size1 < size2 and size2 or size1
    local shape = Shape(length)
    local counts, totals = {}, {bytes = 0, runs = 0}
    local short = Count(h1, h2, common, shape.cell, counts, totals)
    f.acc(h1)
    f.acc(h2)
    if short then return Failure("The " .. short .. " file could not be read to its end!\n") end
    DrawLegend(shape, size1, size2)
    DrawRows(shape, counts, common, length)
    DrawTotals(totals)
    LengthLine(size1, size2)
    return 0
  end
end
