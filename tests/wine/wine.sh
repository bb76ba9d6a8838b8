# What every Wine test shares: the Wine programs, the prefix, and the
# Windows and Linux builds of the tool. Source this file.

: "${WINEPREFIX:?the Wine prefix of this run}"
: "${KELVADOR_WIN:?path of kelvador.exe}"
export WINEPREFIX
export WINEDEBUG=-all
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
# The virtual X display that prefix.sh starts for the run.
DISPLAY_FILE="$WINEPREFIX.display"
XVFB_PID_FILE="$WINEPREFIX.xvfb.pid"
if [ -s "$DISPLAY_FILE" ]; then export DISPLAY=":$(head -n 1 "$DISPLAY_FILE")"; fi
