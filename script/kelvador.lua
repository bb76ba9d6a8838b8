-- Kelvador: edits a file as binary data without changing its size.
-- The host runs this script once with the command line in `arg`; it defines
-- Main and HelpText and calls Main.

local CREDIT = ", by the Kelvador team, 2026."

function Main()
  if arg[1] == nil then
    c.att(15)
    c.set("\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n")
    c.att(7)
    c.set("\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n")
    return
  end

  if arg[2] == nil then
    arg[1] = string.upper(arg[1])
    c.cls()
    if string.find(arg[1], "^[/-]%?") or string.find(arg[1], "HELP") then
      return HelpText()
    end
  end
end

-- Body lines are exactly 80 characters (the console's wrap starts the next
-- row) or shorter and end with a line feed.
local function PageBreak(paging)
  c.set("\n\t\t\t   Press a key to continue...\n", paging)
  a.key()
  c.cls()
  c.att(15)
  c.set("\n        Kelvador v2.0" .. CREDIT .. " Help text, continued...\n")
end

function HelpText()
  _, _, Sx, Sy = c.pos()
  c.cls()

  c.att(15)
  c.set("\n                    Kelvador v2.0" .. CREDIT .. "\n")
  c.att(2)
  c.set("\n  COMPARING FILES:\n\n")
  c.att(7)
  c.set("Specify two source files as arguments, with no extra arguments or switches used.")
  c.set("Every difference is then printed in a form compatible with the output of FC /B, ")
  c.set("and the list can be redirected to a file. The output of FC can be used as patch ")
  c.set("too, but patches from Kelvador's own comparisons are more readable and handy.\n")
  c.att(2)
  c.set("\n  PATCHING FILES:\n\n")
  c.att(7)
  c.set("Specify the file to be patched, as the first argument, then specify a patch file")
  c.set("as the second argument, and /P as the third. Add /F as the fourth argument only ")
  c.set("if the patch must be forced. Before anything is written, Kelvador will check the")
  c.set("edits of the patch against the file, and lists each problem that it finds.\n\n")
  c.set("The output can be redirected to a file, so that a long list of errors is kept. A")
  c.set("patch that was applied can be reversed with /P /R, unless it had to be forced.\n\n")
  c.set("A forced patch writes its new data whatever the file holds, so it can't be taken")
  c.set("back safely: so if you ever have to force a patch, work on a copy of the file.\n")

  if Sy == 25 then PageBreak(1) end
  c.set("\n")

  c.att(2)
  c.set("  PATCH FORMAT:\n\n")
  c.att(15)
  c.set("00000008: 08 4B")
  c.att(7)
  c.set("  A HEX offset and two data entries, usually HEX values, make one")
  c.att(15)
  c.set("00000009: 09 42")
  c.att(7)
  c.set("  edit. The smallest unit of bits is one byte, or one character.\n\n")
  c.set("Blank lines or comments can be inserted. Comments may also exist after any edit.\n")
  c.att(15)
  c.set("00000017: 11 3F")
  c.att(7)
  c.set("  Edits that are contiguous but separate will usually look better")
  c.att(15)
  c.set("0000001B: 4F4C442E 4E455721")
  c.att(7)
  c.set("  if they are formatted as a group edit, on one line.")
  c.att(15)
  c.set("0000001F: 4D 00")
  c.att(7)
  c.set("  Just take care not to overlap this offset with bytes before it!\n")
  c.set("The second set of bytes in a group edit may appear under the first, for clarity.\n")
  c.att(15)
  c.set("00000020: 4F4C443A\"Zoodle\"00\n          4E45573A\"Wurdle\"00")
  c.att(7)
  c.set("  Make sure that only spaces precede this group.\n\n")
  c.set("Quoted text, and unchanged HEX data bytes, can make a group edit easier to read.")
  c.set("Never place a comment after the first group! Each edit is always formed by three")
  c.set("entries. You can also make patch files with \"FC /B File1 File2 > Patchfile.txt\".")

  if Sy == 25 or Sy == 50 then PageBreak(0) end
  c.set("\n")

  c.att(2)
  c.set("  UTF-16 TEXT NOTATION:\n\n")
  c.att(15)
  c.set("00000030: \"Z''o''o''d''l''e''\"\n          \"W''u''r''d''l''e''\"")
  c.att(7)
  c.set("  A pair of single quotes represents a byte of 00.\n")
  c.set("Many binary files use UTF-16 to store 7-bit ASCII characters, each followed by a")
  c.set("HEX value of 00. Writing these strings as readable text is possible in Kelvador.")
  c.set("NOTE: in some systems a 00 byte is preceding the other byte, not following.\n")
  c.att(2)
  c.set("\n  WHY KELVADOR EXISTS:\n\n")
  c.att(7)
  c.set("This is the critical point when editing bits: A normal editor makes it easier to")
  c.set("change the size of a file than to keep it, as it inserts and deletes text while ")
  c.set("you type, and it may add line endings. A bit editor instead modifies the data in")
  c.set("place, without changing any other bit, and it never changes the size of a file. ")
  c.set("Most program and data files depend on their exact format, with every value kept ")
  c.set("at a fixed offset, so that a single byte added or lost can break the whole file.")
  c.set("Kelvador makes these edits from the command line, and it suits batch files that ")
  c.set("edit several files in the same way, all at once.\n")
end

Main()
