-- An edit: eight hexadecimal offset digits, a colon, whitespace, the old
-- data, whitespace, the new data.
local EDIT = "(%x%x%x%x%x%x%x%x):%s+(%x+)%s+(%x+)%s-"

-- Reads the patch file into its edits: a table with `count` and, keyed 1 to
-- count, `offset` (0-based), `old` and `new` (byte strings of one length).
-- Nil after reporting a patch that cannot be used.
local function ReadPatch(path, size)
  local text = f.load(path)
  if not text then
    c.att(4)
    c.set("The patch file can not be read! It is in use, or it is the file to patch.\n")
    return nil
  end
  text = gsub(text, "\r", " ")
  -- Line breaks count as spaces; quoted text becomes the hexadecimal form
  -- of its bytes, a pair of single quotes standing for a zero byte.
  if find(text, "\"", 1, true) then
    text = gsub(text, "\n", " ")
    text = gsub(text, "\"(.-)\"", function(quoted)
      return a.hex(gsub(quoted, "''", "\0"))
    end)
  end

  local offsets, lengths, old, new, counts = {}, {}, {}, {}, {}
  local n = 0
  local function Record(offsetText, oldText, newText)
    n = n + 1
    if offsetText then
      offsets[n] = a.int(offsetText, 16)
      old[n], lengths[n] = a.raw(oldText)
      new[n], counts[n] = a.raw(newText)
    end
  end

  if not find(text, "\0", 1, true) then
    -- Every edit found is one edit; everything around the edits is comment text.
    gsub(text, EDIT, Record)
  else
    -- A zero byte ends a line piece, and with it whatever edit followed on
    -- that line: the text is cut into lines, each ending with its edit.
    text = gsub(gsub(gsub(text, "\n", " "), EDIT, "%1,%2,%3\n"), " ", "")
    local lines = a.tab(text, "\n")
    local i = 1
    while lines[i] ~= nil and lines[i] ~= "" do
      local _, _, offsetText, oldText, newText =
        find(lines[i], "(%x%x%x%x%x%x%x%x),(%x+),(%x+)$")
      Record(offsetText, oldText, newText)
      i = i + 1
    end
  end

  for i = 1, n do
    if lengths[i] ~= counts[i] then
      c.att(4)
      c.set("Patch edit data length does not match!\n")
      return nil
    end
    if offsets[i] + lengths[i] > size then
      c.att(4)
      c.set("Patch edit data goes past end of file!\n")
      return nil
    end
  end
  if offsets[1] == nil then
    c.att(4)
    c.set("No useable data in patch file!\n")
    return nil
  end
  return {count = n, offset = offsets, old = old, new = new}
end

