-- Kelvador: edits a file as binary data without changing its size.
-- The host runs the tool script once with the command line in `arg`; Main
-- reads it and dispatches to the usage, the help, the listing or a patch.

-- The version the build gives the tool; a script runner gives none.
local VERSION = Native.version or "(script)"

local METHOD = "\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n"
-- The usage's further lines, under the method line's first name: the modes
-- and the patch from standard input that it does not show.
local MORE_METHODS = "         Kelvador File.ext Patchfile.txt /C [/R]   Check only, nothing written.\n" ..
                     "         Kelvador File1.ext File2.ext /T   List differences with their text.\n" ..
                     "         A Patchfile named - is read from standard input (/P and /C).\n" ..
                     "         Kelvador File1.ext File2.ext /M   Map the differences on one screen.\n" ..
                     "         /P /F saves an undo listing beside the file; /P /F /N forces without.\n"

-- Only a drive name takes wildcards; in a native name they are letters.
local function HoldsWildcard(name)
  return find(name, "^%a:") and find(name, "[*?]")
end

-- The first check of a named file: that the name leads to a file, whose
-- parts f.pne writes into `parts`. Gives true and the file's size (none yet
-- for a name with a wildcard), or false after saying why not.
local function Locate(parts, name, role)
  local found = f.pne(parts, name)
  local kind, size = "file", nil
  if found == 2 then
    kind = "folder"
  elseif found ~= 1 then
    kind = Kind(name) == "network" and "network" or nil  -- a network name finds no parts
  elseif not HoldsWildcard(name) then
    kind, size = Kind(name)
  end
  if kind == "file" then return true, size end
  if kind == "folder" then
    Failure("The " .. role .. " file is a folder, not a file!\n")
  elseif kind == "other" then
    Failure("The " .. role .. " file is not a regular file!\n")
  elseif kind == "network" then
    Failure("The " .. role .. " file name is a network name, which is not taken!\n")
  else
    -- Also a file's name followed by a separator, which names nothing.
    Failure("The " .. role .. " file does not exist!\n")
  end
  return false
end

-- The second check: a size the tool can work with, or nil after saying why
-- not. Every size the system gives is exact in the engine's integers; a file
-- whose size cannot be read at all is refused.
local function SizeOf(name, size, role)
  if HoldsWildcard(name) then
    Failure("The " .. role .. " file name holds a wildcard!\n")
  elseif size == nil or size < 0 then
    Failure("The size of the " .. role .. " file can not be read!\n")
  elseif size == 0 then
    Failure("The " .. role .. " file is empty!\n")
  else
    return size
  end
  return nil
end

-- Reads the command line and does what it asks. Gives the exit status: 0
-- when the tool did what was asked, 2 after reporting a problem.
function Main()
  if arg[1] == nil then
    c.att(15)
    c.set("\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n")
    c.att(7)
    c.set(METHOD)
    c.set(MORE_METHODS)
    return 0
  end

  if arg[2] == nil then
    if arg[1] == "--version" or arg[1] == "-V" then
      c.set("Kelvador " .. VERSION .. "\n")
      return 0
    end
    -- The word is matched in capitals, but the name itself is kept as
    -- written: native names are case-sensitive.
    local word = string.upper(arg[1])
    c.cls()
    if string.find(word, "^[/-]%?") or string.find(word, "HELP") or arg[1] == "-h" then
      HelpText()
      return 0
    end
  end

  c.set("\n")
  -- Every switch word is read before any file is looked at.
  local command, refusal = ReadSwitches()
  if not command then
    Failure(refusal)
    c.att(7)
    c.set(METHOD)
    return 2
  end
  -- A first word such as --versoin names no file and no option: it is
  -- named as what it is, an unknown option, not as a missing file.
  if find(arg[1], "^%-.") and f.pne({}, arg[1]) == 0 then
    Failure("The first word " .. Quoted(arg[1]) ..
            " is not a known option! Use -h for the help.\n")
    c.att(7)
    c.set(METHOD)
    return 2
  end
  local mode, switches = command.mode, command.switches
  -- The patch of /P or /C may come from standard input; a file named "-"
  -- is reached as ./-.
  local piped = (mode == "P" or mode == "C") and arg[2] == STANDARD_INPUT
  FP1 = {}
  local found1, size1 = Locate(FP1, arg[1], "source")
  if not found1 then return 2 end
  if arg[2] == nil then
    Failure("The second file is not named!\n")
    c.att(7)
    c.set(METHOD)
    return 2
  end
  FP2 = {}
  local found2, size2 = true, nil
  if not piped then
    found2, size2 = Locate(FP2, arg[2], "second")
    if not found2 then return 2 end
  end
  size1 = SizeOf(arg[1], size1, "source")
  if not size1 then return 2 end
  if not piped then
    size2 = SizeOf(arg[2], size2, "second")
    if not size2 then return 2 end
  end

  local path1 = FP1.lp .. FP1.ln .. FP1.le
  local path2 = piped and STANDARD_INPUT or FP2.lp .. FP2.ln .. FP2.le
  if mode == nil or mode == "T" then
    if path1 == path2 then return Failure("Both names are the same file!\n") end
    return CompareFiles(path1, path2, size1, size2, mode == "T")
  end
  if mode == "M" then
    if path1 == path2 then return Failure("Both names are the same file!\n") end
    return MapFiles(path1, path2, size1, size2)
  end
  if path1 == path2 then return Failure("The patch file is the file to patch!\n") end
  if mode == "P" then
    return PatchFile(path1, path2, switches.F, switches.R, switches.N)
  end
  return CheckFile(path1, path2, switches.R)
end

return Main()
