# The patch reader: which edits a patch text holds, through the tool with
# output redirected. The cases are shared with the Windows build's test.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/patch_reader_cases.sh"

cd "$WORK"
hex() { od -An -tx1 "$1" | tr -d '\n'; }

# Through the tool, whose native helpers read a listing's edits, and through
# the tool script alone, which reads every edit itself.
while IFS='|' read -r name bytes text output expected_status result; do
  for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
    printf -- "$bytes" >target.bin
    printf -- "$text" >patch.txt
    run $program "$(win target.bin)" "$(win patch.txt)" /P
    expect_output "$name (${program##*/})" "\n$output"
    expect_status "$name (${program##*/})" "$expected_status"
    expect_file_bytes "$name (${program##*/})" target.bin "$result"
  done
done < <(reader_cases)

# A listing applied to a copy of the first file turns it into the second:
# its heading never adds an edit, whatever the files are called. A name can
# hold the shape of an edit, and on Linux a line feed.
listing_round_trip() {
  local name=$1 first=$2
  mkdir -p names && rm -f names/*
  printf 'ABCDEFGH' >"names/$first"
  printf 'ABCDEFGh' >names/second.bin
  cp "names/$first" names/copy.bin
  "$KELVADOR" "$(win "names/$first")" "$(win names/second.bin)" >listing.txt
  run "$KELVADOR" "$(win names/copy.bin)" "$(win listing.txt)" /P
  expect_output "$name" "$(counted 1 1 "$patched")"
  cmp -s names/copy.bin names/second.bin || fail "$name: the copy is $(hex names/copy.bin)"
}
listing_round_trip "name holding an edit" '00000000: 41 5A'
listing_round_trip "name holding an offset, a colon and data" 'DEADBEEF:42 62 0000: 41 5A'
# A line feed in a name is written as "?" in the heading, so the name's
# second line can never start an edit.
listing_round_trip "name holding a line feed" $'x\n00000000: 41 5A'

# Lines far longer than the pieces the reader takes (1 MiB): an offset of
# three million digits is read by its value, leading zeros and all; more than
# sixteen digits that matter lie beyond any file; blanks before an offset
# count as blanks however many there are. (Their memory is measured by the
# benchmark.)
long_line() {
  local name=$1 line=$2 want=$3 want_status=$4 result=$5
  printf 'ABCDEFGH' >target.bin
  python3 -c "import sys; sys.stdout.write($line)" >patch.txt
  run "$KELVADOR" "$(win target.bin)" "$(win patch.txt)" /P
  expect_output "$name" "$want"
  expect_status "$name" "$want_status"
  expect_file_bytes "$name" target.bin "$result"
}
long_line "long offset" "'0' * 3000000 + '6: 47 67\\n'" "$(counted 1 1 "$patched")" 0 'ABCDEFgH'
long_line "long offset past any file" "'1' * 3000000 + ': 47 67\\n'" \
  "\\nPatch edit data goes past end of file!\\nAt line 1: \"$(printf '1%.0s' {1..48})\"...\\n" 2 'ABCDEFGH'
long_line "long offset, no colon" "'0' * 3000000 + '6 47 67\\n00000001: 42 62\\n'" "$(counted 1 1 "$patched")" 0 'AbCDEFGH'
long_line "long blanks" "'x\\n' + ' \\t' * 1500000 + '00000002: 43 63\\n'" "$(counted 1 1 "$patched")" 0 'ABcDEFGH'
long_line "long blanks before a refused edit" "'x\\n' + ' \\t' * 1500000 + '00000002: 4344 63\\n'" \
  "\\nPatch edit data length does not match!\\nAt line 2: \"$(printf ' .%.0s' {1..24})\"...\\n" 2 'ABCDEFGH'
long_line "long digits then a short run" "'\\n' + '0' * 3000000 + '\\n0000007: 48 68\\n'" \
  "\\n${reader_short}At line 3: \"0000007: 48 68\"\\n" 2 'ABCDEFGH'

finish
