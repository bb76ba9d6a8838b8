"""A patch applied to a file it was not made for: when nine in ten of its
edits (and at least five) find neither their old nor their new bytes, /P and
/C name it as made for another file and never advise /F; where more edits
match, the advice to force stays. Nothing is written. Both roads."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder  # noqa: E402

ROADS = {"executable": [os.environ["KELVADOR"]],
         "script road": [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]}
MAY_BE_VALID = b"  This patch may be valid. It can be forced with /F, but can not be reversed.\n"
failures = []


def another_file(neither, count):
    return (b"  This patch was made for another file: %d of %d edits find neither their old nor their "
            b"new bytes.\n  Forcing it would write every edit into a file it does not fit.\n" % (neither, count))


def run(road, *words):
    result = subprocess.run(ROADS[road] + list(words), stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=120)
    return result.returncode, result.stdout


rng = random.Random(28)
# A small file format: a fixed header, then records; version 2 changes twenty
# records. A third file of the same format holds other records at those places.
header = b"KVFMT\x01\x00\x00" + bytes(56)
first = header + rng.randbytes(4096)
second = bytearray(first)
for k in range(20):
    second[64 + k * 200: 64 + k * 200 + 3] = rng.randbytes(3)
other_format = header + rng.randbytes(4096)
random_bytes = rng.randbytes(len(first))
# The first file with 10 of the 20 edits' places changed: half still match.
half = bytearray(first)
for k in range(10):
    half[64 + k * 200: 64 + k * 200 + 3] = bytes(b ^ 0xFF for b in second[64 + k * 200: 64 + k * 200 + 3])
# Nineteen of twenty without their bytes: still another file.
nineteen = bytearray(other_format)
nineteen[64:67] = first[64:67]

CASES = [  # name, file bytes, count of edits that find neither (None: the advice to force)
    ("random bytes", random_bytes, 20),
    ("another file of the format", other_format, 20),
    ("nineteen of twenty", bytes(nineteen), 19),
    ("half of the edits match", bytes(half), None),
]

folder = Folder()
try:
    listing = subprocess.run([os.environ["KELVADOR"], folder.file("one.bin", first),
                              folder.file("two.bin", bytes(second))],
                             capture_output=True, stdin=subprocess.DEVNULL).stdout
    patch = folder.file("fix.txt", listing)
    for road in ROADS:
        for name, data, neither in CASES:
            for switch in ("/P", "/C"):
                target = folder.file("target.bin", data)
                status, output = run(road, target, patch, switch)
                label = "%s, %s, %s" % (road, name, switch)
                wanted = MAY_BE_VALID if neither is None else another_file(neither, 20)
                if not output.endswith(wanted):
                    failures.append("%s: ends %r" % (label, output[-240:]))
                if neither is not None and b"/F" in output:
                    failures.append("%s: /F advised" % label)
                if status != 2:
                    failures.append("%s: status %d" % (label, status))
                if folder.read("target.bin") != data:
                    failures.append("%s: the file changed" % label)
finally:
    folder.cleanup()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
