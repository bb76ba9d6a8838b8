-- Kelvador: edits a file as binary data without changing its size.
-- The host runs the tool script once with the command line in `arg`; Main
-- reads it and dispatches to the usage, the help, the listing or a patch.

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

  c.set("\n")
  FP1 = {}
  if f.pne(FP1, arg[1]) ~= 1 then
    c.att(4)
    c.set("The source file does not exist!\n")
    return
  end
  FP2 = {}
  if f.pne(FP2, arg[2]) ~= 1 then
    c.att(4)
    c.set("The second file does not exist!\n")
    return
  end
  local size1 = f.chk(arg[1])
  if size1 == 0 then
    c.att(4)
    c.set("The source file is empty!\n")
    return
  end
  local size2 = f.chk(arg[2])
  if size2 == 0 then
    c.att(4)
    c.set("The second file is empty!\n")
    return
  end

  if arg[3] == nil then
    CompareFiles(size1, size2)
  elseif string.find(arg[3], "^[-/][Pp]") then
    PatchFile()
  end
end

Main()
