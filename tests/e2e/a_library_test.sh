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
expect_output "zero bytes" '00FF00 42FF 00FF\n'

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

# A division without a 32-bit result is the engine's argument error, not a trap.
run "$KELVADOR_LUA" -e 'c.set("x\n") a.div(-2147483648, -1)'
expect_status "quotient overflow" 1
expect_output "quotient overflow" 'x\n'
expect_stderr_contains "quotient overflow" "bad argument #2 to \`div' (quotient overflow)"

run "$KELVADOR_LUA" -e 'a.div(1, 0)'
expect_status "division by zero" 1
expect_stderr_contains "division by zero" "bad argument #2 to \`div' (division by zero)"

finish
