#!/usr/bin/env python3
"""Times Kelvador against its peers on the files of make_files.py.

    measure.py BUILD-FOLDER WORK-FOLDER

Each case runs Kelvador and its peer in turns (BENCH_ROUNDS rounds, 5 unless
set, two fewer for the applies) with their output written to files, and
prints the medians of both
wall-clock times, their ratio against the case's target, the ratio of the
processor times (user and system) for comparison on a busy machine, and
Kelvador's peak memory; the map of each listed pair against the listing.
Every output is checked: listings against the runs
that cmp -l reports (or, for the unrelated pair, that the bench found by
itself), patched files against what xxd -r made. A difference ends the bench
with status 1.
"""
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

from common import MARKER, body

build, work = sys.argv[1], sys.argv[2]
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))
TOOL = os.path.join(build, "kelvador")
MIB = 1 << 20
failures = []


def path(name):
    return os.path.join(work, name)


def win(name):
    """The tool's name for a file of the work folder: drive C: is the root."""
    return "C:" + path(name).replace("/", "\\")


class Run:
    def __init__(self, wall, cpu, peak, status, digest):
        self.wall, self.cpu, self.peak, self.status, self.digest = wall, cpu, peak, status, digest


def timed(argv, output, prepare=None):
    """Runs a program with standard output to a file: wall and processor
    seconds, peak memory in bytes, exit status and the output's digest. The
    peak comes from /usr/bin/time, a small process: a child forked from this
    one would count this process's memory as its own."""
    if prepare:
        prepare()
    memory = path("peak.txt")
    with open(path(output), "wb") as out:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", memory, *argv],
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        _, wait_status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(wait_status)
    with open(memory) as peak:
        kib = int(peak.read().split()[-1])
    with open(path(output), "rb") as produced:
        digest = hashlib.file_digest(produced, "md5").hexdigest()
    return Run(wall, usage.ru_utime + usage.ru_stime, kib * 1024, process.returncode, digest)


def alternate(kelvador, peer, rounds=ROUNDS):
    """Both programs in turns; the lists of their runs."""
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(kelvador())
        theirs.append(peer())
    return ours, theirs


def report(name, peer_name, ours, theirs, target, memory_limit=None):
    wall_k = statistics.median(r.wall for r in ours)
    wall_p = statistics.median(r.wall for r in theirs)
    cpu_k = statistics.median(r.cpu for r in ours)
    cpu_p = statistics.median(r.cpu for r in theirs)
    peak = max(r.peak for r in ours)
    ratio = wall_k / wall_p
    verdict = "--" if target is None else ("met" if ratio <= target else "MISSED")
    line = "%-32s kelvador %6.2fs  %-6s %6.2fs  ratio %5.2f x (cpu %5.2f x)  target %-7s %-6s peak %5.0f MiB" % (
        name, wall_k, peer_name, wall_p, ratio, cpu_k / cpu_p,
        "--" if target is None else "%.1f x" % target, verdict, peak / MIB)
    if memory_limit is not None:
        line += "  (at most %.0f MiB: %s)" % (memory_limit / MIB, "met" if peak <= memory_limit else "MISSED")
    print(line, flush=True)
    if any(r.status != 0 for r in ours):
        failures.append("%s: Kelvador's exit status %s" % (name, sorted({r.status for r in ours})))
    if len({r.digest for r in ours}) != 1:
        failures.append("%s: Kelvador's output changed from one run to the next" % name)


def heading(first, second):
    return b"\nComparing files:\n  %s\n  %s\n%s" % (win(first).encode(), win(second).encode(), MARKER)


def listing_from_cmp(output):
    """The listing's lines for the runs in cmp -l's output."""
    lines = []
    start, first, second = -1, bytearray(), bytearray()

    def close():
        if first:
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
    return "".join(lines).encode()


def read(name):
    with open(path(name), "rb") as source:
        return source.read()


def listing_case(name, second, target):
    ours, theirs = alternate(
        lambda: timed([TOOL, win("a.bin"), win(second)], "kelvador-listing.txt"),
        lambda: timed(["cmp", "-l", path("a.bin"), path(second)], "cmp-listing.txt"))
    report(name, "cmp -l", ours, theirs, target)
    expected = heading("a.bin", second) + listing_from_cmp("cmp-listing.txt")
    if body(read("kelvador-listing.txt")) != expected:
        failures.append("%s: the listing differs from cmp -l's runs" % name)


def map_case(name, second):
    """The map of the pair against its listing: at most 1.2 x its time. Its
    totals line counts the bytes that cmp -l lists."""
    ours, theirs = alternate(
        lambda: timed([TOOL, win("a.bin"), win(second), "/M"], "kelvador-map.txt"),
        lambda: timed([TOOL, win("a.bin"), win(second)], "kelvador-listing.txt"))
    report(name, "list", ours, theirs, 1.2)
    with open(path("cmp-listing.txt"), "rb") as listing:
        differing = sum(1 for _ in listing)
    if ("\n%d bytes differ, in " % differing).encode() not in read("kelvador-map.txt"):
        failures.append("%s: the map's totals do not count the %d bytes that differ" % (name, differing))


def copy(source, target):
    return lambda: shutil.copyfile(path(source), path(target))


def same_files(one, two):
    return subprocess.run(["cmp", "-s", path(one), path(two)]).returncode == 0


def apply_case(name, original, patch, xxd_patch, target, rounds):
    limit = 2 * os.path.getsize(path(patch)) + 64 * MIB
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(timed([TOOL, win("patched.bin"), win(patch), "/P"], "kelvador-apply.txt",
                          copy(original, "patched.bin")))
        theirs.append(timed(["xxd", "-r", path(xxd_patch), path("xxd.bin")], "xxd-apply.txt",
                            copy(original, "xxd.bin")))
        if not same_files("patched.bin", "xxd.bin"):
            failures.append("%s: the patched file differs from xxd -r's" % name)
    report(name, "xxd -r", ours, theirs, target, limit)


print("Kelvador %s against its peers, medians of %d alternating runs; files in %s" % (TOOL, ROUNDS, work),
      flush=True)
listing_case("listing, 1,000 short runs", "sparse.bin", 0.6)
map_case("map, 1,000 short runs", "sparse.bin")
listing_case("listing, 1 byte in every 100", "stride.bin", 1.5)
map_case("map, 1 byte in every 100", "stride.bin")
listing_case("listing, 1 % at random places", "scattered.bin", 2.0)
map_case("map, 1 % at random places", "scattered.bin")
apply_case("apply 1,000,000 one-byte edits", "a.bin", "edits.txt", "edits.xxd", 0.5, max(2, ROUNDS - 2))

# The listing of two unrelated files is the patch: checked against the runs
# found by make_files.py, then applied.
made = timed([TOOL, win("u1.bin"), win("u2.bin")], "u-listing.txt")
if made.status != 0 or body(read("u-listing.txt")) != heading("u1.bin", "u2.bin") + read("u-runs.txt"):
    failures.append("listing of the unrelated files: differs from the runs of their bytes")
apply_case("apply the unrelated files' listing", "u1.bin", "u-listing.txt", "u2.xxd", None,
           max(2, ROUNDS // 2))
if not same_files("patched.bin", "u2.bin"):
    failures.append("apply the unrelated files' listing: the result is not the second file")

if failures:
    print("\nBENCH FAILED: an output differs", file=sys.stderr)
    for failure in failures:
        print("  " + failure, file=sys.stderr)
    sys.exit(1)
print("every output checked: the same as the peers'")
