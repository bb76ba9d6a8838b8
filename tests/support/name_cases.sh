# Names and what they lead to, for the tests of both builds. Source this
# file after setting CASE, the case folder; "@:" in a case stands for the
# drive (C: on Linux, Z: under Wine).

source "$(dirname "${BASH_SOURCE[0]}")/tool_texts.sh"

# The files of the cases, made in the current folder.
lay_out_names() {
  local file
  for file in d/one.bin data/app.bin d/sub/d/one.bin d/d/one.bin d/d/d/one.bin \
    d/sub/sub2/sub/d/one.bin "bat/${CASE##*/}/data/app.bin"; do
    mkdir -p "${file%/*}"
    printf 0123456789 >"$file"
  done
  mkdir -p d/sub/sub2
  printf 01x3456789 >two.bin
  printf '00000002: 32 78\n' >fix.txt
  mkfifo pipe
  ln -s /dev/null null
  ln -s /dev/zero zero
}

# The name of a file of $CASE in a case.
case_word() { printf '@:%s' "$CASE/${1-}" | tr / '\\'; }

# Cases with {case} standing for the case folder's drive name, {path} for
# the same without the drive and {base} for the case folder's own name.
fill_in() {
  local folder line
  folder=$(case_word)
  folder=${folder%\\}
  while IFS= read -r line; do
    line=${line//'{case}'/$folder}
    line=${line//'{base}'/${CASE##*/}}
    printf '%s\n' "${line//'{path}'/${folder#@:}}"
  done
}

# Drive names with "." and ".." in every position, one case a line:
#   name | the name | what it names: a file of $CASE, a folder (ending in /)
#   or "missing" | the decoy
# Each decoy holds the named file's bytes and stands where a lookup that
# appended what the system reports for each prefix would lead (Windows
# reports the folder d for "d\sub\..", which turned "d\sub\..\one.bin" into
# "d\sub\d\one.bin"). A listing, a patch and f.pne must concern the named
# file only; the decoy never changes.
dot_name_cases() {
  fill_in <<'CASES'
.. in the middle|{case}\d\sub\..\one.bin|d/one.bin|d/sub/d/one.bin
. in the middle|{case}\d\.\one.bin|d/one.bin|d/d/one.bin
.. twice in a row|{case}\d\sub\sub2\..\..\one.bin|d/one.bin|d/sub/sub2/sub/d/one.bin
. twice in a row|{case}\d\.\.\one.bin|d/one.bin|d/d/d/one.bin
slashes|{case}/d/sub/../one.bin|d/one.bin|d/sub/d/one.bin
. first|@:\.{path}\d\one.bin|d/one.bin|
.. above the root|@:\..\..{path}\d\one.bin|d/one.bin|
a batch file's folder, then up|{case}\bat\..\data\app.bin|data/app.bin|bat/{base}/data/app.bin
.. last|{case}\d\one.bin\..|d/|d/sub/d/one.bin
. last|{case}\d\sub\.|d/sub/|d/sub/d/one.bin
.. to a missing file|{case}\d\sub\..\nothere.bin|missing|d/sub/d/one.bin
CASES
}

# The drive name of a file or folder of $CASE, as the tool reports it.
drive_name() { printf 'C:%s' "$CASE/$1" | tr / '\\'; }

# The same as a printf format.
drive_format() { drive_name "$1" | sed 's/\\/\\\\/g'; }

# The output of a dot-name case for what it names (see dot_name_cases), as a
# printf format: the road is listing (the name as the source), patch (as the
# file to patch with fix.txt) or pne (PNE_SCRIPT).
dot_name_output() {
  case "$1:$2" in
    listing:*/ | patch:*/) printf '\\nThe source file is a folder, not a file!\\n' ;;
    listing:missing | patch:missing) printf '\\nThe source file does not exist!\\n' ;;
    listing:*)
      printf '\\nComparing files:\\n  %s\\n  %s\\n%s00000002: 32 78\\n%s' \
        "$(drive_format "$2")" "$(drive_format two.bin)" "$marker" "$name_cases_end"
      ;;
    patch:*) counted 1 1 "$patched" ;;
    pne:*/) printf '2|%s' "$(drive_format "$2")" ;;
    pne:missing) printf '0|' ;;
    pne:*) printf '1|%s' "$(drive_format "$2")" ;;
  esac
}

# f.pne's result and, for an entry found, its long form joined.
PNE_SCRIPT='local t = {} local r = f.pne(t, arg[1])
  c.set(r .. "|" .. (r > 0 and t.lp .. t.ln .. t.le or ""))'

# Names that lead to no file to read, one case a line:
#   name | the words | the line the tool writes after its first line feed
kind_cases() {
  fill_in <<'CASES'
folder as the source|{case}\d|{case}\two.bin|The source file is a folder, not a file!
folder and a separator as the second|{case}\two.bin|{case}\d\sub\|The second file is a folder, not a file!
folder as the patch|{case}\two.bin|{case}\d|/P|The second file is a folder, not a file!
pipe as the source|{case}\pipe|{case}\two.bin|The source file is not a regular file!
pipe as the patch|{case}\two.bin|{case}\pipe|/P|The second file is not a regular file!
device as the source|{case}\null|{case}\two.bin|The source file is not a regular file!
device as the second|{case}\two.bin|{case}\zero|The second file is not a regular file!
a separator after the source|{case}\two.bin\|{case}\d\one.bin|The source file does not exist!
a separator after the patch|{case}\two.bin|{case}\fix.txt\|/P|The second file does not exist!
CASES
}

# Every dot-name case: a listing, a patch and f.pne.
check_dot_names() {
  local name word names decoy expected_status
  # The end line of each listing: every case lists a file of 0123456789.
  printf 0123456789 >"$WORK/names-one.bin"
  printf 01x3456789 >"$WORK/names-two.bin"
  name_cases_end=$(end_line "$WORK/names-one.bin" "$WORK/names-two.bin")
  while IFS='|' read -r name word names decoy; do
    expected_status=0
    case $names in */ | missing) expected_status=2 ;; esac
    road "$name, listing" tool "$word" "$(case_word two.bin)"
    expect_output "$name, listing" "$(dot_name_output listing "$names")"
    expect_status "$name, listing" "$expected_status"
    road "$name, patch" tool "$word" "$(case_word fix.txt)" /P
    expect_output "$name, patch" "$(dot_name_output patch "$names")"
    expect_status "$name, patch" "$expected_status"
    if [ "$expected_status" = 0 ]; then expect_file_bytes "$name, patch" "$CASE/$names" 01x3456789; fi
    if [ -n "$decoy" ]; then expect_file_bytes "$name, patch: the decoy" "$CASE/$decoy" 0123456789; fi
    road "$name, f.pne" lua -e "$PNE_SCRIPT" "$word"
    expect_output "$name, f.pne" "$(dot_name_output pne "$names")"
  done < <(dot_name_cases)
}

# Every case of kind_cases: its line, status 2, no file changed.
check_kinds() {
  local fields name
  while IFS='|' read -r -a fields; do
    name=${fields[0]}
    road "$name" tool "${fields[@]:1:${#fields[@]}-2}"
    expect_output "$name" "\\n${fields[-1]}\\n"
    expect_status "$name" 2
    expect_file_bytes "$name: two.bin" "$CASE/two.bin" 01x3456789
    expect_file_bytes "$name: one.bin" "$CASE/d/one.bin" 0123456789
  done < <(kind_cases)
}
