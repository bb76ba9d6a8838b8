# Helpers for end-to-end tests: run a program, compare its output byte for
# byte and its exit status. Source this file; call `finish` at the end.

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# win NAME: the tool's name for the file NAME of $WORK (drive C: is the root).
win() { printf 'C:%s' "$WORK/$1" | tr / '\\'; }

# run PROGRAM ARGS...: sets $status, and the files $WORK/out and $WORK/err.
run() {
  "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
  status=$?
}

# expect_output NAME EXPECTED-BYTES (a printf format without arguments)
expect_output() {
  printf -- "$2" >"$WORK/expected"
  if ! cmp -s "$WORK/expected" "$WORK/out"; then
    fail "$1: output differs"
    diff <(od -c "$WORK/expected") <(od -c "$WORK/out") | head -20 >&2
  fi
}

# expect_file_bytes NAME FILE EXPECTED-BYTES (a printf format without
# arguments): the file holds exactly these bytes, a line feed at its end too.
expect_file_bytes() {
  printf -- "$3" >"$WORK/expected.bin"
  if [ ! -f "$2" ]; then
    fail "$1: $2 is missing"
  elif ! cmp -s "$WORK/expected.bin" "$2"; then
    fail "$1: $2 holds$(file_bytes "$2")($(stat -c %s "$2") bytes), expected$(file_bytes "$WORK/expected.bin")"
  fi
}
file_bytes() { head -c 64 "$1" | od -An -tx1 | tr -s ' \n' ' '; }

expect_status() {
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
}

expect_stderr_contains() {
  grep -qF -- "$2" "$WORK/err" || fail "$1: standard error lacks '$2': $(cat "$WORK/err")"
}

expect_empty_stderr() {
  [ ! -s "$WORK/err" ] || fail "$1: unexpected standard error: $(cat "$WORK/err")"
}

