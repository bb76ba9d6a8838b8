# The usage text on a terminal: where it starts, its colours, and the colours
# and modes the terminal is left with.
source "$TEST_SUPPORT/terminal.sh"

# The console model starts at the terminal's own cursor.
start 80 25 "printf 'one\ntwo\n'; $KELVADOR; printf after"
wait_exit
[ "$status" = 0 ] || fail "usage: exit status $status"
expect_row "usage" 0 "one"
expect_row "usage" 1 "two"
expect_row "usage" 2 ""
expect_row "usage" 3 "  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE."
expect_row "usage" 4 ""
expect_row "usage" 5 \
  " Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?"
expect_row "usage" 6 "         Kelvador File.ext Patchfile.txt /C [/R]   Check only, nothing written."
expect_row "usage" 10 "         /P /F saves an undo listing beside the file; /P /F /N forces without."
expect_row "usage" 11 "after"
expect_coloured "first usage line in white" $'\e[97m  KELVADOR:'
colours=$(screen_with_colours)
# The second line is in colour 7, the terminal's default, and so is what follows.
grep -qF $'\e[39m Method:' <<<"$colours" || grep -qF $'\e[0m Method:' <<<"$colours" ||
  fail "second usage line in the default colour"
grep -q $'after' <<<"$colours" && ! grep -q $'\e\[9[0-7]mafter' <<<"$colours" ||
  fail "text after the program is in the default colour"

# A signal during a key wait: colours and terminal modes are put back.
start 80 25 "sh -c 'echo \$\$ > $WORK/pid; exec $KELVADOR_LUA -e \"c.att(12) c.set([[red]]) a.key()\"'; stty -a > $WORK/modes; printf '\nafter'"
wait_for "red"
wait_reading  # the signal comes while the terminal is in raw mode
kill -TERM "$(cat "$WORK/pid")"
wait_exit
expect_screen "signal" "after"
grep -qw -- "-icanon" "$WORK/modes" && fail "signal: line editing not restored"
grep -qw -- "-echo" "$WORK/modes" && fail "signal: echo not restored"
grep -qw -- "icanon" "$WORK/modes" || fail "signal: no terminal modes read"
colours=$(screen_with_colours)
after_red=${colours#*red}
case "$after_red" in
  *$'\e[0m'*after* | *$'\e[39m'*after*) ;;
  *) fail "signal: colours not reset before later output" ;;
esac

finish
