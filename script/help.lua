-- The help: three pages, paged on 25-row and 50-row consoles. On a Linux
-- terminal of any other height (of at least MIN_ROWS rows) it is paged by the
-- terminal's height instead, and on any Linux terminal q and Esc at a prompt
-- end the help and Ctrl+C ends the program, as a pager there does.

local CREDIT = ", by the Kelvador team, 2026."
local PROMPT = "\n\t\t\t   Press a key to continue...\n"
local MIN_ROWS = 10

-- Body lines are exactly 80 characters (the console's wrap starts the next
-- row) or shorter and end with a line feed. The wrap is there only on a
-- console exactly 80 columns wide: on any other width, and in a file or a
-- pipe, a line feed ends the row where that console would wrap it, so the
-- words of two rows never run together and every page keeps its rows.
local Column = 0

-- Set by HelpText: whether the terminal's keys end the help (TerminalKeys),
-- the page height when the help is paged by it (PageRows, else nil), the
-- colour set last (Colour), and whether a key ended the help (Ended).
local TerminalKeys, PageRows, Colour, Ended = false, nil, 7, false

local function Att(colour)
  Colour = colour
  c.att(colour)
end

-- Waits for the key that turns a page; false when it ends the help.
local function TurnPage()
  local key = a.key()
  if not TerminalKeys then return true end
  if key == 3 then Native.interrupt() end
  return not (key == 27 or key == 113 or key == 81)  -- Esc, q, Q
end

local function Banner()
  c.cls()
  c.att(15)
  c.set("\n        Kelvador v2.0" .. CREDIT .. " Help text, continued...\n")
end

-- Text on a page of PageRows rows: the prompt takes the two rows before the
-- bottom one, so a row may hold text up to row PageRows - 4 (0-based) and the
-- cursor may stand up to row PageRows - 3. Before a byte that would go past
-- that, the page is turned. Rows and columns follow the console's own wrap,
-- at the terminal's width. Gives the text left to write on the last page,
-- or nil when a key ended the help.
local function Paged(text)
  local last = PageRows - 3
  local column, row = c.pos()
  column, row = column - 1, row - 1
  local i = 1
  while i <= strlen(text) do
    local byte = strbyte(text, i)
    local nextColumn, nextRow = column, row
    local turn = false
    if byte == 10 then
      nextColumn, nextRow = 0, row + 1
    elseif byte == 13 then
      nextColumn = 0
    else
      turn = row > last - 1  -- a character on the prompt's rows
      nextColumn = byte == 9 and column - column % 8 + 8 or column + 1
      if nextColumn >= Sx then nextColumn, nextRow = 0, row + 1 end
    end
    if turn or nextRow > last then
      c.set(strsub(text, 1, i - 1))
      text, i = strsub(text, i), 1
      c.set(PROMPT)
      if not TurnPage() then return nil end
      Banner()
      if strbyte(text, 1) ~= 10 then c.set("\n") end
      c.att(Colour)
      column, row = c.pos()
      column, row = column - 1, row - 1
    else
      column, row, i = nextColumn, nextRow, i + 1
    end
  end
  return text
end

local function Put(text, paging)
  if Ended then return end
  if Sx ~= 80 then
    local from, shown = 1, ""
    for i = 1, strlen(text) do
      local byte = strbyte(text, i)
      if byte == 10 then
        Column = 0
      elseif byte == 9 then
        Column = Column - Column % 8 + 8
      else
        Column = Column + 1
      end
      if Column >= 80 then
        shown = shown .. strsub(text, from, i) .. "\n"
        from, Column = i + 1, 0
      end
    end
    text = shown .. strsub(text, from)
  end
  if PageRows then
    text = Paged(text)
    if not text then
      Ended = true
      return
    end
  end
  c.set(text, paging or 0)
end

-- The page break of a console of 25 or 50 rows.
local function PageBreak(paging)
  if Ended then return end
  Put(PROMPT, paging)
  if not TurnPage() then
    Ended = true
    return
  end
  Banner()
end

function HelpText()
  _, _, Sx, Sy = c.pos()
  c.cls()
  Column = 0
  TerminalKeys = Native.pager and Native.pager() or false
  PageRows = nil
  if TerminalKeys and Sy ~= 25 and Sy ~= 50 and Sy >= MIN_ROWS then PageRows = Sy end
  Ended = false

  Att(15)
  Put("\n                    Kelvador v2.0" .. CREDIT .. "\n")
  Att(2)
  Put("\n  COMPARING FILES:\n\n")
  Att(7)
  Put("Specify two source files as arguments, with no extra arguments or switches used.")
  Put("Every difference is then printed in a form compatible with the output of FC /B, ")
  Put("and the list can be redirected to a file. The output of FC can be used as patch ")
  Put("too, but patches from Kelvador's own comparisons are more readable and handy.\n")
  Att(2)
  Put("\n  PATCHING FILES:\n\n")
  Att(7)
  Put("Specify the file to be patched, as the first argument, then specify a patch file")
  Put("as the second argument, and /P as the third. Add /F as the fourth argument only ")
  Put("if the patch must be forced. Before anything is written, Kelvador will check the")
  Put("edits of the patch against the file, and lists each problem that it finds.\n\n")
  Put("The output can be redirected to a file, so that a long list of errors is kept. A")
  Put("patch that was applied can be reversed with /P /R, unless it had to be forced.\n\n")
  Put("A forced patch writes its new data whatever the file holds, so it can't be taken")
  Put("back safely: so if you ever have to force a patch, work on a copy of the file.\n")

  if Sy == 25 then PageBreak(1) end
  Put("\n")

  Att(2)
  Put("  PATCH FORMAT:\n\n")
  Att(15)
  Put("00000008: 08 4B")
  Att(7)
  Put("  A HEX offset and two data entries, usually HEX values, make one")
  Att(15)
  Put("00000009: 09 42")
  Att(7)
  Put("  edit. The smallest unit of bits is one byte, or one character.\n\n")
  Put("Blank lines or comments can be inserted. Comments may also exist after any edit.\n")
  Att(15)
  Put("00000017: 11 3F")
  Att(7)
  Put("  Edits that are contiguous but separate will usually look better")
  Att(15)
  Put("0000001B: 4F4C442E 4E455721")
  Att(7)
  Put("  if they are formatted as a group edit, on one line.")
  Att(15)
  Put("0000001F: 4D 00")
  Att(7)
  Put("  Just take care not to overlap this offset with bytes before it!\n")
  Put("The second set of bytes in a group edit may appear under the first, for clarity.\n")
  Att(15)
  Put("00000020: 4F4C443A\"Zoodle\"00\n          4E45573A\"Wurdle\"00")
  Att(7)
  Put("  Make sure that only spaces precede this group.\n\n")
  Put("Quoted text, and unchanged HEX data bytes, can make a group edit easier to read.")
  Put("Never place a comment after the first group! Each edit is always formed by three")
  Put("entries. You can also make patch files with \"FC /B File1 File2 > Patchfile.txt\".")

  if Sy == 25 or Sy == 50 then PageBreak(0) end
  Put("\n")

  Att(2)
  Put("  UTF-16 TEXT NOTATION:\n\n")
  Att(15)
  Put("00000030: \"Z''o''o''d''l''e''\"\n          \"W''u''r''d''l''e''\"")
  Att(7)
  Put("  A pair of single quotes represents a byte of 00.\n")
  Put("Many binary files use UTF-16 to store 7-bit ASCII characters, each followed by a")
  Put("HEX value of 00. Writing these strings as readable text is possible in Kelvador.")
  Put("NOTE: in some systems a 00 byte is preceding the other byte, not following.\n")
  Att(2)
  Put("\n  WHY KELVADOR EXISTS:\n\n")
  Att(7)
  Put("This is the critical point when editing bits: A normal editor makes it easier to")
  Put("change the size of a file than to keep it, as it inserts and deletes text while ")
  Put("you type, and it may add line endings. A bit editor instead modifies the data in")
  Put("place, without changing any other bit, and it never changes the size of a file. ")
  Put("Most program and data files depend on their exact format, with every value kept ")
  Put("at a fixed offset, so that a single byte added or lost can break the whole file.")
  Put("Kelvador makes these edits from the command line, and it suits batch files that ")
  Put("edit several files in the same way, all at once.\n")
  Put("Also: /C checks without writing, /T lists with text, Patchfile - reads stdin.\n")
  Put("Also: /M maps the differences; /F saves an undo listing, which /F /N does not.\n")
end
