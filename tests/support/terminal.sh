# Helpers for terminal tests: run a program inside a detached tmux session of
# a fixed size, type keys, and read the screen back. Source this file.
#
# Nothing here waits for a fixed time. A key is typed only once the program
# reads keys (tty_ready.py), and every check of the screen waits until the
# screen shows what it expects, up to $PATIENCE seconds: generous, so that a
# loaded machine or Wine starting up is only slow, never a failure. After one
# wait has timed out the test is failing anyway, and later waits give up
# after a few seconds, so that a broken build fails quickly.

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

PATIENCE=${TERMINAL_PATIENCE:-90}

# Every start gets a tmux server and a status file of its own, so nothing of
# an earlier start (a server still shutting down, a late status) can interfere.
starts=0
SOCKET="kelvador-test-$$-0"
STATUS="$WORK/status-0"
PANE_TTY=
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
  PANE_TTY=$(tm display -p -t test '#{pane_tty}')
}

screen() { tm capture-pane -p -t test; }
screen_with_colours() { tm capture-pane -e -p -t test; }
# row N (0-based), trailing spaces removed
row() { screen | sed -n "$(($1 + 1))p"; }
cursor() { tm display -p -t test '#{cursor_x},#{cursor_y}'; }

# timed_out WHAT: a wait that gave up; the screen shows why.
timed_out() {
  fail "timed out after ${PATIENCE} s waiting for $1; screen:"
  screen >&2
  PATIENCE=5
  return 1
}

# eventually COMMAND...: true once the command succeeds, polled every 0.1 s
# for up to $PATIENCE seconds.
eventually() {
  local deadline=$((SECONDS + PATIENCE))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# wait_reading: waits until the program reads keys from the terminal and has
# read every key typed before. One checker serves the whole test.
wait_reading() {
  if [ -z "${TTY_READY_PID:-}" ]; then
    coproc TTY_READY { exec python3 -u "$TEST_SUPPORT/tty_ready.py" --serve; }
  fi
  local reply=
  echo "$PANE_TTY $PATIENCE" >&"${TTY_READY[1]}"
  read -r reply <&"${TTY_READY[0]}"
  [ "$reply" = ready ] || timed_out "the program to read a key"
}

# send KEYS...: types the keys one by one (tmux key names), each once the
# program waits for it.
send() {
  local key
  for key in "$@"; do
    wait_reading || return 1
    tm send-keys -t test "$key"
  done
}

shows() { screen | grep -qF -- "$1"; }

# wait_for TEXT: waits for TEXT to show on the screen.
wait_for() {
  eventually shows "$1" || timed_out "'$1'"
}

# expect_screen NAME TEXT: the screen comes to show TEXT.
expect_screen() {
  eventually shows "$2" || timed_out "$1: '$2'"
}

# expect_coloured NAME TEXT: the screen with its colour sequences comes to
# hold TEXT.
coloured_shows() { screen_with_colours | grep -qF -- "$1"; }
expect_coloured() {
  eventually coloured_shows "$2" || timed_out "$1: $(printf %q "$2")"
}

# wait_exit: waits for the program to end; its status in $status.
exited() { [ -s "$STATUS" ]; }
wait_exit() {
  if eventually exited; then
    status=$(cat "$STATUS")
  else
    status=timeout
    timed_out "the program to end"
  fi
}

still_running() { [ ! -s "$STATUS" ]; }

# expect_row NAME N TEXT: row N comes to read TEXT.
row_is() { [ "$(row "$1")" = "$2" ]; }
expect_row() {
  eventually row_is "$2" "$3" || { fail "$1: row $2 is '$(row "$2")', expected '$3'"; PATIENCE=5; }
}

# expect_cursor NAME X,Y: the cursor comes to stand at X,Y (0-based).
cursor_at() { [ "$(cursor)" = "$1" ]; }
expect_cursor() {
  eventually cursor_at "$2" || { fail "$1: cursor at $(cursor), expected $2"; PATIENCE=5; }
}
