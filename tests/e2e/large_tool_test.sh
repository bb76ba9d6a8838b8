# The tool on sparse files of 5 GiB: the listing's offsets at and around
# 2^31 and 2^32 and at the end, the exact size line, the reader's offsets of
# any length, and the patch round trip there, the file left sparse.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"

cd "$WORK"
GIB5=5368709120

# put FILE OFFSET HEX: writes the bytes in place, the file's size kept.
put() {
  printf "$(printf '%s' "$3" | sed 's/../\\x&/g')" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# bytes_at FILE OFFSET COUNT: the bytes in upper-case hexadecimal.
bytes_at() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n' | tr a-f A-F; }

# Runs of differing bytes: across 2^31, just after it, ending at 2^32 - 1,
# just after 2^32, a long one, and the last bytes of the common length.
truncate -s "$GIB5" one.bin
truncate -s "$GIB5" two.bin
long1=$(printf '11%.0s' {1..40})
long2=$(printf '22%.0s' {1..40})
# offset, the first file's bytes (- for the zeros of a hole), the second's
runs="2147483647 - 4142
2147483650 - 43
4294967295 01 44
4294967297 - 4546
4831838188 $long1 $long2
5368709118 0102 4748"
while read -r offset old new; do
  [ "$old" = - ] || put one.bin "$offset" "$old"
  put two.bin "$offset" "$new"
done <<<"$runs"
truncate -s $((GIB5 + 3)) two.bin

listing_lines="7FFFFFFF: 0000 4142
80000002: 00 43
FFFFFFFF: 01 44
100000001: 0000 4546
11FFFFFEC: $long1
          $long2
13FFFFFFE: 0102 4748
"
run "$KELVADOR" one.bin two.bin
expect_status "listing" 0
expect_empty_stderr "listing"
# The end line from the runs above, and the files' hashes as xxhsum gives them.
listing_end=$(python3 - "$TEST_SUPPORT" "$runs" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import listing_proof
edits = []
for line in sys.argv[2].splitlines():
    offset, old, new = line.split()
    new = bytes.fromhex(new)
    edits.append((int(offset), bytes(len(new)) if old == "-" else bytes.fromhex(old), new))
sys.stdout.write(listing_proof.end_line("one.bin", "two.bin", edits=edits).decode().replace("\n", "\\n"))
PY
)
expect_output "listing" "\nComparing files:\n  $WORK/one.bin\n  $WORK/two.bin\n$marker${listing_lines}File 2 is longer than File 1 by 3 bytes.\n$listing_end"
cp out fix.txt

# The exact difference in size, both ways.
printf 'x' >small.bin
run "$KELVADOR" small.bin one.bin
small_end=$(python3 - "$TEST_SUPPORT" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import listing_proof
line = listing_proof.end_line("small.bin", "one.bin", edits=[(0, b"x", b"\0")])
sys.stdout.write(line.decode().replace("\n", "\\n"))
PY
)
expect_output "size line" "\nComparing files:\n  $WORK/small.bin\n  $WORK/one.bin\n${marker}00000000: 78 00\nFile 2 is longer than File 1 by 5368709119 bytes.\n$small_end"

# The patch round trip on a sparse copy of the first file.
cp --sparse=always one.bin app.bin
expect_bytes() {  # NAME: app.bin holds `which` (old or new) bytes at every run
  local which=$2 offset old new got
  while read -r offset old new; do
    [ "$old" = - ] && old=$(printf '0%.0s' $(seq ${#new}))
    want=$old
    [ "$which" = new ] && want=$new
    got=$(bytes_at app.bin "$offset" $((${#want} / 2)))
    [ "$got" = "$want" ] || fail "$1: bytes at $offset are $got, expected $want"
  done <<<"$runs"
  [ "$(stat -c %s app.bin)" = "$GIB5" ] || fail "$1: size $(stat -c %s app.bin)"
}
all_offsets=(7FFFFFFF 80000002 FFFFFFFF 100000001 11FFFFFEC 13FFFFFFE)

while IFS='~' read -r name switches output expected_status bytes; do
  IFS=';' read -r -a words <<<"$switches"
  run "$KELVADOR" app.bin fix.txt /P "${words[@]}"
  expect_output "$name" "$output"
  expect_status "$name" "$expected_status"
  expect_bytes "$name" "$bytes"
done <<CASES
apply~~$(counted 6 48 "$patched")~0~new
again~~$in_place~0~new
reverse~/R~$(counted 6 48 "$reversed")~0~old
reverse again~/R~$nothing_to_reverse~0~old
force~/F~$(counted 6 48 "$(forced_undo "$WORK/app.bin")")~0~new
force again~/F~$(counted 6 48 "$nothing_to_undo")~0~new
forced reversal~/F/R~$(counted 6 48 "$(forced_undo "$WORK/app.bin" r -2)")~0~old
CASES

# An interrupted run: some edits in place, the others not.
put app.bin 2147483647 4142
put app.bin 4294967297 4546
put app.bin 5368709118 4748
run "$KELVADOR" app.bin fix.txt /P
expect_output "partly patched" "\n$(mismatch 7FFFFFFF 100000001 13FFFFFFE)$(shows 7FFFFFFF 4142 0000)$(shows 100000001 4546 0000)$(shows 13FFFFFFE 4748 0102)$(partly 3 6)"
expect_status "partly patched" 2
run "$KELVADOR" app.bin fix.txt /P /F
expect_status "partly patched, completed" 0
expect_bytes "partly patched, completed" new
# Only the edits' bytes were written: the copy is as sparse as before.
blocks=$(stat -c %b app.bin)
[ "$blocks" -lt 4096 ] || fail "the patched file is no longer sparse: $blocks blocks"

# The reader: an offset of any length, by value, inside the file or refused.
# The old bytes given here are not in the file, so the check names each
# accepted edit's offset and bytes, and nothing is written.
past_end='\nPatch edit data goes past end of file!\n'
while IFS='~' read -r name patch output expected_status; do
  printf "$patch" >edit.txt
  run "$KELVADOR" one.bin edit.txt /P
  # A refused edit's line follows, with its number and its start.
  [ "$output" = "$past_end" ] && output="${past_end}At line 1: \"${patch%\\n}\"\\n"
  expect_output "$name" "$output"
  expect_status "$name" "$expected_status"
done <<CASES
sixteen digits~0000000100000001: 1111 4546\\n~\n$(mismatch 100000001)$(shows 100000001 0000 1111)$refused~2
leading zeros~000000000000000000000000100000001: 1111 4546\\n~\n$(mismatch 100000001)$(shows 100000001 0000 1111)$refused~2
last byte~13FFFFFFF: 03 48\\n~\n$(mismatch 13FFFFFFF)$(shows 13FFFFFFF 02 03)$refused~2
at the end~140000000: 00 01\\n~$past_end~2
over the end~13FFFFFFF: 0000 0101\\n~$past_end~2
sixteen digits past any file~7FFFFFFFFFFFFFFF: 00 01\\n~$past_end~2
no wrap to a negative offset~FFFFFFFFFFFFFFFF: 00 01\\n~$past_end~2
seventeen digits~10000000100000001: 00 01\\n~$past_end~2
CASES

finish
