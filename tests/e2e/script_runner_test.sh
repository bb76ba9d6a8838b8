# kelvador-lua runs script text in the tool's environment.
source "$TEST_SUPPORT/e2e.sh"

run "$KELVADOR_LUA" -e 'c.set(strupper("ok") .. "\n")'
expect_output "-e" 'OK\n'
expect_status "-e" 0

printf 'c.set(arg[0] .. "|" .. arg[1] .. "|" .. arg[2] .. "|" .. format("%%s", arg[3]))' >"$WORK/args.lua"
run "$KELVADOR_LUA" "$WORK/args.lua" one ""
expect_output "script file and words" "$WORK/args.lua|one||nil"

run "$KELVADOR_LUA" -e 'c.set(arg[0] .. arg[1])' word
expect_output "-e words" '-eword'

# A wrong argument: the stock message on standard error, status 1, and what
# was written before it still reaches the output.
run "$KELVADOR_LUA" -e 'c.set("before\n") c.att("x")'
expect_status "argument error" 1
expect_output "argument error keeps output" 'before\n'
expect_stderr_contains "argument error" "bad argument #1 to \`att' (number expected, got string)"

run "$KELVADOR_LUA" -e 'local x = nil + 1'
expect_status "arithmetic on nil" 1

run "$KELVADOR_LUA" -e 'this is not lua'
expect_status "syntax error" 1

# Precompiled chunks are refused: text only.
printf '\033Lua\124\000' >"$WORK/binary.luac"
run "$KELVADOR_LUA" "$WORK/binary.luac"
expect_status "binary chunk" 1
expect_stderr_contains "binary chunk" "binary chunk"

run "$KELVADOR_LUA" "$WORK/missing.lua"
expect_status "missing file" 1

run "$KELVADOR_LUA"
expect_status "no words" 2

# The main chunk's result is the exit status when it is a whole number from
# 0 to 255; anything else exits with 0.
while IFS='|' read -r code expected; do
  run "$KELVADOR_LUA" -e "$code"
  expect_status "$code" "$expected"
done <<'CASES'
return 3|3
return 255|255
return 256|0
return -1|0
return 2.5|0
return "3"|0
return nil|0
CASES

finish
