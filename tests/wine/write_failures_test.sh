# Writes that fail, through both builds: a full disk (a small tmpfs) gives a
# failed write that leaves the file's size and the handle's position, and a
# failed save that leaves an empty file; a close that changes nothing keeps
# the file's times, a refused patch too.
source "$TEST_SUPPORT/e2e.sh"
source "$(dirname "$0")/wine.sh"
source "$TEST_SUPPORT/tool_texts.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"
: "${VIEW_CUT_PROBE:?path of view-cut-probe.exe}"

# each_build NAME STATUS OUTPUT SETUP CHECK tool|lua WORDS...: runs SETUP, the
# words through each build ("@:" standing for its drive), then CHECK. Each
# build must end with STATUS, write OUTPUT (a printf format) and nothing to
# standard error.
each_build() {
  local name=$1 expected_status=$2 expected=$3 setup=$4 check=$5 program=$6
  shift 6
  local build drive words word
  for build in linux windows; do
    drive=C:
    local command=("$KELVADOR")
    [ "$program" = lua ] && command=("$KELVADOR_LUA")
    if [ "$build" = windows ]; then
      drive=Z:
      command=("$WINE" "$KELVADOR_WIN")
      [ "$program" = lua ] && command=("$WINE" "$KELVADOR_LUA_WIN")
    fi
    words=()
    for word in "$@"; do words+=("${word//@:/$drive}"); done
    eval "$setup"
    run "${command[@]}" "${words[@]}"
    expect_output "$name ($build)" "$expected"
    expect_status "$name ($build)" "$expected_status"
    expect_empty_stderr "$name ($build)"
    eval "$check" || fail "$name ($build): $check"
  done
}
win() { printf '@:%s' "$1" | tr / '\\'; }

DISK=$(mktemp -d)
cleanups+=('umount "$DISK" 2>/dev/null; rmdir "$DISK"')
if mount -t tmpfs -o size=64k kelvador-test "$DISK" 2>/dev/null; then
  each_build "full disk, f.set and f.save" 0 'nil 7 nil 7 1 nil' \
    "rm -f $DISK/*; printf abcdefgh >$DISK/a.bin" \
    "[ \"\$(cat $DISK/a.bin)\" = abcdefgh ] && [ ! -s $DISK/b.bin ] && [ -e $DISK/b.bin ]" \
    lua -e 'local h = f.acc(arg[1], 1) f.pos(h, 7) local r = f.set(h, strrep("z", 200000))
      local p = f.pos(h) local s = f.set(h, strrep("z", 200000)) local q = f.pos(h) f.pos(h, -1)
      c.set(format("%s %s %s %s %s %s", r, p, s, q, f.acc(h), f.save(arg[2], strrep("y", 200000))))' \
    "$(win "$DISK/a.bin")" "$(win "$DISK/b.bin")"
  # A patch on a full disk, a few large edits and many small ones (the
  # Linux build's two write roads; the Windows build writes each edit at its
  # 64-bit offset): a failed write, the file's size kept.
  python3 - "$WORK" <<'EOF'
import os, sys
with open(os.path.join(sys.argv[1], "disk-many.txt"), "w") as out:
    for k in range(2000):
        out.write("%08X: 00 41\n" % (k * 4096 + 7))
with open(os.path.join(sys.argv[1], "disk-few.txt"), "w") as out:
    for k in range(40):
        out.write("%08X: %s %s\n" % (k * 200000, "00" * 65536, "41" * 65536))
EOF
  for road in many few; do
    each_build "full disk, patch of $road edits" 2 '\nPatch write failed! The file may be partly patched.\n' \
      "rm -f $DISK/*; truncate -s 8M $DISK/a.bin" "[ \$(stat -c %s $DISK/a.bin) = 8388608 ]" \
      tool "$(win "$DISK/a.bin")" "$(win "$WORK/disk-$road.txt")" /P
  done
else
  skip "the full-disk case needs to mount a tmpfs, which is not allowed here"
fi

# Windows alone: a Linux process cuts the file while the patch writes it
# (Wine keeps no Windows share mode from a Linux process). It waits for the
# first edit's byte to change, then cuts the 64 MiB file to 4,096 bytes; the
# writes after it must neither grow the file back nor cut it further.
python3 - "$WORK" <<'EOF'
import os, sys
with open(os.path.join(sys.argv[1], "spread.txt"), "w") as out:
    for k in range(200000):
        out.write("%08X: 00 41\n" % (8192 + k * 331))
EOF
truncate -s 64M "$WORK/cut.bin"
python3 - "$WORK/cut.bin" <<'EOF' &
import os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
deadline = time.monotonic() + 240  # a guard against a run that never writes
while os.pread(fd, 1, 8192) != b"A" and time.monotonic() < deadline:
    pass
os.truncate(sys.argv[1], 4096)
EOF
cutter=$!
run "$WINE" "$KELVADOR_WIN" "$(win "$WORK/cut.bin" | sed 's/^@/Z/')" "$(win "$WORK/spread.txt" | sed 's/^@/Z/')" /P
wait "$cutter"
expect_output "cut during the writes" '\nPatch write failed! The file may be partly patched.\n'
expect_status "cut during the writes" 2
[ "$(stat -c %s "$WORK/cut.bin")" = 4096 ] ||
  fail "cut during the writes: the file is $(stat -c %s "$WORK/cut.bin") bytes, the other program left 4096"

# The file's last byte, which the Windows build stores through a view of the
# file: edits that end at the file's end, one of one byte and one of three,
# written, reversed and refused as on Linux.
printf '00000009: 6C64 4C44\n00000004: 6F 30\n' >"$WORK/end2.txt"
printf '0000000A: 64 21\n' >"$WORK/end1.txt"
at_end() {
  each_build "last byte, $1" "$2" "$3" "$4" "[ \"\$(cat $WORK/e.bin)\" = '$5' ]" \
    tool "$(win "$WORK/e.bin")" "$(win "$WORK/$6")" /P ${7-}
}
at_end "two edits" 0 "$(counted 2 3 "$patched")" "printf 'hello world' >$WORK/e.bin" \
  'hell0 worLD' end2.txt
at_end "two edits, reversed" 0 "$(counted 2 3 "$reversed")" "printf 'hell0 worLD' >$WORK/e.bin" \
  'hello world' end2.txt /R
at_end "one byte" 0 "$(counted 1 1 "$patched")" "printf 'hello world' >$WORK/e.bin" \
  'hello worl!' end1.txt

# Windows alone: a store through a file's view after a Linux process cut the
# file under it faults, is caught, and leaves the size the cut left. The
# probe maps the file's last 64 KiB page, waits while the file is cut to
# 4,096 bytes, then stores at its old last byte.
truncate -s 1M "$WORK/view.bin"
coproc PROBE { timeout 60 "$WINE" "$VIEW_CUT_PROBE" "$(win "$WORK/view.bin" | sed 's/^@/Z/')" 1048575 2>/dev/null; }
read -r -t 120 mapped <&"${PROBE[0]}" || mapped="(nothing)"
[ "${mapped%$'\r'}" = mapped ] || fail "store through a cut view: the probe said $mapped"
truncate -s 4096 "$WORK/view.bin"
echo go >&"${PROBE[1]}"
read -r -t 120 stored <&"${PROBE[0]}" || stored="(nothing)"
read -r -t 120 left <&"${PROBE[0]}" || left="(nothing)"
mapped=${mapped%$'\r'} stored=${stored%$'\r'} left=${left%$'\r'}
wait "$PROBE_PID"
[ "$stored $left" = "faulted 4096" ] ||
  fail "store through a cut view: the probe said '$stored $left', expected 'faulted 4096'"
[ "$(stat -c %s "$WORK/view.bin")" = 4096 ] ||
  fail "store through a cut view: the file is $(stat -c %s "$WORK/view.bin") bytes, the cut left 4096"
# Cut before the mapping, the file gives no view that reaches its old end.
timeout 60 "$WINE" "$VIEW_CUT_PROBE" "$(win "$WORK/view.bin" | sed 's/^@/Z/')" 1048575 >"$WORK/probe.out" 2>/dev/null
[ "$(head -n 1 "$WORK/probe.out" | tr -d '\r')" = "no view" ] ||
  fail "view past a cut file's end: the probe said $(head -n 1 "$WORK/probe.out")"

# Edits out of file order, overlapping: the later edit's bytes remain, a
# second /P finds the patch in place, /R restores the file.
printf '00000005: 2077 2178\n00000004: 6F20 4F22\n' >"$WORK/overlap.txt"
overlap() {
  each_build "overlapping edits, $1" 0 "$2" "$3" "[ \"\$(cat $WORK/o.bin)\" = '$4' ]" \
    tool "$(win "$WORK/o.bin")" "$(win "$WORK/overlap.txt")" /P ${5-}
}
overlap "patched" "$(counted 2 4 "$patched")" "printf 'hello world 0123' >$WORK/o.bin" 'hellO"xorld 0123'
overlap "in place" "$in_place" "printf 'hellO\"xorld 0123' >$WORK/o.bin" \
  'hellO"xorld 0123'
overlap "reversed" "$(counted 2 4 "$reversed")" "printf 'hellO\"xorld 0123' >$WORK/o.bin" 'hello world 0123' /R

# Times: a close after nothing was written, and a refused patch, keep them.
printf '00000002: 78 5A\n' >"$WORK/other.txt"
dated="printf abcdefgh >$WORK/dated.bin; touch -d '2001-02-03 04:05:06' $WORK/dated.bin;
  before=\$(stat -c '%y %z' $WORK/dated.bin)"
kept="[ \"\$(stat -c '%y %z' $WORK/dated.bin)\" = \"\$before\" ] && [ \"\$(cat $WORK/dated.bin)\" = abcdefgh ]"
each_build "times, open and close" 0 'cd 1' "$dated" "$kept" \
  lua -e 'local h = f.acc(arg[1], 1) f.pos(h, 3) local s = f.get(h, 2) f.pos(h, -1)
    c.set(s .. " " .. f.acc(h))' "$(win "$WORK/dated.bin")"
each_build "times, refused patch" 2 "\n$(mismatch 00000002)$(shows 00000002 63 78)$refused" "$dated" "$kept" \
  tool "$(win "$WORK/dated.bin")" "$(win "$WORK/other.txt")" /P

finish
