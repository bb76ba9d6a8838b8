# The tool under Wine on a sparse 5 GiB image gives what the Linux build
# gives: the listing (offsets of nine digits past 4 GiB), and the patch's
# whole round trip (apply, again, reverse, reverse again, an interrupted run,
# force, forced reversal), with the bytes at and around 2^31 and 2^32 and
# near the end checked after every run. The files are sparse: the Linux side
# takes no disk space for them.
source "$(dirname "$0")/differential.sh"

SIZE=5368709120
# offset:old bytes:new bytes, in hex; the listing's runs of the pair.
EDITS=(
  2147483647:00:41
  2147483648:0000:4243
  4294967295:000000:444546
  5368709118:0000:5A5A
)

# put FILE OFFSET HEX: the bytes written at the offset, the file kept whole.
put() { printf '%s' "$3" | xxd -r -p | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# bytes FILE: the hex of every edit's span in the file, one span a line.
bytes() {
  local edit offset old
  for edit in "${EDITS[@]}"; do
    IFS=: read -r offset old _ <<<"$edit"
    dd if="$1" bs=1 skip="$offset" count=$((${#old} / 2)) status=none | xxd -p
  done
}

lay_out() {
  truncate -s "$SIZE" a.img b.img part.img
  local edit offset new
  for edit in "${EDITS[@]}"; do
    IFS=: read -r offset _ new <<<"$edit"
    put b.img "$offset" "$new"
  done
  # An interrupted run: the first edit written, the others not.
  IFS=: read -r offset _ new <<<"${EDITS[0]}"
  put part.img "$offset" "$new"
  local line
  for edit in "${EDITS[@]}"; do
    IFS=: read -r offset old new <<<"$edit"
    printf -v line '%08X: %s %s' "$offset" "${old^^}" "${new^^}"
    printf '%s\r\n' "$line"
  done >fix.txt
  cp b.img patched.img
}

command -v xxd >/dev/null || { echo "xxd is missing" >&2; exit 1; }

reset_case
new_bytes=$(bytes "$CASE/b.img")
old_bytes=$(bytes "$CASE/a.img")
part_bytes=$(bytes "$CASE/part.img")

# expect_bytes NAME FILE old|new|part: the file's edit spans after the Windows run.
expect_bytes() {
  local want=$old_bytes
  [ "$3" = new ] && want=$new_bytes
  [ "$3" = part ] && want=$part_bytes
  [ "$(stat -c %s "$CASE/$2")" = "$SIZE" ] || fail "$1: $2 changed its size"
  [ "$(bytes "$CASE/$2")" = "$want" ] || fail "$1: $2 does not hold the $3 bytes: $(bytes "$CASE/$2" | tr '\n' ' ')"
}

both "listing of 5 GiB" tool "$(w a.img)" "$(w b.img)"
# Adjacent edits make one run; the run at 2^32 - 1 goes on past 4 GiB.
printf '%s\n' '7FFFFFFF: 000000 414243' 'FFFFFFFF: 000000 444546' '13FFFFFFE: 0000 5A5A' >"$WORK/runs"
# The end line follows them.
tail -n 4 "$WORK/out" | head -n 3 | cmp -s - "$WORK/runs" ||
  fail "listing of 5 GiB: its runs: $(tail -n 4 "$WORK/out")"
tail -n 1 "$WORK/out" | grep -q '^End of listing: 3 edits; ' ||
  fail "listing of 5 GiB: its end line: $(tail -n 1 "$WORK/out")"

# name | file | words after the file and fix.txt | bytes the file holds after
cases=(
  "apply|a.img|/P|new"
  "apply again|patched.img|/P|new"
  "reverse|patched.img|/P /R|old"
  "reverse again|a.img|/P /R|old"
  "interrupted run|part.img|/P|part"
  "interrupted run completed|part.img|/P /F|new"
  "interrupted run undone|part.img|/P /F/R|old"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name file words after <<<"$entry"
  read -r -a switches <<<"$words"
  both "$name" tool "$(w "$file")" "$(w fix.txt)" "${switches[@]}"
  expect_bytes "$name" "$file" "$after"
done

finish
