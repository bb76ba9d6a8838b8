# The help pages on terminals of 25, 50 and other heights, read back from tmux.
source "$TEST_SUPPORT/terminal.sh"
source "$TEST_SUPPORT/help_screens.sh"

# Esc ends a wait like any other key.
check_help_screens "$KELVADOR /?" Escape
# A wider terminal shows the same rows, each ended by a line feed.
check_help_screens "$KELVADOR /?" Enter 120
# A printable key ends a wait too.
check_help_screens "$KELVADOR /?" x

# Any other height: no waits; the pages run on, scrolled by the console.
for rows in 24 30 100; do
  start 80 "$rows" "$KELVADOR /?"
  wait_exit
  [ "$status" = 0 ] || fail "$rows rows: no wait expected (status $status)"
  screen | grep -q "Press a key" && fail "$rows rows: no prompt expected"
  screen | grep -q "continued" && fail "$rows rows: no banner expected"
done

# Redirected inside a terminal: no waits, and the same bytes as without one.
start 80 25 "$KELVADOR /? > $WORK/help.txt"
wait_exit
"$KELVADOR" /? </dev/null >"$WORK/plain.txt"
cmp -s "$WORK/help.txt" "$WORK/plain.txt" || fail "redirected help differs inside a terminal"

finish
