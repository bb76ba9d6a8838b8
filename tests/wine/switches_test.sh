# The command line through the Windows build under Wine: switch words that
# count or are refused, /C, mismatch bytes, --version, -V and -h give the
# bytes, statuses and files of the Linux build; a patch comes from a pipe in
# binary; parallel runs share one patch file.
source "$(dirname "$0")/differential.sh"
source "$TEST_SUPPORT/tool_texts.sh"

lay_out() {
  printf '0123456789ABCDEF' >app.bin
  printf '0x2345y789ABzDEF' >done.bin
  printf '0q2345y789ABCDEF' >other.bin
  printf '0123456789ABCDEF' >ro.bin
  touch -d '2001-02-03 04:05:06' ro.bin
  chmod 444 ro.bin
  printf 'Three edits:\r\n00000001: 31 78\r\n00000006: 36 79\r\n0000000C: 43 7A\r\n' >fix.txt
  printf 'no edits\r\n' >-
}
# A name of the case folder for the Windows build alone.
z() { w "$1" | sed 's/^@:/Z:/'; }

# name | words, separated by '|' | the Windows build's output, where it is checked
cases=(
  "forced reversal in two words|$(w done.bin)|$(w fix.txt)|/P|/F|/R"
  "forced reversal, other order|$(w done.bin)|$(w fix.txt)|-p|-r|-f"
  "unknown letter|$(w app.bin)|$(w fix.txt)|/P|/Q"
  "a plain word|$(w app.bin)|$(w fix.txt)|/P|/R|extra"
  "two letters in one group|$(w app.bin)|$(w fix.txt)|/P|/FR"
  "third word with more|$(w app.bin)|$(w fix.txt)|/Patch"
  "check|$(w app.bin)|$(w fix.txt)|/C"
  "check in place|$(w done.bin)|$(w fix.txt)|-c"
  "check the reversal|$(w done.bin)|$(w fix.txt)|/C|/R"
  "check other bytes|$(w other.bin)|$(w fix.txt)|/C"
  "check forced|$(w app.bin)|$(w fix.txt)|/C|/F"
  "check a read-only file|$(w ro.bin)|$(w fix.txt)|/C"
  "patch other bytes|$(w other.bin)|$(w fix.txt)|/P"
  "patch in place|$(w done.bin)|$(w fix.txt)|/P"
  "file named - by its full name|$(w app.bin)|$(w -)|/P"
  "--version|--version"
  "-V|-V"
  "-h|-h"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  both "${fields[0]}" tool "${fields[@]:1}"
done

# The texts themselves, as the Windows build wrote them in the last runs.
both "check, exact" tool "$(w other.bin)" "$(w fix.txt)" /C
expect_output "check, exact" "\n$(shows 00000001 71 31)$(shows 00000006 79 36)$refused"
expect_status "check, exact" 2
both "check a read-only file, exact" tool "$(w ro.bin)" "$(w fix.txt)" /C
expect_output "check a read-only file, exact" '\n  The patch can be applied: 3 edits checked.\n'
[ "$(stat -c %y "$CASE/ro.bin")" = "$(touch -d '2001-02-03 04:05:06' "$WORK/t" && stat -c %y "$WORK/t")" ] ||
  fail "check a read-only file: its time changed"
both "refused word, exact" tool "$(w app.bin)" "$(w fix.txt)" /P /Q
expect_output "refused word, exact" \
  "\nThe word \"/Q\" is not a switch of /P! Use /F to force, /R to reverse, or both; /N with /F keeps no undo listing.\n$method"
both "--version, exact" tool --version
expect_output "--version, exact" 'Kelvador 2.0\n'

# A patch through a pipe is read in binary: the byte 0x1A (Ctrl-Z, the end
# of a text read) and the CR LF line ends stay as they are.
reset_case
(cd "$CASE" && printf '00000002: 32 "\032"\r\n0000000F: 46 47\r\n' |
  "$WINE" "$KELVADOR_WIN" "$(z app.bin)" - /P) >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "patch from a pipe" "$(counted 2 2 "$patched")"
expect_status "patch from a pipe" 0
expect_file_bytes "patch from a pipe" "$CASE/app.bin" '01\0323456789ABCDEG'
(cd "$CASE" && printf '00000002: 32 78\n' | "$WINE" "$KELVADOR_WIN" "$(z app.bin)" - /C) >"$WORK/out" 2>"$WORK/err"
status=$?
expect_output "check from a pipe" "\n$(shows 00000002 1A 32)$refused"
expect_status "check from a pipe" 2

# Two runs at once read one patch file of many edits, each patching a file
# of its own.
reset_case
python3 - "$CASE" <<'PY'
import random, sys
rng = random.Random(20)
data = rng.randbytes(1 << 20)
for name in "ab":
    open("%s/par-%s.bin" % (sys.argv[1], name), "wb").write(data)
open("%s/par.txt" % sys.argv[1], "wb").write(
    b"".join(b"%08X: %02X %02X\r\n" % (o, data[o], data[o] ^ 1) for o in range(0, 1 << 20, 5)))
PY
"$WINE" "$KELVADOR_WIN" "$(z par-a.bin)" "$(z par.txt)" /P >"$WORK/par-a.out" 2>&1 </dev/null &
first=$!
"$WINE" "$KELVADOR_WIN" "$(z par-b.bin)" "$(z par.txt)" /P >"$WORK/par-b.out" 2>&1 </dev/null
second_status=$?
wait "$first"
first_status=$?
for run_name in a b; do
  cmp -s "$WORK/par-$run_name.out" <(printf "$(counted 209716 209716 "$patched")") ||
    fail "parallel run $run_name: $(head -c 200 "$WORK/par-$run_name.out")"
done
[ "$first_status$second_status" = 00 ] || fail "parallel runs: statuses $first_status and $second_status"
cmp -s "$CASE/par-a.bin" "$CASE/par-b.bin" || fail "parallel runs: the files differ"

finish
