# A patch writes the bytes of its edits and no others: the holes of a sparse
# file between the edits stay holes, checked by the blocks the file holds.
# Two edits (at 0x10 and 0x7000, a block's length apart) take the
# edit-by-edit road, a hundred (16 KiB apart) the mapped one.
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"
blocks() { stat -c %b "$1"; }

for count in 2 100; do
  stride=$((count == 2 ? 0x7000 - 0x10 : 16384))
  rm -f sparse.bin fix.txt
  truncate -s 8M sparse.bin
  : >fix.txt
  for k in $(seq 0 $((count - 1))); do
    offset=$((k * stride + 16))
    printf 'A' | dd of=sparse.bin bs=1 seek=$offset conv=notrunc status=none
    printf '%08X: 41 42\n' $offset >>fix.txt
  done
  sync sparse.bin  # blocks are counted once the file system has placed them
  before=$(blocks sparse.bin)
  run "$KELVADOR" sparse.bin fix.txt /P
  expect_status "$count edits" 0
  [ "$(blocks sparse.bin)" = "$before" ] ||
    fail "$count edits: the file holds $(blocks sparse.bin) blocks, $before before the patch"
  [ "$(stat -c %s sparse.bin)" = 8388608 ] || fail "$count edits: the size changed"
  [ "$(tr -d '\0' <sparse.bin)" = "$(printf 'B%.0s' $(seq $count))" ] ||
    fail "$count edits: the bytes are not the edits' new bytes"
done

finish
