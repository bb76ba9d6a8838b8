# The listing through the Windows build under Wine gives the bytes and exit
# statuses of the Linux build on what the listing's native helpers and blocks
# meet: runs on and across the edges of the blocks it reads, a run longer
# than a block, the benchmark's dense shapes, and the source file named again
# by a link; and the listing with text on the first two, the map on two more.
source "$(dirname "$0")/differential.sh"

FIXTURES="$WORK/fixtures"
mkdir -p "$FIXTURES"
python3 - "$FIXTURES" <<'PY'
import os, random, sys
folder = sys.argv[1]
rng = random.Random(14)
BLOCK = 131072
size = 2 * BLOCK + 40000
one = rng.randbytes(size)

def write(name, places, data=one):
    two = bytearray(data)
    for k in places:
        two[k] ^= rng.randint(1, 255)
    open(os.path.join(folder, name), "wb").write(two)

open(os.path.join(folder, "one.bin"), "wb").write(one)
write("edges.bin", [*range(BLOCK - 12, BLOCK + 28), *range(BLOCK - 40, BLOCK - 14),
                    *range(2 * BLOCK - 1, 2 * BLOCK + 1), *range(2 * BLOCK + 2, 2 * BLOCK + 40)])
write("long.bin", range(100000, 2 * BLOCK + 10000))
write("stride.bin", range(99, size, 100))
write("scattered.bin", rng.sample(range(size), size // 100))
PY

lay_out() {
  cp "$FIXTURES"/*.bin .
  ln one.bin link.bin
}

cases=(
  "runs on and across block edges|$(w one.bin)|$(w edges.bin)"
  "a run longer than a block|$(w one.bin)|$(w long.bin)"
  "one byte in every hundred|$(w one.bin)|$(w stride.bin)"
  "one byte in a hundred at random|$(w scattered.bin)|$(w one.bin)"
  "the source again by a link|$(w one.bin)|$(w link.bin)"
  "with text, runs on and across block edges|$(w one.bin)|$(w edges.bin)|/T"
  "with text, a run longer than a block|$(w one.bin)|$(w long.bin)|-t"
  "a map, runs on and across block edges|$(w one.bin)|$(w edges.bin)|/M"
  "a map, one byte in a hundred at random|$(w scattered.bin)|$(w one.bin)|-m"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  both "${fields[0]}" tool "${fields[@]:1}"
done

# A listing written by one build is a patch for the other: whole, it turns a
# copy of the first file into the second, and its end line (the runs' count
# and checksum, the files' sizes and hashes) is the same on both builds; cut
# after its first runs, the other build refuses it and writes nothing.
reset_case
z() { printf 'Z:%s' "$CASE/$1" | tr / '\\'; }
(cd "$CASE" && "$KELVADOR" one.bin stride.bin >by-linux.txt &&
  "$WINE" "$KELVADOR_WIN" "$(z one.bin)" "$(z stride.bin)" >by-windows.txt) </dev/null 2>/dev/null ||
  fail "round trip: a listing failed"
[ "$(tail -n 1 "$CASE/by-linux.txt")" = "$(tail -n 1 "$CASE/by-windows.txt" | tr -d '\r')" ] ||
  fail "round trip: the end lines differ: $(tail -n 1 "$CASE/by-windows.txt")"
head -n 30 "$CASE/by-linux.txt" >"$CASE/cut-linux.txt"
head -n 30 "$CASE/by-windows.txt" >"$CASE/cut-windows.txt"
on_purpose='A listing changed on purpose is read as a hand-written patch once its marker line\nand its end line are removed.\n'
cut_short='\nThe listing is cut short! Its end line is missing: edits after the cut are missing too.\n'
cp "$CASE/one.bin" "$CASE/app.bin"
run "$WINE" "$KELVADOR_WIN" "$(z app.bin)" "$(z cut-linux.txt)" /P
expect_status "round trip: Linux listing cut, read by Windows" 2
grep -q "cut short" "$WORK/out" || fail "round trip: Linux listing cut, read by Windows: $(head -c 200 "$WORK/out")"
run "$KELVADOR" "$CASE/app.bin" "$CASE/cut-windows.txt" /P
expect_output "round trip: Windows listing cut, read by Linux" "$cut_short$(sed -n 30p "$CASE/cut-windows.txt" |
  tr -d '\r' | sed 's/^/At line 30: "/; s/$/"/')\\n$on_purpose"
expect_status "round trip: Windows listing cut, read by Linux" 2
cmp -s "$CASE/app.bin" "$CASE/one.bin" || fail "round trip: a cut listing changed the file"
run "$WINE" "$KELVADOR_WIN" "$(z app.bin)" "$(z by-linux.txt)" /P
expect_status "round trip: Linux listing read by Windows" 0
cmp -s "$CASE/app.bin" "$CASE/stride.bin" || fail "round trip: Windows did not patch by the Linux listing"
cp "$CASE/one.bin" "$CASE/app.bin"
run "$KELVADOR" "$CASE/app.bin" "$CASE/by-windows.txt" /P
expect_status "round trip: Windows listing read by Linux" 0
cmp -s "$CASE/app.bin" "$CASE/stride.bin" || fail "round trip: Linux did not patch by the Windows listing"

# A listing whose reader leaves early ends at once, quietly, with the status
# a shell shows for the Linux build killed by the closed pipe (141) on both
# builds. The pair differs in every other byte of 4 MiB: to the end, the
# listing would run on for two million lines.
python3 - "$WORK" <<'PY'
import os, sys
size = 4 << 20
open(os.path.join(sys.argv[1], "zeros.bin"), "wb").write(bytes(size))
open(os.path.join(sys.argv[1], "odd.bin"), "wb").write(b"\x01\x00" * (size // 2))
PY
for build in linux windows; do
  if [ "$build" = linux ]; then
    "$KELVADOR" "C:$WORK/zeros.bin" "C:$WORK/odd.bin" 2>"$WORK/pipe.err" | head -c 10 >/dev/null
  else
    "$WINE" "$KELVADOR_WIN" "Z:$WORK/zeros.bin" "Z:$WORK/odd.bin" 2>"$WORK/pipe.err" | head -c 10 >/dev/null
  fi
  status=${PIPESTATUS[0]}
  [ "$status" = 141 ] || fail "closed pipe ($build): status $status, expected 141"
  [ ! -s "$WORK/pipe.err" ] || fail "closed pipe ($build): standard error '$(cat "$WORK/pipe.err")'"
done

finish
