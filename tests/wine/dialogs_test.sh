# The message box and the Open and Save As dialogs of the Windows build, shown
# by Wine on the run's virtual X display (1024 by 768) and answered with xdotool.
source "$TEST_SUPPORT/e2e.sh"
source "$(dirname "$0")/wine.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"

[ -n "${DISPLAY:-}" ] || { echo "no X display for Wine (prefix.sh starts one)" >&2; exit 1; }

cd "$WORK"
printf 'a' >one.txt
printf 'b' >two.txt
FOLDER=$(printf 'Z:%s\\' "$WORK" | tr / '\\')

# show NAME CODE: starts the script; its output lands in $WORK/NAME.out.
show() {
  before=" $(xdotool search --onlyvisible --name '' 2>/dev/null | tr '\n' ' ') "
  "$WINE" "$KELVADOR_LUA_WIN" -e "$2" >"$WORK/$1.out" 2>/dev/null </dev/null &
  shown=$!
}

# Waits give up after this many seconds: generous, as Wine on a loaded
# machine can take many seconds to show a window.
PATIENCE=${TERMINAL_PATIENCE:-90}

# window TITLE: the id of the new visible window of that title, waited for
# (Wine's desktop window has an empty title too, and was there before).
window() {
  local id
  for _ in $(seq $((PATIENCE * 10))); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [[ "$before" == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# answer NAME TITLE KEYS...: types into the window, waits for the script.
# The window has the X focus before the first key; X keeps the keys in order
# until Wine's dialog reads them.
answer() {
  local name=$1 id
  if ! id=$(window "$2"); then
    fail "$name: no window '$2'"
    kill "$shown" 2>/dev/null
    return 1
  fi
  xdotool windowfocus --sync "$id"
  shift 2
  for keys in "$@"; do
    case "$keys" in
      text:*) xdotool type --delay 20 "${keys#text:}" ;;
      *) xdotool key "$keys" ;;
    esac
  done
  for _ in $(seq $((PATIENCE * 10))); do kill -0 "$shown" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$shown" 2>/dev/null; then
    fail "$name: the script did not end"
    kill "$shown"
  fi
  wait "$shown"
}

got() { cat "$WORK/$1.out"; }

# The message box: OK gives 1, Yes of a Yes/No box 6.
show msg 'c.set(a.msg("Done"))'
answer "message box" "" Return
[ "$(got msg)" = 1 ] || fail "message box: got '$(got msg)'"
show question 'c.set(a.msg("Sure?", "Question", 4))'
answer "Yes/No box" Question Return
[ "$(got question)" = 6 ] || fail "Yes/No box: got '$(got question)'"

# Open: two files chosen; the folder at index 0 ends with a backslash.
show open 'local n = f.dlg("Pick", nil, "Text|*.txt|All|*.*", "", "R")
  c.set(format("%s|%s|%s|%s", n, R[0], R[1], R[2]))'
answer "open" Pick 'text:"one.txt" "two.txt"' Return
[ "$(got open)" = "2|${FOLDER}|one.txt|two.txt" ] || fail "open: got '$(got open)'"

# Cancel: 0, the variable untouched, and argument 5 never looked at.
show cancel 'R = "kept" local n = f.dlg("Pick", 0, "All|*.*", "", {}) c.set(n .. R)'
answer "cancel" Pick Escape
[ "$(got cancel)" = "0kept" ] || fail "cancel: got '$(got cancel)'"

# Save As takes a name that does not exist yet.
show save 'local n = f.dlg("Save it", 1, "All|*.*", "", "R") c.set(format("%s|%s|%s", n, R[0], R[1]))'
answer "save as" "Save it" text:new.bin Return
[ "$(got save)" = "1|${FOLDER}|new.bin" ] || fail "save as: got '$(got save)'"

# The layout: centred across the desktop, and the frame grows by 13 pixels a
# line of the message (plus 2) from 28 pixels shorter than the system made it.
frame() {  # frame NAME MESSAGE: "left width height" of the dialog frame
  show "$1" "f.dlg(\"Layout\", nil, \"All|*.*\", \"$2\", \"R\")"
  local id
  id=$(window Layout) || { fail "layout: no dialog"; return; }
  # The frame is placed before it is shown; the geometry is read once two
  # readings agree, so a late move by Wine is never missed.
  local seen= now
  for _ in $(seq $((PATIENCE * 10))); do
    now=$(xdotool getwindowgeometry --shell "$id" | tr '\n' ' ')
    [ "$now" = "$seen" ] && break
    seen=$now
    sleep 0.1
  done
  echo "$now"
  answer "$1" Layout Escape >/dev/null
}
geometry() { eval "$1"; echo "$X $WIDTH $HEIGHT"; }
read -r x0 w0 h0 <<<"$(geometry "$(frame layout0 "")")"
read -r x1 w1 h1 <<<"$(geometry "$(frame layout1 "one line")")"
read -r x2 w2 h2 <<<"$(geometry "$(frame layout2 "two\\nlines")")"
[ $((h1 - h0)) = 15 ] || fail "layout: one line adds $((h1 - h0)) pixels, not 15"
[ $((h2 - h0)) = 28 ] || fail "layout: two lines add $((h2 - h0)) pixels, not 28"
[ "$w0" = "$w2" ] || fail "layout: the width changed with the message ($w0, $w2)"
[ $((x0 * 2 + w0 - 1024)) -le 1 ] && [ $((x0 * 2 + w0 - 1024)) -ge -1 ] ||
  fail "layout: not centred across the desktop (left $x0, width $w0)"

finish
