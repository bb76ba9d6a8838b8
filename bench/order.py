#!/usr/bin/env python3
"""The cost of a patch's order and of hostile patch text (not a test):

    order.py BUILD-FOLDER WORK-FOLDER

Applies the benchmark's 1,000,000 one-byte edits (edits.txt, made by
make_files.py) to a copy of a.bin as they stand, in file order, and the same
edits in a random order (edits-random.txt, made here), in alternating runs,
and prints the medians of time and the peak memory of each, with the ratios
of random to file order (the target: at most 1.5 for both) and the memory
bound (twice the patch's size plus 64 MiB). Then the hostile single lines: a
100 MB line holding an offset of 100 million digits (a valid edit, its
leading zeros and all), the same line with digits that lie beyond any file,
a line of 100 MB of blanks before an edit, and before an edit that is
refused (whose refusal names its line), and an edit whose parts stand 100 MB
apart, each against the bound.
Fails when a patched file differs from the sorted patch's result, or when an
exit status is wrong.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys

from common import timed_run

build, work = sys.argv[1], sys.argv[2]
ROUNDS = max(2, int(os.environ.get("BENCH_ROUNDS", "5")) - 2)
TOOL = os.path.join(build, "kelvador")
MIB = 1 << 20
failures = []


def path(name):
    return os.path.join(work, name)


def timed(argv):
    """Wall seconds, peak memory in bytes and exit status of one run."""
    return timed_run(argv, path("peak.txt"))


def make(name, writer):
    if not os.path.exists(path(name)):
        temporary = path(name + ".part")
        with open(temporary, "w") as out:
            writer(out)
        os.replace(temporary, path(name))


def shuffled(out):
    with open(path("edits.txt")) as source:
        lines = source.readlines()
    random.Random(1717).shuffle(lines)
    out.writelines(lines)


def bound(patch):
    return 2 * os.path.getsize(path(patch)) + 64 * MIB


def apply(patch):
    # The copy's dirty pages go to the disk before the run, so that neither
    # order pays for flushing them (nor for the copy of the other's result).
    shutil.copyfile(path("a.bin"), path("order.bin"))
    os.sync()
    return timed([TOOL, path("order.bin"), path(patch), "/P"])


make("edits-random.txt", shuffled)
sorted_runs, random_runs = [], []
for _ in range(ROUNDS):
    sorted_runs.append(apply("edits.txt"))
    shutil.copyfile(path("order.bin"), path("order-sorted.bin"))
    random_runs.append(apply("edits-random.txt"))
    if subprocess.run(["cmp", "-s", path("order.bin"), path("order-sorted.bin")]).returncode != 0:
        failures.append("the random order's result differs from the file order's")
for name, runs in (("file order", sorted_runs), ("random order", random_runs)):
    if any(status != 0 for _, _, status in runs):
        failures.append("%s: exit status %s" % (name, sorted({status for _, _, status in runs})))
limit = bound("edits.txt")
wall_s = statistics.median(w for w, _, _ in sorted_runs)
wall_r = statistics.median(w for w, _, _ in random_runs)
peak_s = max(p for _, p, _ in sorted_runs)
peak_r = max(p for _, p, _ in random_runs)
print("Patch order, 1,000,000 one-byte edits on 256 MiB, medians of %d alternating runs" % ROUNDS)
print("  file order    %6.2f s  peak %5.0f MiB" % (wall_s, peak_s / MIB))
print("  random order  %6.2f s  peak %5.0f MiB" % (wall_r, peak_r / MIB))
print("  ratio random / file order: time %.2f x, memory %.2f x (target 1.5 x: %s); bound %.0f MiB: %s"
      % (wall_r / wall_s, peak_r / peak_s,
         "met" if wall_r / wall_s <= 1.5 and peak_r / peak_s <= 1.5 else "MISSED",
         limit / MIB, "met" if max(peak_s, peak_r) <= limit else "MISSED"), flush=True)

# Hostile single lines of 100 MB, applied to a small file.
LINE = 100_000_000
make("hostile-offset.txt", lambda out: out.write("0" * (LINE - 1) + "1: 00 41\n"))
make("hostile-beyond.txt", lambda out: out.write("1" * LINE + ": 00 41\n"))
make("hostile-blanks.txt", lambda out: out.write("x\n" + " " * LINE + "00000001: 00 41\n"))
# Refused after the blanks: the line that says where costs no more.
make("hostile-refused.txt", lambda out: out.write("x\n" + " " * LINE + "00000001: 0000 41\n"))
# An edit whose parts stand 100 MB apart: blanks after its colon, line breaks
# between its old and new data.
make("hostile-spaced.txt", lambda out: out.write("00000001:" + " " * (LINE // 2) + "00" +
                                                  "\r\n" * (LINE // 4) + "41\n"))
print("Hostile single lines of 100 MB")
for patch, want in (("hostile-offset.txt", 0), ("hostile-beyond.txt", 2), ("hostile-blanks.txt", 0),
                    ("hostile-refused.txt", 2), ("hostile-spaced.txt", 0)):
    with open(path("small.bin"), "wb") as out:
        out.write(bytes(4096))
    wall, peak, status = timed([TOOL, path("small.bin"), path(patch), "/P"])
    limit = bound(patch)
    print("  %-20s %6.2f s  peak %5.0f MiB  (at most %.0f MiB: %s)"
          % (patch, wall, peak / MIB, limit / MIB, "met" if peak <= limit else "MISSED"), flush=True)
    if status != want:
        failures.append("%s: exit status %d, expected %d" % (patch, status, want))

if failures:
    print("\nBENCH FAILED", file=sys.stderr)
    for failure in failures:
        print("  " + failure, file=sys.stderr)
    sys.exit(1)
