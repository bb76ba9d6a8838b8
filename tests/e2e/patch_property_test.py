"""A listing is a patch: for random pairs of files the listing turns the first
file into the second over their common length; a second /P finds it already
in place, edit by edit; /P /R gives the first back, and a second /P /R finds
nothing to reverse. Every step ends with status 0. The listing itself is checked
against the runs that cmp -l reports for the same pair, and the tool script
run by kelvador-lua, without the tool's native helpers, gives the same bytes.
Beside random pairs, the shapes of the benchmark at a small size, and runs
placed on and across the edges of the blocks the listing reads."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder, IN_PLACE, NOTHING_TO_REVERSE, PATCHED, REVERSED, counted, run, windows_name  # noqa: E402
import listing_proof  # noqa: E402

SCRIPT_RUNNER = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
BLOCK = 131072  # what the listing reads of each file at a time


def runs_from_cmp(one, two):
    """(offset, bytes of one, bytes of two) for every run, from cmp -l."""
    listing = subprocess.run(["cmp", "-l", one, two], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.decode()
    runs = []
    for line in listing.splitlines():
        position, first, second = line.split()
        offset = int(position) - 1
        if runs and runs[-1][0] + len(runs[-1][1]) == offset:
            runs[-1][1].append(int(first, 8))
            runs[-1][2].append(int(second, 8))
        else:
            runs.append((offset, [int(first, 8)], [int(second, 8)]))
    return runs


def expected_listing(one, two, size_one, size_two):
    text = "\nComparing files:\n  %s\n  %s\n" % (windows_name(one), windows_name(two))
    text += listing_proof.MARKER.decode()
    for offset, first, second in runs_from_cmp(one, two):
        hex_one, hex_two = bytes(first).hex().upper(), bytes(second).hex().upper()
        separator = " " if len(hex_one) <= 64 else "\n          "
        text += "%08X: %s%s%s\n" % (offset, hex_one, separator, hex_two)
    difference = size_one - size_two
    names = ("1", "2") if difference >= 0 else ("2", "1")
    if difference:
        text += "File %s is longer than File %s by %d byte%s.\n" % (
            names[0], names[1], abs(difference), "" if abs(difference) == 1 else "s")
    return text.encode() + listing_proof.end_line(one, two)


def make_pair(rng):
    size = rng.choice([1, 2, 33, 100, 4096, 40000, 70000])
    one = bytearray(rng.randbytes(size))
    two = bytearray(one)
    for _ in range(rng.randint(0, 12)):
        kind = rng.choice(["anywhere", "start", "end", "32", "33", "split"])
        length = {"32": 32, "33": 33}.get(kind, rng.randint(1, 40))
        start = {"start": 0, "end": max(0, size - length)}.get(kind, rng.randrange(size))
        for k in range(start, min(size, start + length)):
            two[k] ^= rng.randint(1, 255)
        if kind == "split" and start + 1 < size:
            two[start + 1] = one[start + 1]  # runs separated by one equal byte
    resize = rng.choice([0, 0, -1, 1, -5, 7])
    if resize > 0:
        two += rng.randbytes(resize)
    elif resize < 0 and len(two) > -resize:
        del two[resize:]
    return bytes(one), bytes(two)


def changed(data, rng, places):
    two = bytearray(data)
    for k in places:
        two[k] ^= rng.randint(1, 255)
    return bytes(two)


def shaped_pairs(rng):
    """The benchmark's shapes, and runs on and across the edges of blocks."""
    size = 2 * BLOCK + 40000
    one = rng.randbytes(size)
    sparse = [start + k for start in rng.sample(range(size - 8), 20) for k in range(rng.randint(1, 8))]
    edges = [*range(BLOCK - 12, BLOCK + 28),            # 12 bytes, then 28 more: 40 in all
             *range(BLOCK - 22, BLOCK - 14),            # a run just before that one
             *range(2 * BLOCK - 1, 2 * BLOCK + 1),      # two bytes across the second edge
             *range(2 * BLOCK + 2, 2 * BLOCK + 40)]     # from just after it, 38 bytes
    ends_on_edge = [*range(BLOCK - 40, BLOCK), 2 * BLOCK]  # ends with the first block
    return [
        (one, changed(one, rng, range(99, size, 100))),
        (one, changed(one, rng, rng.sample(range(size), size // 100))),
        (one, changed(one, rng, sparse)),
        (one, changed(one, rng, edges)),
        (one, changed(one, rng, ends_on_edge)),
        (one, changed(one, rng, range(100000, 2 * BLOCK + 10000))),   # longer than a block
        (one, changed(one, rng, range(size))[:size - 3]),              # one run to the end
        (one[:BLOCK + 5], changed(one, rng, range(BLOCK - 5, size))),  # ends past an edge
    ]


def run_script(*words):
    """The tool script through kelvador-lua: (status, output bytes)."""
    result = subprocess.run([*SCRIPT_RUNNER, *words], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return result.returncode, result.stdout


def main():
    rng = random.Random(1212)
    folder = Folder()
    failures = 0
    pairs = [make_pair(rng) for _ in range(60)] + shaped_pairs(rng)
    for case, (one_data, two_data) in enumerate(pairs):
        one, two = folder.file("one.bin", one_data), folder.file("two.bin", two_data)
        listing = folder.file("listing.txt")
        status, output = run(windows_name(one), windows_name(two))
        problems = []
        if status != 0 or output != expected_listing(one, two, len(one_data), len(two_data)):
            problems.append("listing differs from cmp -l's runs")
        if run_script(windows_name(one), windows_name(two)) != (status, listing_proof.without_hashes(output)):
            problems.append("the tool script without the native helpers lists otherwise")
        with open(listing, "wb") as out:
            out.write(output)
        common = min(len(one_data), len(two_data))
        edits = sum(1 for line in output.split(b"\n") if line[8:10] == b": ")

        status, message = run(windows_name(one), windows_name(listing), "/P")
        patched = folder.read("one.bin")
        if edits == 0:
            if message != b"\nNo useable data in patch file!\n" or patched != one_data:
                problems.append("a listing without runs is no patch")
        else:
            size = sum(1 for k in range(common) if one_data[k] != two_data[k])
            if message != counted(edits, size, PATCHED) or status != 0 or patched[:common] != two_data[:common] \
                    or patched[common:] != one_data[common:]:
                problems.append("patch did not give the second file")
            status, message = run(windows_name(one), windows_name(listing), "/P")
            if message != IN_PLACE or status != 0 or folder.read("one.bin") != patched:
                problems.append("second patch not found in place in one line")
            status, message = run(windows_name(one), windows_name(listing), "/P", "/R")
            if message != counted(edits, size, REVERSED) or status != 0 or folder.read("one.bin") != one_data:
                problems.append("reversal did not give the first file back")
            status, message = run(windows_name(one), windows_name(listing), "/P", "/R")
            if message != NOTHING_TO_REVERSE or status != 0 or folder.read("one.bin") != one_data:
                problems.append("second reversal did not find the first file")
        if folder.read("two.bin") != two_data:
            problems.append("the second file changed")
        for problem in problems:
            failures += 1
            print("FAIL case %d (%d and %d bytes): %s" % (case, len(one_data), len(two_data), problem))
    folder.cleanup()
    if failures:
        sys.exit(1)
    print("all checks passed")


main()
