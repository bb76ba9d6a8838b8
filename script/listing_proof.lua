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
function ListingProof.EndLine(count, sum, size1, size2, hash1, hash2)
  local function File(k, size, hash)
    return "; file " .. k .. " is " .. CountOf(size, "byte") .. (hash and " with xxh128 " .. hash or "")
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
