# The check and apply step, with output redirected (the reader's own cases
# are in patch_reader_test.sh).
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"

source "$TEST_SUPPORT/tool_texts.sh"

# patch NAME FILE-BYTES PATCH-TEXT [SWITCH...]: writes target.bin and patch.txt and runs /P.
patch() {
  local name=$1 bytes=$2 text=$3
  shift 3
  printf "$bytes" >target.bin
  printf "$text" >patch.txt
  rm -f target.bin.undo*.txt
  run "$KELVADOR" "$(win target.bin)" "$(win patch.txt)" /P "$@"
}

# The help pages' examples, with CR LF line ends, on a file of 0x3C bytes.
python3 - <<'PY'
data = bytearray(b"." * 60)
data[0x08] = 0x08; data[0x09] = 0x09; data[0x17] = 0x11
data[0x1B:0x1F] = b"OLD."; data[0x1F] = 0x4D
data[0x20:0x2B] = b"OLD:Zoodle\0"
data[0x30:0x3C] = b"Z\0o\0o\0d\0l\0e\0"
open("example.bin", "wb").write(data)
new = bytearray(data)
new[0x08] = 0x4B; new[0x09] = 0x42; new[0x17] = 0x3F
new[0x1B:0x1F] = b"NEW!"; new[0x1F] = 0x00
new[0x20:0x2B] = b"NEW:Wurdle\0"
new[0x30:0x3C] = b"W\0u\0r\0d\0l\0e\0"
open("example-patched.bin", "wb").write(new)
open("example.txt", "wb").write(
    b"00000008: 08 4B\r\n00000009: 09 42\r\n\r\nBlank lines or comments can be inserted.\r\n"
    b"00000017: 11 3F\r\n0000001B: 4F4C442E 4E455721\r\n0000001F: 4D 00\r\n"
    b"00000020: 4F4C443A\"Zoodle\"00\r\n          4E45573A\"Wurdle\"00\r\n"
    b"00000030: \"Z''o''o''d''l''e''\"\r\n          \"W''u''r''d''l''e''\"\r\nTrailing comment\r\n")
PY
cp example.bin target.bin
run "$KELVADOR" "$(win target.bin)" "$(win example.txt)" /P
expect_output "worked example" "$(counted 7 31 "$patched")"
cmp -s target.bin example-patched.bin || fail "worked example: file not patched as listed"
run "$KELVADOR" "$(win target.bin)" "$(win example.txt)" /P
expect_output "applied twice" "$in_place"
expect_status "applied twice" 0
cmp -s target.bin example-patched.bin || fail "applied twice: file changed"
run "$KELVADOR" "$(win target.bin)" "$(win example.txt)" -p -R
expect_output "reversed" "$(counted 7 31 "$reversed")"
cmp -s target.bin example.bin || fail "reversed: file not restored"
# A mismatch in the edit at 0x1B alone, at its second byte: one line, its
# bytes from there on, nothing written.
cp example.bin target.bin
printf 'X' | dd of=target.bin bs=1 seek=$((0x1C)) conv=notrunc 2>/dev/null
cp target.bin before.bin
run "$KELVADOR" "$(win target.bin)" "$(win example.txt)" /P
expect_output "one mismatch" "\n$(mismatch 0000001B)$(shows 0000001C 58442E 4C442E)$refused"
expect_status "one mismatch" 2
cmp -s target.bin before.bin || fail "one mismatch: file changed"

# name | file bytes | patch text | switch after /P | expected output | status | expected file
while IFS='|' read -r name bytes text switch output expected_status result; do
  patch "$name" "$bytes" "$text" $switch
  expect_output "$name" "$output"
  expect_status "$name" "$expected_status"
  expect_file_bytes "$name" target.bin "$result"
done <<CASES
plain|0123456789ABCDEF|00000002: 32 78\n||$(counted 1 1 "$patched")|0|01x3456789ABCDEF
reverse a plain patch|01x3|00000002: 32 78\n|/R|$(counted 1 1 "$reversed")|0|0123
reverse when never patched|0123|00000002: 32 78\n|/R|$nothing_to_reverse|0|0123
force|0000|00000001: 41 42\n00000003: 43 44\n|/F|$(counted 2 2 "$(forced_undo "$(win target.bin)")")|0|0B0D
force and reverse|0000|00000001: 41 42\n|/F/R|$(counted 1 1 "$(forced_undo "$(win target.bin)" r)")|0|0A00
force and reverse, other order|0000|00000001: 41 42\n|-r-f|$(counted 1 1 "$(forced_undo "$(win target.bin)" r)")|0|0A00
overlapping edits|abcdef|00000001: 6263 5859\n00000002: 6364 797A\n||$(counted 2 4 "$patched")|0|aXyzef
edits out of order|abcdef|00000004: 65 45\n00000000: 61 41\n||$(counted 2 2 "$patched")|0|AbcdEf
CASES

# Every word counts: /R then /F is the forced reversal.
patch "fifth word" '01x3' '00000002: 32 78\n' /R /F
expect_output "fifth word" "$(counted 1 1 "$(forced_undo "$(win target.bin)" r)")"
expect_file_bytes "fifth word" target.bin '0123'

# A listing of two files is a patch that turns the first into the second,
# whatever the files are called.
printf 'ABCDEFGHIJ' >one.exe
printf 'ABxDEFyHIJ' >two.exe
"$KELVADOR" "$(win one.exe)" "$(win two.exe)" >listing.txt
run "$KELVADOR" "$(win one.exe)" "$(win listing.txt)" /P
expect_output "listing of .exe files" "$(counted 2 2 "$patched")"
cmp -s one.exe two.exe || fail "listing of .exe files: not patched to the second file"

# A failed write is never reported as success: the script runs here with a
# write that always fails.
printf '0123' >target.bin
{ printf 'local real_set = f.set\nf.set = function() return nil end\n'; cat "$KELVADOR_SCRIPT"; } >failing.lua
run "$KELVADOR_LUA" failing.lua "$(win target.bin)" "$(win patch.txt)" /P
expect_output "failed write" '\nPatch write failed! The file may be partly patched.\n'
expect_status "failed write" 2
expect_file_bytes "failed write" target.bin '0123'

finish
