"""The map of the differences (/M), with output redirected: 80 by 24, plain
marks. Fixed layouts are compared with their text as written out; random
pairs (runs across the blocks the tool reads, sizes that differ, every mark)
and a sparse 5 GiB pair with a model of the map. The tool script run by
kelvador-lua, without the native helpers, writes the same bytes."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder, PATCHED, counted, run  # noqa: E402

SCRIPT_RUNNER = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
failures = []


def check(name, got, expected):
    if got != expected:
        failures.append(name)
        print("%s: got\n%s\nexpected\n%s" % (name, got.decode(errors="replace"),
                                             expected.decode(errors="replace")), file=sys.stderr)


def differing_offsets(one, two):
    return [k for k in range(min(len(one), len(two))) if one[k] != two[k]]


def expected_map(path_one, path_two, size_one, size_two, differing):
    """The map as a model: `differing` holds the sorted offsets of every byte
    that differs over the common length."""
    common, length = min(size_one, size_two), max(size_one, size_two)
    digits = max(8, len("%X" % (length - 1)))
    marks = 79 - digits - 2
    marks -= marks % 16
    rows = 24 - 8
    cell = 1
    while cell * marks * rows < length:
        cell *= 2
    counts = {}
    for offset in differing:
        counts[offset // cell] = counts.get(offset // cell, 0) + 1

    def size_text(count):
        return "1 byte" if count == 1 else "%d bytes" % count

    lines = ["", "Mapping files:", "  %s (%s)" % (path_one, size_text(size_one)),
             "  %s (%s)" % (path_two, size_text(size_two))]
    units = ["bytes", "KiB", "MiB", "GiB"]
    unit, amount = 0, cell
    while amount >= 1024:
        unit, amount = unit + 1, amount // 1024
    legend = "Each mark %s:  . same  - some  + half or more  # all" % (
        size_text(cell) if unit == 0 else "%d %s" % (amount, units[unit]))
    if size_one != size_two:
        legend += "  ~ only in File %d" % (2 if size_one < size_two else 1)
    lines.append(legend)
    row_bytes = cell * marks
    for row in range((length + row_bytes - 1) // row_bytes):
        line = "%0*X: " % (digits, row * row_bytes)
        for k in range(row * marks, min((row + 1) * marks, (length + cell - 1) // cell)):
            in_common = min(k * cell + cell, length, common) - k * cell
            count = counts.get(k, 0)
            if in_common <= 0:
                line += "~"
            elif count == 0:
                line += "."
            elif count == in_common:
                line += "#"
            elif 2 * count >= in_common:
                line += "+"
            else:
                line += "-"
        lines.append(line)
    if not differing:
        lines.append("No byte differs.")
    else:
        runs = 1 + sum(1 for a, b in zip(differing, differing[1:]) if b != a + 1)
        first, last = differing[0], differing[-1]
        where = (" at offset %08X" % first if first == last else
                 " from offset %08X to %08X" % (first, last))
        lines.append("%s differ%s, in %s%s." % (size_text(len(differing)),
                                                "s" if len(differing) == 1 else "",
                                                "1 run" if runs == 1 else "%d runs" % runs, where))
    if size_one != size_two:
        longer, shorter = (1, 2) if size_one > size_two else (2, 1)
        difference = abs(size_one - size_two)
        lines.append("File %d is longer than File %d by %d byte%s." %
                     (longer, shorter, difference, "" if difference == 1 else "s"))
    return ("\n".join(lines) + "\n").encode()


def both_roads(name, path_one, path_two, expected, script_road=True):
    """The executable and the script road give `expected`, status 0."""
    status, output = run(path_one, path_two, "/M")
    check(name, output, expected)
    if status != 0:
        failures.append("%s: status %d" % (name, status))
    if not script_road:
        return
    script = subprocess.run(SCRIPT_RUNNER + [path_one, path_two, "/m"], stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=600)
    check(name + " (script road)", script.stdout, expected)


folder = Folder()
try:
    one, two = folder.file("one.bin"), folder.file("two.bin")

    # Fixed layouts of 4 KiB (a mark of 4 bytes, 16 rows of 64): the map as
    # it must read, whole.
    def rows(*marks):
        return "".join("%08X: %s\n" % (k * 256, m) for k, m in enumerate(marks))

    legend = "Each mark 4 bytes:  . same  - some  + half or more  # all%s\n"
    same_rows = ["." * 64] * 16
    base = bytes(range(256)) * 16
    layouts = [
        ("one run at the start", b"\xff\xfe\xfd" + base[3:], 4096,
         ["+" + "." * 63] + same_rows[1:],
         "3 bytes differ, in 1 run from offset 00000000 to 00000002.\n"),
        ("one run at the end", base[:-5] + bytes(5), 4096,
         same_rows[:15] + ["." * 62 + "-#"],
         "5 bytes differ, in 1 run from offset 00000FFB to 00000FFF.\n"),
        ("everywhere", bytes(b ^ 0x80 for b in base), 4096,
         ["#" * 64] * 16, "4096 bytes differ, in 1 run from offset 00000000 to 00000FFF.\n"),
        ("nothing", base, 4096, same_rows, "No byte differs.\n"),
        ("one byte", base[:1000] + b"\x00" + base[1001:], 4096,
         same_rows[:3] + ["." * 58 + "-" + "." * 5] + same_rows[4:],
         "1 byte differs, in 1 run at offset 000003E8.\n"),
    ]
    for name, data, size_two, marks, totals in layouts:
        folder.file("one.bin", base)
        folder.file("two.bin", data)
        expected = "\nMapping files:\n  %s (4096 bytes)\n  %s (%d bytes)\n" % (one, two, size_two)
        expected += legend % "" + rows(*marks) + totals
        both_roads(name, one, two, expected.encode())
        if expected.encode() != expected_map(one, two, 4096, size_two,
                                             differing_offsets(base, data)):
            failures.append(name + ": the model disagrees with the text")

    # Sizes that differ: the part past the shorter file has its own mark, and
    # the length line follows the totals.
    folder.file("one.bin", base)
    folder.file("two.bin", base + b"tail" * 300)
    expected = ("\nMapping files:\n  %s (4096 bytes)\n  %s (5296 bytes)\n" % (one, two) +
                "Each mark 8 bytes:  . same  - some  + half or more  # all  ~ only in File 2\n" +
                "".join("%08X: %s\n" % (k * 512, "." * 64) for k in range(8)) +
                "00001000: " + "~" * 64 + "\n00001200: " + "~" * 64 + "\n00001400: " + "~" * 22 + "\n" +
                "No byte differs.\nFile 2 is longer than File 1 by 1200 bytes.\n")
    both_roads("second longer", one, two, expected.encode())

    # A patch: the map of a file and its patched copy shows the edits' places.
    folder.file("one.bin", base)
    folder.file("two.bin", base)
    patch = folder.file("fix.txt", b"00000010: 1011 4142\n00000800: 00 FF\n00000FFC: FCFDFEFF 00000000\n")
    status, output = run(two, patch, "/P")
    if (status, output) != (0, counted(3, 7, PATCHED)):
        failures.append("patch: %d %r" % (status, output))
    marks = ["...." + "+" + "." * 59] + same_rows[1:8] + ["-" + "." * 63] + same_rows[9:15] + \
        ["." * 63 + "#"]
    expected = ("\nMapping files:\n  %s (4096 bytes)\n  %s (4096 bytes)\n" % (one, two) +
                legend % "" + rows(*marks) +
                "7 bytes differ, in 3 runs from offset 00000010 to 00000FFF.\n")
    both_roads("a patch's edits", one, two, expected.encode())

    # Random pairs against the model: runs across the 128 KiB blocks, sizes
    # of one byte to a few hundred KiB, first or second file longer.
    generator = random.Random(29)
    for case in range(12):
        size_one = generator.choice([1, 7, 4096, 70000, 262144, 300001])
        size_two = size_one if case % 3 else generator.randrange(1, 2 * size_one + 2)
        data_one = bytearray(generator.randbytes(size_one))
        data_two = bytearray(data_one[:size_two]) + generator.randbytes(max(0, size_two - size_one))
        common = min(size_one, size_two)
        for _ in range(generator.randrange(0, 40)):
            start = generator.randrange(common)
            for k in range(start, min(common, start + generator.choice([1, 2, 33, 5000, 140000]))):
                data_two[k] ^= generator.randrange(1, 256)
        if case == 5 and common > 131080:
            for k in range(131060, 131080):  # a run across the first block's end
                data_two[k] ^= 1
        folder.file("one.bin", bytes(data_one))
        folder.file("two.bin", bytes(data_two))
        both_roads("random pair %d" % case, one, two,
                   expected_map(one, two, size_one, size_two, differing_offsets(data_one, data_two)))

    # Refusals: a word after /M, the same file twice.
    method = b"\n Method: "
    for name, words, start in [
        ("a word after /M", [one, two, "/M", "/R"],
         b"\nThe word \"/R\" is not a switch of /M! A map takes no further word.\n" + method),
        ("the same file twice", [one, one, "-m"], b"\nBoth names are the same file!\n"),
    ]:
        result = subprocess.run([os.environ["KELVADOR"], *words], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        if result.returncode != 2 or not result.stdout.startswith(start):
            failures.append("%s: %d %r" % (name, result.returncode, result.stdout))

    # A sparse 5 GiB pair: offsets of nine digits, holes passed unread.
    big_one, big_two = folder.file("big1.img"), folder.file("big2.img")
    size = 5 << 30
    differing = []
    with open(big_one, "wb") as a, open(big_two, "wb") as b:
        for offset, length in [(0, 3), (1 << 32, 2), (size - 4096 * 3 - 1, 4100), (size - 1, 1)]:
            a.seek(offset)
            a.write(b"\x01" * length)
            b.seek(offset)
            b.write(b"\x02" * length)
            differing.extend(range(offset, offset + length))
        a.truncate(size)
        b.truncate(size)
    both_roads("sparse 5 GiB", big_one, big_two,
               expected_map(big_one, big_two, size, size, sorted(set(differing))), script_road=False)
finally:
    folder.cleanup()

if failures:
    print("FAILED: " + ", ".join(failures), file=sys.stderr)
    sys.exit(1)
