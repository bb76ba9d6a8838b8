-- The help: three pages, paged on 25-row and 50-row consoles.

local CREDIT = ", by the Kelvador team, 2026."

-- Body lines are exactly 80 characters (the console's wrap starts the next
-- row) or shorter and end with a line feed. The wrap is there only on a
-- console exactly 80 columns wide: on any other width, and in a file or a
-- pipe, a line feed ends the row where that console would wrap it, so the
-- words of two rows never run together and every page keeps its rows.
local Column = 0

local function Put(text, paging)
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
  c.set(text, paging or 0)
end

local function PageBreak(paging)
  Put("\n\t\t\t   Press a key to continue...\n", paging)
  a.key()
  c.cls()
  c.att(15)
  Put("\n        Kelvador v2.0" .. CREDIT .. " Help text, continued...\n")
end

function HelpText()
  _, _, Sx, Sy = c.pos()
  c.cls()
  Column = 0

  c.att(15)
  Put("\n                    Kelvador v2.0" .. CREDIT .. "\n")
  c.att(2)
  Put("\n  COMPARING FILES:\n\n")
  c.att(7)
  Put("Specify two source files as arguments, with no extra arguments or switches used.")
  Put("Every difference is then printed in a form compatible with the output of FC /B, ")
  Put("and the list can be redirected to a file. The output of FC can be used as patch ")
  Put("too, but patches from Kelvador's own comparisons are more readable and handy.\n")
  c.att(2)
  Put("\n  PATCHING FILES:\n\n")
  c.att(7)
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

  c.att(2)
  Put("  PATCH FORMAT:\n\n")
  c.att(15)
  Put("00000008: 08 4B")
  c.att(7)
  Put("  A HEX offset and two data entries, usually HEX values, make one")
  c.att(15)
  Put("00000009: 09 42")
  c.att(7)
  Put("  edit. The smallest unit of bits is one byte, or one character.\n\n")
  Put("Blank lines or comments can be inserted. Comments may also exist after any edit.\n")
  c.att(15)
  Put("00000017: 11 3F")
  c.att(7)
  Put("  Edits that are contiguous but separate will usually look better")
  c.att(15)
  Put("0000001B: 4F4C442E 4E455721")
  c.att(7)
  Put("  if they are formatted as a group edit, on one line.")
  c.att(15)
  Put("0000001F: 4D 00")
  c.att(7)
  Put("  Just take care not to overlap this offset with bytes before it!\n")
  Put("The second set of bytes in a group edit may appear under the first, for clarity.\n")
  c.att(15)
  Put("00000020: 4F4C443A\"Zoodle\"00\n          4E45573A\"Wurdle\"00")
  c.att(7)
  Put("  Make sure that only spaces precede this group.\n\n")
  Put("Quoted text, and unchanged HEX data bytes, can make a group edit easier to read.")
  Put("Never place a comment after the first group! Each edit is always formed by three")
  Put("entries. You can also make patch files with \"FC /B File1 File2 > Patchfile.txt\".")

  if Sy == 25 or Sy == 50 then PageBreak(0) end
  Put("\n")

  c.att(2)
  Put("  UTF-16 TEXT NOTATION:\n\n")
  c.att(15)
  Put("00000030: \"Z''o''o''d''l''e''\"\n          \"W''u''r''d''l''e''\"")
  c.att(7)
  Put("  A pair of single quotes represents a byte of 00.\n")
  Put("Many binary files use UTF-16 to store 7-bit ASCII characters, each followed by a")
  Put("HEX value of 00. Writing these strings as readable text is possible in Kelvador.")
  Put("NOTE: in some systems a 00 byte is preceding the other byte, not following.\n")
  c.att(2)
  Put("\n  WHY KELVADOR EXISTS:\n\n")
  c.att(7)
  Put("This is the critical point when editing bits: A normal editor makes it easier to")
  Put("change the size of a file than to keep it, as it inserts and deletes text while ")
  Put("you type, and it may add line endings. A bit editor instead modifies the data in")
  Put("place, without changing any other bit, and it never changes the size of a file. ")
  Put("Most program and data files depend on their exact format, with every value kept ")
  Put("at a fixed offset, so that a single byte added or lost can break the whole file.")
  Put("Kelvador makes these edits from the command line, and it suits batch files that ")
  Put("edit several files in the same way, all at once.\n")
end
