# Names in UTF-8 on a terminal: a listing's heading shows a Greek and a CJK
# name as themselves, a character a cell of the console, while code page 437
# text that scripts draw keeps its glyphs.
source "$TEST_SUPPORT/terminal.sh"

mkdir -p "$WORK/names"
printf 'abcd' >"$WORK/names/Ωμέγα.bin"
printf 'abXd' >"$WORK/names/日本.bin"

start 80 25 "cd $WORK/names && $KELVADOR Ωμέγα.bin 日本.bin"
wait_exit
expect_screen "heading, Greek name" "  $WORK/names/Ωμέγα.bin"
expect_screen "heading, CJK name" "  $WORK/names/日本.bin"
expect_screen "the edit after the heading" "00000002: 63 58"

# A script: the cursor counts a character a cell (日本.bin is 6 cells, so
# the column after it is 7), the rest of the row follows it on screen, and
# code page 437 box lines keep their glyphs, a pair among them that would
# read as UTF-8 alone ("─┐", 0xC4 0xBF) included.
printf '%s' 'c.set("日本.bin") local x = c.pos() c.set(" column " .. x .. "\n")
  c.set("\218\196\196\191\n") c.set("\196\191\n") c.set("Ωm " .. a.key())' >"$WORK/script.lua"
start 80 25 "$KELVADOR_LUA $WORK/script.lua"
send x
wait_exit
expect_row "CJK name, cursor after it" 0 "日本.bin column 7"
expect_row "code page 437 box line" 1 "┌──┐"
expect_row "a text of one pair that reads as UTF-8" 2 "Ŀ"
expect_row "Greek" 3 "Ωm 120"

finish
