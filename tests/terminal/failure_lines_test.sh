# Failure lines reach the person at the terminal: with standard output
# redirected they go to the file as ever and are shown on standard error too,
# in their colour; with both streams on the terminal, or both redirected,
# nothing is shown twice.
source "$TEST_SUPPORT/terminal.sh"

cd "$WORK"
printf 'ABCDEFGH' >one.bin
printf 'x\n00000001: 4243 62\n' >bad.txt
printf '00000001: 58 62\n' >refused.txt

# show NAME COMMAND EXPECTED-FILE-BYTES SCREEN-LINES...: the command's status
# is 2, the file holds the bytes, and the screen shows each line, once.
show() {
  local name=$1 command=$2 bytes=$3 line
  shift 3
  start 80 24 "cd $WORK; $command"
  wait_exit
  [ "$status" = 2 ] || fail "$name: exit status $status"
  for line in "$@"; do
    expect_screen "$name" "$line"
    [ "$(screen | grep -cF -- "$line")" = 1 ] || fail "$name: '$line' not shown once"
  done
  printf -- "$bytes" >expected.txt
  cmp -s expected.txt out.txt || fail "$name: the redirected output is $(od -c out.txt)"
}

show "missing file" "$KELVADOR one.bin nothere.bin >out.txt" \
  '\nThe second file does not exist!\n' "The second file does not exist!"
expect_coloured "missing file in red" $'\e[31mThe second file does not exist!'

show "reader refusal" "$KELVADOR one.bin bad.txt /P >out.txt" \
  '\nPatch edit data length does not match!\nAt line 2: "00000001: 4243 62"\n' \
  "Patch edit data length does not match!" 'At line 2: "00000001: 4243 62"'

# A refused patch: its closing advice, in green, without the listing's blank line.
show "refused patch" "$KELVADOR one.bin refused.txt /P >out.txt" \
  '\nByte mismatch in data from offset 00000001\n  From offset 00000001 the file holds 42, the patch expects 58.\n\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n' \
  "This patch may be valid."
expect_coloured "advice in green" $'\e[32m  This patch may be valid.'
screen | grep -qF "mismatch" && fail "refused patch: the mismatch lines stay in the output"
screen | grep -qF "From offset" && fail "refused patch: the mismatch bytes stay in the output"
[ "$(row 0)" = "  This patch may be valid. It can be forced with /F, but can not be reversed." ] ||
  fail "refused patch: first row is '$(row 0)'"

# Both on the terminal: once. Both redirected: nothing on the terminal.
start 80 24 "cd $WORK; $KELVADOR one.bin nothere.bin"
wait_exit
expect_screen "on the terminal" "The second file does not exist!"
[ "$(screen | grep -cF "does not exist")" = 1 ] || fail "on the terminal: shown twice"
start 80 24 "cd $WORK; $KELVADOR one.bin nothere.bin >out.txt 2>err.txt; echo done"
wait_exit
expect_screen "both redirected" "done"
screen | grep -qF "does not exist" && fail "both redirected: shown on the terminal"
[ -s err.txt ] && fail "both redirected: standard error holds $(cat err.txt)"

# NO_COLOR: the same line without colour.
start 80 24 "cd $WORK; NO_COLOR=1 $KELVADOR one.bin nothere.bin >out.txt"
wait_exit
expect_screen "no colour" "The second file does not exist!"
screen_with_colours | grep -qF $'\e[31m' && fail "no colour: the line is coloured"

finish
