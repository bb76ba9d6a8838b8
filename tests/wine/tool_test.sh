# The tool under Wine gives the bytes, exit statuses and files of the Linux
# build: usage, help, file checks, the comparison listing and patching, with
# output redirected.
source "$(dirname "$0")/differential.sh"

FIXTURES="$WORK/fixtures"
mkdir -p "$FIXTURES"
python3 - "$FIXTURES" <<'PY'
import os, random, sys
folder = sys.argv[1]
rng = random.Random(7)
a = bytearray(rng.randrange(256) for _ in range(300000))
b = bytearray(a)
for k in range(131064, 131104): b[k] ^= 0xFF   # a run across the listing's 128 KiB blocks
b[200000] ^= 1
open(os.path.join(folder, "big1.bin"), "wb").write(a)
open(os.path.join(folder, "big2.bin"), "wb").write(b)
app = bytes(range(64))
open(os.path.join(folder, "app.bin"), "wb").write(app)
patched = bytearray(app); patched[2] = 0x41; patched[16:18] = b"BC"
open(os.path.join(folder, "patched.bin"), "wb").write(patched)
part = bytearray(app); part[2] = 0x41   # an interrupted run: one of the two edits written
open(os.path.join(folder, "part.bin"), "wb").write(part)
PY

lay_out() {
  cp "$FIXTURES"/*.bin .
  printf 'ABCDEFGHIJKLMNOP' >one.bin
  printf 'ABxyEFGHIJKLMNOQRS' >two.bin
  printf '\0\377' >zh1.bin
  printf '\377\0' >zh2.bin
  head -c 33 /dev/zero >z33.bin
  head -c 33 /dev/zero | tr '\0' '\1' >o33.bin
  : >empty.bin
  mkdir folder
  printf '00000002: 02 41\r\n00000010: 1011 4243  two bytes\r\n' >fix.txt
  printf 'Comment first.\n\n00000030: "012" "abc"\n00000034: 3435"67"\n          "ab"6364\n' >quoted.txt
  printf "00000008: \"\x08''\" \"K''\"\n" >utf16.txt
  printf '00000001: FF 41\n00000003: 03 42\n' >mismatch.txt
  printf '00000001: 01 4142\n' >length.txt
  printf '0000003F: 3F40 4142\n' >past-end.txt
  printf 'No edits here at all.\n' >no-data.txt
  truncate -s 2G huge.bin
}

# name | words, separated by '|'
cases=(
  "usage|"
  "help /?|/?"
  "help -?|-?"
  "help word|myhelp.txt"
  "one word, no help|?"
  "worked example|$(w one.bin)|$(w two.bin)"
  "names as stored|$(w ONE.BIN)|$(w Two.Bin)"
  "forward slashes|$(w one.bin | tr '\\' /)|$(w two.bin)"
  "zero and high bytes|$(w zh1.bin)|$(w zh2.bin)"
  "33-byte run|$(w z33.bin)|$(w o33.bin)"
  "runs across blocks|$(w big1.bin)|$(w big2.bin)"
  "missing source|$(w nothere.bin)|$(w one.bin)"
  "missing second|$(w one.bin)|$(w nothere.bin)"
  "folder as source|$(w folder)|$(w one.bin)"
  "empty source|$(w empty.bin)|$(w one.bin)"
  "empty second|$(w one.bin)|$(w empty.bin)"
  "third word no switch|$(w one.bin)|$(w two.bin)|/X"
  "one existing file|$(w one.bin)"
  "same file twice|$(w one.bin)|$(w one.bin)"
  "wildcard name|$(w 'one.*')|$(w two.bin)"
  "patch|$(w app.bin)|$(w fix.txt)|/P"
  "patch, lower-case switch|$(w app.bin)|$(w fix.txt)|/p"
  "quoted text and a group|$(w app.bin)|$(w quoted.txt)|/P"
  "utf-16 notation|$(w app.bin)|$(w utf16.txt)|/P"
  "mismatch|$(w app.bin)|$(w mismatch.txt)|/P"
  "mismatch forced|$(w app.bin)|$(w mismatch.txt)|/P|/F"
  "reversed|$(w patched.bin)|$(w fix.txt)|/P|/R"
  "reversed on the unpatched file|$(w app.bin)|$(w fix.txt)|/P|/R"
  "data lengths differ|$(w app.bin)|$(w length.txt)|/P"
  "edit past the end|$(w app.bin)|$(w past-end.txt)|/P"
  "no usable data|$(w app.bin)|$(w no-data.txt)|/P"
  "missing patch file|$(w app.bin)|$(w nothere.txt)|/P"
  "patch onto itself|$(w fix.txt)|$(w fix.txt)|/P"
  "patch onto itself, other case|$(w fix.txt)|$(w FIX.TXT)|/P"
  "applied again|$(w patched.bin)|$(w fix.txt)|/P"
  "reversed again|$(w app.bin)|$(w fix.txt)|/P|/R"
  "partly patched|$(w part.bin)|$(w fix.txt)|/P"
  "partly patched, reversing|$(w part.bin)|$(w fix.txt)|/P|/R"
  "partly patched, completed|$(w part.bin)|$(w fix.txt)|/P|/F"
  "partly patched, undone|$(w part.bin)|$(w fix.txt)|/P|/F/R"
  "forced reversal /R/F|$(w patched.bin)|$(w fix.txt)|/P|/R/F"
  "forced reversal -r-f|$(w app.bin)|$(w fix.txt)|/P|-r-f"
  "unknown switch --patch|$(w app.bin)|$(w fix.txt)|--patch"
  "2 GiB source|$(w huge.bin)|$(w one.bin)"
  "2 GiB patch file|$(w app.bin)|$(w huge.bin)|/P"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  both "${fields[0]}" tool "${fields[@]:1}"
done

# Windows takes only full names; the Linux build takes Linux names besides.
reset_case
(cd "$CASE" && "$WINE" "$KELVADOR_WIN" one.bin two.bin) >"$WORK/out" 2>/dev/null </dev/null
expect_output "no drive letter" '\nThe source file does not exist!\n'

# The usage reaches a pipe as the same bytes too.
"$WINE" "$KELVADOR_WIN" </dev/null | cmp -s - <("$KELVADOR" </dev/null) || fail "usage through a pipe"

# What the cases above lean on was really there: a listing, a patched file.
both "patch applied" tool "$(w app.bin)" "$(w fix.txt)" /P
cmp -s "$CASE/app.bin" "$FIXTURES/patched.bin" || fail "patch applied: app.bin is not patched"
both "listing" tool "$(w one.bin)" "$(w two.bin)"
grep -q '^0000000F: 50 51$' "$WORK/out" || fail "listing: no line for the second run"
grep -qF 'Z:\' "$WORK/windows.out" || fail "listing: Wine shows no drive Z:"
both "run across blocks" tool "$(w big1.bin)" "$(w big2.bin)"
grep -c '^0001FFF8: ' "$WORK/out" | grep -qx 1 || fail "run across blocks: one line at 0001FFF8"

finish
