# c.set and c.cls through kelvador-lua with standard output redirected: every
# byte reaches a file or a pipe, and paging never holds it back.
source "$TEST_SUPPORT/e2e.sh"

# Zero bytes are bytes: into a file and into a pipe.
run "$KELVADOR_LUA" -e 'c.set("abc\0def\n") c.set("\0") c.set(a.str({"x", "y"}, "\0"))'
expect_output "zero bytes into a file" 'abc\0def\n\0x\0y\0'
"$KELVADOR_LUA" -e 'c.set("abc\0def\n")' </dev/null | od -An -c | tr -s ' ' >"$WORK/piped"
[ "$(cat "$WORK/piped")" = " a b c \\0 d e f \\n" ] || fail "zero bytes into a pipe: $(cat "$WORK/piped")"

# Paged text into a file: all 300 lines, status 0, also past the 256-row page.
run "$KELVADOR_LUA" -e 'c.set(strrep("line\n", 300), 1) c.cls() c.set("end\n", 1)'
expect_status "paged into a file" 0
[ "$(grep -c '^line$' "$WORK/out")" -eq 300 ] || fail "paged into a file: $(grep -c '^line$' "$WORK/out") lines"
[ "$(tail -n 1 "$WORK/out")" = end ] || fail "paged into a file: the last line is $(tail -n 1 "$WORK/out")"

# With a terminal for the keys and the output in a file, paging waits for no
# key that no prompt asks for: the run ends on its own.
if command -v script >/dev/null; then
  TERM=xterm timeout 60 script -qec "'$KELVADOR_LUA' -e 'c.set(strrep(\"line\\n\", 300), 1)' >'$WORK/paged'" \
    /dev/null </dev/null >/dev/null 2>&1
  [ $? -eq 0 ] || fail "paged with a terminal: the run did not end by itself"
  [ "$(grep -c '^line$' "$WORK/paged")" -eq 300 ] ||
    fail "paged with a terminal: $(grep -c '^line$' "$WORK/paged") lines in the file"
else
  skip "script(1) is missing: no terminal for the paged run"
fi

finish
