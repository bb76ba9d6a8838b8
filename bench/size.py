#!/usr/bin/env python3
"""Kelvador at size against its peers (not a test):

  listing a sparse 8 GiB pair, 1,000 runs spread over it    against cmp -l   (target 0.6 x)
  its map (/M)                                              against its listing (1.2 x)
  applying that listing to a sparse copy                    against xxd -r + sync --data (1 x)
  applying the listing of two unrelated 32 MiB files        against xxd -r + sync --data (0.7 x)
  reading and checking it without its proof lines (/C)      1 GB/s of patch text

Kelvador reports a patch only once its bytes are on the disk, so its peer
is xxd -r writing the same bytes followed by sync --data on its output. Each
case runs both in turns (BENCH_ROUNDS rounds, 3 unless set) and prints the
medians of both wall-clock times, their ratio, and Kelvador's peak memory
(a patch's limit: twice the patch file plus 64 MiB). Every output is
checked: the listing against cmp -l's runs, each patched file against
xxd -r's and against the second file. A difference ends the bench with
status 1.

    size.py BUILD-FOLDER WORK-FOLDER
"""
import os
import random
import statistics
import subprocess
import sys
import time

from common import MARKER, body

build, work = sys.argv[1], os.path.abspath(sys.argv[2])  # the listing names files by absolute names
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "3"))
TOOL = os.path.join(build, "kelvador")
MIB = 1 << 20
GIB = 1 << 30
SIZE = 8 * GIB
UNRELATED = 32 * MIB
failures = []
os.makedirs(work, exist_ok=True)


def path(name):
    return os.path.join(work, name)


def timed(argv, output, prepare=None):
    """Runs the commands of `argv` (a list of argument lists, one after the
    other) with standard output to a file: wall seconds, Kelvador's peak
    memory in bytes (of the first command), the exit statuses."""
    if prepare:
        prepare()
    memory = path("peak.txt")
    statuses = []
    with open(path(output), "wb") as out:
        start = time.perf_counter()
        for k, command in enumerate(argv):
            if k == 0:
                command = ["/usr/bin/time", "-f", "%M", "-o", memory, *command]
            statuses.append(subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=subprocess.DEVNULL).returncode)
        wall = time.perf_counter() - start
    with open(memory) as peak:
        kib = int(peak.read().split()[-1])
    return wall, kib * 1024, statuses


def report(name, peer, ours, theirs, target, memory_limit=None):
    wall_k = statistics.median(r[0] for r in ours)
    wall_p = statistics.median(r[0] for r in theirs)
    peak = max(r[1] for r in ours)
    ratio = wall_k / wall_p
    line = "%-40s kelvador %7.2fs  %-22s %7.2fs  ratio %5.2f x  target %.1f x %-6s peak %5.0f MiB" % (
        name, wall_k, peer, wall_p, ratio, target, "met" if ratio <= target else "MISSED", peak / MIB)
    if memory_limit is not None:
        line += "  (at most %.0f MiB: %s)" % (memory_limit / MIB, "met" if peak <= memory_limit else "MISSED")
    print(line, flush=True)
    for r in ours:
        if any(status != 0 for status in r[2]):
            failures.append("%s: exit statuses %s" % (name, r[2]))


def sparse_copy(source, target):
    return lambda: subprocess.run(["cp", "--sparse=always", path(source), path(target)], check=True)


def same_files(one, two):
    return subprocess.run(["cmp", "-s", path(one), path(two)]).returncode == 0


def make_files():
    """a.bin: 8 GiB, holes but for 1,000 blocks of 64 KiB of random bytes
    spread over it; b.bin: a.bin with a run of 1 to 8 bytes changed in each
    block. u1.bin, u2.bin: unrelated random bytes."""
    rng = random.Random(20261213)
    blocks = sorted(rng.sample(range(SIZE // (64 * 1024)), 1000))
    for name in ("a.bin", "b.bin"):
        with open(path(name), "wb") as out:
            out.truncate(SIZE)
    with open(path("a.bin"), "r+b") as a, open(path("b.bin"), "r+b") as b:
        for block in blocks:
            offset = block * 64 * 1024
            data = bytearray(rng.randbytes(64 * 1024))
            a.seek(offset)
            a.write(data)
            start = rng.randrange(64 * 1024 - 8)
            for k in range(rng.randint(1, 8)):
                data[start + k] ^= 0xA5
            b.seek(offset)
            b.write(data)
    for name in ("u1.bin", "u2.bin"):
        with open(path(name), "wb") as out:
            out.write(rng.randbytes(UNRELATED))


def xxd_patch(second, runs, name):
    """The new bytes of the runs of a listing, as xxd -r reads them."""
    with open(path(second), "rb") as source, open(path(name), "w") as out:
        for offset, length in runs:
            source.seek(offset)
            data = source.read(length)
            for k in range(0, length, 16):
                out.write("%08x: %s\n" % (offset + k, data[k:k + 16].hex()))


def runs_of_cmp(output):
    """The runs (offset, length) that cmp -l reports, and the listing lines."""
    runs, lines = [], []
    start, first, second = -1, bytearray(), bytearray()

    def close():
        if first:
            runs.append((start, len(first)))
            separator = " " if len(first) <= 32 else "\n          "
            lines.append("%08X: %s%s%s\n" % (start, first.hex().upper(), separator, second.hex().upper()))

    with open(path(output), "rb") as listing:
        for line in listing:
            position, one, two = line.split()
            offset = int(position) - 1
            if offset != start + len(first):
                close()
                start, first, second = offset, bytearray(), bytearray()
            first.append(int(one, 8))
            second.append(int(two, 8))
    close()
    return runs, "".join(lines).encode()


def runs_of_bytes(one, two):
    """The runs and listing lines of two byte strings of one length, found
    from the zero bytes of their exclusive or, the places where they agree."""
    agree = (int.from_bytes(one, "little") ^ int.from_bytes(two, "little")).to_bytes(len(one), "little")
    runs, lines, start = [], [], 0
    while start < len(one):
        stop = agree.find(b"\0", start)
        if stop < 0:
            stop = len(one)
        if stop > start:
            runs.append((start, stop - start))
            separator = " " if stop - start <= 32 else "\n          "
            lines.append("%08X: %s%s%s\n" % (start, one[start:stop].hex().upper(), separator,
                                            two[start:stop].hex().upper()))
        start = stop + 1
    return runs, "".join(lines).encode()


def read(name):
    with open(path(name), "rb") as source:
        return source.read()


def heading(first, second):
    return b"\nComparing files:\n  %s\n  %s\n%s" % (path(first).encode(), path(second).encode(), MARKER)


def apply_case(name, original, second, patch, xxd, target):
    limit = 2 * os.path.getsize(path(patch)) + 64 * MIB
    ours, theirs = [], []
    for _ in range(ROUNDS):
        ours.append(timed([[TOOL, path("patched.bin"), path(patch), "/P"]], "kelvador-apply.txt",
                          sparse_copy(original, "patched.bin")))
        theirs.append(timed([["xxd", "-r", path(xxd), path("xxd.bin")], ["sync", "--data", path("xxd.bin")]],
                            "xxd-apply.txt", sparse_copy(original, "xxd.bin")))
        if not same_files("patched.bin", "xxd.bin"):
            failures.append("%s: the patched file differs from xxd -r's" % name)
    report(name, "xxd -r + sync --data", ours, theirs, target, limit)
    if os.path.getsize(path(second)) == os.path.getsize(path(original)) and not same_files("patched.bin", second):
        failures.append("%s: the patched file is not the second file" % name)
    return ours


if not os.path.exists(path("stamp")):
    print("creating the files in %s ..." % work, flush=True)
    make_files()
    open(path("stamp"), "w").close()
print("Kelvador %s at size, medians of %d alternating runs; files in %s" % (TOOL, ROUNDS, work), flush=True)

# The sparse pair: the listing against cmp -l, checked against its runs.
ours, theirs = [], []
for _ in range(ROUNDS):
    ours.append(timed([[TOOL, path("a.bin"), path("b.bin")]], "kelvador-listing.txt"))
    theirs.append(timed([["cmp", "-l", path("a.bin"), path("b.bin")]], "cmp-listing.txt"))
for r in theirs:
    r[2][0] = 0 if r[2][0] == 1 else r[2][0]  # cmp's status 1 says the files differ
report("listing, sparse 8 GiB pair, 1,000 runs", "cmp -l", ours, theirs, 0.6)

# Its map against its listing; the totals count the bytes that cmp -l lists.
maps, listings = [], []
for _ in range(ROUNDS):
    maps.append(timed([[TOOL, path("a.bin"), path("b.bin"), "/M"]], "kelvador-map.txt"))
    listings.append(timed([[TOOL, path("a.bin"), path("b.bin")]], "kelvador-listing.txt"))
report("map, sparse 8 GiB pair", "listing", maps, listings, 1.2)
with open(path("cmp-listing.txt"), "rb") as cmp_output:
    differing = sum(1 for _ in cmp_output)
if ("\n%d bytes differ, in " % differing).encode() not in read("kelvador-map.txt"):
    failures.append("map, sparse 8 GiB pair: the totals do not count the %d bytes that differ" % differing)
runs, lines = runs_of_cmp("cmp-listing.txt")
if body(read("kelvador-listing.txt")) != heading("a.bin", "b.bin") + lines:
    failures.append("sparse listing: differs from cmp -l's runs")
beyond = sum(1 for offset, _ in runs if offset >= 4 * GIB)
print("  %d runs, %d of them beyond 4 GiB" % (len(runs), beyond), flush=True)
xxd_patch("b.bin", runs, "sparse.xxd")
apply_case("apply it to a sparse copy", "a.bin", "b.bin", "kelvador-listing.txt", "sparse.xxd", 1.0)
blocks = os.stat(path("patched.bin")).st_blocks * 512
print("  the patched copy holds %.1f MiB on the disk" % (blocks / MIB), flush=True)

# The unrelated pair: its listing is the patch.
runs, lines = runs_of_bytes(read("u1.bin"), read("u2.bin"))
made = timed([[TOOL, path("u1.bin"), path("u2.bin")]], "u-listing.txt")
if body(read("u-listing.txt")) != heading("u1.bin", "u2.bin") + lines:
    failures.append("unrelated listing: differs from cmp -l's runs")
xxd_patch("u2.bin", runs, "u.xxd")
print("  the unrelated pair's listing: %.0f MiB, %d runs" % (os.path.getsize(path("u-listing.txt")) / MIB,
                                                            len(runs)), flush=True)
apply_case("apply the unrelated 32 MiB pair's listing", "u1.bin", "u2.bin", "u-listing.txt", "u.xxd", 0.7)

# The reader alone, nearly: /C of the listing without its marker and end
# line (which would have it hash the file) reads the whole listing and then
# only the edits' old bytes from a file in the page cache. Its time over the
# listing's size bounds the reader's speed from below.
with open(path("u-listing.txt"), "rb") as listing, open(path("u-plain.txt"), "wb") as plain:
    for line in listing:
        if not (line.startswith(MARKER.strip()) or line.startswith(b"End of listing:")):
            plain.write(line)
checks = [timed([[TOOL, path("u1.bin"), path("u-plain.txt"), "/C"]], "kelvador-check.txt")
          for _ in range(ROUNDS)]
check_wall = statistics.median(r[0] for r in checks)
rate = os.path.getsize(path("u-plain.txt")) / check_wall / 1e9
print("%-40s kelvador %7.2fs  %.2f GB/s of patch text  target 1.0 GB/s %-6s peak %5.0f MiB" % (
    "read and check it without its proof lines", check_wall, rate, "met" if rate >= 1.0 else "MISSED",
    max(r[1] for r in checks) / MIB), flush=True)
if any(r[2] != [0] for r in checks):
    failures.append("/C of the unrelated listing: exit statuses %s" % [r[2] for r in checks])

if failures:
    print("\nBENCH FAILED: an output differs", file=sys.stderr)
    for failure in failures:
        print("  " + failure, file=sys.stderr)
    sys.exit(1)
print("every output checked: the same as the peers'")
