#!/usr/bin/env bash
# The Kelvador workflow on the bundled sample files: list the differences as
# a patch, apply it, see a second apply refused, reverse it, and compare.
# Files are named as the shell names them; one step names them with drive
# names, as a script written for Windows would.
set -u
build=$(cd "${1:-build}" && pwd)
tool="$build/kelvador"
samples=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples/before.bin" "$samples/after.bin" "$work/"
cd "$work" || exit 2
win() { printf 'C:%s' "$work/$1" | tr / '\\'; }   # drive C: is the root

step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

step "kelvador (no words: the usage text)"
"$tool"

step "kelvador before.bin after.bin > fix.txt"
"$tool" before.bin after.bin >fix.txt
cat fix.txt

step "a listing cut short (its end line lost) is refused, nothing written"
head -n 6 fix.txt >cut.txt
"$tool" before.bin cut.txt /P

step "kelvador before.bin fix.txt /C (check only: would the patch apply?)"
"$tool" before.bin fix.txt /C

step "kelvador before.bin fix.txt /P"
"$tool" before.bin fix.txt /P

step "the same patch again: found already in place, nothing written"
"$tool" before.bin fix.txt /P

step "cmp before.bin after.bin (now equal)"
cmp before.bin after.bin && echo "the files are equal"

step "kelvador '$(win before.bin)' '$(win fix.txt)' /P /R (reverse it; drive names work too)"
"$tool" "$(win before.bin)" "$(win fix.txt)" /P /R

step "cmp against the original sample (equal again)"
cmp before.bin "$samples/before.bin" && echo "the file is back as it was"

step "kelvador /? (the help; paged on a terminal of 25 or 50 rows)"
"$tool" /?
