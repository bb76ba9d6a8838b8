# The Windows build on Wine's console inside tmux: the help pages, colours,
# keys and the line editor. Wine's _getch drops Esc and the function keys and
# Ctrl+C ends the process, so only printable keys, Enter, Backspace and the
# arrows are typed here.
source "$TEST_SUPPORT/terminal.sh"
source "$TEST_SUPPORT/help_screens.sh"
source "$(dirname "$0")/wine.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"

check_help_screens "$WINE $KELVADOR_WIN /?" Enter
# A wider console shows the same rows, each ended by a line feed.
check_help_screens "$WINE $KELVADOR_WIN /?" Enter 120

# A failure line reaches the console through standard error too when
# standard output goes to a file, which holds what it always held.
start 80 25 "cd $WORK && $WINE $KELVADOR_WIN nothere.bin other.bin >out.txt"
wait_exit
[ "$status" = 2 ] || fail "failure line: exit status $status"
expect_screen "failure line on the console" "The source file does not exist!"
expect_coloured "failure line in red" $'\e[31mThe source file does not exist!'
printf '\nThe source file does not exist!\n' >"$WORK/expected.txt"
cmp -s "$WORK/expected.txt" "$WORK/out.txt" || fail "failure line: the file holds $(od -c "$WORK/out.txt")"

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
send Up Down Left Right q Enter BSpace
wait_exit
expect_row "keys" 0 "57416 57424 57419 57421 113 13 8"

# The line editor: typing, Backspace, the length limit, Enter; then the console
# cursor and colours after c.pos and c.att.
start 80 25 "$WINE $KELVADOR_LUA_WIN -e 'c.pos(3, 2) c.att(14) local s = c.get(\"ab\", 4)
  c.pos(1, 5) c.att(7) c.set(\"[\" .. s .. \"]\")'"
send c d e BSpace x y Enter
wait_exit
[ "$status" = 0 ] || fail "line editor: exit status $status"
expect_row "line editor" 1 "  abcx"
expect_row "line editor" 4 "[abcx]"
expect_coloured "line editor: field in yellow" $'\e[93mabcx'

# Names in UTF-8 reach the console through WriteConsoleW: a listing's
# heading shows a Greek and a CJK name as themselves; a script's cursor counts
# a character a cell; code page 437 box lines keep their glyphs, and a text of
# one pair that reads as UTF-8 alone ("\196\191") is that character.
mkdir -p "$WORK/names"
printf 'abcd' >"$WORK/names/Ωμέγα.bin"
printf 'abXd' >"$WORK/names/日本.bin"
start 80 25 "$WINE $KELVADOR_WIN 'Z:$WORK/names/Ωμέγα.bin' 'Z:$WORK/names/日本.bin'"
wait_exit
expect_screen "heading, Greek name" "Z:${WORK//\//\\}\\names\\Ωμέγα.bin"
expect_screen "heading, CJK name" "Z:${WORK//\//\\}\\names\\日本.bin"
expect_screen "the edit after the heading" "00000002: 63 58"
printf '%s' 'c.set("日本.bin") local x = c.pos() c.set(" column " .. x .. "\n")
  c.set("\218\196\196\191\n") c.set("\196\191\n") c.set("Ωm end")' >"$WORK/script.lua"
start 80 25 "$WINE $KELVADOR_LUA_WIN 'Z:$WORK/script.lua'"
wait_exit
expect_row "CJK name, cursor after it" 0 "日本.bin column 7"
expect_row "code page 437 box line" 1 "┌──┐"
expect_row "a text of one pair that reads as UTF-8" 2 "Ŀ"
expect_row "Greek" 3 "Ωm end"

finish
