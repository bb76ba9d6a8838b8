# The `a` table's number, byte-string, calendar and arithmetic functions
# through kelvador-lua, as a script sees them.
source "$TEST_SUPPORT/e2e.sh"

# The patch reader's road: quoted text to hexadecimal, lines cut at line
# feeds (the unterminated tail dropped), an offset read in base 16, data to bytes.
run "$KELVADOR_LUA" -e '
  local lines = a.tab("0000001A: " .. a.hex("OLD") .. " 4e4557\nrest", "\n")
  local _, _, offset, old, new = strfind(lines[1], "^(%x+): (%x+) (%x+)$")
  local bytes, count = a.raw(new)
  c.set(format("%d %d %s %s %s %d\n", strlen(a.str(lines)), a.int(offset, 16),
    old, a.raw(old), bytes, count))'
expect_output "patch road" '23 26 4F4C44 OLD NEW 3\n'
expect_status "patch road" 0

# Zero and high bytes pass through every byte-string function.
run "$KELVADOR_LUA" -e '
  local t = a.tab((a.raw("410042FF00")))
  c.set(a.hex(a.raw("00FF00")) .. " " .. a.hex(t[2]) .. " " .. a.hex(a.str({"\0", "\255"}, "\0")) .. "\n")'
expect_output "zero bytes" '00FF00 42FF 0000FF00\n'

run "$KELVADOR_LUA" -e '
  local t = {[0] = -62167219200} a.clk(t)
  local u = {2024, 1, 41, 0, 0, 0} a.clk(u)
  c.set(format("%d-%d-%d %d %d %d %s\n", t[1], t[2], t[3], t[7], t[8], u[0], a.num(a.utc() * 0)))'
expect_output "calendar" '0-1-1 7 1 1707523200 0\n'

run "$KELVADOR_LUA" -e '
  local q, r = a.div(-7, 2, 1)
  c.set(format("%d %d %d %s %s\n", q, r, a.bit(2147483648, ">", 4), a.num(-1, 16, 1),
    format("%s", a.bit(5, "+", 1))))'
expect_output "arithmetic" '-3 1 4160749568 -1 nil\n'

# A division without a 64-bit result is the engine's argument error, not a trap.
run "$KELVADOR_LUA" -e 'c.set("x\n") a.div(-2^63, -1)'
expect_status "quotient overflow" 1
expect_output "quotient overflow" 'x\n'
expect_stderr_contains "quotient overflow" "bad argument #2 to \`div' (quotient overflow)"

# No value past 32 bits is read as valid, and no number past 32 bits is
# turned into a wrong answer: each line is a script and what it writes.
while IFS='|' read -r code expected; do
  run "$KELVADOR_LUA" -e "c.set(format(\"%s %s %s\", $code))"
  expect_output "$code" "$expected"
  expect_status "$code" 0
done <<'CASES'
a.int("123456789A", 16)|nil -1 0
a.int("42949672960")|nil -1 0
a.int("+4294967297")|nil -1 1
a.int("FFFFFFFF", 16)|4294967295 0 0
a.int("7\0junk")|nil 2 0
a.lyr(2147483700), a.div(3000000000, 7)|nil 428571428 4
a.lyr(2147484000), a.div(-3000000000, 7, 1)|1 -428571428 3
CASES

# A zero byte is a byte of its piece, and a zero-byte separator is written.
run "$KELVADOR_LUA" -e 'local t = a.tab("x\0y\nz\n", "\n")
  local u = a.tab(a.str({"a", "b"}, "\0"))
  c.set(a.hex(t[1]) .. " " .. t[2] .. " " .. #u .. u[1] .. u[2] .. "\n")'
expect_output "zero bytes in pieces" '780079 z 2ab\n'

# 2024-01-01 plus 2,200,000,000 seconds, both ways.
run "$KELVADOR_LUA" -e 'local t = {2024, 1, 1, 0, 0, 2200000000} a.clk(t)
  local u = {[0] = t[0]} a.clk(u)
  c.set(format("%d %d-%d-%d %d:%d:%d\n", t[0], u[1], u[2], u[3], u[4], u[5], u[6]))'
expect_output "composed past 32 bits" '3904067200 2093-9-17 23:6:40\n'

run "$KELVADOR_LUA" -e 'a.clk({[0] = 1e300})'
expect_status "seconds past 64 bits" 1
expect_stderr_contains "seconds past 64 bits" "bad argument #-1 to \`clk' (number has no integer representation)"

# Numbers print as the engine's patched step writes them, on every road.
run "$KELVADOR_LUA" -e 'c.set((10 / 2) .. " " .. 2^31 .. " " .. 2^53 .. " " .. 7 / 3 .. format(" %s ", 10 / 2))
  c.set(10 / 2) c.set(a.str({2^31}, "\n"))'
expect_output "number text" '5 2147483648 9.007199254741e+15 2.3333333333333 5 52147483648\n'

# The clock past 2038, where a 32-bit count wraps to 1901.
for clock in 2147483647 2147483648 4102444800; do
  run env KV_CLOCK=$clock LD_PRELOAD="$FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$KELVADOR_LUA" -e 'c.set(format("%d", a.utc()))'
  expect_output "clock at $clock" "$clock"
done

run "$KELVADOR_LUA" -e 'a.div(1, 0)'
expect_status "division by zero" 1
expect_stderr_contains "division by zero" "bad argument #2 to \`div' (division by zero)"

finish
