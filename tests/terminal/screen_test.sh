# What a terminal shows while a program runs: everything written by the time
# a function returns, before a pause or a long computation; the screen
# without colours under NO_COLOR; plain bytes on a terminal without escape
# sequences (TERM=dumb or unset).
source "$TEST_SUPPORT/terminal.sh"
source "$TEST_SUPPORT/help_screens.sh"

# lua CODE [PREFIX]: runs the script in an 80 x 25 terminal; its process id
# lands in $WORK/pid, so that a script that would run on can be ended.
lua() {
  printf '%s' "$1" >"$WORK/script.lua"
  rm -f "$WORK/pid"
  start 80 25 "${2:-} sh -c 'echo \$\$ > $WORK/pid; exec $KELVADOR_LUA $WORK/script.lua'"
}
# stop_script: ends the script started by lua and waits for it.
stop_script() {
  eventually test -s "$WORK/pid" && kill -TERM "$(cat "$WORK/pid")"
  wait_exit
}
title_is() { [ "$(tm display -p -t test '#{pane_title}')" = "$1" ]; }
last_line_is() { [ "$(screen | grep -v '^$' | tail -1)" = "$1" ]; }

# Text, colours, the cursor and the title are on screen during a.dly, and
# while the script computes without calling anything. The pause and the loop
# last until the test ends them, so the checks are made while they run.
lua 'c.bar("Busy title") c.att(12) c.set("before the pause") c.pos(3, 4) c.set("moved") a.dly(600000) c.set("after")'
expect_row "before a.dly" 0 "before the pause"
expect_row "before a.dly" 3 "  moved"
eventually title_is "Busy title" || fail "before a.dly: title not shown"
expect_coloured "before a.dly: in red" $'\e[91mbefore the pause'
still_running || fail "before a.dly: the pause already ended"
stop_script
lua 'c.set("before") a.dly(200) c.set(" after")'
wait_exit
expect_row "after a.dly" 0 "before after"

lua 'c.set("written") c.cls() c.set("cleared, then written\n") while true do end'
expect_row "while computing" 0 "cleared, then written"
still_running || fail "while computing: the loop already ended"
stop_script

# NO_COLOR: the same screen without colours; a coloured background (a box's
# title and focused button) shows as reverse video.
lua 'c.att(12) c.set("red text\n") c.att(7) c.set("plain\n") a.msg("Proceed?", "Question", 1)' 'NO_COLOR=1'
wait_for "Proceed?"
expect_coloured "NO_COLOR: reverse video for the box" $'\e[7m'
shown=$(screen_with_colours)
grep -q $'\e\\[[0-9;]*[39][0-7]m' <<<"$shown" && fail "NO_COLOR: colours shown: $(grep -m1 $'\e' <<<"$shown")"
send Enter
wait_exit
expect_row "NO_COLOR" 0 "red text"
lua 'c.att(12) c.set("red text")' 'NO_COLOR='
wait_exit
expect_coloured "empty NO_COLOR: colours expected" $'\e[91mred text'

# TERM=dumb, and no TERM: the bytes as redirected output gets them, seen as
# each function returns; no cursor movement, no paging, no boxes.
for term in 'TERM=dumb' 'unset TERM;'; do
  lua 'c.set("ab") c.pos(1, 1) c.cls() c.set("X") c.set(" " .. a.msg("x") .. " " .. format("%d %d %d %d", c.pos()))
    c.set("\n") a.dly(600000)' "$term"
  expect_row "$term" 0 "abX 0 1 1 256 256"
  still_running || fail "$term: the pause already ended"
  stop_script
  start 80 25 "$term $KELVADOR /? >/dev/null; $term $KELVADOR /?"
  wait_exit
  [ "$status" = 0 ] || fail "$term: the help waited for a key (status $status)"
  screen | grep -q "Press a key" && fail "$term: the help paged"
  eventually last_line_is "Also: /M maps the differences; /F saves an undo listing, which /F /N does not." ||
    fail "$term: the help does not end the screen"
  no_row_past_80 "$term"
  grep -q $'\e\\[[0-9;]*m' <<<"$(screen_with_colours)" && fail "$term: colours shown"
done

finish
