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

# A save that fails leaves the earlier file as it was, under the file-size
# limit and with a write that fails; one that succeeds keeps the file's mode
# and its links. Each case: a 13-byte file, then f.save of 5,000 bytes.
save_case() {  # NAME EXPECTED-RESULT ENV... : runs the save of 5,000 bytes
  local name=$1 expected=$2
  shift 2
  printf 'thirteen byte' >"$WORK/saved.bin"
  chmod 640 "$WORK/saved.bin"
  run env "$@" "$KELVADOR_LUA" -e 'c.set(format("%s", f.save(arg[1], strrep("n", 5000))))' \
    "$(win saved.bin)"
  expect_output "$name" "$expected"
  if [ "$expected" = nil ]; then
    expect_file_bytes "$name" "$WORK/saved.bin" 'thirteen byte'
  else
    [ "$(stat -c %s "$WORK/saved.bin")" -eq 5000 ] || fail "$name: $(stat -c %s "$WORK/saved.bin") bytes"
  fi
  [ "$(stat -c %a "$WORK/saved.bin")" = 640 ] || fail "$name: mode $(stat -c %a "$WORK/saved.bin")"
}
(ulimit -f 1 && save_case "save past the size limit" nil)
save_case "save with a failing write" nil LD_PRELOAD="$FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" KV_FAULT_CALL=write KV_FAULT_NTH=1 KV_FAULT_DO=fail
save_case "save" 5000

# Links: a symbolic link still leads to the saved file, hard links stay one file.
printf 'old' >"$WORK/target.bin"
ln -sf target.bin "$WORK/link.bin"
ln -f "$WORK/target.bin" "$WORK/hard.bin"
run "$KELVADOR_LUA" -e 'c.set(format("%s %s", f.save(arg[1], "via link"), f.save(arg[2], "via hard")))' \
  "$(win link.bin)" "$(win hard.bin)"
expect_output "saves through links" '8 8'
[ -L "$WORK/link.bin" ] || fail "the symbolic link was replaced"
expect_file_bytes "through the symbolic link" "$WORK/target.bin" 'via hard'
[ "$(stat -c %i "$WORK/target.bin")" = "$(stat -c %i "$WORK/hard.bin")" ] || fail "the hard link was broken"

# On a small file system that fills up, when one can be mounted here.
if mkdir -p "$WORK/small" && mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>/dev/null; then
  cleanups+=('umount "$WORK/small"')
  printf 'thirteen byte' >"$WORK/small/kept.bin"
  head -c 40000 /dev/zero >"$WORK/small/filler.bin"
  run "$KELVADOR_LUA" -e 'c.set(format("%s", f.save(arg[1], strrep("n", 200000))))' "$WORK/small/kept.bin"
  expect_output "save on a full file system" nil
  expect_file_bytes "save on a full file system" "$WORK/small/kept.bin" 'thirteen byte'
  umount "$WORK/small" && unset 'cleanups[-1]'
else
  skip "no small file system can be mounted here"
fi

# f.del with overwrite: a file that cannot be wholly overwritten is kept,
# a file never grows, and a symbolic link goes without its target.
printf 'fourteen bytes' >"$WORK/del.bin"
ln -f "$WORK/del.bin" "$WORK/del-seen.bin"
run "$KELVADOR_LUA" -e 'c.set(format("%s", f.del(arg[1], 1)))' "$(win del.bin)"
expect_output "delete overwritten" 1
[ ! -e "$WORK/del.bin" ] || fail "delete overwritten: the file is still there"
[ "$(stat -c %s "$WORK/del-seen.bin")" -eq 14 ] || fail "delete overwritten: the file grew to $(stat -c %s "$WORK/del-seen.bin")"
[ "$(cat "$WORK/del-seen.bin")" != 'fourteen bytes' ] || fail "delete overwritten: not overwritten"
head -c 5000 /dev/urandom >"$WORK/big-del.bin"
cp "$WORK/big-del.bin" "$WORK/big-del.copy"
run env LD_PRELOAD="$FAULT_SHIM" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" KV_FAULT_CALL=pwrite KV_FAULT_NTH=1 KV_FAULT_DO=fail \
  "$KELVADOR_LUA" -e 'c.set(format("%s", f.del(arg[1], 1)))' "$(win big-del.bin)"
expect_output "delete with a failing overwrite" nil
cmp -s "$WORK/big-del.bin" "$WORK/big-del.copy" || fail "delete with a failing overwrite: the file changed or went"
(ulimit -f 1 && run "$KELVADOR_LUA" -e 'c.set(format("%s", f.del(arg[1], 1)))' "$(win big-del.bin)" &&
  expect_output "delete past the size limit" nil)
cmp -s "$WORK/big-del.bin" "$WORK/big-del.copy" || fail "delete past the size limit: the file changed or went"
printf 'fourteen bytes' >"$WORK/pointed.bin"
ln -sf pointed.bin "$WORK/pointer.bin"
run "$KELVADOR_LUA" -e 'c.set(format("%s", f.del(arg[1], 1)))' "$(win pointer.bin)"
expect_output "delete a symbolic link" 1
[ ! -L "$WORK/pointer.bin" ] || fail "delete a symbolic link: the link is still there"
expect_file_bytes "delete a symbolic link" "$WORK/pointed.bin" 'fourteen bytes'

# f.load reads a file to its end; what states no true size is refused.
run "$KELVADOR_LUA" -e 'c.set(format("%s %s %s", f.load("/proc/self/status"), f.load("/dev/null"),
  strlen(f.load(arg[1]))))' "$(win del-seen.bin)"
expect_output "load by what a file holds" 'nil nil 14'

finish
