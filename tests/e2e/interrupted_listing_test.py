"""A listing that is interrupted or fails never leaves a file that looks
whole: Ctrl-C (SIGINT), a full disk and a reader that goes away each end
the optimized tool with a status other than 0, and what the output holds
is refused as a patch ("cut short"), nothing written. The tool writes into a
pipe that the test reads, so it is blocked mid-listing when the signal
comes or the pipe closes, on a loaded machine too."""
import os
import random
import signal
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import TOOL, Folder, run, windows_name  # noqa: E402

CUT = b"\nThe listing is cut short! Its end line is missing: edits after the cut are missing too.\n"
DAMAGED = b"\nThe listing was damaged or changed by hand! Its edits do not agree with its end line.\n"
failures = []


def refused(name, folder, listing, original, why=(CUT,)):
    """The listing as a patch of a copy of the first file: refused for one of
    the reasons `why`, nothing written."""
    patch = folder.file("fix.txt", listing)
    target = folder.file("app.bin", original)
    for switches in (("/P",), ("/P", "/F")):
        status, output = run(windows_name(target), windows_name(patch), *switches)
        if status != 2 or not output.startswith(why) or folder.read("app.bin") != original:
            failures.append("%s, %s: %d %r" % (name, " ".join(switches), status, output[-200:]))


def main():
    rng = random.Random(5)
    folder = Folder()
    one_data = rng.randbytes(8 << 20)
    two = bytearray(one_data)
    for k in rng.sample(range(len(two)), len(two) // 100):
        two[k] ^= 0xFF
    one, two = folder.file("one.bin", one_data), folder.file("two.bin", bytes(two))
    words = [TOOL, windows_name(one), windows_name(two)]

    # Ctrl-C: the tool is blocked on the full pipe when the signal comes.
    process = subprocess.Popen(words, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    listing = process.stdout.read(200000)
    process.send_signal(signal.SIGINT)
    listing += process.stdout.read()
    status = process.wait()
    if status == 0 or b"End of listing" in listing:
        failures.append("Ctrl-C: status %d, %d bytes" % (status, len(listing)))
    refused("Ctrl-C", folder, listing, one_data)

    # The reader goes away: `kelvador one two | head -c 200000 > fix.txt`.
    process = subprocess.Popen(words, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    listing = process.stdout.read(200000)
    process.stdout.close()
    status = process.wait()
    if status == 0:
        failures.append("closed pipe: status 0")
    refused("closed pipe", folder, listing, one_data)

    # A full disk: the fifth write of the output fails. The writes after it
    # may find room again: the listing then lacks a batch of runs, and its
    # end line tells.
    env = dict(os.environ, LD_PRELOAD=os.environ["FAULT_SHIM"], KV_FAULT_CALL="write",
               KV_FAULT_NTH="5", KV_FAULT_DO="fail",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    with open(folder.file("listing.txt"), "wb") as out:
        result = subprocess.run(words, stdout=out, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                env=env, timeout=120)
    listing = folder.read("listing.txt")
    if result.returncode == 0 or b"The output could not be written!" not in result.stderr or not listing:
        failures.append("full disk: status %d, %r" % (result.returncode, result.stderr[-200:]))
    refused("full disk", folder, listing, one_data, (CUT, DAMAGED))
    folder.cleanup()


main()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
