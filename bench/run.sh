#!/usr/bin/env bash
# Speed and memory of Kelvador against its peers on 256 MiB files (not a test):
#   listing, 1,000 short runs            against cmp -l   (target 0.6 x)
#   listing, one byte in every hundred   against cmp -l   (target 1.5 x)
#   listing, 1 % of bytes at random      against cmp -l   (target 2 x)
#   the map (/M) of each of those pairs  against its listing (target 1.2 x)
#   applying 1,000,000 one-byte edits    against xxd -r   (target 0.5 x)
#   applying the listing of two unrelated 48 MiB files
# with peak memory at most twice the patch's size plus 64 MiB for both
# applies; then (order.py) the 1,000,000 edits in a random order against file
# order (time and memory, target 1.5 x) and hostile single lines of 100 MB;
# then (many_edits.py) 1, 3 and 10 million one-byte edits in a random order
# against the memory bound, checked and applied.
# Fails when an output differs from the peer's.
#   bench/run.sh [BUILD-FOLDER] [WORK-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-$build/bench-files}
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The files are made again whenever the script that makes them changed.
stamp=$(md5sum <"$here/make_files.py")
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "creating the files in $work ..."
  rm -f "$work/stamp"
  python3 "$here/make_files.py" "$work"
  echo "$stamp" >"$work/stamp"
fi
python3 "$here/measure.py" "$build" "$work"
python3 "$here/order.py" "$build" "$work"
python3 "$here/many_edits.py" "$build" "$work"
