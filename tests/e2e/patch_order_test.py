"""Edits in any order, overlapping or not: the file ends as applying the
edits one after the other in patch order leaves it (where edits overlap, the
later edit's bytes remain), whatever order the writes go out in. A second /P
finds the patch in place, /P /R gives the original back, a second /P /R finds
nothing to reverse; a refused patch lists its mismatches in the patch's
order, with the bytes the patch expects where edits overlap. The tool and
the tool script run by kelvador-lua, without the native helpers, agree, on
both write roads (a few edits and many)."""
import os
import random
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import (IN_PLACE, NOTHING_TO_REVERSE, PATCHED, REFUSED, REVERSED, counted,  # noqa: E402
                             Folder, windows_name)
import patch_model  # noqa: E402
import subprocess  # noqa: E402

SCRIPT_RUNNER = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
TOOL = [os.environ["KELVADOR"]]


def run(program, *words):
    result = subprocess.run(program + list(words), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return result.returncode, result.stdout, result.stderr


def make_patch(rng, original, count, overlap):
    """Edits at random places, in random order; with `overlap`, many of them
    over others. Old bytes are the file's, so the check passes."""
    size = len(original)
    edits = []
    for _ in range(count):
        if overlap and edits and rng.random() < 0.5:
            base, old, _ = rng.choice(edits)
            offset = max(0, min(size - 1, base + rng.randrange(-8, len(old) + 1)))
        else:
            offset = rng.randrange(size)
        length = min(rng.randint(1, 24), size - offset)
        edits.append((offset, original[offset:offset + length], rng.randbytes(length)))
    return edits


def make_spread_patch(rng, original):
    """Edits in a large file, in random order: dense clusters (some edits
    over others) far apart, and lone edits more than a read block apart, so
    that the check reads both ways and the writes go through mapped windows
    and windows of a few pieces alike."""
    size = len(original)
    spots = []
    for cluster in range(3):
        base = rng.randrange(size - 65536)
        spots += [base + rng.randrange(65536) for _ in range(40)]
    spots += [k * (size // 30) + rng.randrange(1000) for k in range(30)]
    spots.append(size - 3)  # the file's last bytes
    edits = []
    for offset in spots:
        length = min(rng.randint(1, 24), size - offset)
        edits.append((offset, original[offset:offset + length], rng.randbytes(length)))
    rng.shuffle(edits)
    return edits


def applied(data, edits, index):
    data = bytearray(data)
    for edit in edits:
        data[edit[0]:edit[0] + len(edit[1])] = edit[index]
    return bytes(data)


def main():
    rng = random.Random(1717)
    folder = Folder()
    failures = []
    cases = [("hello", b"hello world 0123", [(5, b" w", b"!x"), (4, b"o ", b"O\"")])]
    for count in (12, 3000):
        original = rng.randbytes(200000)
        cases.append(("%d unsorted edits" % count, original, make_patch(rng, original, count, False)))
        cases.append(("%d overlapping edits" % count, original, make_patch(rng, original, count, True)))
    original = rng.randbytes(24 << 20)
    cases.append(("edits spread over 24 MiB", original, make_spread_patch(rng, original)))
    for name, original, edits in cases:
        text = b"".join(b"%08X: %s %s\r\n" % (o, old.hex().encode(), new.hex().encode())
                        for o, old, new in edits)
        patch = folder.file("fix.txt", text)
        patched = applied(original, edits, 2)
        # What /R leaves: the old bytes laid in patch order, which agree
        # wherever edits overlap since they are the file's.
        if applied(patched, edits, 1) != original:
            failures.append("%s: the model does not restore the original" % name)
        # Found in place: the closing line alone, whatever the order.
        again = IN_PLACE
        reversed_again = NOTHING_TO_REVERSE
        size = sum(len(new) for _, _, new in edits)
        steps = [((), counted(len(edits), size, PATCHED), patched), ((), again, patched),
                 (("/R",), counted(len(edits), size, REVERSED), original), (("/R",), reversed_again, original)]
        for program, label in ((TOOL, "tool"), (SCRIPT_RUNNER, "script")):
            target = folder.file("app.bin", original)
            for switches, want_output, want_bytes in steps:
                status, output, errors = run(program, windows_name(target), windows_name(patch), "/P", *switches)
                step = "%s, %s, /P %s" % (name, label, " ".join(switches))
                if status != 0 or errors or output != want_output:
                    failures.append("%s: status %d, %r, said %r" % (step, status, errors[:200], output[-200:]))
                if folder.read("app.bin") != want_bytes:
                    failures.append("%s: the file does not hold what the patch leaves" % step)
            # One byte that is neither the old nor what the patch leaves, in
            # an edit that others may overlap: every edit over it is listed,
            # with the bytes from where they differ, what the patch leaves
            # being the later edit's; nothing is written.
            o, old, _ = edits[len(edits) // 2]
            at = o + len(old) // 2
            bad = next(b for b in range(256) if b not in (original[at], patched[at]))
            for switches, start in (((), original), (("/R",), patched)):
                damaged = start[:at] + bytes([bad]) + start[at + 1:]
                target = folder.file("app.bin", damaged)
                expected = [e[1] for e in edits] if not switches else \
                    [patched[e[0]:e[0] + len(e[1])] for e in edits]
                want_output = b"\n" + b"".join(
                    b"Byte mismatch in data from offset %08X\n" % e[0]
                    for e, want in zip(edits, expected) if damaged[e[0]:e[0] + len(want)] != want) + \
                    patch_model.shown_bytes(damaged, edits, bool(switches)) + REFUSED
                status, output, errors = run(program, windows_name(target), windows_name(patch), "/P", *switches)
                step = "%s, %s, damaged, /P %s" % (name, label, " ".join(switches))
                if status != 2 or errors or output != want_output:
                    failures.append("%s: status %d, %r, said %r" % (step, status, errors[:200], output[-300:]))
                if folder.read("app.bin") != damaged:
                    failures.append("%s: the file changed" % step)
    folder.cleanup()
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all checks passed")


main()
