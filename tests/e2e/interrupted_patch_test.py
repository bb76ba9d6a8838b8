"""A patch run killed while it writes leaves some edits in place and others
not. A second /P then says so, with the right counts; /F completes the patch
and /F/R gives the original back. The kill comes at a random moment of the
write phase, tried until it lands inside it: first of the tool, whose writes
take a small part of its run, then, if none landed, of the same script run by
kelvador-lua, which writes edit by edit."""
import os
import random
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import (FORCED, RESTORED_BY_FORCE, TOOL, Folder, run,  # noqa: E402
                             windows_name)

EDITS = 100_000
SIZE = 2 << 20


def main():
    rng = random.Random(1212)
    folder = Folder()
    original = rng.randbytes(SIZE)
    offsets = sorted(rng.sample(range(SIZE), EDITS))
    patched = bytearray(original)
    lines = []
    for offset in offsets:
        patched[offset] ^= 0xFF
        lines.append(b"%08X: %02X %02X\r\n" % (offset, original[offset], patched[offset]))
    patched = bytes(patched)
    patch = folder.file("fix.txt", b"".join(lines))
    target = folder.file("app.bin", original)
    names = [windows_name(target), windows_name(patch), "/P"]
    runners = [[TOOL] + names, [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]] + names]

    def timed(words):
        folder.file("app.bin", original)
        started = time.monotonic()
        subprocess.run(words, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        return time.monotonic() - started

    failures = []
    caught = 0
    for attempt in range(60):
        words = runners[0] if attempt < 30 else runners[1]
        if attempt in (0, 30):
            checked = timed(words + ["/R"])  # the check alone: nothing to reverse
            whole_run = timed(words)
        folder.file("app.bin", original)
        process = subprocess.Popen(words, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.9 * checked, whole_run))
        process.send_signal(signal.SIGKILL)
        process.wait()
        now = folder.read("app.bin")
        in_place = sum(1 for offset in offsets if now[offset] == patched[offset])
        if len(now) != SIZE or any(now[k] not in (original[k], patched[k]) for k in offsets):
            failures.append("attempt %d: bytes other than old or new" % attempt)
            break
        # No byte outside the edits changed: the original with the edits the
        # file now holds is the whole file.
        expected = bytearray(original)
        for offset in offsets:
            expected[offset] = now[offset]
        if now != expected:
            changed = next(k for k in range(SIZE) if now[k] != expected[k])
            failures.append("attempt %d: a byte outside the edits changed, at %08X" % (attempt, changed))
            break
        if in_place in (0, EDITS):
            continue
        caught += 1
        status, output = run(windows_name(target), windows_name(patch), "/P")
        advice = (b"\n  The file is partly patched: %d of %d edits are in place.\n"
                  b"  /F completes the patch, /F/R undoes it.\n" % (in_place, EDITS))
        if status != 2 or not output.endswith(advice) or output.count(b"Byte mismatch") != in_place:
            failures.append("attempt %d: second /P said %r, status %d" % (attempt, output[-120:], status))
        if folder.read("app.bin") != now:
            failures.append("attempt %d: the refused /P changed the file" % attempt)
        status, output = run(windows_name(target), windows_name(patch), "/P", "/F")
        if status != 0 or output != FORCED or folder.read("app.bin") != patched:
            failures.append("attempt %d: /F did not complete the patch" % attempt)
        status, output = run(windows_name(target), windows_name(patch), "/P", "/F/R")
        if status != 0 or output != RESTORED_BY_FORCE or folder.read("app.bin") != original:
            failures.append("attempt %d: /F/R did not restore the file" % attempt)
        if caught == 3 or (caught and attempt >= 30):
            break
    if caught == 0:
        failures.append("no kill landed inside the write phase")
    folder.cleanup()
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all checks passed (%d interrupted runs)" % caught)


main()
