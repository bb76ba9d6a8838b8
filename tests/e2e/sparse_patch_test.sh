# A patch writes the bytes of its edits and no others: the holes of a sparse
# file between the edits stay holes, checked by the blocks the file holds.
# Two edits (at 0x10 and 0x7000, a block's length apart) and a hundred (16
# KiB apart, a window's worth) on blocks that hold data.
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

# Edits into the holes themselves, 8 KiB apart: each allocates only the
# blocks it writes, as positioned writes of the same bytes do (a mapping of
# the pages around them would fill whole runs of pages), on both roads.
python3 - <<'EOF'
import os
with open("holes.txt", "w") as out:
    for k in range(2048):
        out.write("%08X: 00 41\n" % (k * 8192 + 5))
fd = os.open("reference.bin", os.O_RDWR | os.O_CREAT | os.O_TRUNC)
os.ftruncate(fd, 64 << 20)
for k in range(2048):
    os.pwrite(fd, b"A", k * 8192 + 5)
os.fsync(fd)
EOF
want=$(blocks reference.bin)
for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
  rm -f sparse.bin
  truncate -s 64M sparse.bin
  run $program sparse.bin holes.txt /P
  expect_status "edits into holes, ${program##*/}" 0
  sync sparse.bin
  [ "$(blocks sparse.bin)" = "$want" ] || fail "edits into holes, ${program##*/}: \
$(blocks sparse.bin) blocks, $want for positioned writes of the same bytes"
  cmp -s sparse.bin reference.bin || fail "edits into holes, ${program##*/}: not the edits' bytes"
done

finish
