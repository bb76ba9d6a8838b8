"""Patches larger than the pieces the reader takes from the file (the
script's 1 MiB, then the host's quarter of that, so both end at 2 MiB), with
text of every kind placed so that a piece ends at each of its bytes: the
executable, whose host reads a listing's plain edits on past the script's
text, and the script road, which reads them with the engine, write the same
output and leave the same file, and both agree with a model of the reader
written from the README's rules (tests/support/patch_model.py): the same
edits, or the same refusing line with the same line number."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder  # noqa: E402
import patch_model  # noqa: E402

ROADS = {"executable": [os.environ["KELVADOR"]],
         "script road": [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]}
MIB = 1 << 20
TARGET_SIZE = 4096

# Text that a piece's end must not change: edits the host reads, edits it
# leaves to the script, refusals (which say on what line they stand), and
# comment text.
PROBES = [
    b"00000123: 41 42",
    b"00000124: 4142 4344  a remark after the data",
    b"00000125: 41424344\n          45464748",
    b" \t 00000126:\t41 \t 42",
    b"00000127: \"P\" \"p\"",
    b"00000128: 41 4G",
    b"00000129: 414 42",
    b"0000012A: 4142 43",
    b"FFFFFF00: 00 11",
    b"100000010: 50 70",
    b"0000000000000010: 50 70",
    b"000040C: 07 06",
    b"00000410:F0 EF",
    b"0000012B: 41",
    b"0000012C: 41 42:",
    b"Note: 1,2,3 and 00000010: 41 42 inside a remark",
    b"00000020: 5\x000 70",
    b"\xef\xbb\xbf00000021: 41 42",
    b"",
    # Runs longer than the host carries from one read to the next, except
    # inside an edit's digits: blanks inside an edit, a remark, an offset.
    b"00000131: 41" + b" \r\n\t" * 40000 + b"42",
    b"00000132: 41 42 " + b"a long remark " * 10000,
    b"0" * 200000 + b"133: 41 42",
]
LINE_ENDS = [b"\n", b"\r\n", b"\r"]


def long_line(rng, target):
    """A valid edit of 1,024 bytes, as a listing writes a long run."""
    offset = rng.randrange(TARGET_SIZE - 1024)
    return b"%08X: %s\n          %s" % (offset, target[offset:offset + 1024].hex().upper().encode(),
                                        rng.randbytes(1024).hex().upper().encode())


def short_line(rng, target, lead=b""):
    offset = rng.randrange(TARGET_SIZE)
    return lead + b"%08X: %02X %02X" % (offset, target[offset], rng.randrange(256))


def patch_with_probe(rng, target, probe, at, line_end, refused_after):
    """A patch whose probe line begins at byte `at` of the file."""
    lines, size = [], 0
    while at - size > 5000:
        line = long_line(rng, target) + line_end
        lines.append(line)
        size += len(line)
    # Short lines up to the probe, the last with the blanks that make it end there.
    while at - size >= 2 * (15 + len(line_end)):
        line = short_line(rng, target) + line_end
        lines.append(line)
        size += len(line)
    gap = at - size - 15 - len(line_end)
    lines.append(short_line(rng, target, b" " * gap) + line_end)
    lines.append(probe + line_end)
    lines += [short_line(rng, target) + line_end for _ in range(rng.randrange(1, 40))]
    if refused_after:
        lines.append(b"FFFFFF00: 00 11" + line_end)
    return b"".join(lines)


def through_roads(folder, target, patch, expected_file=None):
    """Each road's status, output and file after forcing `patch` onto a copy
    of `target`; both must agree. Returns the executable's."""
    patch_path = folder.file("patch.txt", patch)
    results = {}
    for road, words in ROADS.items():
        target_path = folder.file("target.bin", target)
        done = subprocess.run(words + [target_path, patch_path, "/P", "/F"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        results[road] = (done.returncode, done.stdout, done.stderr, folder.read("target.bin"))
        folder.remove_undo()
    assert results["executable"] == results["script road"], (
        [(r[0], r[1][-300:], r[2][-300:]) for r in results.values()], patch[-300:])
    return results["executable"]


def check_against_model(folder, target, patch, case):
    status, output, _, after = through_roads(folder, target, patch)
    model = patch_model.read_patch(patch, TARGET_SIZE)
    if isinstance(model, bytes):
        assert status == 2 and model in output and after == target, (case, model, output[-300:])
    else:
        assert status == 0 and after == patch_model.apply_edits(target, model), (case, output[-300:])


def main():
    rng = random.Random(20261213)
    target = rng.randbytes(TARGET_SIZE)
    folder = Folder()
    cases = 0
    # Each probe with a piece's end just before it, at its start and at
    # bytes inside and after it, mostly at the end of the script's first
    # piece (1 MiB), else where the host has read on once (2 MiB), with each
    # kind of line end.
    for probe in PROBES:
        inside = rng.sample(range(1, len(probe) + 4), min(6, len(probe) + 3))
        for shift in [-1, 0] + inside:
            boundary = MIB if rng.random() < 0.75 else 2 * MIB
            line_end = rng.choice(LINE_ENDS)
            patch = patch_with_probe(rng, target, probe, boundary - shift, line_end, rng.random() < 0.5)
            check_against_model(folder, target, patch, (probe, shift, boundary, line_end))
            cases += 1
    # A line end split by a piece's end: CR LF with CR the piece's last byte.
    for boundary in (MIB, 2 * MIB, 3 * MIB):
        patch = patch_with_probe(rng, target, b"00000130: 41 42", boundary - 17, b"\r\n", True)
        check_against_model(folder, target, patch, ("CR LF", boundary))
        cases += 1

    # An edit longer than the host carries from one piece to the next (its
    # 4.5 MiB of old and new bytes take 18 MiB of text): the script reads it.
    big_target = rng.randbytes(5 * MIB)
    old = big_target[4096:4096 + 9 * MIB // 2]
    new = rng.randbytes(len(old))
    head = b"".join(b"%08X: %02X %02X\n" % (k, big_target[k], k % 256) for k in range(0, 30000))
    patch = head + b"00001000: %s\n          %s\n00000001: %02X 00\nFFFFFFFF: 00 11\n" % (
        old.hex().encode(), new.hex().encode(), big_target[1])
    status, output, _, after = through_roads(folder, big_target, patch)
    assert status == 2 and b"Patch edit data goes past end of file!\nAt line 30004: " in output, output[-300:]
    assert after == big_target
    patch = patch[:patch.rindex(b"FFFFFFFF")]
    status, output, _, after = through_roads(folder, big_target, patch)
    expected = bytearray(big_target)
    for k in range(30000):
        expected[k] = k % 256
    expected[4096:4096 + len(new)] = new
    expected[1] = 0
    assert status == 0 and after == bytes(expected), output[-300:]
    folder.cleanup()
    print("%d patches with a piece's end inside each probe, and a long edit: both roads agree" % cases)


main()
