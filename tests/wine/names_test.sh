# Names lead only to the file they name, through both builds: drive names
# with "." and ".." in every position (a listing, a patch and f.pne, with a
# decoy where a lookup that appended what the system reports would lead),
# folders, pipes, devices and a separator after a file's name; Windows'
# device names; the bytes of standard error.
source "$(dirname "$0")/differential.sh"
source "$TEST_SUPPORT/name_cases.sh"

lay_out() { lay_out_names; }
# The Windows build's run, compared with the Linux build's, is the one checked.
road() { both "$@"; }
check_dot_names
check_kinds

# Windows alone: a batch file names its data by its own folder and "..", as
# %~dp0..\data\app.bin, and patches that file, not the decoy under its folder.
reset_case
printf '@"%s" %%~dp0..\\data\\app.bin %%~dp0..\\fix.txt /P\r\n' \
  "$(printf 'Z:%s' "$KELVADOR_WIN" | tr / '\\')" >"$CASE/bat/patch.bat"
run "$WINE" cmd /c "$(case_word bat/patch.bat | sed 's/^@/Z/')"
expect_output "batch file" "$(counted 1 1 "$patched")"
expect_status "batch file" 0
expect_file_bytes "batch file" "$CASE/data/app.bin" 01x3456789
expect_file_bytes "batch file: the decoy" "$CASE/bat/${CASE##*/}/data/app.bin" 0123456789

# Windows alone: a device name is a device in any folder, never a file, as
# the source, the second file or the file to patch. Nothing is written.
reset_case
before=$(ls -A "$CASE")
folder=$(case_word | sed 's/^@/Z/')
for device in NUL nul.txt CON COM1 Aux.bin; do
  for words in "$folder$device|${folder}two.bin|source" "${folder}two.bin|$folder$device|second" \
    "$folder$device|${folder}fix.txt|/P|source" "${folder}two.bin|$folder$device|/P|second"; do
    IFS='|' read -r -a fields <<<"$words"
    run "$WINE" "$KELVADOR_WIN" "${fields[@]:0:${#fields[@]}-1}"
    expect_output "$words" "\nThe ${fields[-1]} file is not a regular file!\n"
    expect_status "$words" 2
  done
done
expect_file_bytes "device names: two.bin" "$CASE/two.bin" 01x3456789
[ "$(ls -A "$CASE")" = "$before" ] || fail "device names: the case folder now holds $(ls -A "$CASE")"

# Standard error: the same bytes from both builds, each line ending in a line
# feed alone, for the tool's line on output that could not be written and
# for the script runner's usage and error lines.
each_program() {
  local name=$1 expected=$2 linux=$3 windows=$4
  shift 4
  "$linux" "$@" >/dev/full 2>"$WORK/linux.err" </dev/null
  "$WINE" "$windows" "$@" >/dev/full 2>"$WORK/windows.err" </dev/null
  printf -- "$expected" >"$WORK/expected"
  cmp -s "$WORK/expected" "$WORK/linux.err" || fail "$name: Linux standard error: $(od -c "$WORK/linux.err")"
  cmp -s "$WORK/expected" "$WORK/windows.err" ||
    fail "$name: Windows standard error: $(od -c "$WORK/windows.err" | head -5)"
}
each_program "full output" 'The output could not be written!\n' "$KELVADOR" "$KELVADOR_WIN"
each_program "script runner's full output" 'kelvador-lua: the output could not be written\n' \
  "$KELVADOR_LUA" "$KELVADOR_LUA_WIN" -e 'c.set("x")'
each_program "script runner's usage" \
  'usage: kelvador-lua FILE [WORDS...]\n       kelvador-lua -e CODE [WORDS...]\n' \
  "$KELVADOR_LUA" "$KELVADOR_LUA_WIN"
each_program "script error" "kelvador-lua: (command line):1: attempt to call a nil value (global 'stop')\n" \
  "$KELVADOR_LUA" "$KELVADOR_LUA_WIN" -e 'stop()'

finish
