# /C names the file by a listing's end line through the Windows build as the
# Linux build does: the listing's first file, its second, another version the
# edits fit, a file that fits none, files of different sizes; and a sparse
# 5 GiB pair, whose holes both builds hash without reading them.
source "$(dirname "$0")/differential.sh"

PATCHES="$WORK/patches"
mkdir -p "$PATCHES"
(cd "$PATCHES" && printf '0123456789ABCDEF' >one.bin && printf '0x2345y789ABzDEF' >two.bin &&
  printf '0x2345y789ABzDEFxy' >longer.bin && "$KELVADOR" one.bin two.bin >fix.txt &&
  "$KELVADOR" one.bin longer.bin >longer.txt) </dev/null || fail "the listings could not be made"

lay_out() {
  cp "$PATCHES"/fix.txt "$PATCHES"/longer.txt .
  printf '0123456789ABCDEF' >first.bin
  printf '0x2345y789ABzDEF' >second.bin
  printf '0123456789ABCDEX' >third.bin
  printf 'zzzzzzzzzzzzzzzz' >wrong.bin
}

cases=(
  "the first file|$(w first.bin)|$(w fix.txt)|/C"
  "the second file|$(w second.bin)|$(w fix.txt)|/C"
  "the second file, reversal|$(w second.bin)|$(w fix.txt)|/C|/R"
  "another version the edits fit|$(w third.bin)|$(w fix.txt)|/C"
  "a file that fits no edit|$(w wrong.bin)|$(w fix.txt)|/C"
  "sizes differ, the first file|$(w first.bin)|$(w longer.txt)|/C"
  "sizes differ, patched|$(w second.bin)|$(w longer.txt)|/C"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  both "${fields[0]}" tool "${fields[@]:1}"
done
grep -qF "over their common 16 bytes it holds the second file's bytes" "$WORK/out" ||
  fail "the last case's output names no file: $(cat "$WORK/out")"

# The sparse 5 GiB pair, made once and kept out of the case folder.
BIG="$WORK/big"
mkdir -p "$BIG"
python3 - "$BIG" <<'PY'
import os, sys
size = 5 << 30
for name, places in (("big1.bin", ((0, b"A"), (size - 1, b"D"))),
                     ("big2.bin", ((0, b"B"), ((4 << 30) + 7, b"C"), (size - 1, b"E")))):
    with open(os.path.join(sys.argv[1], name), "wb") as out:
        out.truncate(size)
        for offset, data in places:
            out.seek(offset)
            out.write(data)
PY
(cd "$BIG" && "$KELVADOR" big1.bin big2.bin >big.txt) </dev/null
lay_out() { :; }
big() { printf '@:%s' "$BIG/$1" | tr / '\\'; }
both "a sparse 5 GiB first file" tool "$(big big1.bin)" "$(big big.txt)" /C
grep -qF "The file is the listing's first file" "$WORK/out" || fail "the 5 GiB first file is not named"
both "a sparse 5 GiB second file" tool "$(big big2.bin)" "$(big big.txt)" /C
grep -qF "The file is the listing's second file" "$WORK/out" || fail "the 5 GiB second file is not named"
rm -rf "$BIG"
finish
