# The patch reader under Wine gives the Linux build's edits: every case of
# the reader's table (zero bytes, quotes, edits that begin their line, long
# offsets) leaves the same output bytes, exit status and files, and those
# are the ones the table gives.
source "$(dirname "$0")/differential.sh"
source "$TEST_SUPPORT/patch_reader_cases.sh"

# The files of the case at hand.
lay_out() {
  printf -- "$case_bytes" >target.bin
  printf -- "$case_text" >patch.txt
}

while IFS='|' read -r name case_bytes case_text output expected_status result; do
  both "$name" tool "$(w target.bin)" "$(w patch.txt)" /P
  expect_output "$name" "\n$output"
  expect_status "$name" "$expected_status"
  expect_file_bytes "$name" "$CASE/target.bin" "$result"
done < <(reader_cases)

# A patch of many pieces' worth of text: the edits after the first piece are
# read as the Linux build reads them.
lay_out() {
  python3 - <<'PY'
import random
rng = random.Random(11)
data = bytearray(rng.randbytes(1 << 16))
open("target.bin", "wb").write(data)
lines = [b"A patch of 3 MiB.\r\n"]
for k in range(60000):
    offset = rng.randrange(len(data) - 4)
    old = data[offset:offset + 1]
    lines.append(b"%08X: %s %s  remark %d\r\n" % (offset, old.hex().encode(), b"5a", k))
open("patch.txt", "wb").write(b"".join(lines) + b"x" * (1 << 20))
PY
}
both "patch of several pieces" tool "$(w target.bin)" "$(w patch.txt)" /P /F

finish
