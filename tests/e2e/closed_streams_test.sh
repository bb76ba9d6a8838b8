# Standard streams the process started without (a shell's >&-, 2>&-, <&-):
# no file the tool opens takes their number, so no output goes into the file
# to patch and no patch is read from it, on both roads.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"

cd "$WORK"
# 100,000 bytes; a patch that the file refuses (4,000 mismatch lines that a
# descriptor 1 taken by the file would receive), and one that it takes.
python3 - <<'PY'
data = bytes(range(256)) * 390 + bytes(160)
open("original.bin", "wb").write(data)
with open("refused.txt", "w") as out:
    for k in range(4000):
        out.write("%08X: %02X %02X\n" % (k * 10, data[k * 10] ^ 1, data[k * 10] ^ 2))
with open("fix.txt", "w") as out:
    for k in range(4000):
        out.write("%08X: %02X %02X\n" % (k * 10, data[k * 10], data[k * 10] ^ 2))
patched = bytearray(data)
for k in range(4000):
    patched[k * 10] ^= 2
open("patched.bin", "wb").write(patched)
PY

for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
  road=${program##*/}
  cp original.bin t.bin
  $program t.bin refused.txt /P >&- 2>"$WORK/err" </dev/null
  status=$?
  expect_status "refused, output closed, $road" 2
  cmp -s t.bin original.bin || fail "refused, output closed, $road: the file changed"

  cp original.bin t.bin
  $program t.bin refused.txt /P >&- 2>&- </dev/null
  status=$?
  expect_status "refused, output and error closed, $road" 2
  cmp -s t.bin original.bin || fail "refused, output and error closed, $road: the file changed"

  cp original.bin t.bin
  $program t.bin fix.txt /P >&- 2>&- </dev/null
  status=$?
  expect_status "patched, output and error closed, $road" 0
  cmp -s t.bin patched.bin || fail "patched, output and error closed, $road: not the patched bytes"

  # Standard input closed: a patch named - cannot be read; the file is not it.
  cp original.bin t.bin
  $program t.bin - /P >"$WORK/out" 2>"$WORK/err" <&-
  status=$?
  expect_output "patch from closed input, $road" '\nThe patch can not be read from standard input!\n'
  expect_status "patch from closed input, $road" 2
  cmp -s t.bin original.bin || fail "patch from closed input, $road: the file changed"
done

finish
