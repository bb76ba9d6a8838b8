# The `f` table through kelvador-lua: exclusive use across processes, handles
# that can never reach the standard streams, and the patch contract.
source "$TEST_SUPPORT/e2e.sh"

printf 'hello' >"$WORK/held.bin"
HELD=$(win held.bin)

# One Kelvador process holds the file while a second one tries it.
"$KELVADOR_LUA" -e '
  local h = f.acc(arg[1], 1)
  f.save(arg[2], "ready")
  local i = 0
  while not f.chk(arg[3]) and i < 50000000 do i = i + 1 end
  f.pos(h, -1) f.acc(h)' "$HELD" "$(win ready)" "$(win done)" &
holder=$!
for _ in $(seq 1800); do [ -e "$WORK/ready" ] && break; sleep 0.05; done
[ -e "$WORK/ready" ] || fail "the holding process never started"
run "$KELVADOR_LUA" -e 'c.set(format("%s %s %s %s %s", f.acc(arg[1]), f.acc(arg[1], 1),
  f.load(arg[1]), f.save(arg[1], "x"), f.del(arg[1], 1)))' "$HELD"
expect_output "second process" 'nil nil nil nil nil'
: >"$WORK/done"
wait "$holder"
expect_file_bytes "the held file" "$WORK/held.bin" hello
run "$KELVADOR_LUA" -e 'c.set(f.load(arg[1]))' "$HELD"
expect_output "after the holder closed" 'hello'

# Another program that takes the same kind of lock keeps Kelvador out too.
run flock "$WORK/held.bin" "$KELVADOR_LUA" -e 'c.set(format("%s %s", f.acc(arg[1]), f.ren(arg[1], arg[1] .. ".x")))' "$HELD"
expect_output "held by flock" 'nil nil'

# Made-up handle numbers never reach standard input, output or error.
run "$KELVADOR_LUA" -e 'c.set(format("%s %s %s %s %s %s|", f.set(1, "leak"), f.set(2, "leak"),
  f.get(0, 5), f.acc(0), f.acc(1), f.acc(2))) c.set("still open")'
expect_output "standard handles" 'nil nil nil nil nil nil|still open'
expect_empty_stderr "standard handles"

# The patch contract: moves, reads and writes on a handle, then the move to
# the end before the close, keep the file's size.
printf '0123456789' >"$WORK/patch.bin"
run "$KELVADOR_LUA" -e 'local h = f.acc(arg[1], 1) f.pos(h, 3) local old = f.get(h, 2)
  f.pos(h, 3) f.set(h, "xy") f.pos(h, -1) c.set(old .. " " .. f.acc(h))' "$(win patch.bin)"
expect_output "patch contract" '23 1'
expect_file_bytes "patched file" "$WORK/patch.bin" 01xy456789

finish
