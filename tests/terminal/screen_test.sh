# What a terminal shows while a program runs: everything written by the time
# a function returns, before a pause or a long computation; the screen
# without colours under NO_COLOR; plain bytes on a terminal without escape
# sequences (TERM=dumb or unset).
source "$TEST_SUPPORT/terminal.sh"
source "$TEST_SUPPORT/help_screens.sh"

lua() { printf '%s' "$1" >"$WORK/script.lua"; start 80 25 "${2:-} $KELVADOR_LUA $WORK/script.lua"; }

# Text, colours, the cursor and the title are on screen during a.dly, and
# while the script computes without calling anything.
lua 'c.bar("Busy title") c.att(12) c.set("before the pause") c.pos(3, 4) c.set("moved") a.dly(4000) c.set("after")'
sleep 1
expect_row "before a.dly" 0 "before the pause"
expect_row "before a.dly" 3 "  moved"
[ "$(tm display -p -t test '#{pane_title}')" = "Busy title" ] || fail "before a.dly: title not shown"
grep -qF $'\e[91mbefore the pause' <<<"$(screen_with_colours)" || fail "before a.dly: not in red"
still_running || fail "before a.dly: the pause already ended"
wait_exit
expect_row "after a.dly" 3 "  movedafter"

lua 'c.set("written") c.cls() c.set("cleared, then written\n") local i = 0 while i < 1e9 do i = i + 1 end'
sleep 1
expect_row "while computing" 0 "cleared, then written"
still_running || fail "while computing: the loop already ended"

# NO_COLOR: the same screen without colours; a coloured background (a box's
# title and focused button) shows as reverse video.
lua 'c.att(12) c.set("red text\n") c.att(7) c.set("plain\n") a.msg("Proceed?", "Question", 1)' 'NO_COLOR=1'
wait_for "Proceed?"
shown=$(screen_with_colours)
grep -q $'\e\\[[0-9;]*[39][0-7]m' <<<"$shown" && fail "NO_COLOR: colours shown: $(grep -m1 $'\e' <<<"$shown")"
grep -qF $'\e[7m' <<<"$shown" || fail "NO_COLOR: no reverse video for the box"
send Enter
wait_exit
expect_row "NO_COLOR" 0 "red text"
lua 'c.att(12) c.set("red text")' 'NO_COLOR='
wait_exit
grep -qF $'\e[91mred text' <<<"$(screen_with_colours)" || fail "empty NO_COLOR: colours expected"

# TERM=dumb, and no TERM: the bytes as redirected output gets them, seen as
# each function returns; no cursor movement, no paging, no boxes.
for term in 'TERM=dumb' 'unset TERM;'; do
  lua 'c.set("ab") c.pos(1, 1) c.cls() c.set("X") c.set(" " .. a.msg("x") .. " " .. format("%d %d %d %d", c.pos()))
    c.set("\n") a.dly(4000)' "$term"
  sleep 1
  expect_row "$term" 0 "abX 0 1 1 256 256"
  still_running || fail "$term: the pause already ended"
  wait_exit
  start 80 25 "$term $KELVADOR /? >/dev/null; $term $KELVADOR /?"
  wait_exit
  [ "$status" = 0 ] || fail "$term: the help waited for a key (status $status)"
  screen | grep -q "Press a key" && fail "$term: the help paged"
  [ "$(screen | grep -v '^$' | tail -1)" = "edit several files in the same way, all at once." ] ||
    fail "$term: the help does not end the screen"
  no_row_past_80 "$term"
  grep -q $'\e\\[[0-9;]*m' <<<"$(screen_with_colours)" && fail "$term: colours shown"
done

finish
