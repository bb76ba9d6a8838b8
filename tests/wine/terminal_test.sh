# The Windows build on Wine's console inside tmux: the help pages, colours,
# keys and the line editor. Wine's _getch drops Esc and the function keys and
# Ctrl+C ends the process, so only printable keys, Enter, Backspace and the
# arrows are typed here.
source "$TEST_SUPPORT/terminal.sh"
source "$(dirname "$0")/wine.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"

title="                    Kelvador v2.0, by the Kelvador team, 2026."
banner="        Kelvador v2.0, by the Kelvador team, 2026. Help text, continued..."
prompt="                           Press a key to continue..."

# 80 by 25: three screens, a key wait after each of the first two.
start 80 25 "$WINE $KELVADOR_WIN /?"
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
expect_row "25 rows, screen 2" 5 \
  "00000008: 08 4B  A HEX offset and two data entries, usually HEX values, make one"
# Rows of 80 characters followed by a line feed leave an empty row.
for empty in 9 13 15; do expect_row "25 rows, screen 2" $empty ""; done
expect_row "25 rows, screen 2" 16 '00000020: 4F4C443A"Zoodle"00'
expect_row "25 rows, screen 2" 23 "$prompt"
still_running || fail "25 rows: the help must wait after screen 2"

send Enter
wait_exit
[ "$status" = 0 ] || fail "25 rows: exit status $status"
expect_row "25 rows, screen 3" 1 "$banner"
expect_row "25 rows, screen 3" 3 "  UTF-16 TEXT NOTATION:"
expect_row "25 rows, screen 3" 21 "edit several files in the same way, all at once."

# 80 by 50: one wait, after page two.
start 80 50 "$WINE $KELVADOR_WIN /?"
wait_for "Press a key"
expect_row "50 rows, screen 1" 23 "  PATCH FORMAT:"
expect_row "50 rows, screen 1" 43 "$prompt"
send Enter
wait_exit
[ "$status" = 0 ] || fail "50 rows: exit status $status"
expect_row "50 rows, screen 2" 3 "  UTF-16 TEXT NOTATION:"

# The usage starts at the console's cursor, and the probe leaves no mark.
start 80 25 "printf 'one\ntwo\n'; $WINE $KELVADOR_WIN; printf after"
wait_exit
[ "$status" = 0 ] || fail "usage: exit status $status"
expect_row "usage" 1 "two"
expect_row "usage" 3 "  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE."
expect_row "usage" 5 \
  " Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?"
screen | grep -q X && fail "usage: the console probe left its X"

# A screen buffer wider than the library's 256 columns is served through its
# window, at most 256 columns of it.
start 300 30 "$WINE $KELVADOR_LUA_WIN -e 'c.pos(1, 3) c.set(format(\"%s %s %s %s\", c.pos()))'"
wait_exit
expect_row "300 columns" 2 "1 3 256 30"

# Key codes as _getch gives them: arrows with their 224 prefix folded in.
start 80 25 "$WINE $KELVADOR_LUA_WIN -e 'for i = 1, 7 do c.set(a.key() .. \" \") end'"
sleep 1
for key in Up Down Left Right q Enter BSpace; do send "$key"; done
wait_exit
expect_row "keys" 0 "57416 57424 57419 57421 113 13 8"

# The line editor: typing, Backspace, the length limit, Enter; then the console
# cursor and colours after c.pos and c.att.
start 80 25 "$WINE $KELVADOR_LUA_WIN -e 'c.pos(3, 2) c.att(14) local s = c.get(\"ab\", 4)
  c.pos(1, 5) c.att(7) c.set(\"[\" .. s .. \"]\")'"
sleep 1
for key in c d e BSpace x y Enter; do send "$key"; done
wait_exit
[ "$status" = 0 ] || fail "line editor: exit status $status"
expect_row "line editor" 1 "  abcx"
expect_row "line editor" 4 "[abcx]"
grep -qF $'\e[93mabcx' <<<"$(screen_with_colours)" || fail "line editor: field in yellow"

finish
