# The command line word by word: every switch word counts or is refused
# before a file is touched, /C checks without writing, mismatches show their
# bytes, a patch may come from standard input, and parallel runs share a
# patch file. Output redirected; each case from freshly laid-out files.
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"

source "$TEST_SUPPORT/tool_texts.sh"

lay_out() {
  rm -rf files && mkdir files && cd files
  printf '0123456789ABCDEF' >app.bin
  printf '0x2345y789ABzDEF' >done.bin
  printf '0x23456789ABzDEF' >part.bin
  printf '0q2345y789ABCDEF' >other.bin
  printf 'Three edits:\r\n00000001: 31 78\r\n00000006: 36 79\r\n0000000C: 43 7A\r\n' >fix.txt
  touch -d '2001-02-03 04:05:06.789' ./*.bin
  cd ..
}
times_of() { stat -c '%n %y' files/*.bin; }

not_switch() {
  printf '\\nThe word "%s" is not a switch of /P! Use /F to force, /R to reverse, or both; /N with /F keeps no undo listing.\\n%s' "$1" "$method"
}
not_check_switch() {
  printf '\\nThe word "%s" is not a switch of /C! Use /R to check the reversal; a check is never forced.\\n%s' "$1" "$method"
}
unknown_third() {
  printf '\\nThe third word "%s" is not a known switch! Use /P to patch, /C to check, /T for a listing with text, /M for a map.\\n%s' "$1" "$method"
}
can_apply='\n  The patch can be applied: 3 edits checked.\n'
can_reverse='\n  The patch can be reversed: 3 edits checked.\n'

# name ~ file ~ words after the file and fix.txt (separated by ';') ~ output
# ~ status ~ the file's bytes afterwards. A file whose bytes stay as laid out
# keeps its modification time too.
while IFS='~' read -r name file words output expected_status bytes; do
  lay_out
  before=$(times_of)
  laid_out=$(cat "files/$file")
  IFS=';' read -r -a argv <<<"$words"
  run "$KELVADOR" "files/$file" files/fix.txt "${argv[@]}"
  expect_output "$name" "$output"
  expect_status "$name" "$expected_status"
  expect_file_bytes "$name" "files/$file" "$bytes"
  if [ "$bytes" = "$laid_out" ]; then
    [ "$(times_of)" = "$before" ] || fail "$name: a file's modification time changed"
  fi
done <<CASES
forced reversal in two words~done.bin~/P;/F;/R~$(counted 3 3 "$(forced_undo "$WORK/files/done.bin" r)")~0~0123456789ABCDEF
forced reversal, other order~done.bin~/P;/R;/F~$(counted 3 3 "$(forced_undo "$WORK/files/done.bin" r)")~0~0123456789ABCDEF
forced reversal in one word~other.bin~-p;-r-f~$(counted 3 3 "$(forced_undo "$WORK/files/other.bin" r)")~0~0123456789ABCDEF
reverse, lower case~done.bin~/p;-r~$(counted 3 3 "$reversed")~0~0123456789ABCDEF
force twice~other.bin~/P;/F;-f~$(counted 3 3 "$(forced_undo "$WORK/files/other.bin")")~0~0x2345y789ABzDEF
force without an undo listing~other.bin~/P;/F/N~$(counted 3 3 "$forced")~0~0x2345y789ABzDEF
no undo listing unforced~app.bin~/P;-n~\nThe switch /N goes only with /F! It forces a patch without an undo listing.\n$method~2~0123456789ABCDEF
unknown letter~app.bin~/P;/Q~$(not_switch /Q)~2~0123456789ABCDEF
letter beside R~app.bin~/P;/E~$(not_switch /E)~2~0123456789ABCDEF
listing letter after /P~app.bin~/P;/T~$(not_switch /T)~2~0123456789ABCDEF
a plain word~app.bin~/P;extra~$(not_switch extra)~2~0123456789ABCDEF
a word after a good one~app.bin~/P;/R;x-r~$(not_switch x-r)~2~0123456789ABCDEF
two letters in one group~app.bin~/P;/FR~$(not_switch /FR)~2~0123456789ABCDEF
a long switch~app.bin~/P;/Force~$(not_switch /Force)~2~0123456789ABCDEF
a doubled slash~app.bin~/P;//F~$(not_switch //F)~2~0123456789ABCDEF
a trailing slash~app.bin~/P;/F/~$(not_switch /F/)~2~0123456789ABCDEF
a control character~app.bin~/P;/F$(printf '\033')~$(not_switch '/F?')~2~0123456789ABCDEF
third word with more~app.bin~/Patch~$(unknown_third /Patch)~2~0123456789ABCDEF
third word with a switch~app.bin~-pF~$(unknown_third -pF)~2~0123456789ABCDEF
third word long~app.bin~--patch~$(unknown_third --patch)~2~0123456789ABCDEF
third word a switch of /P~app.bin~/R;/P~$(unknown_third /R)~2~0123456789ABCDEF
check~app.bin~/C~$can_apply~0~0123456789ABCDEF
check, lower case~app.bin~-c~$can_apply~0~0123456789ABCDEF
check in place~done.bin~/C~$in_place~0~0x2345y789ABzDEF
check the reversal~done.bin~/C;/R~$can_reverse~0~0x2345y789ABzDEF
check the reversal, nothing to reverse~app.bin~/C;-r~$nothing_to_reverse~0~0123456789ABCDEF
check partly patched~part.bin~/C~\n$(shows 00000001 78 31)$(shows 0000000C 7A 43)$(partly 2 3)~2~0x23456789ABzDEF
check partly patched, reversal~part.bin~/C;/R~\n$(shows 00000006 36 79)$(partly 2 3)~2~0x23456789ABzDEF
check other bytes~other.bin~/C~\n$(shows 00000001 71 31)$(shows 00000006 79 36)$refused~2~0q2345y789ABCDEF
check forced~app.bin~/C;/F~$(not_check_switch /F)~2~0123456789ABCDEF
check forced reversal~done.bin~/C;/R/F~$(not_check_switch /R/F)~2~0x2345y789ABzDEF
check with a plain word~app.bin~/C;now~$(not_check_switch now)~2~0123456789ABCDEF
CASES

# A refused word is refused before any file is looked at.
run "$KELVADOR" nothere.bin nothere.txt /P /Q
expect_output "refused before the files" "$(not_switch /Q)"
expect_status "refused before the files" 2
run "$KELVADOR" files/app.bin files/fix.txt ""
expect_output "empty third word" "$(unknown_third '')"
run "$KELVADOR" files/app.bin files/fix.txt /P ""
expect_output "empty fourth word" "$(not_switch '')"
expect_status "empty fourth word" 2

# /C opens the file for reading only: a read-only file is checked, and
# neither its bytes nor its times change, its access time neither (one a
# year old, which a read would renew), on both roads; a file held by a patch
# run is "in use".
lay_out
chmod 444 files/app.bin
for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
  touch -a -d '2025-01-01 00:00:00' files/app.bin
  before="$(times_of) $(stat -c %x files/app.bin)"
  run $program files/app.bin files/fix.txt /C
  expect_output "check a read-only file, ${program##*/}" "$can_apply"
  expect_status "check a read-only file, ${program##*/}" 0
  [ "$(times_of) $(stat -c %x files/app.bin)" = "$before" ] ||
    fail "check a read-only file, ${program##*/}: a time changed"
done
chmod 644 files/app.bin
"$KELVADOR_LUA" -e "local h = f.acc([[files/app.bin]], 1) f.save([[held.flag]], 'x') a.dly(600000) f.acc(h)" \
  >/dev/null 2>&1 &
holder=$!
for _ in $(seq 1800); do [ -s held.flag ] && break; sleep 0.05; done
run "$KELVADOR" files/app.bin files/fix.txt /C
expect_output "check a file being patched" '\nThe source file can not be opened! It is in use.\n'
expect_status "check a file being patched" 2
kill "$holder"; wait "$holder" 2>/dev/null; rm -f held.flag

# Mismatch bytes: from the first byte that differs, at most 16 bytes of
# each, "..." where the edit goes on; at most 20 edits, then how many more.
lay_out
python3 - <<'PY'
edits = [b"00000000: %s %s\n" % (b"41" * 40, b"42" * 40)]            # 40 bytes, differing at byte 3
edits += [b"%08X: 61 62\n" % (0x40 + i) for i in range(22)]          # 22 one-byte edits, 21 differ
open("files/many.txt", "wb").write(b"".join(edits))
data = bytearray(b"A" * 0x40 + b"z" * 0x20)
data[3] = 0x2E
data[0x40 + 5] = ord("a")                                           # one edit holds its old byte
open("files/many.bin", "wb").write(data)
PY
expected_lines=$(shows 00000003 "2E$(printf '41%.0s' {1..15})..." "$(printf '41%.0s' {1..16})...")
for i in 0 1 2 3 4 {6..19}; do
  expected_lines+=$(shows "$(printf '%08X' $((0x40 + i)))" 7A 61)
done
cp files/many.bin files/many.orig
run "$KELVADOR" files/many.bin files/many.txt /C
expect_output "check, 22 mismatching edits" "\n$expected_lines$(more 2)$(another_file 22 23)"
expect_status "check, 22 mismatching edits" 2
run "$KELVADOR" files/many.bin files/many.txt /P
mismatches=$(mismatch 00000000 $(for i in 0 1 2 3 4 6 {7..21}; do printf '%08X ' $((0x40 + i)); done))
expect_output "patch, 22 mismatching edits" "\n$mismatches$expected_lines$(more 2)$(another_file 22 23)"
expect_status "patch, 22 mismatching edits" 2
cmp -s files/many.bin files/many.orig || fail "patch, 22 mismatching edits: the file changed"

# --version and -V: one line, no screen clearing; -h: the help.
run "$KELVADOR" --version
expect_output "--version" 'Kelvador 2.0\n'
expect_status "--version" 0
run "$KELVADOR" -V
expect_output "-V" 'Kelvador 2.0\n'
run "$KELVADOR" /?
cp "$WORK/out" help.txt
run "$KELVADOR" -h
cmp -s help.txt "$WORK/out" || fail "-h does not give the help"
expect_status "-h" 0

# A patch from standard input: a pipe or a redirection, for /P and /C; a
# file named "-" is reached as ./-, and in a listing "-" names a file.
lay_out
cat files/fix.txt | "$KELVADOR" files/app.bin - /C >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "check from a pipe" "$can_apply"
expect_status "check from a pipe" 0
cat files/fix.txt | "$KELVADOR" files/app.bin - /P >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "patch from a pipe" "$(counted 3 3 "$patched")"
expect_status "patch from a pipe" 0
expect_file_bytes "patch from a pipe" files/app.bin 0x2345y789ABzDEF
"$KELVADOR" files/app.bin - /P /R <files/fix.txt >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "reversal from a redirection" "$(counted 3 3 "$reversed")"
expect_file_bytes "reversal from a redirection" files/app.bin 0123456789ABCDEF
printf 'no edits here\n' | "$KELVADOR" files/app.bin - /P >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "nothing in the pipe" '\nNo useable data in patch file!\n'
expect_status "nothing in the pipe" 2
cp files/fix.txt ./-
run "$KELVADOR" files/app.bin ./- /P
expect_output "a file named -" "$(counted 3 3 "$patched")"
expect_file_bytes "a file named -" files/app.bin 0x2345y789ABzDEF
cd files
run "$KELVADOR" ../- -
cd ..
expect_output "- in a listing" '\nThe second file does not exist!\n'
expect_status "- in a listing" 2
python3 - "$KELVADOR" files/app.bin <<'PY' >"$WORK/tty.txt" || fail "patch from a terminal: $(cat "$WORK/tty.txt")"
import os, pty, subprocess, sys
# Standard input a terminal, output a pipe: the tool refuses at once.
master, slave = pty.openpty()
result = subprocess.run([sys.argv[1], sys.argv[2], "-", "/P"], stdin=slave,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
os.close(slave)
os.close(master)
want = b"\nThe patch can not come from a terminal! Pipe it in, or name its file.\n"
if result.stdout != want or result.returncode != 2:
    print("output %r, status %d" % (result.stdout, result.returncode))
    sys.exit(1)
PY
expect_file_bytes "patch from a terminal" files/app.bin 0x2345y789ABzDEF

# The patch file is read under a shared lock: a run reads it while another
# reader holds it (flock -s, as a parallel run does), but not while a
# program holds it exclusively.
lay_out
if command -v flock >/dev/null; then
  # The test itself holds the lock, on a descriptor of its own.
  exec 9<files/fix.txt
  flock -s 9
  run "$KELVADOR" files/app.bin files/fix.txt /P
  expect_output "patch file shared with a reader" "$(counted 3 3 "$patched")"
  expect_status "patch file shared with a reader" 0
  run "$KELVADOR" files/done.bin files/fix.txt /C
  expect_output "check with a shared patch file" "$in_place"
  exec 9<&-
else
  skip "flock(1) is not installed"
fi
# Parallel runs of one patch of many edits on four files.
python3 - <<'PY'
import random
rng = random.Random(20)
data = rng.randbytes(1 << 20)
for name in "abcd":
    open("files/par-%s.bin" % name, "wb").write(data)
open("files/par.txt", "wb").write(b"".join(b"%08X: %02X %02X\n" % (o, data[o], data[o] ^ 1)
                                            for o in range(0, 1 << 20, 7)))
PY
pids=()
for name in a b c d; do
  "$KELVADOR" "files/par-$name.bin" files/par.txt /P >"$WORK/par-$name.out" 2>&1 &
  pids+=($!)
done
for i in 0 1 2 3; do
  wait "${pids[$i]}" || fail "parallel run $i: status $?"
done
for name in a b c d; do
  cmp -s "$WORK/par-$name.out" <(printf "$(counted 149797 149797 "$patched")") || fail "parallel run $name: $(head -c 200 "$WORK/par-$name.out")"
done
cmp -s files/par-a.bin files/par-d.bin || fail "parallel runs: the files differ"

finish
