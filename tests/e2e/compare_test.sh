# The comparison listing, with output redirected (the file checks before it
# are in outcomes_test.sh).
source "$TEST_SUPPORT/e2e.sh"

cd "$WORK"
win() { printf 'C:%s' "$WORK/$1" | tr / '\\'; }   # drive C: is the root
heading() { printf '\\nComparing files:\\n  %s\\n  %s\\n' "$(win "$1" | sed 's/\\/\\\\/g')" "$(win "$2" | sed 's/\\/\\\\/g')"; }

printf 'ABCDEFGHIJKLMNOP' >one.bin
printf 'ABxyEFGHIJKLMNOQRS' >two.bin
run "$KELVADOR" "$(win one.bin)" "$(win two.bin)"
expect_output "worked example" "$(heading one.bin two.bin)00000002: 4344 7879\n0000000F: 50 51\nFile 2 is longer than File 1 by 2 bytes.\n"
expect_status "worked example" 0

# The names shown are the names on disk, whatever case the command line used.
run "$KELVADOR" "$(win ONE.BIN | tr a-z A-Z)" "$(win two.bin)"
expect_output "names as stored" "$(heading one.bin two.bin)00000002: 4344 7879\n0000000F: 50 51\nFile 2 is longer than File 1 by 2 bytes.\n"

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
  expect_output "$name" "$(heading x.bin y.bin)$expected"
  expect_status "$name" 0
done

# 32 differing bytes fit one line; 33 put the second file's bytes on the next.
head -c 32 /dev/zero >z32.bin; head -c 32 /dev/zero | tr '\0' '\1' >o32.bin
run "$KELVADOR" "$(win z32.bin)" "$(win o32.bin)"
expect_output "32-byte run" "$(heading z32.bin o32.bin)00000000: $(printf '00%.0s' {1..32}) $(printf '01%.0s' {1..32})\n"
head -c 33 /dev/zero >z33.bin; head -c 33 /dev/zero | tr '\0' '\1' >o33.bin
run "$KELVADOR" "$(win z33.bin)" "$(win o33.bin)"
expect_output "33-byte run" "$(heading z33.bin o33.bin)00000000: $(printf '00%.0s' {1..33})\n          $(printf '01%.0s' {1..33})\n"

# A run that crosses the tool's internal blocks is still one line.
python3 - <<'PY'
import os
a = bytearray(os.urandom(300000))
b = bytearray(a)
for k in range(32760, 32800): b[k] ^= 0xFF          # across the first block boundary
b[200000] ^= 1
open("big1.bin", "wb").write(a); open("big2.bin", "wb").write(b)
PY
run "$KELVADOR" "$(win big1.bin)" "$(win big2.bin)"
grep -c '^00007FF8: ' "$WORK/out" | grep -qx 1 || fail "block-crossing run: one line at 00007FF8"
grep -q '^00030D40: ' "$WORK/out" || fail "block-crossing run: the later single byte"
[ "$(grep -c '^          ' "$WORK/out")" = 1 ] || fail "block-crossing run: one continuation line"

# Neither file changes.
sum_before=$(md5sum one.bin two.bin)
run "$KELVADOR" "$(win one.bin)" "$(win two.bin)"
[ "$(md5sum one.bin two.bin)" = "$sum_before" ] || fail "compared files changed"

finish
