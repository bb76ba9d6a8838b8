-- Kelvador: edits a file as binary data without changing its size.
-- The host runs the tool script once with the command line in `arg`; Main
-- reads it and dispatches to the usage, the help, the listing or a patch.

local METHOD = "\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n"

-- The size of a named file, or nil after saying why there is none: files
-- of 2 GiB or more lie outside the tool's 32-bit positions.
local function SizeOf(name, role)
  local size = f.chk(name)
  if size == nil then
    -- Only a drive name takes wildcards; in a native name they are letters.
    if find(name, "^%a:") and find(name, "[*?]") then
      Failure("The " .. role .. " file name holds a wildcard!\n")
    else
      Failure("The " .. role .. " file is too large! Files must be under 2 GiB.\n")
    end
  elseif size == 0 then
    Failure("The " .. role .. " file is empty!\n")
    return nil
  end
  return size
end

-- Reads the command line and does what it asks. Gives the exit status: 0
-- when the tool did what was asked, 2 after reporting a problem.
function Main()
  if arg[1] == nil then
    c.att(15)
    c.set("\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n")
    c.att(7)
    c.set(METHOD)
    return 0
  end

  if arg[2] == nil then
    -- The word is matched in capitals, but the name itself is kept as
    -- written: native names are case-sensitive.
    local word = string.upper(arg[1])
    c.cls()
    if string.find(word, "^[/-]%?") or string.find(word, "HELP") then
      HelpText()
      return 0
    end
  end

  c.set("\n")
  FP1 = {}
  if f.pne(FP1, arg[1]) ~= 1 then
    return Failure("The source file does not exist!\n")
  end
  if arg[2] == nil then
    Failure("The second file is not named!\n")
    c.att(7)
    c.set(METHOD)
    return 2
  end
  FP2 = {}
  if f.pne(FP2, arg[2]) ~= 1 then
    return Failure("The second file does not exist!\n")
  end
  local size1 = SizeOf(arg[1], "source")
  if not size1 then return 2 end
  local size2 = SizeOf(arg[2], "second")
  if not size2 then return 2 end

  local path1 = FP1.lp .. FP1.ln .. FP1.le
  local path2 = FP2.lp .. FP2.ln .. FP2.le
  if arg[3] == nil then
    if path1 == path2 then return Failure("Both names are the same file!\n") end
    return CompareFiles(path1, path2, size1, size2)
  elseif find(arg[3], "^[-/][Pp]") then
    if path1 == path2 then return Failure("The patch file is the file to patch!\n") end
    return PatchFile(path1, path2)
  end
  Failure("The third word is not a known switch! Use /P to patch.\n")
  c.att(7)
  c.set(METHOD)
  return 2
end

return Main()
