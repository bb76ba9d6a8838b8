-- What the tool's pieces share: the block size, byte-to-hex texts and the
-- batched output of listing lines.

-- Files are compared and patched in blocks of this many bytes; memory use
-- stays bounded by it and by the longest run of differing bytes.
local BLOCK = 32768

local sub, byte, find, format, gsub = string.sub, string.byte, string.find, string.format, string.gsub

-- The hexadecimal text of every single byte, for the many one-byte runs.
local HEX = {}
for value = 0, 255 do
  HEX[string.char(value)] = format("%02X", value)
end

-- Output lines are gathered and written a batch at a time.
local Batch, BatchCount = {}, 0

local function FlushOutput()
  if BatchCount > 0 then
    c.set(a.str(Batch))
    Batch, BatchCount = {}, 0
  end
end

local function Emit(line)
  BatchCount = BatchCount + 1
  Batch[BatchCount] = line
  if BatchCount >= 512 then FlushOutput() end
end
