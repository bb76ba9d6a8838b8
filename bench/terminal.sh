#!/usr/bin/env bash
# Times the listing on a terminal: two 16 MiB files that differ in one byte
# in every hundred, listed on an 80 by 25 tmux window, against cmp -l on the
# same window; and how soon the listing's first lines are on screen.
# Targets: at most 1.5x cmp -l's time, the first lines within 0.2 s.
#   bench/terminal.sh [BUILD-FOLDER] [WORK-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-/tmp/kelvador-bench-terminal}
tool="$build/kelvador"
mkdir -p "$work"
work=$(cd "$work" && pwd)

if [ ! -f "$work/b.bin" ]; then
  python3 - "$work" <<'PY'
import os, random, sys
folder = sys.argv[1]
a = bytearray(random.Random(16).randbytes(16 * 1024 * 1024))
b = bytearray(a)
for k in range(37, len(b), 100):
    b[k] ^= 0x5A
open(os.path.join(folder, "a.bin"), "wb").write(a)
open(os.path.join(folder, "b.bin"), "wb").write(b)
PY
fi

now() { date +%s.%N; }

# on_terminal PATTERN COMMAND: runs COMMAND in a fresh 80 x 25 window and
# prints its time and the time until a row matching PATTERN was on screen.
# It runs in a subshell of its own, so each run has a tmux server of its own:
# a new server on the socket of one still shutting down fails with "server
# exited unexpectedly".
on_terminal() {
  local pattern=$1 command=$2
  local socket="kelvador-bench-$BASHPID"
  trap "tmux -L '$socket' kill-server 2>/dev/null; rm -f '${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket'" EXIT
  rm -f "$work/start" "$work/end"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s bench \
    "export LANG=C.UTF-8; cd '$work'; date +%s.%N >start; $command; date +%s.%N >end; sleep 600"
  local seen=""
  while [ ! -s "$work/end" ]; do
    if [ -z "$seen" ] && tmux -L "$socket" capture-pane -p -t bench | grep -qE "$pattern"; then
      seen=$(now)
    fi
    [ -n "$seen" ] && sleep 0.05
  done
  [ -n "$seen" ] || seen=$(cat "$work/end")
  local start
  start=$(cat "$work/start")
  echo "$(echo "$(cat "$work/end") - $start" | bc -l) $(echo "$seen - $start" | bc -l)"
}

# best of three: "time first-lines"
best() {
  local best_total="" best_first=""
  for _ in 1 2 3; do
    local total first
    read -r total first < <(on_terminal "$@")
    if [ -z "$best_total" ] || [ "$(echo "$total < $best_total" | bc -l)" = 1 ]; then
      best_total=$total
    fi
    if [ -z "$best_first" ] || [ "$(echo "$first < $best_first" | bc -l)" = 1 ]; then
      best_first=$first
    fi
  done
  echo "$best_total $best_first"
}

read -r k k_first < <(best '^[0-9A-F]{8}: ' "'$tool' a.bin b.bin")
read -r c c_first < <(best '^ *[0-9]+ +[0-7]+ +[0-7]+$' "cmp -l a.bin b.bin || true")
ratio=$(echo "scale=2; $k / $c" | bc -l)
verdict=$([ "$(echo "$ratio <= 1.5" | bc -l)" = 1 ] && echo "within 1.5x" || echo "OVER 1.5x")
first=$([ "$(echo "$k_first <= 0.2" | bc -l)" = 1 ] && echo "within 0.2s" || echo "OVER 0.2s")
printf '%-38s kelvador %6.2fs  cmp -l %6.2fs  ratio %5.2fx  %s\n' \
  "listing on an 80x25 terminal" "$k" "$c" "$ratio" "$verdict"
printf '%-38s kelvador %6.2fs  cmp -l %6.2fs  %s\n' \
  "  first lines on screen after" "$k_first" "$c_first" "$first"
