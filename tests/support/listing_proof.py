"""The marker line and the end line of a listing of two files, computed here
from the files themselves, by the rules the README gives: the runs of
differing bytes, their checksum (FNV-1a over 64 bits, for each run its
offset as a little-endian-free 64-bit word, its first file's bytes, its
second file's bytes, its length as a word) and each file's XXH3-128 as
Debian's `xxhsum -H2` prints it, for the longer of two sizes also over the
common length.

As a program: listing_proof.py ONE TWO [--no-hash] prints the end line."""
import os
import re
import subprocess
import sys

MARKER = b"Kelvador listing: an end line after the edits counts and sums them.\n"
START, PRIME, MASK = 0xCBF29CE484222325, 0x100000001B3, (1 << 64) - 1


def runs_of(one, two):
    """(offset, bytes of one, bytes of two) for every run of differing bytes."""
    runs, start = [], None
    for k in range(min(len(one), len(two)) + 1):
        differs = k < len(one) and k < len(two) and one[k] != two[k]
        if differs and start is None:
            start = k
        elif not differs and start is not None:
            runs.append((start, one[start:k], two[start:k]))
            start = None
    return runs


def edit_sum(edits):
    total = START
    for offset, old, new in edits:
        total = ((total ^ offset) * PRIME) & MASK
        for byte in old + new:
            total = ((total ^ byte) * PRIME) & MASK
        total = ((total ^ len(old)) * PRIME) & MASK
    return total


def xxh128(path):
    result = subprocess.run(["xxhsum", "-H2", path], capture_output=True, check=True)
    return result.stdout.split()[0].decode()


def noun(count, word):
    return "%d %s%s" % (count, word, "" if count == 1 else "s")


def end_line(path_one, path_two, hashes=True, edits=None):
    """The end line of the listing of the two files (with `hashes`, the
    files' hashes too); `edits` stands for their runs when they are known,
    and the files are then not read but by xxhsum."""
    if edits is None:
        edits = runs_of(open(path_one, "rb").read(), open(path_two, "rb").read())
    line = "End of listing: %s; edit checksum %016X" % (noun(len(edits), "edit"), edit_sum(edits))
    common = min(os.path.getsize(path_one), os.path.getsize(path_two))
    for k, path in enumerate((path_one, path_two), 1):
        size = os.path.getsize(path)
        line += "; file %d is %s" % (k, noun(size, "byte"))
        if hashes:
            line += " with xxh128 " + xxh128(path)
            if size > common:  # the longer file's hash over the common length too
                line += ", the first %s with xxh128 %s" % (noun(common, "byte"), prefix_xxh128(path, common))
    return (line + ".\n").encode()


def prefix_xxh128(path, count):
    with open(path, "rb") as source:
        head = source.read(count)
    result = subprocess.run(["xxhsum", "-H2", "-"], input=head, capture_output=True, check=True)
    return result.stdout.split()[0].decode()


def without_hashes(listing):
    """The listing with the files' hashes taken out of its end line, as the
    tool script writes it without the native helpers."""
    listing = re.sub(rb", the first \d+ bytes? with xxh128 [0-9a-f]{32}", b"", listing)
    return re.sub(rb" with xxh128 [0-9a-f]{32}", b"", listing)


if __name__ == "__main__":
    sys.stdout.buffer.write(end_line(sys.argv[1], sys.argv[2], "--no-hash" not in sys.argv))
