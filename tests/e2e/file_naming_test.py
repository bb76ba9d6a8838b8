"""/C names the file by the listing's end line: the listing's first file, its
second, or neither (another version that the edits fit, or not); for files of
different sizes, also what it is over their common length. The status stays
what the check alone gives, and the closing line stays the last. The script
road, which computes no hashes, names nothing. A sparse 5 GiB pair is named by
its hashes, the holes hashed without being read."""
import os
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder  # noqa: E402

TOOL = os.environ["KELVADOR"]
SCRIPT_ROAD = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
FIRST = b"  The file is the listing's first file: its size and xxh128 hash agree.\n"
SECOND = b"  The file is the listing's second file: its size and xxh128 hash agree.\n"
NEITHER = b"  The file is neither of the listing's files.\n"
FITS = b"  Every edit finds the bytes it expects all the same: another version of the file, which the patch fits.\n"
APPLICABLE = b"  The patch can be applied: 3 edits checked.\n"
REVERSIBLE = b"  The patch can be reversed: 3 edits checked.\n"
IN_PLACE = b"  The patch is already in place. It can be reversed by using the /R switch.\n"
failures = []


def over(common, holds):
    return (b"  The listing's files differ in size, so it can never be the second file; over their common "
            b"%d bytes it %s.\n" % (common, b"holds the second file's bytes" if holds else b"differs from it"))


def run(argv):
    result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return result.returncode, result.stdout


folder = Folder()
try:
    one = folder.file("one.bin", b"0123456789ABCDEF")
    two = folder.file("two.bin", b"0x2345y789ABzDEF")
    longer = folder.file("longer.bin", b"0x2345y789ABzDEFxy")
    same_size = folder.file("fix.txt", run([TOOL, one, two])[1])
    other_size = folder.file("longer.txt", run([TOOL, one, longer])[1])
    CASES = [  # name, file bytes, patch, words after it, status, the lines at the end
        ("first file", b"0123456789ABCDEF", same_size, [], 0, FIRST + APPLICABLE),
        ("second file", b"0x2345y789ABzDEF", same_size, [], 0, SECOND + IN_PLACE),
        ("second file, /R", b"0x2345y789ABzDEF", same_size, ["/R"], 0, SECOND + REVERSIBLE),
        ("another version the edits fit", b"0123456789ABCDEX", same_size, [], 0, NEITHER + FITS + APPLICABLE),
        ("of another size", b"0123456789ABCDE", same_size, [], 0, NEITHER + FITS + APPLICABLE),
        ("sizes differ, the first file", b"0123456789ABCDEF", other_size, [], 0,
         FIRST + over(16, False) + APPLICABLE),
        ("sizes differ, patched", b"0x2345y789ABzDEF", other_size, [], 0,
         NEITHER + over(16, True) + IN_PLACE),
    ]
    for name, data, patch, words, status, tail in CASES:
        target = folder.file("target.bin", data)
        got_status, output = run([TOOL, target, patch, "/C", *words])
        if got_status != status or not output.endswith(tail):
            failures.append("%s: status %d, output ends %r" % (name, got_status, output[-300:]))
        if folder.read("target.bin") != data:
            failures.append("%s: the file changed" % name)
    # A file that fits no edit: named, and the refusal's advice still last.
    target = folder.file("target.bin", b"zzzzzzzzzzzzzzzz")
    status, output = run([TOOL, target, same_size, "/C"])
    if status != 2 or NEITHER not in output or FITS in output or not output.endswith(b"can not be reversed.\n"):
        failures.append("wrong file: status %d, output %r" % (status, output))
    # The script road computes no hash: the check alone, as before.
    target = folder.file("target.bin", b"0123456789ABCDEF")
    status, output = run(SCRIPT_ROAD + [target, same_size, "/C"])
    if status != 0 or output != b"\n" + APPLICABLE:
        failures.append("script road: status %d, output %r" % (status, output))

    # A sparse 5 GiB pair: three edits, one past 4 GiB; the holes are hashed
    # without being read.
    size = 5 << 30
    for name in ("big1.bin", "big2.bin"):
        with open(folder.file(name), "wb") as out:
            out.truncate(size)
    for name, offset, data in (("big1.bin", 0, b"A"), ("big2.bin", 0, b"B"), ("big2.bin", (4 << 30) + 7, b"C"),
                               ("big1.bin", size - 1, b"D"), ("big2.bin", size - 1, b"E")):
        with open(folder.file(name), "r+b") as out:
            out.seek(offset)
            out.write(data)
    big_patch = folder.file("big.txt", run([TOOL, folder.file("big1.bin"), folder.file("big2.bin")])[1])
    for name, tail in (("big1.bin", FIRST + APPLICABLE), ("big2.bin", SECOND + IN_PLACE)):
        status, output = run([TOOL, folder.file(name), big_patch, "/C"])
        if status != 0 or not output.endswith(tail):
            failures.append("sparse 5 GiB %s: status %d, output ends %r" % (name, status, output[-300:]))
finally:
    folder.cleanup()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
