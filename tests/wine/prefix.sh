#!/bin/bash
# Starts or stops the one Wine prefix that every Wine test of a run shares.
#   prefix.sh start   starts a virtual X display for Wine's windows, creates
#                     the prefix when it is missing, starts a wineserver that
#                     stays up between the tests, and runs one program so that
#                     the first test does not pay for Wine's start-up
#   prefix.sh stop    stops that wineserver (never a plain kill) and the display
#
# Every Wine process of the run sees the same display: Wine's desktop belongs
# to the first process that needs one, and windows shown later appear there.
set -euo pipefail
source "$(dirname "$0")/wine.sh"

case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    rm -f "$DISPLAY_FILE"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$DISPLAY_FILE" </dev/null \
      >/dev/null 2>&1 &
    echo $! >"$XVFB_PID_FILE"
    for _ in $(seq 100); do [ -s "$DISPLAY_FILE" ] && break; sleep 0.1; done
    [ -s "$DISPLAY_FILE" ] || { echo "prefix.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$DISPLAY_FILE")"
    # The server is a daemon: it must not keep the caller's output open.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # one may be running already
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$WINE" wineboot --init </dev/null >/dev/null 2>&1
    fi
    "$WINE" "$KELVADOR_WIN" </dev/null >/dev/null 2>&1
    echo "Wine prefix ready: $WINEPREFIX"
    ;;
  stop)
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    if [ -s "$XVFB_PID_FILE" ]; then kill "$(cat "$XVFB_PID_FILE")" 2>/dev/null || true; fi
    rm -f "$XVFB_PID_FILE" "$DISPLAY_FILE"
    echo "Wine prefix stopped"
    ;;
  *)
    echo "usage: prefix.sh start|stop" >&2
    exit 2
    ;;
esac
