"""Bad patch files: random bytes and mutated patches never damage the target.
Every run ends with status 0 or 2, never with an engine error; the target keeps its size, and its bytes
unless a success line was written; nothing else in the folder changes."""
import os
import random
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder, FORCED, PATCHED, RESTORED_BY_FORCE, REVERSED, run, windows_name  # noqa: E402

SUCCESS = (PATCHED, REVERSED, FORCED, RESTORED_BY_FORCE)


def valid_patch(rng, target):
    lines = []
    for _ in range(rng.randint(1, 8)):
        offset = rng.randrange(len(target) - 4)
        length = rng.randint(1, 4)
        old = target[offset:offset + length].hex().upper()
        lines.append("%08X: %s %s" % (offset, old, rng.randbytes(length).hex()))
    return ("\r\n".join(lines) + "\r\n").encode()


def mutate(rng, patch):
    data = bytearray(patch)
    for _ in range(rng.randint(1, 6)):
        choice = rng.randrange(10)
        at = rng.randrange(len(data) + 1)
        if choice == 0 and data:
            data[rng.randrange(len(data))] = rng.randrange(256)
        elif choice == 1:
            data[at:at] = b'"'
        elif choice == 2:
            data[at:at] = b"\0"
        elif choice == 3:
            data[at:at] = b"FFFFFFF0: 00 11\n"
        elif choice == 4:
            data[at:at] = b"7FFFFFFF: 1 2\r"
        elif choice == 5:
            data = data.replace(b"\r\n", b"\r")
        elif choice == 6:
            data[at:at] = rng.choice([b"''", b"'", b",", b":", b"1,2,3", b" A"])
        elif choice == 7:
            data[at:at] = b"\n00000FFF: 4142 4344\n"  # one byte past the end of the target
        elif choice == 8 and data:
            del data[at:at + rng.randint(1, 5)]
        else:
            data[at:at] = b"%08X: %s %s" % (rng.randrange(1 << 32), b"ABC", b"12")
    return bytes(data)


def snapshot(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


def main():
    rng = random.Random(4242)
    folder = Folder()
    failures = 0
    target_data = rng.randbytes(4096)
    for case in range(300):
        if case % 5 == 0:
            patch = rng.randbytes(rng.randint(1, 600))
        else:
            patch = mutate(rng, valid_patch(rng, target_data))
        target = folder.file("target.bin", target_data)
        patch_file = folder.file("patch.txt", patch)
        folder.file("bystander.bin", b"keep me")
        before = snapshot(folder.path)
        switches = rng.choice([[], ["/F"], ["/R"], ["/F/R"]])
        status, output = run(windows_name(target), windows_name(patch_file), "/P", *switches)
        after = snapshot(folder.path)
        problems = []
        if status not in (0, 2):
            problems.append("exit status %d" % status)
        if len(after["target.bin"]) != len(target_data):
            problems.append("target changed size")
        if not output.endswith(SUCCESS) and after["target.bin"] != target_data:
            problems.append("target changed without a success line")
        del before["target.bin"], after["target.bin"]
        if before != after:
            problems.append("other files changed")
        for problem in problems:
            failures += 1
            print("FAIL case %d %s: %s; patch %r" % (case, switches, problem, patch[:200]))
    folder.cleanup()
    if failures:
        sys.exit(1)
    print("all checks passed")


main()
