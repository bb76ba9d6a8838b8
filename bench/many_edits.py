#!/usr/bin/env python3
"""Memory of patches of many small edits (not a test):

    many_edits.py BUILD-FOLDER WORK-FOLDER

For 1, 3 and 10 million one-byte edits, every other byte of a file of zeros
in a random order, checks (/C) and applies (/P) the patch and prints the
time and the peak memory of each against the bound that the README states:
twice the patch file's size plus 64 MiB. Fails when a run's memory passes
the bound, when its status is not 0 or when the patched file is wrong.
"""
import os
import random
import sys

from common import timed_run

build, work = sys.argv[1], sys.argv[2]
TOOL = os.path.join(build, "kelvador")
MIB = 1 << 20
failures = []


def path(name):
    return os.path.join(work, name)


def timed(argv):
    """Wall seconds, peak memory in bytes and exit status of one run."""
    return timed_run(argv, path("peak.txt"))


def make_patch(count):
    name = path(f"edits-{count}.txt")
    if not os.path.exists(name):
        order = list(range(count))
        random.Random(count).shuffle(order)
        with open(name + ".part", "w") as out:
            out.write("A patch of one-byte edits in a random order\n")
            out.writelines(f"{2 * i:08X}: 00 {1 + i % 255:02X}\n" for i in order)
        os.replace(name + ".part", name)
    return name


print(f"{'edits':>12} {'switch':>6} {'seconds':>8} {'peak MiB':>9} {'bound MiB':>10}")
for count in (1_000_000, 3_000_000, 10_000_000):
    patch = make_patch(count)
    bound = 2 * os.path.getsize(patch) + 64 * MIB
    target = path("zeros.bin")
    for switch in ("/C", "/P"):
        with open(target, "wb") as out:  # written, not sparse: the bench is about memory
            out.write(bytes(2 * count))
        seconds, peak, status = timed([TOOL, target, patch, switch])
        print(f"{count:>12,} {switch:>6} {seconds:>8.2f} {peak / MIB:>9.1f} {bound / MIB:>10.1f}")
        if status != 0:
            failures.append(f"{count} edits {switch}: status {status}")
        if peak > bound:
            failures.append(f"{count} edits {switch}: {peak / MIB:.1f} MiB, bound {bound / MIB:.1f}")
    with open(target, "rb") as patched:
        data = patched.read()
    if data[1::2] != bytes(2 * count)[1::2] or any(
            data[2 * i] != 1 + i % 255 for i in range(0, count, 9973)):
        failures.append(f"{count} edits: the patched file is wrong")
    os.remove(target)

# The same million edits into a sparse file of zeros, where every piece near
# a hole goes out as a positioned write: once quadratic in the pieces of a
# window, now as many writes as pieces.
target = path("zeros.bin")
with open(target, "wb") as out:
    out.truncate(2_000_000)
seconds, peak, status = timed([TOOL, target, make_patch(1_000_000), "/P"])
print(f"{'1,000,000':>12} {'/P':>6} {seconds:>8.2f} {peak / MIB:>9.1f}  (into a sparse file)")
if status != 0:
    failures.append(f"sparse: status {status}")
os.remove(target)

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
