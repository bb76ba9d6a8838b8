#!/usr/bin/env bash
# Runs Kelvador on the bundled sample files.
set -u
build=${1:-build}
tool="$build/kelvador"

echo "== kelvador (no words: the usage text)"
"$tool"
echo
echo "== kelvador /? (the help; paged on a terminal of 25 or 50 rows)"
"$tool" /?
