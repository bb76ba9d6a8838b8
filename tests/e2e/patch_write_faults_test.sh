# A patch's writes under faults, on both of its write roads (positioned
# writes for a few edits, a shared mapping for 64 or more): a full disk, a
# write that fails, a file that another program cuts before, during or after
# the writes, a file-size limit, and standard output that cannot take the
# closing line. No fault ends the tool by a signal, grows the file, or is
# reported as success; a file that was patched keeps status 0 when only the
# closing line is lost.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"

cd "$WORK"
size_of() { stat -c %s "$1"; }
write_failed='\nPatch write failed! The file may be partly patched.\n'
shrank='\nPatch write failed! The file shrank since it was opened. Nothing was written.\n'
past_limit='\nPatch not written! An edit ends past the file size limit (ulimit -f).\n'

# The original: 600,000 bytes of a fixed pattern. Patches of 5, 10 and 100
# one-byte edits spread over it (a mapping each, one for 10 or 100 that lie
# close enough), and one of a single edit on the file's last byte.
python3 - <<'EOF'
data = bytes((k * 7 + k // 251) % 256 for k in range(600000))
open("original.bin", "wb").write(data)
def patch(name, offsets):
    with open(name, "w") as out:
        for o in offsets:
            out.write("%08X: %02X %02X\n" % (o, data[o], data[o] ^ 0xFF))
patch("few.txt", [1000 + k * 59000 for k in range(10)])
patch("five.txt", [1000 + k * 100000 for k in range(5)])
patch("many.txt", [1000 + k * 5900 for k in range(100)])
patch("last.txt", [599999])
EOF

# --- A full disk: a tmpfs of 1 MiB under a sparse file of 8 MiB. -------------
DISK=$(mktemp -d)
cleanups+=('umount "$DISK" 2>/dev/null; rmdir "$DISK"')
if mount -t tmpfs -o size=1m kelvador-test "$DISK" 2>/dev/null; then
  python3 - <<'EOF'
with open("disk-many.txt", "w") as out:  # 2,000 one-byte edits, a page apart
    for k in range(2000):
        out.write("%08X: 00 41\n" % (k * 4096 + 7))
with open("disk-few.txt", "w") as out:  # 40 edits of 64 KiB
    for k in range(40):
        out.write("%08X: %s %s\n" % (k * 200000, "00" * 65536, "41" * 65536))
EOF
  for road in many few; do
    rm -f "$DISK/a.bin"
    truncate -s 8M "$DISK/a.bin"
    run "$KELVADOR" "$DISK/a.bin" "disk-$road.txt" /P
    expect_output "full disk, $road edits" "$write_failed"
    expect_status "full disk, $road edits" 2
    expect_empty_stderr "full disk, $road edits"
    [ "$(size_of "$DISK/a.bin")" = 8388608 ] || fail "full disk, $road edits: size $(size_of "$DISK/a.bin")"
  done
else
  skip "the full-disk cases need to mount a tmpfs, which is not allowed here"
fi

# --- Faults at a chosen call, through a preloaded library. -------------------
# NAME CALL NTH ACTION PATCH SWITCH STATUS OUTPUT SIZE: the patch runs on a
# fresh copy of the original with the fault; the file must then be SIZE bytes
# long and hold the original's bytes except at the patch's edits, up to the
# size a cut left (past it, a hole that a write into the cut file left reads
# as zeros).
# PROGRAM (default: the tool) and ORIGINAL (default: original.bin) may be set
# for one call.
faulted() {
  local name=$1 call=$2 nth=$3 action=$4 patch=$5 switch=$6 want_status=$7 want_output=$8 want_size=$9
  cp --sparse=always "${ORIGINAL:-original.bin}" t.bin
  run env KV_FAULT_CALL="$call" KV_FAULT_NTH="$nth" KV_FAULT_DO="$action" LD_PRELOAD="$FAULT_SHIM" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    ${PROGRAM:-$KELVADOR} t.bin "$patch" /P $switch
  expect_output "$name" "$want_output"
  expect_status "$name" "$want_status"
  expect_empty_stderr "$name"
  [ "$(size_of t.bin)" = "$want_size" ] || fail "$name: size $(size_of t.bin), expected $want_size"
  local kept=${action#cut:}
  [ "$kept" = "$action" ] && kept=$want_size
  python3 - "$patch" "$kept" "${ORIGINAL:-original.bin}" <<'EOF' ||
import sys
original, now = open(sys.argv[3], "rb").read(), open("t.bin", "rb").read()
edits = {int(line.split(":")[0], 16): int(line.split()[2], 16) for line in open(sys.argv[1])}
kept = int(sys.argv[2])
sys.exit(any(b != original[k] and b != edits.get(k) and (k < kept or b != 0) for k, b in enumerate(now)))
EOF
    fail "$name: bytes other than the original's or the edits'"
}
# Cut by another program after the size was taken, before any write.
faulted "cut before the writes, few edits" lseek 4 cut:4096 few.txt "/F /N" 2 "$shrank" 4096
faulted "cut before the writes, many edits" lseek 4 cut:4096 many.txt "/F /N" 2 "$shrank" 4096
# Cut during the writes, at each write of each road: what the other program
# left is kept, neither cut further nor grown back. Edits far apart are each
# stored through a mapping of their page, which faults past the end of a cut
# file instead of growing it; edits close together share one mapping.
for nth in $(seq 5); do
  offset=$((1000 + (nth - 1) * 100000))
  faulted "cut below write $nth, five edits" mmap "$nth" cut:4096 five.txt "" 2 "$write_failed" 4096
  faulted "cut above write $nth, five edits" mmap "$nth" cut:$((offset + 7)) five.txt "" 2 \
    "$write_failed" $((offset + 7))
done
faulted "cut at the mapping, few edits" mmap 1 cut:4096 few.txt "" 2 "$write_failed" 4096
faulted "cut at the mapping, many edits" mmap 1 cut:4096 many.txt "" 2 "$write_failed" 4096
faulted "cut at the mapping above its edits, many edits" mmap 1 cut:300007 many.txt "" 2 \
  "$write_failed" 300007
faulted "cut before the last byte" mmap 1 cut:4096 last.txt "" 2 "$write_failed" 4096
# Cut after the writes, before the flush.
faulted "cut after the writes, many edits" munmap 1 cut:4096 many.txt "" 2 "$write_failed" 4096
# A sparse file takes positioned writes (a mapping would fill its holes): a
# cut above a write's end is kept as the other program left it.
python3 - <<'EOF'
data = open("original.bin", "rb").read()
with open("sparse-original.bin", "wb") as out:
    out.truncate(600000)
    for k in range(10):  # the edits' bytes are data, the rest holes
        out.seek(1000 + k * 59000)
        out.write(data[1000 + k * 59000:1001 + k * 59000])
EOF
for nth in 1 3 10; do
  offset=$((1000 + (nth - 1) * 59000))
  ORIGINAL=sparse-original.bin faulted "cut above write $nth, sparse file" pwrite "$nth" \
    cut:$((offset + 7)) few.txt "" 2 "$write_failed" $((offset + 7))
done
# The script road: each edit's f.set is a store through a mapping too, after
# one that writes back the last byte the patch reaches (a probe of the
# file-size limit).
for nth in 1 2 4 11; do
  said=$write_failed
  [ "$nth" = 1 ] && said=$shrank
  PROGRAM="$KELVADOR_LUA $KELVADOR_SCRIPT" faulted "script road, cut below mapping $nth" mmap \
    "$nth" cut:4096 few.txt "" 2 "$said" 4096
  PROGRAM="$KELVADOR_LUA $KELVADOR_SCRIPT" faulted "script road, cut above mapping $nth" mmap \
    "$nth" cut:550007 few.txt "" 2 "$said" 550007
done
# A write that fails (a full disk, an I/O error).
faulted "failed write, five edits" munmap 2 fail five.txt "" 2 "$write_failed" 600000
ORIGINAL=sparse-original.bin faulted "failed write, sparse file" pwrite 2 fail few.txt "" 2 \
  "$write_failed" 600000
# A file system that cannot map the file: positioned writes do the work.
faulted "no mapping, many edits" mmap 1 fail many.txt "" 0 "$(counted 100 100 "$patched")" 600000
cmp -s t.bin <(python3 -c '
import sys
d = bytearray(open("original.bin", "rb").read())
for k in range(100): d[1000 + k * 5900] ^= 0xFF
sys.stdout.buffer.write(d)') || fail "no mapping, many edits: not the patched bytes"

# --- A file-size limit (ulimit -f 20: 20,480 bytes). --------------------------
# An edit that ends past the limit is refused before any write, whatever the
# number of edits and on both roads; edits below it are written, the file
# being larger.
limited() { (ulimit -f 20 && exec "$@"); }
python3 - <<'EOF'
data = open("original.bin", "rb").read()
for name, count, start in (("limit-few.txt", 10, 10000), ("limit-many.txt", 100, 15000),
                           ("below-many.txt", 100, 100)):
    with open(name, "w") as out:
        for k in range(count):
            o = start + k * 100 if name != "limit-few.txt" else start + k * 2000
            out.write("%08X: %02X 41\n" % (o, data[o]))
EOF
for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
  road=${program##*/}
  for patch in limit-few limit-many; do
    cp original.bin t.bin
    run limited $program t.bin "$patch.txt" /P
    expect_output "size limit, $patch, $road" "$past_limit"
    expect_status "size limit, $patch, $road" 2
    cmp -s t.bin original.bin || fail "size limit, $patch, $road: the file changed"
  done
  cp original.bin t.bin
  run limited $program t.bin below-many.txt /P
  expect_output "size limit, edits below it, $road" "$(counted 100 100 "$patched")"
  expect_status "size limit, edits below it, $road" 0
done

# --- The closing line cannot be written. -------------------------------------
# A full output (/dev/full) or a pipe whose reader is gone: the status is the
# file's outcome, the loss is said on standard error. A listing still ends
# by SIGPIPE when its reader goes away, as cmp and xxd do.
closed_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
done = subprocess.run(sys.argv[1:], stdout=w, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
sys.stdout.write(str(done.returncode))
sys.stderr.write(done.stderr.decode())' "$@"
}
lost='The output could not be written!\n'
for output in full pipe; do
  cp original.bin t.bin
  for step in "patched 0" "in place 0" "refused 2"; do
    patch=few.txt
    [ "${step% *}" = refused ] && patch=many.txt
    if [ $output = full ]; then
      "$KELVADOR" t.bin $patch /P >/dev/full 2>"$WORK/err"
      status=$?
    else
      status=$(closed_pipe "$KELVADOR" t.bin $patch /P 2>"$WORK/err")
    fi
    expect_status "output $output, ${step% *}" "${step##* }"
    [ "$(cat "$WORK/err")" = "The output could not be written!" ] ||
      fail "output $output, ${step% *}: standard error holds $(cat "$WORK/err")"
  done
  cmp -s t.bin <(python3 -c '
import sys
d = bytearray(open("original.bin", "rb").read())
for k in range(10): d[1000 + k * 59000] ^= 0xFF
sys.stdout.buffer.write(d)') || fail "output $output: the file is not patched"
done
status=$(closed_pipe "$KELVADOR" original.bin t.bin 2>"$WORK/err")
[ "$status" = -13 ] || fail "listing into a closed pipe: status $status, not the end by SIGPIPE"

finish
