# What every Wine test shares: the Wine programs, the prefix, and the
# Windows and Linux builds of the tool. Source this file.

: "${WINEPREFIX:?the Wine prefix of this run}"
: "${KELVADOR_WIN:?path of kelvador.exe}"
export WINEPREFIX
export WINEDEBUG=-all
# Wine's window driver is not needed (and would want a display) unless a
# test sets DISPLAY itself.
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
