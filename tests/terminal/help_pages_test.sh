# The help pages on terminals of 25, 50 and other heights, read back from tmux.
source "$TEST_SUPPORT/terminal.sh"
source "$TEST_SUPPORT/help_screens.sh"

# Any key but q and Esc turns a page.
check_help_screens "$KELVADOR /?" Space
# A wider terminal shows the same rows, each ended by a line feed.
check_help_screens "$KELVADOR /?" Enter 120
# A printable key turns it too.
check_help_screens "$KELVADOR /?" x

"$KELVADOR" /? </dev/null | sed 's/ *$//' | grep -v '^$' >"$WORK/help-lines.txt"

# page_shown PREVIOUS ROWS: the program ended, or a new screen ends in the prompt.
page_shown() {
  exited || { [ "$(row $(($2 - 2)))" = "$help_prompt" ] && [ "$(screen)" != "$1" ]; }
}

# page_through COLUMNS ROWS: the help on a terminal of any other height is
# paged by that height: every screen but the last ends with the prompt on the
# row above the bottom one, every screen after the first starts with the
# banner, and the screens' rows, in order, are every line of the help.
page_through() {
  local columns=$1 rows=$2 name="$1x$2" shown= previous= pages=0
  start "$columns" "$rows" "$KELVADOR /?"
  : >"$WORK/pages.txt"
  while :; do
    eventually page_shown "$previous" "$rows" || { timed_out "$name: page $((pages + 1))"; return; }
    shown=$(screen)
    pages=$((pages + 1))
    no_row_past_80 "$name, screen $pages"
    if [ "$pages" = 1 ]; then
      [ "$(row 1)" = "$help_title" ] || fail "$name: first screen starts with '$(row 1)'"
      sed -n "1,$((rows - 2))p" <<<"$shown" >>"$WORK/pages.txt"
    else
      [ "$(row 1)" = "$help_banner" ] || fail "$name: screen $pages starts with '$(row 1)'"
      sed -n "3,$((rows - 2))p" <<<"$shown" >>"$WORK/pages.txt"
    fi
    exited && break
    [ "$pages" -lt 10 ] || { fail "$name: more than 10 screens"; return; }
    previous=$shown
    send Space
  done
  wait_exit
  [ "$status" = 0 ] || fail "$name: exit status $status"
  [ "$pages" -gt 1 ] || fail "$name: not paged"
  sed 's/ *$//' "$WORK/pages.txt" | grep -v '^$' | grep -vF "Press a key" >"$WORK/shown-lines.txt"
  cmp -s "$WORK/help-lines.txt" "$WORK/shown-lines.txt" ||
    fail "$name: the screens do not show every line once: $(diff "$WORK/help-lines.txt" "$WORK/shown-lines.txt" | head -5)"
}
page_through 80 24
page_through 120 40

# A terminal that holds the whole help: no waits.
start 80 100 "$KELVADOR /?"
wait_exit
[ "$status" = 0 ] || fail "100 rows: no wait expected (status $status)"
screen | grep -q "Press a key" && fail "100 rows: no prompt expected"

# q and Esc end the help at a prompt, on a terminal of any height; Ctrl+C ends
# the program as an interrupted one (status 130) with the terminal's modes
# put back.
for keys in "80 24 q" "120 40 Escape" "80 25 q" "80 50 Escape"; do
  set -- $keys
  start "$1" "$2" "$KELVADOR /?"
  wait_for "Press a key"
  send "$3"
  wait_exit
  [ "$status" = 0 ] || fail "$keys: exit status $status"
  screen | grep -q "continued" && fail "$keys: the help went on"
done
for size in "80 24" "80 25"; do
  set -- $size
  start "$1" "$2" "$KELVADOR /?; s=\$?; stty -a >$WORK/modes.txt; (exit \$s)"
  wait_for "Press a key"
  send C-c
  wait_exit
  [ "$status" = 130 ] || fail "$size, Ctrl+C: exit status $status"
  grep -qE '(^| )icanon' "$WORK/modes.txt" && grep -qE '(^| )echo ' "$WORK/modes.txt" ||
    fail "$size, Ctrl+C: the terminal's modes were not put back: $(cat "$WORK/modes.txt")"
done

# Redirected inside a terminal: no waits, and the same bytes as without one.
for size in "80 25" "80 24"; do
  start $size "$KELVADOR /? > $WORK/help.txt"
  wait_exit
  "$KELVADOR" /? </dev/null >"$WORK/plain.txt"
  cmp -s "$WORK/help.txt" "$WORK/plain.txt" || fail "$size: redirected help differs inside a terminal"
done

finish
