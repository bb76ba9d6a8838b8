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

finish
