# The `a`, `c` and `f` tables through kelvador-lua.exe under Wine, case by case
# against the Linux build: the same output bytes, exit status, errors and files.
source "$(dirname "$0")/differential.sh"

lay_out() {
  printf 'hello' >held.bin
  printf '0123456789' >ten.bin
  : >empty.bin
  printf 'read only' >ro.bin
  chmod a-w ro.bin
  mkdir -p "Program Files/my.dir"
  printf 'notes' >"Program Files/Notes.Backup.txt"
  printf 'dot' >.profile
  printf 'a' >archive.tar.gz
  truncate -s 2147483647 under2g.bin  # sparse: no disk space taken
  truncate -s 2G 2g.bin
  truncate -s 5G 5g.bin
}

lua() { both "$1" lua -e "$2" "${@:3}"; }

# a: number text, byte strings, calendar, arithmetic, and the argument errors.
lua "a: patch road" '
  local lines = a.tab("0000001A: " .. a.hex("OLD") .. " 4e4557\nrest", "\n")
  local _, _, offset, old, new = strfind(lines[1], "^(%x+): (%x+) (%x+)$")
  local bytes, count = a.raw(new)
  c.set(format("%d %d %s %s %s %d\n", strlen(a.str(lines)), a.int(offset, 16),
    old, a.raw(old), bytes, count))'
lua "a: zero and high bytes" '
  local t = a.tab((a.raw("410042FF00")))
  c.set(a.hex(a.raw("00FF00")) .. a.hex(t[2]) .. a.str({"\0", "\255"}, "\0") .. "\n")'
lua "a: numbers" 'c.set(format("%s %s %s %s %s\n", a.int("zz", 36), a.int("-80000000", 16),
  a.num(255, 2), a.num(-1, 16, 1), a.num(1e10)))'
lua "a: calendar" '
  local t = {[0] = -62167219200} a.clk(t)
  local u = {2024, 1, 41, 0, 0, 0} a.clk(u)
  local v = {[0] = 951782400} a.clk(v)
  c.set(format("%d-%d-%d %d %d %d %d-%d %s\n", t[1], t[2], t[3], t[7], t[8], u[0], v[2], v[3],
    a.lyr(2000)))
  c.set(format("%s\n", a.utc() > 1700000000))'
lua "a: arithmetic" '
  local q, r = a.div(-7, 2, 1)
  c.set(format("%d %d %d %s\n", q, r, a.bit(2147483648, ">", 4), format("%s", a.bit(5, "+", 1))))'
lua "a: quotient overflow" 'c.set("x\n") a.div(-2^63, -1)'
lua "a: past 32 bits" 'c.set(format("%s %s %s|", a.int("123456789A", 16)))
  c.set(format("%s %s %s|", a.int("42949672960"))) c.set(format("%s %s %s|", a.int("7\0junk")))
  c.set(format("%s %s %s|", a.lyr(2147483700), a.div(3000000000, 7)))
  local t = {2024, 1, 1, 0, 0, 2200000000} a.clk(t) c.set(t[0] .. "\n")'
lua "a: seconds past 64 bits" 'a.clk({[0] = 1e300})'
lua "a: wrong argument" 'a.dly()'
# Number text: the engine's patched step on both builds, by every road.
lua "numbers: text" 'local t = {10 / 2, 2^31, 2^53, 1e15, 1e16, 7 / 3, -8 / 2, -0.5, 1e-300, 5e-324,
  1e308 * 10, -1e308 * 10, 9007199254740993, 4294967296 * 4294967296, 4294967296.0 * 4294967296}
  for i = 1, #t do c.set(t[i]) c.set(" " .. t[i] .. format(" %s|", t[i])) end c.set(a.str(t, ","))'
lua "a: no keyboard, delays" 'c.set(format("%s|", a.key())) a.dly(-1) a.dly(0) a.dly(2.9) c.set("done")'

# c with output redirected: the page is 256 by 256 and only text arrives.
lua "c: redirected page" '
  c.att(20) c.cmd(3) c.cls() c.pos(5, 5) c.cur(50) c.bar("title")
  c.set(format("%s %s %s %s\n", c.pos()))
  c.set(strrep("x", 300) .. "\n") c.set("tab\there\rback\bspace\n") c.set("cut\0here") c.set(nil)
  c.set(12) c.set("\n" .. c.get("abc", 5) .. "|" .. c.get("", 0) .. "\n")'
lua "c: wrong argument" 'c.set()'
lua "c: paged into a file, zero bytes" 'c.set(strrep("line\n", 300), 1) c.set("a\0b\n", 1)
  local t = a.tab("x\0y\nz\n", "\n") c.set(t[1] .. a.str({"p", "q"}, "\0"))'

# f: handles and their position rules, exclusive use, made-up handles.
lua "f: position rules" '
  local h = f.acc(arg[1], 1)
  local r = {f.pos(h), f.pos(h, 1), f.pos(h, 11), f.pos(h, 12), f.pos(h, -1), f.pos(h, -11),
    f.pos(h, -12), f.pos(h, 1), f.pos(h, 3, 1), f.pos(h, -5, 1), f.pos(h, 0.9)}
  for i = 1, 11 do c.set(format("%s ", r[i])) end
  c.set(format("| %s %s %s %s|", f.get(h, 4), f.get(h, 100), f.get(h, 0), f.get(h, -1)))
  local e = f.acc(arg[2])
  c.set(format("%s %s %s %s\n", f.pos(e), f.pos(e, 1), f.pos(e, -1), f.pos(e, 2)))
  f.pos(h, -1) f.acc(h) f.acc(e)' "$(w ten.bin)" "$(w empty.bin)"
lua "f: writes and the cut at close" '
  local h = f.acc(arg[1], 1)
  f.pos(h, 3) c.set(format("%s %s ", f.set(h, "a\0b"), f.set(h, "")))
  c.set(format("%s %s\n", f.acc(h), f.acc(h)))
  local r = f.acc(arg[2])
  c.set(format("%s %s %s\n", f.set(r, "no"), f.pos(r, 2), f.acc(r)))' "$(w ten.bin)" "$(w held.bin)"
lua "f: exclusive use" '
  local h = f.acc(arg[1], 1)
  c.set(format("%s %s %s %s %s %s\n", f.acc(arg[1]), f.load(arg[1]), f.save(arg[1], "x"),
    f.del(arg[1]), f.del(arg[1], 1), f.ren(arg[1], arg[1] .. ".x")))
  f.pos(h, -1) f.acc(h)
  c.set(f.load(arg[1]))' "$(w held.bin)"
lua "f: made-up handles" 'c.set(format("%s %s %s %s %s %s %s|", f.set(1, "leak"), f.set(2, "leak"),
  f.get(0, 5), f.acc(0), f.acc(1), f.acc(2), f.pos(-1))) c.set("still open")'
lua "f: what cannot be opened" 'c.set(format("%s %s %s\n", f.acc(arg[1]), f.acc(arg[2]),
  f.acc(arg[3])))' "$(w nothere.bin)" "$(w "Program Files")" "$(w "*.bin")"
lua "f: acc argument error" 'f.acc({})'
lua "f: 2 GiB and more" 'local h = f.acc(arg[2])
  c.set(format("%s %s %s %s %s %s %s %s\n", f.chk(arg[1]), f.chk(arg[2]), f.pos(h), f.pos(h, 2^31),
    f.pos(h, -2^31 - 1), f.acc(h), f.load(arg[2]), f.del(arg[2])))' "$(w under2g.bin)" "$(w 2g.bin)"
# Bytes written at and around 2^31 and 2^32 and near the end of 5 GiB, read
# back by the script and found on disk where the Windows build put them.
lua "f: 5 GiB" "$(cat "$TEST_SUPPORT/large_file_script.lua")" "$(w 5g.bin)"
for at in 2147483646:00414142 4294967294:00414141 4294967296:41414200 5368709116:00004158595a; do
  offset=${at%%:*} expected=${at#*:}
  got=$(od -An -tx1 -j "$offset" -N $((${#expected} / 2)) "$CASE/5g.bin" | tr -d ' \n')
  [ "$got" = "$expected" ] || fail "f: 5 GiB: bytes at $offset: $got, expected $expected"
done
lua "f: sizes" 'c.set(format("%s %s %s %s\n", f.chk(arg[1]), f.chk(arg[2]), f.chk(arg[3]),
  f.chk(arg[4])))' "$(w ten.bin)" "$(w empty.bin)" "$(w nothere.bin)" "$(w "*.bin")"

# f: whole files and names.
lua "f: load and save" 'local all = "" for i = 0, 255 do all = all .. strchar(i) end
  all = strrep(all, 5)
  c.set(format("%s %s %s %s %s %s\n", f.save(arg[1], all), f.load(arg[1]) == all, f.load(arg[2]),
    f.load(arg[3]), f.save(arg[2], ""), f.load(arg[4])))' \
  "$(w new.bin)" "$(w ten.bin)" "$(w nothere.bin)" "$(w ro.bin)"
lua "f: save in place, delete overwritten" 'c.set(format("%s %s %s %s %s|", f.save(arg[1], "longer than ten"),
  f.save(arg[2], "x"), f.load(arg[1]), f.load(arg[2]), f.del(arg[3], 1)))' "$(w ten.bin)" "$(w held.bin)" \
  "$(w empty.bin)"
lua "f: rename and delete" 'c.set(format("%s %s %s %s %s %s %s %s %s\n", f.ren(arg[1], arg[2]),
  f.ren(arg[3], arg[2]), f.ren(arg[2], arg[4]), f.del(arg[4]), f.del(arg[4]), f.del(arg[3], 1),
  f.del(arg[5], 1), f.del(arg[6]), f.del(arg[7])))' \
  "$(w ten.bin)" "$(w renamed.bin)" "$(w held.bin)" "$(w RENAMED.BIN)" "$(w empty.bin)" \
  "$(w ro.bin)" "$(w "Program Files")"
# Names without a drive: Windows' relative names (Linux names on Linux).
reset_case
(cd "$CASE" && "$WINE" "$KELVADOR_LUA_WIN" -e 'c.set(format("%s %s %s %s %s %s", f.save("rel.bin", "abc"),
  f.chk("REL.BIN"), f.load("Program Files\\..\\rel.bin"), f.ren("rel.bin", "PROGRAM FILES/moved.bin"),
  f.pne({}, "rel.bin"), f.del("program files/moved.bin")))') >"$WORK/out" 2>/dev/null </dev/null
expect_output "f: relative names" '3 3 abc 1 0 1'

# f.pne: the long form and the result; the short form is Windows' own (below).
lua "f: path parts" 'local t = {}
  for i = 1, #arg do
    local r = f.pne(t, arg[i])
    c.set(format("%s %s [%s|%s|%s]\n", r, f.pne({}, arg[i], 1), t.lp, t.ln, t.le))
  end' "$(w "Program Files/Notes.Backup.txt")" "$(w "program files\\NOTES.backup.TXT")" \
  "$(w "Program Files/*.txt")" "$(w "Program Files")" "$(w "Program Files/")" \
  "$(w "Program Files/Missing.txt")" "$(w "Program Files/my.dir")" "$(w .profile)" \
  "$(w archive.tar.gz)" "$(w ro.bin)" "$(w nowhere/x.txt)" "Q:\\x.txt" "rel\\x.txt" "$(w "?*")" \
  "$(w "Program Files/Notes.Backup.txt. .")" "$(w "Program Files\\\\")" "$(w "Program Files\\")" "@:\\\\"

# Windows only: device names open a device, never a file, and are refused.
run "$WINE" "$KELVADOR_LUA_WIN" -e 'c.set(format("%s %s %s", f.acc("NUL"), f.save("CON", "x"),
  f.load("nul.txt")))'
expect_output "device names" 'nil nil nil'

# The short form comes from the alternate names that FindFirstFileA reports:
# Wine makes 8.3 names for long names, where the Linux build has none.
reset_case
run "$WINE" "$KELVADOR_LUA_WIN" -e 'local t = {} f.pne(t, arg[1])
  c.set(format("[%s|%s|%s]", t.sp, t.sn, t.se))' "$(w "Program Files/Notes.Backup.txt" | sed 's/^@/Z/')"
grep -qE '^\[Z:\\[^|]*PROG~[^|]*\\\|NOTE~[^|]*\|\.TXT\]$' "$WORK/out" ||
  fail "short names: $(cat "$WORK/out")"

finish
