#!/usr/bin/env python3
"""Creates the benchmark's files in a folder:

a.bin            256 MiB of random bytes
sparse.bin       a.bin with 1,000 short runs changed
stride.bin       a.bin with one byte in every hundred changed
scattered.bin    a.bin with 1 % of its bytes changed at random places
edits.txt        a Kelvador patch of 1,000,000 one-byte edits to a.bin
edits.xxd        the same edits for xxd -r
u1.bin, u2.bin   48 MiB each of unrelated random bytes
u-runs.txt       the listing lines of u1.bin against u2.bin, found here
                 independently of the tool
u2.xxd           u2.bin as xxd writes it, for xxd -r

    make_files.py FOLDER [SIZE-IN-MIB [UNRELATED-SIZE-IN-MIB]]
"""
import os
import random
import subprocess
import sys

folder = sys.argv[1]
SIZE = int(sys.argv[2] if len(sys.argv) > 2 else 256) << 20
UNRELATED = int(sys.argv[3] if len(sys.argv) > 3 else 48) << 20
random.seed(20261212)


def write(name, data):
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


data = bytearray(b"".join(random.randbytes(1 << 20) for _ in range(SIZE >> 20)))
write("a.bin", data)

sparse = bytearray(data)
for _ in range(1000):
    start = random.randrange(SIZE - 16)
    for k in range(random.randint(1, 8)):
        sparse[start + k] ^= 0xA5
write("sparse.bin", sparse)
del sparse

stride = bytearray(data)
for k in range(99, SIZE, 100):
    stride[k] ^= 0x5A
write("stride.bin", stride)
del stride

scattered = bytearray(data)
for k in random.sample(range(SIZE), SIZE // 100):
    scattered[k] ^= 0x3C
write("scattered.bin", scattered)
del scattered

offsets = sorted(random.sample(range(SIZE), 1_000_000))
with open(os.path.join(folder, "edits.txt"), "w") as patch, \
        open(os.path.join(folder, "edits.xxd"), "w") as xxd:
    for offset in offsets:
        new = data[offset] ^ 0xFF
        patch.write("%08X: %02X %02X\r\n" % (offset, data[offset], new))
        xxd.write("%08x: %02x\n" % (offset, new))
del data

# Two unrelated files: their runs are found from the zero bytes of their
# exclusive or, the places where they agree.
one = random.randbytes(UNRELATED)
two = random.randbytes(UNRELATED)
write("u1.bin", one)
write("u2.bin", two)
agree = (int.from_bytes(one, "little") ^ int.from_bytes(two, "little")).to_bytes(UNRELATED, "little")
with open(os.path.join(folder, "u-runs.txt"), "w") as listing:
    start = 0
    while start < UNRELATED:
        stop = agree.find(b"\0", start)
        if stop < 0:
            stop = UNRELATED
        if stop > start:
            hex_one, hex_two = one[start:stop].hex().upper(), two[start:stop].hex().upper()
            separator = " " if stop - start <= 32 else "\n          "
            listing.write("%08X: %s%s%s\n" % (start, hex_one, separator, hex_two))
        start = stop + 1
with open(os.path.join(folder, "u2.xxd"), "wb") as dump:
    subprocess.run(["xxd", os.path.join(folder, "u2.bin")], stdout=dump, check=True)
