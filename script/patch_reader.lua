-- The patch reader: the edits a patch file holds, each checked against the
-- size of the file to patch.
--
-- An edit begins its line (only spaces or tabs before it): an offset of eight
-- or more hexadecimal digits, a colon, whitespace, the old data, whitespace
-- and the new data. Data are hexadecimal digits and quoted text written
-- together; whitespace includes line breaks, so an edit may run over lines.
-- Everything else is comment text, whatever bytes it holds: a line that does
-- not begin an edit is skipped whole, and so is the rest of an edit's last
-- line. The file is read a piece at a time, so that memory follows the
-- edits rather than the size of the patch text.

local PatchText = {
  -- Bytes read at a time; a piece grows to the length of an edit that
  -- does not fit in one, so a long edit is read in a few steps.
  PIECE = 1 << 20,
  -- Hexadecimal digits and whitespace (space, tab, line feed, vertical tab,
  -- form feed, carriage return): the classes of the C locale, which the
  -- program never leaves.
  HEX = "%x",
  SPACE = "%s",
  -- The value of each hexadecimal digit, by its byte value.
  VALUE = {},
  -- Each byte as a one-byte string.
  CHAR = {},
  -- The results of reading one edit that are not an edit.
  NONE = {}, MORE = {}, UNCLOSED = {}, REFUSED = {},
}

do
  local T = PatchText
  for value = 0, 255 do
    T.CHAR[value] = string.char(value)
    T.VALUE[value] = 0  -- every byte, so that look-ups stay in the table's array
  end
  for value = 0, 15 do
    T.VALUE[byte(format("%X", value))] = value
    T.VALUE[byte(format("%x", value))] = value
  end
  local offset = string.rep(T.HEX, 8) .. T.HEX .. "*():"
  -- A line that may begin an edit: a line break, spaces or tabs, digits and
  -- a colon. Eight or more digits make an offset; fewer are told apart from
  -- a remark such as "2024: fixed" by SHORT_EDIT.
  T.EDIT_START = "[\r\n][ \t]*()" .. T.HEX .. "+():"
  -- What follows the colon of fewer than eight digits when they were meant
  -- as an edit's offset: blanks, data, blanks and data on the same line.
  T.SHORT_EDIT = "^:[ \t]+()" .. T.HEX .. "+()[ \t]+()" .. T.HEX .. "+()"
  -- The start of that shape, up to the end of the text read so far, and
  -- the longest line read further to see whether it has that shape.
  T.SHORT_START = "^:[ \t]*" .. T.HEX .. "*[ \t]*" .. T.HEX .. "*$"
  T.SHORT_LINE = 1 << 20
  -- From an edit's colon on: old and new data of plain digits.
  T.PLAIN_DATA = "^:" .. T.SPACE .. "+()" .. T.HEX .. "+()" .. T.SPACE .. "+()" .. T.HEX .. "+()"
  -- An edit of plain digits on the line right after the one before it, as
  -- in a listing: one search for the common case.
  T.NEXT_PLAIN_EDIT = "^[\r\n]+[ \t]*()" .. offset .. T.SPACE .. "+()" .. T.HEX .. "+()" ..
                      T.SPACE .. "+()" .. T.HEX .. "+()"
  T.SPACES = "^" .. T.SPACE .. "*()"
  T.DIGITS = "^" .. T.HEX .. "*()"
  -- The last line of a piece, when it may still grow into the start of an edit.
  T.OPEN_TAIL = "[\r\n][ \t]*" .. T.HEX .. "*$"
  T.LEADING_ZEROS = "^0*()"
  -- Four of the listing's one-byte edits (00001234: 5A A5), each on the line
  -- after the one before, and the line break after the last.
  local short = "[\r\n]+[ \t]*()" .. string.rep(T.HEX, 8) .. ": " .. T.HEX .. T.HEX .. " " .. T.HEX .. T.HEX
  T.FOUR_SHORT_EDITS = "^" .. string.rep(short, 4) .. "()[\r\n]"
  T.BOM = "\239\187\191"
  -- The lines that refuse an edit that was damaged or mistyped, which the
  -- reader would otherwise change or drop without a word.
  T.PARITY = "Patch edit data have an odd number of digits on one side only! The patch may be cut short.\n"
  T.LETTER = "Patch edit data hold a letter that is no hexadecimal digit!\n"
  T.NO_NEW = "Patch edit has no new data! The next offset stands in their place.\n"
  T.NO_BLANK = "Patch edit offset is not followed by a blank!\n"
  T.SHORT = "Patch edit offset has fewer than eight digits!\n"
  -- The most of a line that the line after a refusing reader line shows.
  T.SHOWN = 48
end

-- The count of line ends from position i to j of `text`: a line feed, a
-- carriage return, or the two together. A carriage return at j followed by a
-- line feed after j is left to the count that takes that line feed.
local LineEnds = Native.lines or function(text, i, j)
  if j < i then return 0 end
  local span = sub(text, i, j)
  local _, feeds = gsub(span, "\n", "")
  local _, returns = gsub(span, "\r", "")
  local _, couples = gsub(sub(text, i, j + 1), "\r\n", "")
  return feeds + returns - couples
end

-- The edits of a compact list as the tables the rest of the script reads
-- (`offset`, `old`, `new`), each entry looked up when it is read; `list`
-- is handed to the host's check and writes as it is.
local function ListedEdits(list, count)
  local offsets, olds, news = Native.columns(list)
  return {count = count, list = list, offset = offsets, old = olds, new = news}
end

-- The line for a patch file that cannot be opened or read to its end: the
-- file to patch, opened first and exclusively, keeps itself from being read
-- as its own patch.
local UNREADABLE = "The patch file can not be read! It is in use, or it is the file to patch.\n"

-- Reads the edits of the open patch file `h`: the edits, or nil and the
-- line that says why the patch cannot be used.
local function ReadEdits(h, size, length)
  local T = PatchText
  local VALUE, CHAR = T.VALUE, T.CHAR
  local NONE, MORE, UNCLOSED, REFUSED = T.NONE, T.MORE, T.UNCLOSED, T.REFUSED
  local offsets, olds, news, n = {}, {}, {}, 0
  -- With the host's helpers, the edits go into one compact list instead of
  -- three tables: millions of small edits then fit in the memory of the
  -- patch text.
  local list = Native.edits and Native.edits()
  local Store
  if list then
    local Add = Native.keep
    Store = function(offset, old, new) Add(list, offset, old, new) end
  else
    Store = function(offset, old, new) offsets[n], olds[n], news[n] = offset, old, new end
  end
  local text, ended, failed = "", false, false
  local read = 0
  -- For the line that says where a refused edit stands: the line ends of
  -- the text already let go; whether text[1] is the line feed put before
  -- the file's first line; and the start of a long line that was condensed
  -- (as the file holds it), while it is the line that text[heldAt] begins,
  -- up to heldEnd in the text.
  local linesGone, leadingFeed, heldStart, heldAt, heldEnd = 0, false, nil, 2, 0
  -- Long runs of whitespace inside an edit that were let go (see Cut): for
  -- each, the position after which its line ends stood, and their count.
  local cuts = {}

  -- A long last line that may still begin an edit, made short: its blanks
  -- as one space and its digits as a run of the same value, which begins an
  -- edit exactly when the long one would. So a hostile line of a hundred
  -- million digits costs a piece of memory, not the line.
  local function Condensed(tail)
    local _, _, digits = find(tail, "^[\r\n][ \t]*()")
    if not (digits and find(tail, "^%x*$", digits)) then return tail end
    -- The line's start as the file holds it: what was held of it before
    -- (while the text still begins with the line) and what followed.
    local original = heldStart and heldAt == 2 and heldStart .. sub(tail, heldEnd + 1) or sub(tail, 2)
    heldStart, heldAt = sub(original, 1, T.SHOWN + 1), 2
    local lead = sub(tail, 1, 1) .. (digits > 2 and " " or "")
    local condensed
    if #tail - digits < 8 then
      -- Fewer than eight digits may stay fewer: only the blanks become one.
      condensed = lead .. sub(tail, digits)
    else
      local _, _, significant = find(tail, T.LEADING_ZEROS, digits)
      local value = sub(tail, significant)
      if #value > 16 then value = "1" .. string.rep("0", 16) end  -- beyond any file
      condensed = lead .. string.rep("0", 8) .. value
    end
    heldEnd = #condensed
    return condensed
  end

  -- Lets go of the text before position `keep`, counting its line ends.
  local function LetGo(keep)
    if keep > 1 then
      linesGone = linesGone + LineEnds(text, 1, keep - 1) - (leadingFeed and 1 or 0)
      local still = {}
      for k = 1, #cuts do
        local cut = cuts[k]
        if cut.at < keep then
          linesGone = linesGone + cut.lines
        else
          still[#still + 1] = {at = cut.at - keep + 1, lines = cut.lines}
        end
      end
      cuts = still
      leadingFeed = false
      if heldStart and keep < heldAt then  -- the held line stays
        heldAt, heldEnd = heldAt - keep + 1, heldEnd - keep + 1
      else
        heldStart = nil
      end
    end
  end

  -- Keeps the text from position `keep` on and appends the next piece.
  local function Refill(keep)
    LetGo(keep)
    -- The whole text is kept as it is, not copied: a long edit that grows
    -- over several pieces holds one copy of itself, not two.
    local kept = keep == 1 and text or sub(text, keep)
    if #kept > T.PIECE then kept = Condensed(kept) end
    local want = #kept > T.PIECE and #kept or T.PIECE
    local piece = f.get(h, want)
    if piece == nil then
      failed, piece = true, ""
    end
    if #piece < want then ended = true end
    text = kept .. piece
    read = read + #piece
    if length > 0 then Progress("Reading the patch", read, length) end  -- a pipe's is unknown
  end

  -- The host read on from position `p` of the text (Native.stream): the
  -- text from there on is now `rest`, after `lines` line ends that were
  -- passed; `moved` when rest begins past p. The rest as Refill says.
  local function Continued(p, rest, lines, got, fileEnded, readFailed, moved)
    LetGo(p)
    linesGone = linesGone + lines
    if moved then
      if leadingFeed then linesGone, leadingFeed = linesGone - 1, false end
      for k = 1, #cuts do linesGone = linesGone + cuts[k].lines end
      cuts, heldStart = {}, nil
    end
    text = rest
    read = read + got
    if fileEnded then ended = true end
    if readFailed then failed = true end
    if length > 0 and got > 0 then Progress("Reading the patch", read, length) end
  end

  -- The line that says where the edit whose offset begins at `o` stands:
  -- the number of its line in the patch file and the line's start, cut to
  -- SHOWN bytes and shown as the listing with text shows bytes.
  local function Location(o)
    -- Only blanks stand before an offset on its line, maybe megabytes of
    -- them: they are passed a few kilobytes at a time.
    local start = o
    while start > 1 do
      local from = start > 4096 and start - 4096 or 1
      if not find(sub(text, from, start - 1), "^[ \t]*$") then
        while byte(text, start - 1) == 32 or byte(text, start - 1) == 9 do start = start - 1 end
        break
      end
      start = from
    end
    local function Shown()
      if start == heldAt and heldStart then
        return heldStart .. sub(text, heldEnd + 1, heldEnd + T.SHOWN + 1)
      end
      return sub(text, start, start + T.SHOWN)
    end
    local shown = Shown()
    -- The rest of the line, where the end of the text read so far cut it.
    while not (ended or failed or #shown > T.SHOWN or find(shown, "[\r\n]")) do
      if start == heldAt and heldStart then
        Refill(1)
      else
        Refill(start)
        o, start = o - start + 1, 1
      end
      shown = Shown()
    end
    local line = 1 + linesGone + LineEnds(text, 1, o - 1) - (leadingFeed and 1 or 0)
    for k = 1, #cuts do
      if cuts[k].at < o then line = line + cuts[k].lines end
    end
    shown = sub(shown, 1, (find(shown, "[\r\n]") or #shown + 1) - 1)
    local more = ""
    if #shown > T.SHOWN then shown, more = sub(shown, 1, T.SHOWN), "..." end
    return format("At line %d: \"%s\"%s\n", line, AsText(shown), more)
  end

  -- The offset written in the digits from `first` to before `stop`, by
  -- value whatever their count. Sixteen or more digits that matter stand for
  -- 2^60 or more, past the end of any file a system holds: such an offset is
  -- given as the largest integer, which every size refuses.
  local function OffsetAt(first, stop)
    if stop - first == 8 then
      local d1, d2, d3, d4, d5, d6, d7, d8 = byte(text, first, first + 7)
      return ((((((VALUE[d1] * 16 + VALUE[d2]) * 16 + VALUE[d3]) * 16 + VALUE[d4]) * 16 +
        VALUE[d5]) * 16 + VALUE[d6]) * 16 + VALUE[d7]) * 16 + VALUE[d8]
    end
    local _, _, from = find(text, T.LEADING_ZEROS, first)
    if stop - from > 15 then return 0x7FFFFFFFFFFFFFFF end
    local value = 0
    for i = from, stop - 1 do value = value * 16 + VALUE[byte(text, i)] end
    return value
  end

  -- The bytes of the plain digits from `first` to before `stop`.
  local function BytesAt(first, stop)
    if stop - first == 2 then
      local high, low = byte(text, first, first + 1)
      return CHAR[VALUE[high] * 16 + VALUE[low]]
    end
    return (a.raw(sub(text, first, stop - 1)))
  end

  -- Checks an edit, given its offset, the digit counts and the bytes of its
  -- data, and keeps it; the line that refuses it otherwise.
  local function Keep(offset, oldDigits, newDigits, old, new)
    local length = (oldDigits + 1) // 2
    if length ~= (newDigits + 1) // 2 then return "Patch edit data length does not match!\n" end
    -- An odd count makes its first digit a byte of its own: on one side only,
    -- it is a cut (5BD0C1B5E for 5BD0C1B5EF), not a choice.
    if (oldDigits - newDigits) % 2 ~= 0 then return T.PARITY end
    -- Compared without forming offset + length, which the largest offsets overflow.
    if length > size - offset then return "Patch edit data goes past end of file!\n" end
    n = n + 1
    Store(offset, old, new)
  end

  -- One data entry from `p` on: its digits (quoted text as the digits of
  -- its bytes) and the position after it; nil digits when there are none.
  local function DataAt(p)
    local parts, count = {}, 0
    while true do
      local _, _, stop = find(text, T.DIGITS, p)
      if stop > p then
        count = count + 1
        parts[count] = sub(text, p, stop - 1)
      end
      p = stop
      if p > #text and not ended then return MORE end
      if byte(text, p) ~= 34 then break end
      -- Quoted text: its bytes, line breaks as spaces, '' as a zero byte.
      local close = find(text, "\"", p + 1, true)
      if not close then return ended and UNCLOSED or MORE end
      local quoted = gsub(sub(text, p + 1, close - 1), "[\r\n]", " ")
      count = count + 1
      parts[count] = a.hex((gsub(quoted, "''", "\0")))
      p = close + 1
    end
    local digits = count == 1 and parts[1] or a.str(parts)
    if digits == nil or digits == "" then return nil, p end
    return digits, p
  end

  -- The whitespace from `p` on: the position after it, NONE when there is
  -- none, MORE when it may go on in the next piece.
  -- Whitespace inside an edit from `p` to the end of the text, which may go
  -- on for megabytes, let go but for its first bytes (all that a location
  -- line shows) and its last (a carriage return whose line feed comes next);
  -- the line ends let go are counted where they stood. So a hostile edit
  -- whose parts stand 100 MB apart costs a piece of memory, not the run.
  local function Cut(p)
    local q, last = p + T.SHOWN + 1, #text
    if q >= last then return end
    local shorter = sub(text, 1, q - 1) .. sub(text, last)
    -- The lines let go: those of the run before, less those of what stays
    -- of it (a carriage return and a line feed that meet count once). No
    -- carriage return stands before `p`, after an edit's colon or data.
    local lines = LineEnds(text, p, last) - LineEnds(shorter, p, q)
    cuts[#cuts + 1] = {at = q - 1, lines = lines}
    text = shorter
  end

  local function SpaceAt(p)
    local _, _, stop = find(text, T.SPACES, p)
    if stop > #text and not ended then
      if #text - p > T.PIECE then Cut(p) end
      return MORE
    end
    if stop == p then return NONE end
    return stop
  end

  -- Whether the byte at `p` is a letter G to Z, either case: right after
  -- data, or where new data should begin, it is a mistyped digit (0G, O6),
  -- not the start of a remark.
  local function LetterAt(p)
    local c = byte(text, p)
    return c ~= nil and ((c >= 71 and c <= 90) or (c >= 103 and c <= 122))
  end

  -- What ends an edit's new data at `stop`: nil when it may end there, or
  -- the line that refuses the edit. A colon means the edit lacked its new
  -- data and took the next edit's offset for them.
  local function EndProblem(stop)
    if LetterAt(stop) then return T.LETTER end
    if byte(text, stop) == 58 then return T.NO_NEW end
    return nil
  end

  -- The edit whose offset ends at the colon at `colon`: its old and new
  -- digits and the position after it; or NONE, MORE or UNCLOSED; or REFUSED
  -- and the line that refuses it.
  local function EditAt(colon)
    local p = SpaceAt(colon + 1)
    if p == MORE then return p end
    if p == NONE then
      local c = byte(text, colon + 1)
      if c and find(CHAR[c], T.HEX) then return REFUSED, T.NO_BLANK end
      return NONE
    end
    local old, q = DataAt(p)
    if old == nil then return NONE end
    if old == MORE or old == UNCLOSED then return old end
    if LetterAt(q) then return REFUSED, T.LETTER end
    p = SpaceAt(q)
    if p == NONE or p == MORE then return p end
    local new, stop = DataAt(p)
    if new == nil then
      if LetterAt(stop) then return REFUSED, T.LETTER end
      return NONE
    end
    if new == MORE or new == UNCLOSED then return new end
    local problem = EndProblem(stop)
    if problem then return REFUSED, problem end
    return old, new, stop
  end

  -- Whether the line whose digits before the colon at `colon` are too few
  -- for an offset holds an edit all the same (000040C: 07 06): blanks, data
  -- of as many bytes on each side, blanks, and no letter or digit after.
  -- MORE when the line may go on in the next piece. A remark such as
  -- "2024: fixed" or "Note: ..." does not have that shape.
  local function ShortEdit(colon)
    local _, _, d1, d2, e1, e2 = find(text, T.SHORT_EDIT, colon)
    if e2 and e2 > #text and not ended then return MORE end
    if not e2 then
      -- The line may still grow into that shape: blanks and digits so far,
      -- up to a length that no typed edit reaches (a hostile line of
      -- digits is not held whole for it).
      if not ended and #text - colon < T.SHORT_LINE and find(text, T.SHORT_START, colon) then
        return MORE
      end
      return false
    end
    local after = byte(text, e2)
    if after and find(CHAR[after], "%w") then return false end
    return (d2 - d1 + 1) // 2 == (e2 - e1 + 1) // 2
  end

  -- The marker line and the end line of a listing (script/listing_proof.lua),
  -- as comment text holds them: how many of each, the end line's text and
  -- the location line of the first of each.
  local proof = {markers = 0, ends = 0}
  local MARKER, END = ListingProof.MARKER, ListingProof.END

  -- Looks at the comment lines that begin (after their line break) from
  -- `from` to `to`, each whole in the text, for the marker and the end line.
  local function ProofLines(from, to)
    local s = find(text, "[\r\n]", from)
    while s and s <= to do
      local e = find(text, "[\r\n]", s + 1)
      local line = sub(text, s + 1, (e or #text + 1) - 1)
      if line == MARKER then
        proof.markers = proof.markers + 1
        proof.markerAt = proof.markerAt or Location(s + 1)
      elseif sub(line, 1, #END) == END then
        proof.ends = proof.ends + 1
        proof.line = proof.line or line
        proof.endAt = proof.endAt or Location(s + 1)
        proof.closed = e ~= nil
      end
      s = e
    end
  end

  -- Where the last line of the text begins (its line break), when it may
  -- still grow into the marker or the end line; nil otherwise.
  local function OpenProofLine()
    local last = #text
    local stop = last > ListingProof.LONGEST and last - ListingProof.LONGEST or 1
    for i = last, stop, -1 do
      local c = byte(text, i)
      if c == 10 or c == 13 then
        local line = sub(text, i + 1)
        if sub(MARKER, 1, #line) == line or sub(END, 1, #line) == line or sub(line, 1, #END) == END then
          return i
        end
        return nil
      end
    end
    return nil
  end

  -- Where to keep the text from when no edit begins in it from `p` on: its
  -- last line if that may still become the start of an edit, the marker or
  -- the end line, otherwise its last character, which tells whether the next
  -- piece begins a line.
  local function TailFrom(p)
    local keep = find(text, T.OPEN_TAIL, p) or #text
    local proofLine = OpenProofLine()
    if proofLine and proofLine >= p and proofLine < keep then keep = proofLine end
    return keep
  end

  -- Keeps the one-byte edit whose offset begins at `o`, in the layout of
  -- FOUR_SHORT_EDITS; false when it goes past the end of the file.
  local function KeepShort(o)
    local x1, x2, x3, x4, x5, x6, x7, x8, _, _, y1, y2, _, z1, z2 = byte(text, o, o + 14)
    local offset = ((((((VALUE[x1] * 16 + VALUE[x2]) * 16 + VALUE[x3]) * 16 + VALUE[x4]) * 16 +
      VALUE[x5]) * 16 + VALUE[x6]) * 16 + VALUE[x7]) * 16 + VALUE[x8]
    if offset >= size then return false end
    n = n + 1
    Store(offset, CHAR[VALUE[y1] * 16 + VALUE[y2]], CHAR[VALUE[z1] * 16 + VALUE[z2]])
    return true
  end

  -- Reads on from `p`, which is never inside a line that may begin an edit:
  -- the next edit, or more of the file. Gives the position to go on from;
  -- false at the end of the file; nil, a refusing line and where the
  -- refused edit's offset begins.
  local function Step(p)
    local _, _, o1, o2, d1, d2, e1, e2 = find(text, T.NEXT_PLAIN_EDIT, p)
    local start = p
    if not o1 then
      start, _, o1, o2 = find(text, T.EDIT_START, p)
      if not start then
        if ended then
          ProofLines(p, #text)
          return false
        end
        local keep = TailFrom(p)
        ProofLines(p, keep - 1)
        Refill(keep)
        return 1
      end
      ProofLines(p, start - 1)
      if o2 - o1 < 8 then
        local edit = ShortEdit(o2)
        if edit == MORE then
          Refill(start)
          return 1
        end
        if edit then return nil, T.SHORT, o1 end
        return o2
      end
      _, _, d1, d2, e1, e2 = find(text, T.PLAIN_DATA, o2)
    end
    -- Plain digits, and no quote carrying the new data on.
    if e2 and (e2 <= #text and byte(text, e2) ~= 34 or e2 > #text and ended) then
      local problem = EndProblem(e2) or
                      Keep(OffsetAt(o1, o2), d2 - d1, e2 - e1, BytesAt(d1, d2), BytesAt(e1, e2))
      if problem then return nil, problem, o1 end
      return e2
    end
    local old, new, stop = MORE, nil, nil
    if not (e2 and e2 > #text) then old, new, stop = EditAt(o2) end
    if old == MORE then
      Refill(start)
      return 1
    elseif old == UNCLOSED then
      return nil, "Patch edit data has a quote that is not closed!\n", o1
    elseif old == NONE then
      return o1
    elseif old == REFUSED then
      return nil, new, o1
    end
    local problem = Keep(OffsetAt(o1, o2), #old, #new, (a.raw(old)), (a.raw(new)))
    if problem then return nil, problem, o1 end
    return stop
  end

  f.pos(h, 1)
  repeat Refill(1) until #text >= 3 or ended or failed
  if sub(text, 1, 3) == T.BOM then text = sub(text, 4) end
  -- The first line begins the text, as if a line break stood before it.
  text = "\n" .. text
  leadingFeed, heldAt, heldEnd = true, heldAt + 1, heldEnd + 1
  local p, problem, at = 1, nil, nil
  -- With a compact list, the host reads a listing's plain edits straight
  -- from the file, past the end of the text (Native.stream).
  local Plain, Stream = Native.plain, list and Native.stream
  while p and not failed do
    if Stream then
      local q, count, rest, lines, got, fileEnded, readFailed, moved = Stream(h, text, p, ended, size, list)
      if not q then return nil, count .. Location(rest) end
      n = count
      if rest then
        Continued(p, rest, lines, got, fileEnded, readFailed, moved)
        q = 1
      end
      p = q
    elseif Plain then
      p, problem, at = Plain(text, p, ended, size, list or offsets, olds, news, n)
      if not p then return nil, problem .. Location(at) end
      n = problem
    end
    local _, _, o1, o2, o3, o4, stop = find(text, T.FOUR_SHORT_EDITS, p)
    if o1 then
      local refused = not KeepShort(o1) and o1 or not KeepShort(o2) and o2 or
                      not KeepShort(o3) and o3 or not KeepShort(o4) and o4
      if refused then return nil, "Patch edit data goes past end of file!\n" .. Location(refused) end
      p = stop
    else
      p, problem, at = Step(p)
      if problem then return nil, problem .. Location(at) end
    end
  end
  if failed then return nil, UNREADABLE end
  -- The location line of the patch's last line that holds more than blanks.
  local function LastLineLocation()
    local i = #text
    while i >= 1 and find(CHAR[byte(text, i)], T.SPACE) do i = i - 1 end
    if i < 1 then return "" end
    while i > 1 and byte(text, i - 1) ~= 10 and byte(text, i - 1) ~= 13 do i = i - 1 end
    return Location(i)
  end
  local edits = list and ListedEdits(list, n) or {count = n, offset = offsets, old = olds, new = news}
  local problem = ListingProof.Problem(proof, edits, LastLineLocation)
  if problem then return nil, problem end
  if n == 0 then return nil, "No useable data in patch file!\n" end
  -- A whole listing's end line: what it says of the listing's files.
  edits.files = proof.ends == 1 and ListingProof.Files(proof.line) or nil
  return edits
end

-- The name that stands for standard input as the patch file.
local STANDARD_INPUT = "-"

-- The handle of the patch file `path` (STANDARD_INPUT: standard input,
-- unless it is a terminal), or nil and the line that says why not. A file is
-- read under a shared lock, so that parallel runs can share one patch file.
local function OpenPatch(path)
  if path ~= STANDARD_INPUT then
    local h
    if Native.share then h = Native.share(path) else h = f.acc(path) end
    if h then return h end
    return nil, UNREADABLE
  end
  local h, why = nil, nil
  if Native.input then h, why = Native.input() end
  if h then return h end
  if why == "terminal" then
    return nil, "The patch can not come from a terminal! Pipe it in, or name its file.\n"
  end
  return nil, "The patch can not be read from standard input!\n"
end

-- Reads the patch file at `path` (STANDARD_INPUT: standard input) into its edits, each checked against
-- `size`, the size of the file to patch: a table with `count` and, keyed 1
-- to count in patch order, `offset` (0-based), `old` and `new` (byte strings
-- of one length). Nil after a line in red that says why the patch cannot
-- be used, and for a refused edit a second line that says where it stands.
local function ReadPatch(path, size)
  local h, problem = OpenPatch(path)
  local edits
  if h then
    local length = (f.pos(h, -1) or 1) - 1  -- the end is at size + 1; 0 throughout an empty file
    if length < 0 then length = 0 end
    edits, problem = ReadEdits(h, size, length)
    Progress()
    f.pos(h, -1)  -- a read-only handle is never cut; closing at its end keeps it so
    f.acc(h)
  end
  if problem then
    Failure(problem)
    return nil
  end
  return edits
end
