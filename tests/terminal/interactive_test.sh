# The line editor, message boxes and file dialogs on a real terminal.
source "$TEST_SUPPORT/terminal.sh"

# run_lua CODE: runs script code in an 80 x 25 terminal, in $WORK/files.
run_lua() {
  printf '%s' "$1" >"$WORK/script.lua"
  start 80 25 "cd $WORK/files && $KELVADOR_LUA $WORK/script.lua"
}
mkdir -p "$WORK/files/sub"
touch "$WORK/files/a.txt" "$WORK/files/b.txt" "$WORK/files/c.md" "$WORK/files/sub/inner.txt"
folder=$(printf 'C:%s\\' "$WORK/files" | tr / '\\')

# The line editor: typing, Backspace, Esc and Enter, the field's width.
run_lua 'c.set("name: ") local r = c.get("abc", 5) c.set("\n[" .. r .. "]\n")'
wait_for "name: abc"
send x y z        # only two fit under the limit of 5
send BSpace q Enter
wait_exit
expect_row "line editor" 1 "[abcxq]"
run_lua 'local r = c.get("keep", 10) c.set("\n[" .. r .. "]")'
wait_for "keep"
send Escape       # empties the text
send Escape       # cancels: the initial text comes back
wait_exit
expect_row "line editor cancel" 1 "[keep]"

# Message boxes: buttons by style, the default button, keys, and the result.
while IFS='|' read -r style buttons keys result; do
  run_lua "c.set(\"under the box\") local r = a.msg(\"Proceed?\", \"Question\", $style) c.set(\"\\nresult \" .. r)"
  wait_for "Proceed?"
  expect_screen "style $style: buttons" "$buttons"
  expect_screen "style $style: caption" "Question"
  for key in $keys; do send "$key"; done
  wait_exit
  expect_row "style $style" 0 "under the box"
  expect_row "style $style" 1 "result $result"
done <<'CASES'
0|[>OK<]|Enter|1
1|[>OK<]  [ Cancel ]|Escape|2
2|[>Abort<]  [ Retry ]  [ Ignore ]|Right Right Enter|5
3|[>Yes<]  [ No ]  [ Cancel ]|Escape|2
4|[>Yes<]  [ No ]|n|7
5|[>Retry<]  [ Cancel ]|Enter|4
6|[>Cancel<]  [ Try Again ]  [ Continue ]|Left Enter|11
257|[ OK ]  [>Cancel<]|Enter|2
CASES

# A message box with nil text and caption shows "nil"; style 7 has no buttons.
run_lua 'local r = a.msg(nil, nil) c.set("result " .. r)'
wait_for "nil"
send Enter
wait_exit
expect_row "nil text" 0 "result 1"
run_lua 'c.set("result " .. a.msg("x", "y", 7))'
wait_exit
expect_row "style without buttons" 0 "result 0"

# File dialogs: one file, three files, cancel, Save As.
dialog() {  # SAVE KEYS...: the script prints the count and the table
  local save=$1
  shift
  run_lua "Picked = 'old' local n = f.dlg('Pick', $save, 'Text files|*.txt|All files|*', 'Choose well', 'Picked')
local t = Picked
if n == 0 then c.set('0 ' .. t) else c.set(n .. ' ' .. format('%s|%s|%s|%s', t[0], t[1], t[2], t[3])) end"
  wait_for "Choose well"
  expect_screen "dialog: the folder" "Look in: $folder"
  for key in "$@"; do send "$key"; done
  wait_exit
}
dialog nil Down Down Enter
expect_row "open one" 0 "1 ${folder}|a.txt|nil|nil"
dialog nil Tab Down Down Space Space Space Enter
expect_row "open three" 0 "3 ${folder}|a.txt|b.txt|c.md"
dialog 1 Escape
expect_row "cancel" 0 "0 old"
dialog 1 n e w . t x t Enter
expect_row "save as" 0 "1 ${folder}|new.txt|nil|nil"
dialog nil Down Enter Down Enter
expect_row "into a folder" 0 "1 ${folder}sub\\|inner.txt|nil|nil"
# A filter list longer than 1,024 characters is taken whole: its last
# pattern still shows the files it names.
run_lua "local n = f.dlg('Pick', nil, 'Texts|' .. strrep('*.none;', 150) .. '*.txt', 'Choose well', 'Picked')
c.set(n .. ' ' .. Picked[1])"
wait_for "Choose well"
wait_for "a.txt"
send Down Down Enter
wait_exit
expect_row "long filter" 0 "1 a.txt"

# A cancelled dialog never looks at the variable name; a chosen one does.
run_lua 'local n = f.dlg("Pick", nil, "All|*", "Choose well", {}) c.set("n=" .. n)'
wait_for "Choose well"
send Escape
wait_exit
expect_row "cancel, bad name" 0 "n=0"
[ "$status" = 0 ] || fail "cancel with a bad name: status $status"

# The screen under a box or dialog comes back when it closes.
run_lua 'c.set("line one\nline two\n") a.msg("Box", "", 0) f.dlg("Pick", nil, "All|*", "", "X") c.set("done")'
wait_for "Box"
send Enter
wait_for "Look in"
send Escape
wait_exit
expect_row "restored" 0 "line one"
expect_row "restored" 1 "line two"
expect_row "restored" 2 "done"

# Names in UTF-8 in a dialog: the title and the list show them as
# themselves, a CJK character in two columns, and the frame's right edge
# stays in its column on every row; the name chosen comes back as stored.
mkdir -p "$WORK/utf8"
touch "$WORK/utf8/Ωμέγα.txt" "$WORK/utf8/日本.txt"
printf '%s' "local n = f.dlg('Τίτλος', nil, 'All|*', 'Choose well', 'Picked') c.set(n .. ' ' .. Picked[1])" >"$WORK/script.lua"
start 80 25 "cd $WORK/utf8 && $KELVADOR_LUA $WORK/script.lua"
wait_for "日本.txt"
expect_screen "dialog: a Greek name" " Ωμέγα.txt"
expect_screen "dialog: a Greek title" " Τίτλος "
# The column of each row's last "│", counted as a terminal counts them.
edges=$(screen | python3 -c '
import sys, unicodedata
for row in sys.stdin.read().splitlines():
    if "Look in" in row or ".txt" in row:
        cells = [2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in row]
        print(sum(cells[:row.rindex("│")]))' | sort -u)
[ "$(wc -l <<<"$edges")" = 1 ] || fail "dialog: the right edge stands in columns $(echo $edges)"
send Down Down Enter
wait_exit
expect_row "dialog: a CJK name chosen" 0 "1 日本.txt"

# A message box with a caption and a text in UTF-8 shows them as themselves.
run_lua 'c.set("result " .. a.msg("Ωμέγα.txt: 日本語", "Τίτλος", 0))'
wait_for "Ωμέγα.txt: 日本語"
expect_screen "message box: a Greek caption" " Τίτλος "
send Enter
wait_exit
expect_row "message box in UTF-8" 0 "result 1"

# Without a terminal a box or dialog cannot be shown: 0 at once, the global untouched.
out=$(setsid "$KELVADOR_LUA" -e 'X = 5 c.set(a.msg("x") .. " " .. f.dlg("t", nil, "All|*", "", "X") .. " " .. X)' </dev/null 2>&1)
[ "$out" = "0 0 5" ] || fail "no terminal: got '$out'"

finish
