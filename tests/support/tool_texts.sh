# The tool's closing lines after a patch, as printf formats, for the tests
# that check them byte for byte. Source this file.

patched='\n  The file is patched. The same patch can be reversed by using the /R switch.\n'
reversed='\n  The file was restored by patch reversal. (Invalid if the patch was forced!)\n'
forced='\n  The file was patched by force. WARNING: A forced patch cannot be reversed!)\n'
restored_by_force='\n  The file was restored by force. The old bytes of every edit were written.\n'
# counted EDITS BYTES CLOSING: the closing lines CLOSING of a run that wrote,
# with the line that counts what it wrote put after the first line feed.
counted() {
  local edits="$1 edits" bytes="$2 bytes"
  [ "$1" = 1 ] && edits="1 edit"
  [ "$2" = 1 ] && bytes="1 byte"
  printf '\\n  Written: %s, %s.\\n%s' "$edits" "$bytes" "${3#'\n'}"
}
# forced_undo NAME [r] [SUFFIX]: the closing lines of a forced run (/F, or
# /F/R with r) on the file the tool names NAME, which saved the bytes it
# overwrote in NAME.undo.txt (with SUFFIX -2: NAME.undo-2.txt).
forced_undo() {
  local name=${1//\\/\\\\} first='\n  The file was patched by force.\n'
  name=${name//%/%%}
  [ "${2:-}" = r ] && first=$restored_by_force
  printf '%s  The bytes it overwrote are in %s.undo%s.txt.\\n  To undo it: kelvador %s %s.undo%s.txt /P\\n' \
    "$first" "$name" "${3:-}" "$name" "$name" "${3:-}"
}
# A forced run that found every byte it writes already there.
nothing_to_undo='\n  The file was patched by force.\n  It held every byte written already: there is nothing to undo.\n'
refused='\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n'
another_file() { printf '\\n  This patch was made for another file: %s of %s edits find neither their old nor their new bytes.\\n  Forcing it would write every edit into a file it does not fit.\\n' "$1" "$2"; }
# Already in place: the one line after the run's first line feed.
in_place='\n  The patch is already in place. It can be reversed by using the /R switch.\n'
nothing_to_reverse='\n  The file already holds the old bytes of every edit. There is nothing to reverse.\n'
partly() { printf '\\n  The file is partly patched: %s of %s edits are in place.\\n  /F completes the patch, /F/R undoes it.\\n' "$1" "$2"; }
mismatch() { printf 'Byte mismatch in data from offset %s\\n' "$@"; }
# shows OFFSET FOUND EXPECTED: the line that shows the bytes of a mismatching edit.
shows() { printf '  From offset %s the file holds %s, the patch expects %s.\\n' "$1" "$2" "$3"; }
# more N: the line after the shown edits when N more do not match.
more() { if [ "$1" -eq 1 ]; then printf '  1 more edit does not hold the bytes the patch expects.\\n'
         else printf '  %s more edits do not hold the bytes the patch expects.\\n' "$1"; fi; }
method='\n Method: Kelvador File1.ext File2.ext [/P [/F|/R]]   Detailed help: Kelvador /?\n'
# The usage's lines under the method line.
usage_more='         Kelvador File.ext Patchfile.txt /C [/R]   Check only, nothing written.\n'
usage_more+='         Kelvador File1.ext File2.ext /T   List differences with their text.\n'
usage_more+='         A Patchfile named - is read from standard input (/P and /C).\n'
usage_more+='         Kelvador File1.ext File2.ext /M   Map the differences on one screen.\n'
usage_more+='         /P /F saves an undo listing beside the file; /P /F /N forces without.\n'
# The line after a listing's heading, and end_line ONE TWO [--no-hash]: the
# last line of the listing of the files ONE and TWO, as a printf format.
marker='Kelvador listing: an end line after the edits counts and sums them.\n'
end_line() { python3 "$(dirname "${BASH_SOURCE[0]}")/listing_proof.py" "$@" | sed 's/$/\\n/' | tr -d '\n'; }
