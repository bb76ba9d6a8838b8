# Writes that fail on real file systems: a full disk (a small tmpfs), a
# file-size limit (ulimit -f), and the times of a file that nothing changed.
# A failed write leaves the file's size and the handle's position, a failed
# save leaves an empty file, a close that changes nothing leaves the file's
# times, and written bytes are flushed before the close says so.
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"
# The tool's name for a full path (drive C: is the root): the files here are
# not all in $WORK, which e2e.sh's win assumes.
win() { printf 'C:%s' "$1" | tr / '\\'; }
size_of() { stat -c %s "$1"; }
lua() { run "$KELVADOR_LUA" -e "$@"; }

# --- A full disk: a tmpfs of 64 KiB, mounted for this test alone. -----------
DISK=$(mktemp -d)
cleanups+=('umount "$DISK" 2>/dev/null; rmdir "$DISK"')
if mount -t tmpfs -o size=64k kelvador-test "$DISK" 2>/dev/null; then
  D=$(win "$DISK/")
  # NAME SETUP CODE OUTPUT FILE BYTES: SETUP prepares the files, CODE runs with
  # the local D naming the disk, and FILE must then hold BYTES.
  full_disk() {
    rm -f "$DISK"/*
    eval "$2"
    lua "local D = [[$D]] $3"
    expect_output "full disk, $1" "$4"
    expect_status "full disk, $1" 0
    expect_file_bytes "full disk, $1" "$DISK/$5" "$6"
  }
  set_then_close='local h = f.acc(D .. "a.bin", 1) %s
    local r = f.set(h, strrep("z", 200000)) local p = f.pos(h) f.pos(h, -1)
    c.set(format("%%s %%s %%s", r, p, f.acc(h)))'
  full_disk "write at the end" "printf abcdefgh >$DISK/a.bin" \
    "$(printf "$set_then_close" '')" 'nil 9 1' a.bin 'abcdefgh'
  full_disk "write past the end" "printf abcdefgh >$DISK/a.bin" \
    "$(printf "$set_then_close" 'f.pos(h, 7)')" 'nil 7 1' a.bin 'abcdefgh'
  # Bytes written over existing ones need no new space.
  full_disk "write in place" "printf abcdefgh >$DISK/a.bin; cat /dev/zero >$DISK/fill 2>/dev/null" \
    'local h = f.acc(D .. "a.bin", 1) f.pos(h, 3) local r = f.set(h, "XY") f.pos(h, -1)
     c.set(format("%s %s", r, f.acc(h)))' '2 1' a.bin 'abXYefgh'
  # A failed save leaves the earlier file as it was; a new one stays empty.
  full_disk "save over a file" "printf abcdefgh >$DISK/a.bin" \
    'c.set(format("%s", f.save(D .. "a.bin", strrep("z", 200000))))' 'nil' a.bin 'abcdefgh'
  full_disk "save a new file" ":" \
    'c.set(format("%s", f.save(D .. "new.bin", strrep("z", 200000))))' 'nil' new.bin ''
else
  skip "the full-disk cases need to mount a tmpfs, which is not allowed here"
fi

# --- A file-size limit of 2 KiB: failed writes, never SIGXFSZ. ---------------
limited() { (ulimit -f 2 && exec "$@"); }
printf abcdefgh >limit.bin
run limited "$KELVADOR_LUA" -e 'local h = f.acc(arg[1], 1)
  local r = f.set(h, strrep("z", 5000)) local p = f.pos(h) local s = f.set(h, strrep("y", 1000))
  f.pos(h, -1) c.set(format("%s %s %s %s", r, p, s, f.acc(h)))' "$(win "$WORK/limit.bin")"
expect_output "size limit, f.set" 'nil 9 1000 1'
expect_status "size limit, f.set" 0
[ "$(size_of limit.bin)" = 1008 ] || fail "size limit, f.set: size $(size_of limit.bin)"
cp limit.bin limit.before
run limited "$KELVADOR_LUA" -e 'c.set(format("%s", f.save(arg[1], strrep("z", 5000))))' \
  "$(win "$WORK/limit.bin")"
expect_output "size limit, f.save" 'nil'
expect_status "size limit, f.save" 0
cmp -s limit.bin limit.before || fail "size limit, f.save: the earlier file changed"
# Output redirected to a file runs into the limit too: reported, status 2.
head -c 3000 /dev/zero >zeros.bin
head -c 3000 /dev/zero | tr '\0' '\1' >ones.bin
run limited "$KELVADOR" "$(win "$WORK/zeros.bin")" "$(win "$WORK/ones.bin")"
expect_status "size limit, listing" 2
expect_stderr_contains "size limit, listing" "could not be written"

# --- Times: a file nothing changed keeps them. ------------------------------
# NAME COMMAND... : runs the command on a file dated in the past, which must
# keep its modification and change times.
printf 'abcdefgh' >dated.bin
printf '00000002: 63 5A\n' >matching.txt
printf '00000002: 78 5A\n' >other.txt
times_kept() {
  local name=$1
  shift
  printf abcdefgh >dated.bin
  touch -d '2001-02-03 04:05:06' dated.bin
  local before after
  before=$(stat -c '%y %z' dated.bin)
  run "$@"
  after=$(stat -c '%y %z' dated.bin)
  [ "$before" = "$after" ] || fail "times, $name: changed from $before to $after"
}
DATED=$(win "$WORK/dated.bin")
times_kept "open and close" "$KELVADOR_LUA" -e 'c.set(f.acc(f.acc(arg[1], 1)))' "$DATED"
expect_output "times, open and close" '1'
times_kept "read and move to the end" "$KELVADOR_LUA" -e 'local h = f.acc(arg[1], 1)
  f.pos(h, 3) local s = f.get(h, 2) f.pos(h, -1) c.set(s .. " " .. f.acc(h))' "$DATED"
expect_output "times, read and move to the end" 'cd 1'
times_kept "refused patch" "$KELVADOR" "$DATED" "$(win "$WORK/other.txt")" /P
expect_file_bytes "times, refused patch" dated.bin 'abcdefgh'
# A forced patch writes, and the file's time says so.
touch -d '2001-02-03 04:05:06' dated.bin
dated=$(stat -c %Y dated.bin)
run "$KELVADOR" "$DATED" "$(win "$WORK/other.txt")" /P /F
expect_file_bytes "times, forced patch" dated.bin 'abZdefgh'
[ "$(stat -c %Y dated.bin)" -gt "$dated" ] || fail "times, forced patch: the time did not change"

# --- A move to the end keeps what another program appends before the close. --
printf 'abcdefgh' >shared.bin
"$KELVADOR_LUA" -e 'local h = f.acc(arg[1], 1) f.pos(h, 3) f.set(h, "Z") f.pos(h, -1)
  f.save(arg[2], "ready")
  local i = 0
  while not f.chk(arg[3]) and i < 50000000 do i = i + 1 end
  f.acc(h)' "$(win "$WORK/shared.bin")" "$(win "$WORK/ready")" "$(win "$WORK/appended")" &
holder=$!
for _ in $(seq 1800); do [ -e ready ] && break; sleep 0.05; done
[ -e ready ] || fail "appender: the holding process never started"
printf 'more' >>shared.bin  # no lock taken, as most programs do
: >appended
wait "$holder"
expect_file_bytes "appender" shared.bin 'abZdefghmore'

# --- The flush comes before the close and before the result. ----------------
# COMMAND...: traces its writes, flushes and closes into $WORK/trace.
traced() {
  run strace -f -qq -s 200 -e trace=fdatasync,close,write,mmap,munmap -o "$WORK/trace" "$@"
}
# Whether the trace holds lines matching each pattern, in the order given.
in_order() {
  WANTED=$(printf '%s\n' "$@") awk 'BEGIN { n = split(ENVIRON["WANTED"], want, "\n"); i = 1 }
    i <= n && $0 ~ want[i] { i++ } END { exit i <= n }' "$WORK/trace"
}
if strace -qq -e trace=none true 2>/dev/null; then
  printf abcdefgh >flushed.bin
  traced "$KELVADOR_LUA" -e 'local h = f.acc(arg[1], 1) f.pos(h, 2) f.set(h, "XY")
    f.pos(h, -1) c.set(f.acc(h))' "$(win "$WORK/flushed.bin")"
  expect_output "flush, f.acc" '1'
  # Bytes inside the file go out through a shared mapping of their page.
  fd=$(grep -m1 -oE 'mmap\(NULL, [0-9]+, PROT_READ\|PROT_WRITE, MAP_SHARED, [0-9]+' "$WORK/trace" |
    grep -oE '[0-9]+$')
  in_order "MAP_SHARED, ${fd:-x}, " "munmap" "fdatasync\\($fd\\) += 0" "close\\($fd\\) += 0" \
    'write\(1, "1"' || fail "flush, f.acc: not store, fdatasync, close, result: $(cat "$WORK/trace")"

  printf abcdefgh >flushed.bin
  traced "$KELVADOR" "$(win "$WORK/flushed.bin")" "$(win "$WORK/matching.txt")" /P
  expect_file_bytes "flush, patch" flushed.bin 'abZdefgh'
  in_order 'fdatasync\([0-9]+\) += 0' 'close\([0-9]+\) += 0' 'write\(1, .*The file is patched' ||
    fail "flush, patch: the success line does not follow the flush: $(cat "$WORK/trace")"

  # Nothing written, nothing flushed: a refused patch, a read-only handle.
  traced "$KELVADOR" "$(win "$WORK/flushed.bin")" "$(win "$WORK/other.txt")" /P
  ! grep -q fdatasync "$WORK/trace" || fail "flush, refused patch: $(cat "$WORK/trace")"
  traced "$KELVADOR_LUA" -e 'local h = f.acc(arg[1]) f.pos(h, 2) f.acc(h)' \
    "$(win "$WORK/flushed.bin")"
  ! grep -q fdatasync "$WORK/trace" || fail "flush, read-only handle: $(cat "$WORK/trace")"
else
  skip "the flush cases need strace, which cannot trace here"
fi

finish
