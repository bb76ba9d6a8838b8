# Keys typed on a real terminal reach scripts as console key codes.
source "$TEST_SUPPORT/terminal.sh"

start 80 25 "$KELVADOR_LUA -e 'c.set(\"ready\n\") for i = 1, 13 do c.set(a.key() .. \" \") end'"
wait_for "ready"
for key in Up Enter Escape F1 BSpace C-c Left Home PPage F10 q; do
  send "$key"
done
wait_for "113"
expect_row "keys" 1 "57416 13 27 0 59 8 3 57419 57415 57417 0 68 113"
wait_exit
[ "$status" = 0 ] || fail "keys: exit status $status"

# With no terminal to read, a key read returns Esc at once instead of waiting.
out=$(setsid "$KELVADOR_LUA" -e 'c.set(a.key())' </dev/null 2>&1)
[ "$out" = 27 ] || fail "no terminal: got '$out'"

finish
