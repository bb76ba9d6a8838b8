#!/usr/bin/env python3
"""A redirected listing through the Windows build under Wine against the
Linux build (not a test).

    wine_listing.py LINUX-BUILD-FOLDER WINDOWS-BUILD-FOLDER [WORK-FOLDER]

Pairs of files whose listing has 262,144, 1,048,576 and 2,097,152 lines
(every other byte differs, so every run is one byte) are listed by both
builds in turns (BENCH_ROUNDS rounds, 5 unless set), standard output to a
file; the bench prints the medians of their wall-clock times (the fastest
run in brackets, as the machine may be busy) and the ratio of the medians,
against the target of 3 x, and the time Wine takes to start the program (the
Windows build listing two files of two bytes, in turns with the others).
Wine runs in the Windows build's test prefix (WINDOWS-BUILD-FOLDER/
wine-prefix), started and stopped by the Wine tests' prefix.sh, and a few
first runs bring it up before any is timed. The two listings must be the
same bytes, the files' names in the heading aside (Wine shows the Linux root
as Z:, the Linux build takes C: for it); a difference ends the bench with
status 1.
"""
import os
import statistics
import subprocess
import sys
import time

linux_build, windows_build = sys.argv[1], sys.argv[2]
work = sys.argv[3] if len(sys.argv) > 3 else os.path.join(windows_build, "bench-listing")
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))
TARGET = 3.0
LINES = (262144, 1048576, 2097152)
here = os.path.dirname(os.path.abspath(__file__))
work = os.path.abspath(work)
os.makedirs(work, exist_ok=True)

TOOL = os.path.join(os.path.abspath(linux_build), "kelvador")
TOOL_WIN = os.path.join(os.path.abspath(windows_build), "kelvador.exe")
WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
environment = dict(os.environ, WINEPREFIX=os.path.join(os.path.abspath(windows_build), "wine-prefix"),
                   KELVADOR_WIN=TOOL_WIN, WINEDEBUG="-all")
PREFIX = ["bash", os.path.join(here, "..", "tests", "wine", "prefix.sh")]


def path(name):
    return os.path.join(work, name)


def drive_name(drive, name):
    return drive + ":" + path(name).replace("/", "\\")


def make_pair(lines):
    """Two files of 2 x `lines` bytes that differ in every other byte."""
    first, second = path("a%d.bin" % lines), path("b%d.bin" % lines)
    if os.path.exists(second) and os.path.getsize(second) == 2 * lines:
        return
    with open(first, "wb") as out:
        out.write(bytes(2 * lines))
    with open(second, "wb") as out:
        out.write(b"\1\0" * lines)


def timed(argv, output):
    """Wall-clock seconds of one run with standard output to a file."""
    with open(path(output), "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                       env=environment)
        return time.perf_counter() - start


def read(name):
    with open(path(name), "rb") as produced:
        return produced.read()


failures = []
for lines in LINES:
    make_pair(lines)
make_pair(1)
subprocess.run(PREFIX + ["start"], env=environment, check=True, stdout=subprocess.DEVNULL)


def listing(build, drive, lines, output):
    tool = [TOOL] if build == "linux" else [WINE, TOOL_WIN]
    return timed(tool + [drive_name(drive, "a%d.bin" % lines), drive_name(drive, "b%d.bin" % lines)],
                 output)


try:
    # The first runs after the prefix's start are slower.
    for _ in range(3):
        listing("windows", "Z", 1, "windows.txt")
    # Wine's start: a listing of one line, in turns with the others.
    alone = []
    for lines in LINES:
        linux, windows = [], []
        for _ in range(ROUNDS):
            alone.append(listing("windows", "Z", 1, "windows.txt"))
            linux.append(listing("linux", "C", lines, "linux.txt"))
            windows.append(listing("windows", "Z", lines, "windows.txt"))
        wall_l, wall_w = statistics.median(linux), statistics.median(windows)
        ratio = wall_w / wall_l
        print("listing of %9s lines  linux %5.2fs (%5.2fs)  windows %5.2fs (%5.2fs)  ratio %5.2f x  "
              "target %.1f x %s" % (format(lines, ","), wall_l, min(linux), wall_w, min(windows), ratio,
                                    TARGET, "met" if ratio <= TARGET else "MISSED"), flush=True)
        expected = read("linux.txt").replace(drive_name("C", "").encode(), drive_name("Z", "").encode())
        if read("windows.txt") != expected:
            failures.append("%s lines: the Windows build's listing differs from the Linux build's"
                            % format(lines, ","))
        elif not expected.startswith(b"\nComparing files:\n") or \
                ("End of listing: %d edits;" % lines).encode() not in expected:
            failures.append("%s lines: the listing is not the one expected" % format(lines, ","))
    print("Wine starting the Windows build (a listing of one line): %.2fs (%.2fs)"
          % (statistics.median(alone), min(alone)))
finally:
    subprocess.run(PREFIX + ["stop"], env=environment, stdout=subprocess.DEVNULL)

for failure in failures:
    print("FAILED: " + failure)
sys.exit(1 if failures else 0)
