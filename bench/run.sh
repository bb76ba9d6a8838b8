#!/usr/bin/env bash
# Times Kelvador against its peers on the same 256 MiB files, in one run:
#   listing, 1,000 short runs         against cmp -l      (target 1.5x)
#   listing, one byte in every 100    against cmp -l      (target 5x)
#   applying 1,000,000 one-byte edits against xxd -r      (target 1.5x)
# and reports the listing's peak memory on 256 MiB and on 16 MiB files.
#   bench/run.sh [BUILD-FOLDER] [WORK-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-/tmp/kelvador-bench}
tool="$build/kelvador"
mkdir -p "$work"
work=$(cd "$work" && pwd)
win() { printf 'C:%s' "$1" | tr / '\\'; }   # drive C: is the root

if [ ! -f "$work/edits.xxd" ]; then
  echo "creating the files in $work ..."
  python3 "$here/make_files.py" "$work"
fi

# best of three wall-clock times, in seconds
best() {
  local best_time=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || [ "$(echo "$took < $best_time" | bc -l)" = 1 ]; then best_time=$took; fi
  done
  echo "$best_time"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }
verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo "within ${2}x" || echo "OVER ${2}x"; }

list_with_kelvador() { "$tool" "$(win "$work/a.bin")" "$(win "$work/$1")" >"$work/listing.txt"; }
list_with_cmp() { cmp -l "$work/a.bin" "$work/$1" >"$work/cmp.txt" || true; }

report_listing() {
  local name=$1 target=$2
  local k c
  k=$(best list_with_kelvador "$name")
  c=$(best list_with_cmp "$name")
  printf '%-38s kelvador %6.2fs  cmp -l %6.2fs  ratio %5sx  %s\n' \
    "listing $name" "$k" "$c" "$(ratio "$k" "$c")" "${target:+$(verdict "$(ratio "$k" "$c")" "$target")}"
}

report_listing sparse.bin 1.5
report_listing stride.bin 5
report_listing scattered.bin ""

apply_with_kelvador() {
  cp "$work/a.bin" "$work/patched.bin"
  local start end
  start=$(date +%s.%N)
  "$tool" "$(win "$work/patched.bin")" "$(win "$work/edits.txt")" /P >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
apply_with_xxd() {
  cp "$work/a.bin" "$work/copy.bin"
  local start end
  start=$(date +%s.%N)
  xxd -r "$work/edits.xxd" "$work/copy.bin"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
k=""; x=""
for _ in 1 2 3; do
  t=$(apply_with_kelvador); if [ -z "$k" ] || [ "$(echo "$t < $k" | bc -l)" = 1 ]; then k=$t; fi
  t=$(apply_with_xxd); if [ -z "$x" ] || [ "$(echo "$t < $x" | bc -l)" = 1 ]; then x=$t; fi
done
cmp -s "$work/patched.bin" "$work/copy.bin" || { echo "applied patch differs from xxd -r's result"; exit 1; }
printf '%-38s kelvador %6.2fs  xxd -r %6.2fs  ratio %5sx  %s\n' \
  "apply 1,000,000 edits" "$k" "$x" "$(ratio "$k" "$x")" "$(verdict "$(ratio "$k" "$x")" 1.5)"

head -c $((16 * 1024 * 1024)) "$work/a.bin" >"$work/small-a.bin"
head -c $((16 * 1024 * 1024)) "$work/stride.bin" >"$work/small-b.bin"
peak() { /usr/bin/time -f %M "$tool" "$(win "$1")" "$(win "$2")" 2>&1 >/dev/null | tail -1; }
printf '%-38s 256 MiB %s KiB, 16 MiB %s KiB\n' "listing peak memory" \
  "$(peak "$work/a.bin" "$work/stride.bin")" "$(peak "$work/small-a.bin" "$work/small-b.bin")"
