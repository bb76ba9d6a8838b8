# The progress line of long work: on standard error's terminal when the
# output goes elsewhere, through the console when the output is that
# terminal, erased at the end and on Ctrl+C; never in the redirected output,
# none under TERM=dumb, no colours under NO_COLOR, none for a listing shown on
# the terminal.
source "$TEST_SUPPORT/terminal.sh"

cd "$WORK"
head -c 1M /dev/urandom >one.bin
head -c 1M /dev/urandom >two.bin
"$KELVADOR" one.bin two.bin >expected.txt </dev/null 2>expected.err
# A reader that takes its time, so that a small listing runs for seconds.
cat >slow.py <<'EOF'
import sys, time
while True:
    piece = sys.stdin.buffer.read(65536)
    if not piece:
        break
    sys.stdout.buffer.write(piece)
    time.sleep(0.05)
EOF
slow_listing="$KELVADOR one.bin two.bin | python3 slow.py >listing.txt"

# no_progress NAME LABEL: the screen holds no progress line of LABEL (the
# label and a percentage; a listing's heading "Comparing files:" is no such line).
no_progress() {
  if screen | grep -qE -- "$2 +[0-9]+%"; then
    fail "$1: '$2' left on the screen:"
    screen >&2
  fi
}

# On standard error's terminal, in colour, and gone at the end; the listing
# is byte for byte what it is without a terminal.
start 80 10 "cd $WORK; printf 'before\n'; $slow_listing; printf after"
wait_for "Comparing "
row 1 | grep -qE '^Comparing [0-9]+%  [0-9.]+ [KM]i?B of 1.00 MiB  .*/s  [0-9]+:[0-9]{2} left$' ||
  fail "progress line: row 1 is '$(row 1)'"
grep -qF $'\e[36mComparing' <<<"$(screen_with_colours)" || fail "progress line: not in colour"
wait_exit
expect_row "listing's end" 0 "before"
expect_row "listing's end" 1 "after"
no_progress "listing's end" "Comparing"
cmp -s expected.txt listing.txt || fail "the listing differs when standard error is a terminal"
[ ! -s expected.err ] || fail "the listing wrote to a redirected standard error"

# NO_COLOR: the same line without colours.
start 80 10 "cd $WORK; NO_COLOR=1 $slow_listing"
wait_for "Comparing "
grep -qF $'\e[' <<<"$(screen_with_colours)" && fail "NO_COLOR: colours in '$(screen_with_colours | cat -v)'"
wait_exit
no_progress "NO_COLOR" "Comparing"

# Ctrl+C: the line goes with the program.
# The shell itself stays, to tell what happened.
start 80 10 "cd $WORK; trap '' INT; $slow_listing; printf 'status %s' \$?"
wait_for "Comparing "
tm send-keys -t test C-c
wait_for "status "
no_progress "Ctrl+C" "Comparing"

# Standard error redirected, or a terminal without escape sequences: none.
start 80 10 "cd $WORK; $KELVADOR one.bin two.bin 2>errors.txt | python3 slow.py >/dev/null; printf 'done\n'"
wait_for "done"
[ ! -s errors.txt ] || fail "redirected standard error: $(head -c 200 errors.txt | cat -v)"
start 80 10 "cd $WORK; TERM=dumb $slow_listing; printf 'done\n'"
wait_for "done"
no_progress "TERM=dumb" "Comparing"
cmp -s expected.txt listing.txt || fail "the listing differs under TERM=dumb"

# A listing shown on the terminal is its own progress.
start 80 10 "cd $WORK; $KELVADOR one.bin two.bin; printf '\ndone'"
for _ in $(seq 600); do
  still_running || break
  no_progress "listing on the terminal" "Comparing"
  sleep 0.2
done
wait_exit

# A patch in a terminal: the line is drawn through the console where the
# closing line goes, which takes its place. A sparse patch file of 256 MiB
# (an edit at its end) takes a while to read.
printf 'ABCDEFGH' >app.bin
truncate -s 256M big.txt
printf '\n00000001: 42 5A\n' >>big.txt
start 80 10 "cd $WORK; printf 'before'; $KELVADOR app.bin big.txt /P; printf 'after'"
wait_for "Reading the patch "
row 1 | grep -qE '^Reading the patch [0-9]+%  [0-9.]+ [KMG]i?B of 256 MiB  .*/s' ||
  fail "patch progress: row 1 is '$(row 1)'"
wait_exit
expect_row "patch's end" 0 "before"
expect_row "patch's end" 1 "  Written: 1 edit, 1 byte."
expect_row "patch's end" 2 "  The file is patched. The same patch can be reversed by using the /R switch."
expect_row "patch's end" 3 "after"
no_progress "patch's end" "Reading the patch"
[ "$(cat app.bin)" = AZCDEFGH ] || fail "patch: app.bin holds $(cat app.bin)"

# Ctrl+C during a patch's progress on the console.
start 80 10 "cd $WORK; trap '' INT; $KELVADOR app.bin big.txt /P /R; printf 'status %s' \$?"
wait_for "Reading the patch "
tm send-keys -t test C-c
wait_for "status "
no_progress "Ctrl+C on the console" "Reading the patch"
[ "$(cat app.bin)" = AZCDEFGH ] || fail "interrupted patch: app.bin holds $(cat app.bin)"

finish
