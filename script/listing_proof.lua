-- The proof a listing carries, so that a listing cut short, garbled or
-- changed is never applied as if it were whole: a marker line before its
-- first run, which says that an end line follows, and that end line after
-- the length line, which counts the edits, sums them and gives each file's
-- size and hash. Both are comment text to any patch reader: the marker ends
-- in a full stop and holds no comma or quote, and the end line holds no
-- colon after hexadecimal digits.

local ListingProof = {
  MARKER = "Kelvador listing: an end line after the edits counts and sums them.",
  END = "End of listing: ",
  -- How an end line begins and what it holds first, the only parts a
  -- reader needs: the count and the checksum.
  END_SHAPE = "^End of listing: (%d+) edits?; edit checksum (%x%x%x%x%x%x%x%x%x%x%x%x%x%x%x%x)[;.]",
  -- The longest end line a reader waits for when a piece of the patch cuts it.
  LONGEST = 512,
  CUT = "The listing is cut short! Its end line is missing: edits after the cut are missing too.\n",
  DAMAGED = "The listing was damaged or changed by hand! Its edits do not agree with its end line.\n",
  ON_PURPOSE = "A listing changed on purpose is read as a hand-written patch once its marker line\n" ..
               "and its end line are removed.\n",
}

-- "1 edit", "7 edits": a count and its noun.
local function CountOf(count, noun)
  return count .. " " .. noun .. (count == 1 and "" or "s")
end

-- The end line of a listing of `count` runs whose edit checksum is `sum`,
-- of files of `size1` and `size2` bytes with the hashes `hash1` and `hash2`
-- (nil where they were not computed), with its line feed.
-- Files of different sizes: `prefix` is the longer file's hash over the
-- length they share, so that a file can be named by the other over it.
function ListingProof.EndLine(count, sum, size1, size2, hash1, hash2, prefix)
  local common = size1 and (size1 < size2 and size1 or size2)
  local function File(k, size, hash)
    local first = ""
    if prefix and size > common then
      first = ", the first " .. CountOf(common, "byte") .. " with xxh128 " .. prefix
    end
    return "; file " .. k .. " is " .. CountOf(size, "byte") .. (hash and " with xxh128 " .. hash .. first or "")
  end
  local files = size1 and File(1, size1, hash1) .. File(2, size2, hash2) or ""
  return ListingProof.END .. CountOf(count, "edit") .. "; edit checksum " .. format("%016X", sum) ..
         files .. ".\n"
end

-- The value of digits in base 16 or 10, wrapping around past 64 bits as
-- the checksum does.
local function ValueOf(digits, base)
  local value = 0
  for i = 1, #digits do
    local d = byte(digits, i)
    d = d <= 57 and d - 48 or (d <= 70 and d - 55 or d - 87)
    value = value * base + d
  end
  return value
end

-- The count and the checksum (as an integer) that the end line `line` (its
-- text without the line end) holds, or nil when it does not hold them.
function ListingProof.Read(line)
  local _, _, count, sum = find(line, ListingProof.END_SHAPE)
  if not count or #count > 15 then return nil end
  return ValueOf(count, 10), ValueOf(sum, 16)
end

-- The edit checksum of a patch's edits (as the reader gives them: with
-- `list`, the host's compact list), as the listing computed it.
local function EditsSum(edits)
  if Native.edits_sum then
    return Native.edits_sum(edits.list or edits.offset, edits.old, edits.new, edits.count)
  end
  local sum = SUM_START
  for i = 1, edits.count do sum = SumEdit(sum, edits.offset[i], edits.old[i], edits.new[i]) end
  return sum
end

-- What the marker and end lines that a patch reader found (`proof`: their
-- counts, the end line and the location lines of each) say of the `edits`
-- it read: nil for a patch without them, or a whole listing; otherwise the
-- lines that refuse the patch. `LastLine` gives the location line of the
-- patch's last line, where a cut listing ends.
function ListingProof.Problem(proof, edits, LastLine)
  local P = ListingProof
  if proof.markers == 0 and proof.ends == 0 then return nil end
  local count, sum
  if proof.ends == 1 then count, sum = P.Read(proof.line) end
  -- An end line that the patch's end cut before its line end is no end line.
  if proof.markers == 1 and (proof.ends == 0 or proof.ends == 1 and not count and not proof.closed) then
    return P.CUT .. LastLine() .. P.ON_PURPOSE
  end
  if proof.markers ~= 1 or proof.ends ~= 1 or count ~= edits.count or
     sum ~= EditsSum(edits) then
    return P.DAMAGED .. (proof.endAt or proof.markerAt) .. P.ON_PURPOSE
  end
  return nil
end

-- What the end line `line` says of the listing's two files: for each (1, 2)
-- its size and hash, and for the longer of two sizes its hash over the
-- shorter one's length (`prefix`); nil when it gives no hashes.
function ListingProof.Files(line)
  local files = {}
  for k = 1, 2 do
    local clause = "; file " .. k .. " is (%d+) bytes? with xxh128 (%x+)"
    local _, _, size, hash = find(line, clause)
    if not size or #size > 15 or #hash ~= 32 then return nil end
    local _, _, _, _, _, prefix = find(line, clause .. ", the first (%d+) bytes? with xxh128 (%x+)")
    files[k] = {size = ValueOf(size, 10), hash = hash, prefix = prefix}
  end
  return files
end

-- Hashes `count` bytes of the file open as `h` from its position on, a
-- stretch at a time with the progress line; false when they could not be read.
local HASH_STRETCH = 1 << 28
local function HashOn(hasher, h, count, done, total)
  while count > 0 do
    local part = count < HASH_STRETCH and count or HASH_STRETCH
    if Native.hash_rest(hasher, h, part) < part then return false end
    count, done = count - part, done + part
    Progress("Hashing", done, total)
  end
  return true
end

-- The lines that name the file open as `h`, of `size` bytes, by the files
-- of the listing whose end line gave `files`: its first file, its second or
-- neither; over their common length too when the two differ in size. With
-- `fits` (every edit finds the bytes the check expects) a file that is
-- neither is another version that the edits fit. Nil where no hash can be
-- computed (the script road) or the file could not be read.
function ListingProof.NameFile(h, size, files, fits)
  if not (files and Native.hasher) then return nil end
  local one, two = files[1], files[2]
  local common = one.size < two.size and one.size or two.size
  local named, over
  if size == one.size or size == two.size then  -- else the size alone says neither
    local hasher = Native.hasher()
    f.pos(h, 1)
    local prefix
    if not HashOn(hasher, h, size < common and size or common, 0, size) then return nil end
    if size > common then
      prefix = Native.digest(hasher)
      if not HashOn(hasher, h, size - common, common, size) then return nil end
    end
    Progress()
    local whole = Native.digest(hasher)
    prefix = prefix or whole
    if size == one.size and whole == one.hash then
      named = 1
    elseif size == two.size and whole == two.hash then
      named = 2
    end
    if one.size ~= two.size then
      -- The file of the other size: is it this file over the common length?
      local other = size == one.size and two or one
      over = (other.prefix or other.hash) == prefix and (other == one and 1 or 2) or false
    end
  end
  local text
  if named then
    text = "  The file is the listing's " .. (named == 1 and "first" or "second") ..
           " file: its size and xxh128 hash agree.\n"
  else
    text = "  The file is neither of the listing's files.\n"
  end
  if over ~= nil then
    local otherName = (size == one.size and "second" or "first")
    text = text .. "  The listing's files differ in size, so it can never be the " .. otherName ..
           " file; over their common " .. CountOf(common, "byte") .. " it " ..
           (over and "holds the " .. otherName .. " file's bytes" or "differs from it") .. ".\n"
  end
  if not named and fits then
    text = text .. "  Every edit finds the bytes it expects all the same: another version of the file, which the patch fits.\n"
  end
  return text
end
