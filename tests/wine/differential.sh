# Runs the same case through the Linux build and the Windows build under Wine
# and compares what they did: the output bytes, the exit status, standard
# error and the files left behind. Source this file; call `finish` at the end.
#
# In the words of a case, "@:" stands for the drive: C: for the Linux build
# (whose drive C: is the root) and Z: for Wine (which shows the root as Z:).
# The Windows output is compared with every "Z:\" read as "C:\".

source "$TEST_SUPPORT/e2e.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"

CASE="$WORK/case"
mkdir -p "$CASE"

# The full name of a file of the case folder, with the drive placeholder.
w() { printf '@:%s' "$CASE/$1" | tr / '\\'; }

# Tests define `lay_out` to make the files of the case in the current folder.
lay_out() { :; }

reset_case() {
  rm -rf "$CASE"
  mkdir -p "$CASE"
  (cd "$CASE" && lay_out)
}

# The checksum of every file the case left; the size alone of a large one.
snapshot() {
  (cd "$CASE" && find . -type f -size -67108864c -print0 | sort -z | xargs -0r md5sum &&
    find . -type f ! -size -67108864c -printf '%s %p\n' | sort)
}

# both NAME tool|lua WORDS...: the case run by both builds, each from a freshly
# laid-out case folder as its current folder. Leaves the Windows build's
# output in $WORK/out and its status in $status.
both() {
  local name=$1 program=$2
  shift 2
  local linux=$KELVADOR windows=$KELVADOR_WIN
  if [ "$program" = lua ]; then linux=$KELVADOR_LUA windows=$KELVADOR_LUA_WIN; fi
  local linux_words=() windows_words=() word
  for word in "$@"; do
    linux_words+=("${word//@:/C:}")
    windows_words+=("${word//@:/Z:}")
  done

  reset_case
  (cd "$CASE" && exec "$linux" "${linux_words[@]}") >"$WORK/linux.out" 2>"$WORK/linux.err" </dev/null
  local linux_status=$?
  snapshot >"$WORK/linux.files"

  reset_case
  (cd "$CASE" && exec "$WINE" "$windows" "${windows_words[@]}") >"$WORK/windows.out" \
    2>"$WORK/windows.err" </dev/null
  status=$?
  # An undo listing's heading names the file as the build was given it.
  find "$CASE" -name '*.undo*.txt' -exec sed -i 's/Z:\\/C:\\/g' {} +
  snapshot >"$WORK/windows.files"

  LC_ALL=C sed 's/Z:\\/C:\\/g' "$WORK/windows.out" >"$WORK/out"
  if ! cmp -s "$WORK/linux.out" "$WORK/out"; then
    fail "$name: output differs from the Linux build"
    diff <(od -c "$WORK/linux.out") <(od -c "$WORK/out") | head -20 >&2
  fi
  [ "$status" = "$linux_status" ] || fail "$name: exit status $status, Linux build $linux_status"
  # Standard error's lines end with a line feed alone on both builds.
  if ! cmp -s "$WORK/linux.err" <(LC_ALL=C sed 's/Z:\\/C:\\/g' "$WORK/windows.err"); then
    fail "$name: standard error differs: '$(cat "$WORK/windows.err")' against '$(cat "$WORK/linux.err")'"
  fi
  cmp -s "$WORK/linux.files" "$WORK/windows.files" ||
    fail "$name: the files left differ: $(diff "$WORK/linux.files" "$WORK/windows.files" | head -5)"
}
