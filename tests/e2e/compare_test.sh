# The comparison listing, with output redirected (the file checks before it
# are in outcomes_test.sh).
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"

cd "$WORK"
# A name as the heading shows it, as printf format text: a file of $WORK, or
# a name given whole.
shown() {
  case $1 in C:*) printf '%s' "$1" ;; *) win "$1" ;; esac | sed 's/\\/\\\\/g; s/%/%%/g'
}
heading() { printf '\\nComparing files:\\n  %s\\n  %s\\n%s' "$(shown "$1")" "$(shown "$2")" "$marker"; }

printf 'ABCDEFGHIJKLMNOP' >one.bin
printf 'ABxyEFGHIJKLMNOQRS' >two.bin
run "$KELVADOR" "$(win one.bin)" "$(win two.bin)"
expect_output "worked example" "$(heading one.bin two.bin)00000002: 4344 7879\n0000000F: 50 51\nFile 2 is longer than File 1 by 2 bytes.\n$(end_line one.bin two.bin)"
expect_status "worked example" 0

# The names shown are the names on disk, whatever case the command line used.
run "$KELVADOR" "$(win ONE.BIN | tr a-z A-Z)" "$(win two.bin)"
expect_output "names as stored" "$(heading one.bin two.bin)00000002: 4344 7879\n0000000F: 50 51\nFile 2 is longer than File 1 by 2 bytes.\n$(end_line one.bin two.bin)"

# name  file-one  file-two  expected lines after the heading
cases=(
  "identical|abc|abc|"
  "first longer|abcd|abc|File 1 is longer than File 2 by 1 byte.\n"
  "second longer by 3|ab|abcde|File 2 is longer than File 1 by 3 bytes.\n"
  "offset 0|A|B|00000000: 41 42\n"
  "all differ|abc|xyz|00000000: 616263 78797A\n"
  "one equal byte between runs|aXb|cXd|00000000: 61 63\n00000002: 62 64\n"
  "zero and high bytes|\x00\xff|\xff\x00|00000000: 00FF FF00\n"
  "run at the end|abcd|abzz|00000002: 6364 7A7A\n"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name one two expected <<<"$entry"
  printf "$one" >x.bin
  printf "$two" >y.bin
  run "$KELVADOR" "$(win x.bin)" "$(win y.bin)"
  expect_output "$name" "$(heading x.bin y.bin)$expected$(end_line x.bin y.bin)"
  expect_status "$name" 0
done

# 32 differing bytes fit one line; 33 put the second file's bytes on the next.
head -c 32 /dev/zero >z32.bin; head -c 32 /dev/zero | tr '\0' '\1' >o32.bin
run "$KELVADOR" "$(win z32.bin)" "$(win o32.bin)"
expect_output "32-byte run" "$(heading z32.bin o32.bin)00000000: $(printf '00%.0s' {1..32}) $(printf '01%.0s' {1..32})\n$(end_line z32.bin o32.bin)"
head -c 33 /dev/zero >z33.bin; head -c 33 /dev/zero | tr '\0' '\1' >o33.bin
run "$KELVADOR" "$(win z33.bin)" "$(win o33.bin)"
expect_output "33-byte run" "$(heading z33.bin o33.bin)00000000: $(printf '00%.0s' {1..33})\n          $(printf '01%.0s' {1..33})\n$(end_line z33.bin o33.bin)"

# A run that crosses the tool's internal blocks (128 KiB) is still one line.
python3 - <<'PY'
import os
a = bytearray(os.urandom(300000))
b = bytearray(a)
for k in range(131064, 131104): b[k] ^= 0xFF          # across the first block boundary
b[200000] ^= 1
open("big1.bin", "wb").write(a); open("big2.bin", "wb").write(b)
PY
run "$KELVADOR" "$(win big1.bin)" "$(win big2.bin)"
grep -c '^0001FFF8: ' "$WORK/out" | grep -qx 1 || fail "block-crossing run: one line at 0001FFF8"
grep -q '^00030D40: ' "$WORK/out" || fail "block-crossing run: the later single byte"
[ "$(grep -c '^          ' "$WORK/out")" = 1 ] || fail "block-crossing run: one continuation line"

# Files that cannot be opened: held by another program (the tool's own kind
# of lock), or the source file under a second name. Nothing but the line.
printf 'ABCD' >held.bin
ln one.bin link.bin
exec 9<held.bin
flock -x 9
run "$KELVADOR" "$(win held.bin)" "$(win two.bin)"
expect_output "source in use" '\nThe source file can not be opened! It is in use.\n'
expect_status "source in use" 2
run "$KELVADOR" "$(win one.bin)" "$(win held.bin)"
expect_output "second in use" '\nThe second file can not be opened! It is in use, or it is the source file.\n'
expect_status "second in use" 2
exec 9<&-
run "$KELVADOR" "$(win one.bin)" "$(win link.bin)"
expect_output "second is the source by a link" '\nThe second file can not be opened! It is in use, or it is the source file.\n'
expect_status "second is the source by a link" 2

# A file that gives fewer bytes than its size (one cut short while it is
# listed): the lines found so far, then the line that says which file fell
# short, and no length line. The tool's script runs under the script runner
# with f.chk saying 4096 bytes for short.bin, which holds 100.
python3 -c 'open("long.bin", "wb").write(b"0" + b"A" * 4095); open("short.bin", "wb").write(b"1" + b"A" * 99)'
{ printf 'local chk = f.chk\nf.chk = function(name) if strfind(name, "short") then return 4096 end return chk(name) end\n'
  cat "$KELVADOR_SCRIPT"; } >short.lua
run "$KELVADOR_LUA" short.lua "$(win long.bin)" "$(win short.bin)"
expect_output "second file falls short" "$(heading long.bin short.bin)00000000: 30 31\nThe second file could not be read to its end!\n"
expect_status "second file falls short" 2
run "$KELVADOR_LUA" short.lua "$(win short.bin)" "$(win long.bin)"
expect_output "source file falls short" "$(heading short.bin long.bin)00000000: 31 30\nThe source file could not be read to its end!\n"
expect_status "source file falls short" 2

# The failure lines are red (colour 4), shown by a script that records the
# colours around the tool script's own run.
{ printf 'local set = c.set\nc.att = function(n) set("<" .. n .. ">") end\n'; cat "$KELVADOR_SCRIPT"; } >coloured.lua
exec 9<held.bin
flock -x 9
run "$KELVADOR_LUA" coloured.lua "$(win held.bin)" "$(win two.bin)"
expect_output "source in use, in red" '\n<4>The source file can not be opened! It is in use.\n'
exec 9<&-

# Output that cannot be written: status 2 and a line on standard error.
"$KELVADOR" "$(win one.bin)" "$(win two.bin)" >/dev/full 2>"$WORK/err" </dev/null
status=$?
expect_status "listing to a full device" 2
expect_stderr_contains "listing to a full device" "The output could not be written!"

# Control characters and DEL in a name are shown as "?", so no heading line
# can begin with what reads as an edit; other characters are shown as they are.
printf 'AB' >"$(printf 'line\n00000000: 41 5A')"
printf 'AB' >'00000000: 41 5A'
printf 'AC' >third.bin
run "$KELVADOR" "$(win "$(printf 'line\n00000000: 41 5A')")" "$(win '00000000: 41 5A')"
expect_output "names with a line feed and a colon" \
  "$(heading 'line?00000000: 41 5A' '00000000: 41 5A')$(end_line "$(printf 'line\n00000000: 41 5A')" '00000000: 41 5A')"
expect_status "names with a line feed and a colon" 0
run "$KELVADOR" "$(win "$(printf 'tab\tcr\rdel\177')")" "$(win third.bin)"
expect_output "a missing name with control characters" '\nThe source file does not exist!\n'
expect_status "a missing name with control characters" 2
printf 'AB' >"$(printf 'tab\tcr\rdel\177')"
run "$KELVADOR" "$(win "$(printf 'tab\tcr\rdel\177')")" "$(win third.bin)"
expect_output "tab, carriage return and delete" \
  "$(heading 'tab?cr?del?' third.bin)00000001: 42 43\n$(end_line "$(printf 'tab\tcr\rdel\177')" third.bin)"
expect_status "tab, carriage return and delete" 0

# Neither file changes.
sum_before=$(md5sum one.bin two.bin)
run "$KELVADOR" "$(win one.bin)" "$(win two.bin)"
[ "$(md5sum one.bin two.bin)" = "$sum_before" ] || fail "compared files changed"

finish
