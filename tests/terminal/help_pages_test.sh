# The help pages on terminals of 25, 50 and other heights, read back from tmux.
source "$TEST_SUPPORT/terminal.sh"

title="                    Kelvador v2.0, by the Kelvador team, 2026."
banner="        Kelvador v2.0, by the Kelvador team, 2026. Help text, continued..."
prompt="                           Press a key to continue..."

# 80 by 25: three screens, a key wait after each of the first two.
start 80 25 "$KELVADOR /?"
wait_for "Press a key"
expect_row "25 rows, screen 1" 1 "$title"
expect_row "25 rows, screen 1" 3 "  COMPARING FILES:"
expect_row "25 rows, screen 1" 10 "  PATCHING FILES:"
expect_row "25 rows, screen 1" 23 "$prompt"
expect_row "25 rows, screen 1" 24 ""
[ "$(cursor)" = "0,24" ] || fail "25 rows, screen 1: cursor at $(cursor)"
colours=$(screen_with_colours)
grep -qF $'\e[97m                    Kelvador v2.0' <<<"$colours" || fail "title in white"
grep -qF $'\e[32m  COMPARING FILES:' <<<"$colours" || fail "heading in green"
still_running || fail "25 rows: the help must wait after screen 1"

send Enter
wait_for "Patchfile.txt"
expect_row "25 rows, screen 2" 1 "$banner"
expect_row "25 rows, screen 2" 3 "  PATCH FORMAT:"
expect_row "25 rows, screen 2" 5 \
  "00000008: 08 4B  A HEX offset and two data entries, usually HEX values, make one"
# Rows of 80 characters followed by a line feed leave an empty row.
for empty in 9 13 15; do expect_row "25 rows, screen 2" $empty ""; done
expect_row "25 rows, screen 2" 16 '00000020: 4F4C443A"Zoodle"00'
expect_row "25 rows, screen 2" 23 "$prompt"
still_running || fail "25 rows: the help must wait after screen 2"
grep -qF $'\e[97m        Kelvador v2.0' <<<"$(screen_with_colours)" || fail "banner in white"

send Escape  # Esc ends a wait like any other key
wait_exit
[ "$status" = 0 ] || fail "25 rows: exit status $status"
expect_row "25 rows, screen 3" 1 "$banner"
expect_row "25 rows, screen 3" 3 "  UTF-16 TEXT NOTATION:"
expect_row "25 rows, screen 3" 21 "edit several files in the same way, all at once."

# 80 by 50: one wait, after page two.
start 80 50 "$KELVADOR /?"
wait_for "Press a key"
wait_for "Patchfile.txt"
expect_row "50 rows, screen 1" 1 "$title"
expect_row "50 rows, screen 1" 23 "  PATCH FORMAT:"
expect_row "50 rows, screen 1" 43 "$prompt"
send x
wait_exit
[ "$status" = 0 ] || fail "50 rows: exit status $status"
expect_row "50 rows, screen 2" 1 "$banner"
expect_row "50 rows, screen 2" 3 "  UTF-16 TEXT NOTATION:"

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
