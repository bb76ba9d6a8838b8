# The usage text and the help, with output redirected to a file.
source "$TEST_SUPPORT/e2e.sh"

usage='\n  KELVADOR: A PROGRAM TO EDIT A FILE AS BINARY DATA WITHOUT CHANGING THE SIZE.\n'
usage+='\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n'
usage+='         Kelvador File.ext Patchfile.txt /C [/R]   Check only, nothing written.\n'
usage+='         Kelvador File1.ext File2.ext /T   List differences with their text.\n'
usage+='         A Patchfile named - is read from standard input (/P and /C).\n'
usage+='         Kelvador File1.ext File2.ext /M   Map the differences on one screen.\n'
usage+='         /P /F saves an undo listing beside the file; /P /F /N forces without.\n'

run "$KELVADOR"
expect_output "no words" "$usage"
expect_status "no words" 0
expect_empty_stderr "no words"

# Every one-word help request gives the same help, and no key wait when redirected.
run "$KELVADOR" /?
expect_status "/?" 0
cp "$WORK/out" "$WORK/help"
for word in -? /?x help Help -HELP myhelp.txt; do
  run "$KELVADOR" "$word"
  cmp -s "$WORK/help" "$WORK/out" || fail "help for '$word' differs from the help for /?"
done

help_has() {
  grep -qF -- "$2" "$WORK/help" || fail "help: $1"
}
head -c 34 "$WORK/help" | cmp -s - <(printf '\n                    Kelvador v2.0') ||
  fail "help: title line"
help_has "comparing heading" $'\n  COMPARING FILES:\n\n'
help_has "patching heading" $'\n  PATCHING FILES:\n\n'
help_has "example block" $'00000008: 08 4B  A HEX offset and two data entries, usually HEX values, make one\n00000009: 09 42  edit.'
# Without a console of 80 columns to wrap them, rows of 80 characters end with
# a line feed: no row is longer, and no word runs into the next row's.
awk 'length($0) > 80 { exit 1 }' "$WORK/help" || fail "help: a row longer than 80 characters"
for joined in "used.Every" "patch fileas" "Apatch" "make one00000009" "after any edit.00000017"; do
  grep -qF "$joined" "$WORK/help" && fail "help: '$joined' runs two rows together"
done
# Rows of 80 characters followed by a line feed keep the empty row they leave on such a console.
help_has "empty row kept" $'Comments may also exist after any edit.\n\n00000017: 11 3F'
help_has "group edit" $'00000020: 4F4C443A"Zoodle"00\n          4E45573A"Wurdle"00  Make sure that only spaces precede this group.\n\n'
help_has "utf-16 heading" $'\n  UTF-16 TEXT NOTATION:\n\n00000030: "Z\'\'o\'\'o\'\'d\'\'l\'\'e\'\'"'
help_has "last heading" $'\n  WHY KELVADOR EXISTS:\n\n'
help_has "the other modes and standard input" \
  $'all at once.\nAlso: /C checks without writing, /T lists with text, Patchfile - reads stdin.\nAlso: /M maps the differences; /F saves an undo listing, which /F /N does not.\n'
grep -q 'Press a key' "$WORK/help" && fail "help: redirected output must not page"
grep -q 'continued' "$WORK/help" && fail "help: redirected output has no continuation banner"
[ "$(tail -c 1 "$WORK/help" | od -An -c | tr -d ' ')" = '\n' ] || fail "help: ends with a line feed"

# Words that are no help request: no help (the screen would be cleared).
for word in '?' -x; do
  run "$KELVADOR" "$word"
  grep -q 'Kelvador v2.0' "$WORK/out" && fail "'$word' must not show the help"
done

# A first word that begins with a hyphen and names no file is an unknown
# option, named, with the method line; a file of such a name is a file.
method='\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n'
for program in "$KELVADOR" "$KELVADOR_LUA $KELVADOR_SCRIPT"; do
  for words in --versoin "-x two.bin" "-- a /P"; do
    run $program $words
    expect_output "$words, ${program##*/}" \
      "\nThe first word \"${words%% *}\" is not a known option! Use -h for the help.\n$method"
    expect_status "$words, ${program##*/}" 2
  done
done
cd "$WORK"
printf x >./-x
run "$KELVADOR" -x
expect_output "a file named -x" "\\nThe second file is not named!\\n$method"

# Two words, the first /?, and an empty second word: no help, no clearing.
run "$KELVADOR" /? ""
grep -q 'Kelvador v2.0' "$WORK/out" && fail "'/? \"\"' must not show the help"

# Piped output is the same bytes as a file.
"$KELVADOR" | cmp -s - <(printf "$usage") || fail "usage through a pipe"

finish
