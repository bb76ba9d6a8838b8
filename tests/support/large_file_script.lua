-- The handle functions on a file of 5 GiB named by arg[1], opened for
-- writing: its size, moves of every kind, two bytes written at and around the
-- 32-bit boundaries and near the end and read back with their neighbours, a
-- write that grows the file, the close, and a read-only handle. One line per
-- step.
local name = arg[1]
local size = f.chk(name)
local h = f.acc(name, 1)
c.set(format("size %s, opened at %s\n", size, f.pos(h)))
c.set(format("moves %s %s %s %s %s %s %s %s %s %s\n", f.pos(h, 2^32 + 1), f.pos(h, -2^31, 1),
  f.pos(h, 2^32, 1), f.pos(h, -2^33, 1), f.pos(h, -2), f.pos(h, -size - 1), f.pos(h, -size - 2),
  f.pos(h, size + 1), f.pos(h, size + 2), f.pos(h)))
local offsets = {2^31 - 1, 2^31, 2^32 - 1, 2^32, 2^32 + 1, size - 2}
for i = 1, 6 do
  local offset = offsets[i]
  f.pos(h, offset + 1)
  local written = f.set(h, "AB")
  local after = f.pos(h)
  f.pos(h, offset)
  c.set(format("%d: %s %s %s\n", offset, written, after, a.hex(f.get(h, 4))))
end
f.pos(h, -2)
c.set(format("grown %s %s %s\n", f.set(h, "XYZ"), f.pos(h), f.chk(name)))
f.pos(h, -1)
c.set(format("closed %s, size %s, loaded %s\n", f.acc(h), f.chk(name), f.load(name)))
local r = f.acc(name)
c.set(format("read-only %s %s %s %s\n", f.pos(r), f.pos(r, 2^32 + 2), a.hex(f.get(r, 2)),
  f.set(r, "no")))
f.pos(r, 2)
c.set(format("closed %s, size %s\n", f.acc(r), f.chk(name)))
