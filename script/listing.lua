-- The first position from p on where the blocks differ, known to lie within
-- sixteen bytes: two native calls instead of two per byte.
local function FirstOfSixteen(b1, b2, p)
  local a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16 = byte(b1, p, p + 15)
  local c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16 = byte(b2, p, p + 15)
  if a1 ~= c1 then return p
  elseif a2 ~= c2 then return p + 1
  elseif a3 ~= c3 then return p + 2
  elseif a4 ~= c4 then return p + 3
  elseif a5 ~= c5 then return p + 4
  elseif a6 ~= c6 then return p + 5
  elseif a7 ~= c7 then return p + 6
  elseif a8 ~= c8 then return p + 7
  elseif a9 ~= c9 then return p + 8
  elseif a10 ~= c10 then return p + 9
  elseif a11 ~= c11 then return p + 10
  elseif a12 ~= c12 then return p + 11
  elseif a13 ~= c13 then return p + 12
  elseif a14 ~= c14 then return p + 13
  elseif a15 ~= c15 then return p + 14
  elseif a16 ~= c16 then return p + 15
  end
end

-- The comparison listing: one line per run of differing bytes over the
-- common length, then a line on the difference in size.
local function CompareFiles(path1, path2, size1, size2)
  local h1 = f.acc(path1)
  f.pos(h1, 1)
  local h2 = f.acc(path2)
  f.pos(h2, 1)
  c.set("Comparing files:\n  " .. path1 .. "\n  " .. path2 .. "\n")

  local remaining = size1 < size2 and size1 or size2
  local difference = size1 - size2

  -- The open run: its 0-based start, the bytes it gathered in earlier blocks,
  -- and where it starts in the current block (1 when it began in an earlier one).
  local runStart, carried1, carried2, runFrom = nil, nil, nil, 1
  -- How far past its search start the last run was found: differences often
  -- recur at a fixed stride, so the next one is looked for there first.
  local stride = nil

  local function CloseRun(b1, b2, stop)
    local bytes1, bytes2 = sub(b1, runFrom, stop - 1), sub(b2, runFrom, stop - 1)
    if carried1 then
      bytes1, bytes2 = a.str(carried1) .. bytes1, a.str(carried2) .. bytes2
    end
    local line
    if #bytes1 == 1 then
      line = format("%08X: %s %s\n", runStart, HEX[bytes1], HEX[bytes2])
    else
      local hex1 = a.hex(bytes1)
      local separator = " "
      if #hex1 > 64 then separator = "\n          " end
      line = format("%08X: %s%s%s\n", runStart, hex1, separator, a.hex(bytes2))
    end
    Emit(line)
    runStart, carried1, carried2 = nil, nil, nil
  end

  -- The first position from p on where the blocks differ, or nil.
  local function FirstDifference(b1, b2, p, n)
    if stride then
      local q = p + stride
      if q <= n and byte(b1, q) ~= byte(b2, q) and sub(b1, p, q - 1) == sub(b2, p, q - 1) then
        return q
      end
    end
    local size = 64
    while p <= n do
      local q = p + size - 1
      if q > n then q = n end
      if sub(b1, p, q) ~= sub(b2, p, q) then
        while q - p >= 16 do
          local m = (p + q) // 2
          if sub(b1, p, m) == sub(b2, p, m) then p = m + 1 else q = m end
        end
        return FirstOfSixteen(b1, b2, p)
      end
      p = q + 1
      size = size * 2
    end
    return nil
  end

  local base = 0
  while remaining > 0 do
    local n = remaining < BLOCK and remaining or BLOCK
    local b1, b2 = f.get(h1, n) or "", f.get(h2, n) or ""
    -- A file that shrank meanwhile ends the comparison at its end.
    if #b1 < n or #b2 < n then
      n = #b1 < #b2 and #b1 or #b2
      remaining = n
    end
    if b1 == b2 then
      if runStart then CloseRun(b1, b2, 1) end
    else
      local p = 1
      while p <= n do
        if runStart then
          while p <= n and byte(b1, p) ~= byte(b2, p) do p = p + 1 end
          if p > n then break end
          CloseRun(b1, b2, p)
          p = p + 1
        end
        local q = FirstDifference(b1, b2, p, n)
        if not q then break end
        stride = q - p
        runStart, runFrom, p = base + q - 1, q, q + 1
      end
    end
    if runStart then
      carried1, carried2 = carried1 or {}, carried2 or {}
      carried1[#carried1 + 1] = sub(b1, runFrom, n)
      carried2[#carried2 + 1] = sub(b2, runFrom, n)
      runFrom = 1
    end
    base = base + n
    remaining = remaining - n
  end
  if runStart then CloseRun("", "", 1) end
  FlushOutput()

  f.acc(h1)
  f.acc(h2)

  local first, second = "1", "2"
  if difference < 0 then
    first, second, difference = "2", "1", -difference
  end
  if difference > 0 then
    c.att(15)
    local ending = "s"
    if difference == 1 then ending = "" end
    c.set("File " .. first .. " is longer than File " .. second .. " by " .. difference ..
          " byte" .. ending .. ".\n")
  end
  return 0
end
