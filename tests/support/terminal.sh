# Helpers for terminal tests: run a program inside a detached tmux session of
# a fixed size, type keys, and read the screen back. Source this file.

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Every start gets a tmux server and a status file of its own, so nothing of
# an earlier start (a server still shutting down, a late status) can interfere.
starts=0
SOCKET="kelvador-test-$$-0"
STATUS="$WORK/status-0"
cleanups+=('stop_server')

tm() { tmux -L "$SOCKET" "$@"; }

# A killed server leaves its socket file behind; it goes too.
stop_server() {
  tm kill-server 2>/dev/null
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
}

# start COLUMNS ROWS COMMAND: runs the shell command in a fresh terminal; its
# exit status lands in $STATUS, and the pane stays open for reading.
start() {
  stop_server
  starts=$((starts + 1))
  SOCKET="kelvador-test-$$-$starts"
  STATUS="$WORK/status-$starts"
  tm -f /dev/null new-session -d -x "$1" -y "$2" -s test \
    "export LANG=C.UTF-8; $3; echo \$? > $STATUS; sleep 600"
  # Nothing may be typed before the program's first key wait is reached.
  sleep 0.3
}

screen() { tm capture-pane -p -t test; }
screen_with_colours() { tm capture-pane -e -p -t test; }
# row N (0-based), trailing spaces removed
row() { screen | sed -n "$(($1 + 1))p"; }
cursor() { tm display -p -t test '#{cursor_x},#{cursor_y}'; }
send() { tm send-keys -t test "$@"; sleep 0.3; }

# wait_for TEXT: waits up to 10 s for TEXT to show on the screen.
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then
      sleep 0.2  # the rest of what the program draws before it waits
      return 0
    fi
    sleep 0.1
  done
  fail "timed out waiting for '$1'; screen:"
  screen >&2
  return 1
}

# wait_exit: waits up to 10 s for the program to end; its status in $status.
wait_exit() {
  for _ in $(seq 100); do
    if [ -s "$STATUS" ]; then
      status=$(cat "$STATUS")
      return 0
    fi
    sleep 0.1
  done
  status=timeout
  fail "timed out waiting for the program to end; screen:"
  screen >&2
}

still_running() { [ ! -s "$STATUS" ]; }

expect_row() {
  local got
  got=$(row "$2")
  [ "$got" = "$3" ] || fail "$1: row $2 is '$got', expected '$3'"
}

