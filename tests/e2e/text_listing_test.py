"""The listing with text (/T): for random pairs of files it is the plain
listing with two spaces, the first file's run as text, a space and the second
file's run as text after each run's new data; applied with /P it turns the
first file into the second over their common length, as the plain listing
does. The tool script run by kelvador-lua, without the native helpers, writes
the same bytes. Pairs include runs of 32 and 33 bytes, runs across the blocks
the listing reads, every byte value, and sparse files whose offsets take more
than eight digits."""
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder, PATCHED, counted, run, windows_name  # noqa: E402
import listing_proof  # noqa: E402

SCRIPT_RUNNER = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
BLOCK = 131072  # what the listing reads of each file at a time


def as_text(data):
    return bytes(b if 32 <= b <= 126 else ord(".") for b in data)


def expected_listing(name_one, name_two, one, two, with_text):
    text = b"\nComparing files:\n  %s\n  %s\n" % (name_one.encode(), name_two.encode())
    text += listing_proof.MARKER
    for offset, first, second in listing_proof.runs_of(one, two):
        hex_one, hex_two = first.hex().upper().encode(), second.hex().upper().encode()
        separator = b" " if len(first) <= 32 else b"\n          "
        tail = b"  " + as_text(first) + b" " + as_text(second) if with_text else b""
        text += b"%08X: %s%s%s%s\n" % (offset, hex_one, separator, hex_two, tail)
    difference = len(one) - len(two)
    if difference:
        names = (b"1", b"2") if difference > 0 else (b"2", b"1")
        text += b"File %s is longer than File %s by %d byte%s.\n" % (
            names[0], names[1], abs(difference), b"" if abs(difference) == 1 else b"s")
    return text + listing_proof.end_line(unix_name(name_one), unix_name(name_two))


def unix_name(name):
    return name[2:].replace("\\", "/")


def without_text(listing):
    """The listing with the text after each run's new data taken away."""
    return re.sub(rb"^((?:[0-9A-F]{8,}: [0-9A-F]+ | {10})[0-9A-F]+)  [ -~]* [ -~]*$", rb"\1",
                  listing, flags=re.M)


def some_bytes(rng, count):
    """Mostly printable bytes, with every other kind among them."""
    return bytes(rng.randrange(32, 127) if rng.random() < 0.7 else rng.randrange(256)
                 for _ in range(count))


def make_pair(rng):
    size = rng.choice([1, 2, 33, 100, 4096, 40000])
    one = bytearray(some_bytes(rng, size))
    two = bytearray(one)
    for _ in range(rng.randint(0, 12)):
        length = rng.choice([1, 2, 31, 32, 33, 34, rng.randint(1, 80)])
        start = rng.randrange(size)
        for k in range(start, min(size, start + length)):
            two[k] = rng.choice([b for b in some_bytes(rng, 4) if b != one[k]] or [one[k] ^ 0xFF])
    two += some_bytes(rng, rng.choice([0, 0, 1, 5]))
    return bytes(one), bytes(two)


def edge_pair(rng):
    """Runs that reach the end of a block, cross it, and outgrow it."""
    size = 2 * BLOCK + 100
    one = some_bytes(rng, size)
    two = bytearray(one)
    places = [*range(BLOCK - 12, BLOCK + 28), *range(2 * BLOCK - 40, 2 * BLOCK + 60), *range(50, 60)]
    for k in places:
        two[k] ^= rng.randint(1, 255)
    return one, bytes(two)


def main():
    rng = random.Random(2020)
    folder = Folder()
    failures = []
    pairs = [make_pair(rng) for _ in range(40)]
    pairs += [edge_pair(rng), (bytes(range(256)), bytes(reversed(range(256))))]
    for case, (one_data, two_data) in enumerate(pairs):
        one, two = folder.file("one.bin", one_data), folder.file("two.bin", two_data)
        listing = folder.file("listing.txt")
        words = (windows_name(one), windows_name(two))
        status, output = run(*words, "/T")
        want = expected_listing(*words, one_data, two_data, True)
        if status != 0 or output != want:
            failures.append("case %d: the listing with text differs" % case)
        plain = run(*words)[1]
        if plain != expected_listing(*words, one_data, two_data, False) or without_text(output) != plain:
            failures.append("case %d: without its text it is not the plain listing" % case)
        result = subprocess.run([*SCRIPT_RUNNER, *words, "/T"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        if (result.returncode, result.stdout) != (status, listing_proof.without_hashes(output)):
            failures.append("case %d: the tool script without the native helpers writes otherwise" % case)
        with open(listing, "wb") as out:
            out.write(output)
        if listing_proof.runs_of(one_data, two_data):
            status, message = run(windows_name(one), windows_name(listing), "/P")
            common = min(len(one_data), len(two_data))
            patched = folder.read("one.bin")
            runs = listing_proof.runs_of(one_data, two_data)
            want = counted(len(runs), sum(len(run[1]) for run in runs), PATCHED)
            if (status, message) != (0, want) or patched[:common] != two_data[:common] \
                    or patched[common:] != one_data[common:]:
                failures.append("case %d: the listing with text did not patch the first file "
                                "into the second (%d, %r)" % (case, status, message[:200]))

    # Every spelling of the switch; another word with a T, or any word after
    # it, is no listing.
    one, two = folder.file("one.bin", b"A\x00C"), folder.file("two.bin", b"a\tC")
    want = expected_listing(windows_name(one), windows_name(two), b"A\x00C", b"a\tC", True)
    for switch in ("/T", "-T", "/t", "-t"):
        if run(windows_name(one), windows_name(two), switch) != (0, want):
            failures.append("%s: not the listing with text" % switch)
    for words in (["/TX"], ["/Text"], ["T"], ["/T", "/R"], ["-t", ""]):
        status, output = run(windows_name(one), windows_name(two), *words)
        if status != 2 or b"Comparing" in output:
            failures.append("%s: taken for a listing (%d)" % (" ".join(words), status))
    status, output = run(windows_name(one), windows_name(two), "/T", "/F")
    if not output.startswith(b'\nThe word "/F" is not a switch of /T! A listing with text takes no further word.\n'):
        failures.append("a word after /T: %r" % output)

    # Sparse files past 4 GiB: the holes are passed, the offsets take nine digits.
    big = 0x100000010
    one, two = folder.file("big1.bin"), folder.file("big2.bin")
    for path, data in ((one, b"Kelvador"), (two, b"Kelvad\x01r")):
        with open(path, "wb") as out:
            out.truncate(big + 64)
            out.seek(big)
            out.write(data)
    status, output = run(windows_name(one), windows_name(two), "-t")
    end = listing_proof.end_line(one, two, edits=[(big + 6, b"o", b"\x01")])
    if (status, output.split(b"\n", 4)[4]) != (0, listing_proof.MARKER + b"100000016: 6F 01  o .\n" + end):
        failures.append("sparse files: %d %r" % (status, output[-200:]))
    folder.cleanup()

    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print("all checks passed")


main()
