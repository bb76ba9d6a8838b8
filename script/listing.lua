-- The comparison listing: one line per run of differing bytes over the
-- common length, then a line on the difference in size.

-- Both files are read this many bytes at a time.
local LISTING_BLOCK = 131072

-- With the native helpers, a block that ends with this many agreeing bytes
-- is followed by a pass over the agreeing stretch that makes no strings of
-- it; blocks after such a pass start small and double, since most of the
-- files agreed there.
local Skip = Native.skip
local QUIET = 4096

-- A name as the heading shows it: control characters and DEL become "?", so
-- that no heading line can hold a line break and start with what reads as an
-- edit, and no byte in it moves or erases text on a terminal.
local function Printable(name)
  return (gsub(name, "[\0-\31\127]", "?"))
end

-- The last line of a listing or a map when the sizes differ, in white.
local function LengthLine(size1, size2)
  local difference = size1 - size2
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

-- With `withText`, each run's line ends with its bytes as text (TextPart).
local function CompareFiles(path1, path2, size1, size2, withText)
  local h1 = f.acc(path1)
  if not h1 then return Failure("The source file can not be opened! It is in use.\n") end
  local h2 = f.acc(path2)
  if not h2 then
    f.acc(h1)
    return Failure("The second file can not be opened! It is in use, or it is the source file.\n")
  end
  f.pos(h1, 1)
  f.pos(h2, 1)
  c.set("Comparing files:\n  " .. Printable(path1) .. "\n  " .. Printable(path2) .. "\n" ..
        ListingProof.MARKER .. "\n")

  -- The proof of the end line: the runs listed, their checksum, and each
  -- file's hash over all its bytes (the native helpers alone compute those).
  local listed, sum = 0, SUM_START
  local hash1, hash2 = Native.hasher and Native.hasher(), Native.hasher and Native.hasher()
  -- The run that reached the end of the blocks read so far: its 0-based
  -- offset (nil when none is open), its length, and its bytes, a piece per
  -- block. Once it is longer than 32 bytes its line's first half is written
  -- at once, so only the second file's bytes are kept; with text, the first
  -- file's too (texts1), for the text at the line's end.
  local runStart, runLength, pieces1, pieces2, texts1, count

  local function Continue(piece1, piece2)
    sum = SumBytes(sum, piece1)
    count = count + 1
    pieces2[count] = piece2
    if withText then texts1[count] = piece1 end
    runLength = runLength + #piece1
    if not pieces1 then
      Emit(a.hex(piece1))
      return
    end
    pieces1[count] = piece1
    if runLength > 32 then
      Emit(format("%08X: ", runStart))
      for k = 1, count do Emit(a.hex(pieces1[k])) end
      pieces1 = nil
    end
  end

  local function Open(offset, piece1, piece2)
    runStart, runLength, pieces1, pieces2, count = offset, 0, {}, {}, 0
    sum = SumWord(sum, offset)
    texts1 = withText and {} or nil
    Continue(piece1, piece2)
  end

  local function Close(piece1, piece2)
    Continue(piece1, piece2)
    for k = 1, count do sum = SumBytes(sum, pieces2[k]) end
    sum, listed = SumWord(sum, runLength), listed + 1
    if pieces1 then
      Emit(RunLine(runStart, a.str(pieces1), a.str(pieces2), withText))
    else
      Emit("\n          ")
      for k = 1, count do Emit(a.hex(pieces2[k])) end
      if withText then
        Emit("  ")
        for k = 1, count do Emit(AsText(texts1[k])) end
        Emit(" ")
        for k = 1, count do Emit(AsText(pieces2[k])) end
      end
      Emit("\n")
    end
    runStart, pieces1, pieces2, texts1 = nil, nil, nil, nil
  end

  local remaining = size1 < size2 and size1 or size2
  local total = remaining
  local base = 0
  local short = nil
  local size, quiet = LISTING_BLOCK, false
  while remaining > 0 and not short do
    Progress("Comparing", base, total, true)
    if quiet then
      local same = Skip(h1, h2, remaining, hash1, hash2)
      base, remaining, size = base + same, remaining - same, QUIET
      if remaining == 0 then break end
    end
    local n = remaining < size and remaining or size
    local b1, b2 = f.get(h1, n) or "", f.get(h2, n) or ""
    if hash1 then
      Native.hash(hash1, b1)
      Native.hash(hash2, b2)
    end
    -- A file that gives fewer bytes than its size (it shrank, or it is no
    -- plain file) ends the comparison where the bytes of either ran out.
    if #b1 < n then
      short = "source"
    elseif #b2 < n then
      short = "second"
    end
    local m = #b1 < #b2 and #b1 or #b2
    local from = 1
    if runStart then
      local stop = Agree(b1, b2, 1)
      if stop then
        Close(sub(b1, 1, stop - 1), sub(b2, 1, stop - 1))
        from = stop + 1
      else
        Continue(sub(b1, 1, m), sub(b2, 1, m))
        from = nil
      end
    end
    -- The lines of a block come a batch at a time: where every other byte
    -- differs they would be eight times the block's size at once.
    while from do
      local lines, open, after, found, resume = Runs(b1, b2, base, from, withText, sum, BATCH_BYTES)
      sum, listed = after, listed + found
      if lines ~= "" then Emit(lines) end
      if open then Open(base + open - 1, sub(b1, open, m), sub(b2, open, m)) end
      from = resume
    end
    base = base + m
    remaining = remaining - n
    quiet = Skip and not runStart and m >= QUIET and not Differ(b1, b2, m - QUIET + 1)
    if size < LISTING_BLOCK then size = size * 2 end
  end
  Progress()
  if runStart then Close("", "") end
  FlushOutput()
  -- The bytes past the common length count in the longer file's hash.
  local digest1, digest2
  local prefix
  if hash1 and not short then
    local common = size1 < size2 and size1 or size2
    -- The longer file's hash over the common length, before its rest is added.
    if size1 ~= size2 then prefix = Native.digest(size1 > size2 and hash1 or hash2) end
    if Native.hash_rest(hash1, h1, size1 - common) < size1 - common then
      short = "source"
    elseif Native.hash_rest(hash2, h2, size2 - common) < size2 - common then
      short = "second"
    end
    digest1, digest2 = Native.digest(hash1), Native.digest(hash2)
  end
  f.acc(h1)
  f.acc(h2)
  -- No end line: the listing of a file not read to its end is refused as a patch.
  if short then return Failure("The " .. short .. " file could not be read to its end!\n") end

  LengthLine(size1, size2)
  c.att(7)
  c.set(ListingProof.EndLine(listed, sum, size1, size2, digest1, digest2, prefix))
  return 0
end
