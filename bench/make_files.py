#!/usr/bin/env python3
"""Creates the benchmark's files in a folder:

a.bin           256 MiB of random bytes
sparse.bin      a.bin with 1,000 short runs changed
stride.bin      a.bin with one byte in every hundred changed
scattered.bin   a.bin with 1 % of its bytes changed at random places
edits.txt       a Kelvador patch of 1,000,000 one-byte edits to a.bin
edits.xxd       the same edits for xxd -r
"""
import os
import random
import sys

SIZE = 256 * 1024 * 1024

folder = sys.argv[1]
random.seed(20261212)
data = bytearray(b''.join(random.randbytes(1 << 20) for _ in range(SIZE >> 20)))
with open(os.path.join(folder, "a.bin"), "wb") as out:
    out.write(data)

sparse = bytearray(data)
for _ in range(1000):
    start = random.randrange(SIZE - 16)
    for k in range(random.randint(1, 8)):
        sparse[start + k] ^= 0xA5
with open(os.path.join(folder, "sparse.bin"), "wb") as out:
    out.write(sparse)
del sparse

stride = bytearray(data)
for k in range(99, SIZE, 100):
    stride[k] ^= 0x5A
with open(os.path.join(folder, "stride.bin"), "wb") as out:
    out.write(stride)
del stride

scattered = bytearray(data)
for k in random.sample(range(SIZE), SIZE // 100):
    scattered[k] ^= 0x3C
with open(os.path.join(folder, "scattered.bin"), "wb") as out:
    out.write(scattered)
del scattered

offsets = sorted(random.sample(range(SIZE), 1_000_000))
with open(os.path.join(folder, "edits.txt"), "w") as patch, \
        open(os.path.join(folder, "edits.xxd"), "w") as xxd:
    for offset in offsets:
        new = data[offset] ^ 0xFF
        patch.write("%08X: %02X %02X\r\n" % (offset, data[offset], new))
        xxd.write("%08x: %02x\n" % (offset, new))
