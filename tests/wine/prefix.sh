#!/bin/bash
# Starts or stops the one Wine prefix that every Wine test of a run shares.
#   prefix.sh start   creates the prefix when it is missing, starts a wineserver
#                     that stays up between the tests, and runs one program so
#                     that the first test does not pay for Wine's start-up
#   prefix.sh stop    stops that wineserver (never a plain kill)
set -euo pipefail
source "$(dirname "$0")/wine.sh"

case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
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
    echo "Wine prefix stopped"
    ;;
  *)
    echo "usage: prefix.sh start|stop" >&2
    exit 2
    ;;
esac
