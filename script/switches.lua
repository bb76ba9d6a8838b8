-- The switch words of the command line: the third word chooses what to do
-- with the two files, and every word after it must be a switch that fits.
--
-- A switch word is one or more groups of a slash or a hyphen and one letter,
-- in either case (/F, -r, /F/R, -r-f); its letters count whether they stand
-- in one word or in several.

-- What each third word does, by its letter: the letters its switch words may
-- hold ("" for none), and the advice of the line that refuses another word.
-- Main dispatches on the letter.
local MODES = {
  P = {letters = "FRN", advice = "Use /F to force, /R to reverse, or both; /N with /F keeps no undo listing."},
  C = {letters = "R", advice = "Use /R to check the reversal; a check is never forced."},
  T = {letters = "", advice = "A listing with text takes no further word."},
  M = {letters = "", advice = "A map takes no further word."},
}

-- A word as the refusing line quotes it: control characters, which could
-- move the cursor or end the line, are shown as "?".
local function Quoted(word)
  return "\"" .. gsub(word, "[%c\127]", "?") .. "\""
end

-- The letters of a switch word, in capitals; nil when it is no switch word.
local function SwitchLetters(word)
  local rest, groups = gsub(word, "[-/]%a", "")
  if rest ~= "" or groups == 0 then return nil end
  return string.upper((gsub(word, "[-/]", "")))
end

-- The words from the third on: a table with `mode` (a letter of MODES, nil
-- for a listing) and the set of `switches` letters; or nil and the line that
-- refuses a word, before any file is read.
local function ReadSwitches()
  local third = arg[3]
  if third == nil then return {switches = {}} end
  local mode = find(third, "^[-/]%a$") and string.upper(sub(third, 2))
  local rules = mode and MODES[mode]
  if not rules then
    return nil, "The third word " .. Quoted(third) ..
                " is not a known switch! Use /P to patch, /C to check, /T for a listing with text, /M for a map.\n"
  end
  local switches = {}
  local i = 4
  while arg[i] ~= nil do
    local letters = SwitchLetters(arg[i])
    -- A mode whose letters are "" takes no switch word at all.
    if not letters or rules.letters == "" or find(letters, "[^" .. rules.letters .. "]") then
      return nil, "The word " .. Quoted(arg[i]) .. " is not a switch of /" .. mode .. "! " ..
                  rules.advice .. "\n"
    end
    for k = 1, #letters do switches[sub(letters, k, k)] = true end
    i = i + 1
  end
  -- Only a forced run writes an undo listing, so only it can do without one.
  if switches.N and not switches.F then
    return nil, "The switch /N goes only with /F! It forces a patch without an undo listing.\n"
  end
  return {mode = mode, switches = switches}
end
