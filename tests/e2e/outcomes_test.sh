# Every road of the tool ends with its own line and an exit status a batch
# file can use: 0 when the tool did what was asked, 2 after a reported
# problem. Output redirected; each case from freshly laid-out files.
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"

source "$TEST_SUPPORT/tool_texts.sh"
cannot_write='\nThe source file can not be opened for writing! It is read-only or in use.\n'
cannot_read_patch='\nThe patch file can not be read! It is in use, or it is the file to patch.\n'

# The files every case starts from: a 16-byte target, a patch of three edits,
# the target with all, some or none of them in place.
lay_out() {
  rm -rf files && mkdir files && cd files
  printf '0123456789ABCDEF' >app.bin
  printf '0x2345y789ABzDEF' >done.bin
  printf '0x23456789ABzDEF' >part.bin
  printf '0q2345y789ABCDEF' >other.bin
  printf 'Three edits:\r\n00000001: 31 78\r\n00000006: 36 79\r\n0000000C: 43 7A\r\n' >fix.txt
  printf 'ABCDEFGHIJKLMNOP' >two.bin
  : >empty.bin
  mkdir folder
  cd ..
}
f() { win "files/$1"; }

# name ~ words (separated by ';') ~ expected output ~ status ~ file ~ its bytes afterwards
while IFS='~' read -r name words output expected_status file bytes; do
  lay_out
  IFS=';' read -r -a argv <<<"$words"
  run "$KELVADOR" "${argv[@]}"
  expect_output "$name" "$output"
  expect_status "$name" "$expected_status"
  if [ -n "$file" ]; then
    expect_file_bytes "$name" "files/$file" "$bytes"
  fi
done <<CASES
usage~~\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n$method$usage_more~0~~
missing source~$(f nothere.bin);$(f two.bin)~\nThe source file does not exist!\n~2~~
missing second~$(f app.bin);$(f nothere.bin)~\nThe second file does not exist!\n~2~~
missing native name~nothere.bin;two.bin~\nThe source file does not exist!\n~2~~
help word first~/?;$(f two.bin)~\nThe source file does not exist!\n~2~~
folder as source~$(f folder);$(f two.bin)~\nThe source file is a folder, not a file!\n~2~~
folder as patch~$(f app.bin);$(f folder);/P~\nThe second file is a folder, not a file!\n~2~app.bin~0123456789ABCDEF
empty source~$(f empty.bin);$(f two.bin)~\nThe source file is empty!\n~2~~
empty second~$(f app.bin);$(f empty.bin)~\nThe second file is empty!\n~2~~
one missing file~$(f nothere.bin)~\nThe source file does not exist!\n~2~~
one existing file~$(f app.bin)~\nThe second file is not named!\n$method~2~~
one existing native name~files/app.bin~\nThe second file is not named!\n$method~2~~
same file twice~$(f app.bin);$(f APP.BIN)~\nBoth names are the same file!\n~2~~
wildcard in a drive name~$(f 'app.*');$(f two.bin)~\nThe source file name holds a wildcard!\n~2~~
unknown switch~$(f app.bin);$(f fix.txt);/X~\nThe third word \"/X\" is not a known switch! Use /P to patch, /C to check, /T for a listing with text, /M for a map.\n$method~2~app.bin~0123456789ABCDEF
long option~$(f app.bin);$(f fix.txt);--patch~\nThe third word \"--patch\" is not a known switch! Use /P to patch, /C to check, /T for a listing with text, /M for a map.\n$method~2~app.bin~0123456789ABCDEF
patch is the target~$(f fix.txt);$(f FIX.TXT);/P~\nThe patch file is the file to patch!\n~2~fix.txt~Three edits:\r\n00000001: 31 78\r\n00000006: 36 79\r\n0000000C: 43 7A\r\n
applied~$(f app.bin);$(f fix.txt);/P~$(counted 3 3 "$patched")~0~app.bin~0x2345y789ABzDEF
applied again~$(f done.bin);$(f fix.txt);/P~$in_place~0~done.bin~0x2345y789ABzDEF
reversed~$(f done.bin);$(f fix.txt);/P;/R~$(counted 3 3 "$reversed")~0~done.bin~0123456789ABCDEF
reversed again~$(f app.bin);$(f fix.txt);/P;/R~$nothing_to_reverse~0~app.bin~0123456789ABCDEF
partly patched~$(f part.bin);$(f fix.txt);/P~\n$(mismatch 00000001 0000000C)$(shows 00000001 78 31)$(shows 0000000C 7A 43)$(partly 2 3)~2~part.bin~0x23456789ABzDEF
partly patched, reversing~$(f part.bin);$(f fix.txt);/P;/R~\n$(mismatch 00000006)$(shows 00000006 36 79)$(partly 2 3)~2~part.bin~0x23456789ABzDEF
partly patched, completed~$(f part.bin);$(f fix.txt);/P;/F~$(counted 3 3 "$(forced_undo "$(f part.bin)")")~0~part.bin~0x2345y789ABzDEF
partly patched, undone~$(f part.bin);$(f fix.txt);/P;/F/R~$(counted 3 3 "$(forced_undo "$(f part.bin)" r)")~0~part.bin~0123456789ABCDEF
other bytes~$(f other.bin);$(f fix.txt);/P~\n$(mismatch 00000001 00000006)$(shows 00000001 71 31)$(shows 00000006 79 36)$refused~2~other.bin~0q2345y789ABCDEF
forced reversal /R/F~$(f done.bin);$(f fix.txt);/P;/R/F~$(counted 3 3 "$(forced_undo "$(f done.bin)" r)")~0~done.bin~0123456789ABCDEF
forced reversal -r-f~$(f other.bin);$(f fix.txt);/P;-r-f~$(counted 3 3 "$(forced_undo "$(f other.bin)" r)")~0~other.bin~0123456789ABCDEF
CASES

# Roads that need more than a table row.
lay_out
run "$KELVADOR" "$(f app.bin)" "$(f fix.txt)" ""
expect_output "empty switch" "\nThe third word \"\" is not a known switch! Use /P to patch, /C to check, /T for a listing with text, /M for a map.\n$method"
expect_status "empty switch" 2
# A file of 2 GiB or more is compared like any other, and a "?" in a native
# name is a letter like any other.
truncate -s 2G 'files/huge?.bin'
run "$KELVADOR" 'files/huge?.bin' files/two.bin
expect_output "2 GiB native name with ?" "\nComparing files:\n  $WORK/files/huge?.bin\n  $WORK/files/two.bin
${marker}00000000: $(printf '0%.0s' {1..32}) 4142434445464748494A4B4C4D4E4F50
File 1 is longer than File 2 by 2147483632 bytes.\n$(end_line 'files/huge?.bin' files/two.bin)"
expect_status "2 GiB native name with ?" 0
rm 'files/huge?.bin'

chmod 444 files/app.bin
run "$KELVADOR" "$(f app.bin)" "$(f fix.txt)" /P
expect_output "read-only target" "$cannot_write"
expect_status "read-only target" 2
expect_file_bytes "read-only target" files/app.bin 0123456789ABCDEF
chmod 644 files/app.bin

# A patch file that is the target under another name: the target's exclusive
# open keeps the patch from being read.
ln -s app.bin files/link.txt
run "$KELVADOR" "$(f app.bin)" "$(f link.txt)" /P
expect_output "patch is the target through a link" "$cannot_read_patch"
expect_status "patch is the target through a link" 2

# Files held by another program that takes the same locks, until release
# ends it (the pause only bounds a test that dies first).
hold() {
  "$KELVADOR_LUA" -e "local h = f.acc([[$(f "$1")]]) f.save([[$(win held.flag)]], 'x') a.dly(600000) f.acc(h)" &
  holder=$!
  for _ in $(seq 1800); do [ -s held.flag ] && break; sleep 0.05; done
  [ -s held.flag ] || fail "the holding process never started"
}
release() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; rm -f held.flag; }
hold app.bin
run "$KELVADOR" "$(f app.bin)" "$(f fix.txt)" /P
expect_output "held target" "$cannot_write"
expect_status "held target" 2
release
hold fix.txt
run "$KELVADOR" "$(f app.bin)" "$(f fix.txt)" /P
expect_output "held patch file" "$cannot_read_patch"
expect_status "held patch file" 2
release
expect_file_bytes "held files" files/app.bin 0123456789ABCDEF

# Output that cannot be written: the status says so, and standard error.
run_to_full() { "$@" >/dev/full 2>"$WORK/err" </dev/null; status=$?; }
run_to_full "$KELVADOR"
expect_status "usage to a full device" 2
expect_stderr_contains "usage to a full device" "The output could not be written!"

# Failures of the file layer, injected into the script run by kelvador-lua.
inject() {
  lay_out
  { printf '%s\n' "$1"; cat "$KELVADOR_SCRIPT"; } >injected.lua
  run "$KELVADOR_LUA" injected.lua "$(f app.bin)" "$(f fix.txt)" /P
}
write_failed='\nPatch write failed! The file may be partly patched.\n'
inject 'f.set = function() return nil end'
expect_output "failed write" "$write_failed"
expect_status "failed write" 2
inject 'local close = f.acc f.acc = function(x, ...) if strfind(format("%s", x), "^%d+$") then close(x) return nil end return close(x, ...) end'
expect_output "failed flush or close" "$write_failed"
expect_status "failed flush or close" 2
inject 'f.chk = function() return nil end'
expect_output "size that cannot be read" '\nThe size of the source file can not be read!\n'
expect_status "size that cannot be read" 2
expect_file_bytes "size that cannot be read" files/app.bin 0123456789ABCDEF
# The edits are bounded by the size of the file as opened, not by the size
# its name had before (here a name that claims 1,000 bytes).
inject 'f.chk = function() return 1000 end'
printf '00000020: 20 21\n' >files/fix.txt
run "$KELVADOR_LUA" injected.lua "$(f app.bin)" "$(f fix.txt)" /P /F
expect_output "size of the open file" \
  '\nPatch edit data goes past end of file!\nAt line 1: "00000020: 20 21"\n'
expect_status "size of the open file" 2
[ "$(stat -c %s files/app.bin)" = 16 ] || fail "size of the open file: the file grew"

finish
