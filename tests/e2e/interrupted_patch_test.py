"""A patch run killed while it writes leaves some edits in place and others
not. A second /P then says so, with the right counts; /F completes the patch
and /F/R gives the original back. The kill comes at a random moment of the
write phase, tried until it lands inside it: first of the tool, whose writes
take a small part of its run, then, if none landed, of the same script run by
kelvador-lua, which writes edit by edit.

A kill inside one edit tears it: part old bytes, part new. A preloaded
library kills the tool half way through a positioned write, and between the
windows of the mapping while an edit spans both; the torn edit counts as
partly written, with /P and with /P /R, and /F and /F/R go on from there."""
import os
import random
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import (TOOL, Folder, counted, forced, run,  # noqa: E402
                             windows_name)

EDITS = 100_000
SIZE = 2 << 20


def sparse_original(size, offsets):
    """Random bytes in the 4 KiB blocks that hold an edit, holes elsewhere."""
    rng = random.Random(size)
    data = bytearray(size)
    for offset in offsets:
        start = offset // 4096 * 4096
        data[start:start + 8192] = rng.randbytes(len(data[start:start + 8192]))
    return bytes(data)


def write_sparse(path, data):
    """The file at `path` with `data`, its blocks of zeros left as holes."""
    with open(path, "wb") as out:
        out.truncate(len(data))
        for start in range(0, len(data), 4096):
            block = data[start:start + 4096]
            if block.count(0) != len(block):
                out.seek(start)
                out.write(block)


def overlapping_kill(failures):
    """A kill between two edits that overlap, on both roads: each byte is
    left old or final, so the next /P says the file is partly patched, /F/R
    gives the original back and /F completes the patch."""
    env = dict(os.environ, LD_PRELOAD=os.environ["FAULT_SHIM"], KV_FAULT_DO="kill",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    size = 1 << 20
    original = sparse_original(size, [100])
    # A: 100..111 to "A"s; B, later in the patch: 104..115 to "B"s.
    edits = [(100, b"A" * 12), (104, b"B" * 12)]
    patched = bytearray(original)
    lines = []
    for offset, new in edits:
        patched[offset:offset + len(new)] = new
        lines.append(b"%08X: %s %s\n" % (offset, original[offset:offset + 12].hex().encode(), new.hex().encode()))
    patched = bytes(patched)
    script = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
    # The tool writes both as one stretch (positioned, in a sparse file):
    # killed half way through it. The script writes edit by edit, each a
    # store through a mapping (in a file without holes) after the one of its
    # limit probe: killed before the second edit's.
    for name, program, call, nth in (("tool", [TOOL], "pwrite", 1), ("script", script, "mmap", 3)):
        folder = Folder()
        patch = folder.file("fix.txt", b"".join(lines))
        target = folder.file("app.bin", original)
        if call == "pwrite":
            write_sparse(target, original)
        names = [windows_name(target), windows_name(patch)]
        killed = subprocess.run(program + names + ["/P"], env=dict(env, KV_FAULT_CALL=call, KV_FAULT_NTH=str(nth)),
                                stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        now = folder.read("app.bin")
        if killed.returncode != -9 or now in (original, patched) or \
                any(now[k] not in (original[k], patched[k]) for k in range(size)):
            failures.append("overlapping edits, %s: the kill left %r (status %d)"
                            % (name, now[100:116], killed.returncode))
            continue
        for words in (program, [TOOL]):  # the advice of the road that was killed, and the tool's
            checked = subprocess.run(words + names + ["/P"], capture_output=True, stdin=subprocess.DEVNULL)
            status, output = checked.returncode, checked.stdout
            if status != 2 or b"The file is partly patched" not in output or b"/F/R undoes it" not in output:
                failures.append("overlapping edits, %s: /P said %r, status %d" % (name, output[-160:], status))
        status, output = run(*names, "/P", "/F/R")
        if status != 0 or folder.read("app.bin") != original:
            failures.append("overlapping edits, %s: /F/R did not restore the file" % name)
        status, output = run(*names, "/P", "/F")
        if status != 0 or folder.read("app.bin") != patched:
            failures.append("overlapping edits, %s: /F did not complete the patch" % name)
        folder.cleanup()


def torn_edit(failures):
    """A kill inside an edit, on both write roads: (edits, their length, the
    size of the file, the call killed in and which one of those calls)."""
    rng = random.Random(77)
    env = dict(os.environ, LD_PRELOAD=os.environ["FAULT_SHIM"], KV_FAULT_DO="kill",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    window = 4 << 20
    roads = [
        # 10 edits of 16 bytes in a sparse file (positioned writes): killed
        # half way through the fourth write.
        ([k * 50000 + 100 for k in range(10)], 16, 600000, "pwrite", 4),
        # 200 edits of 1 KiB, one across the end of the first mapped window.
        (sorted([window - 512] + [k * 40000 + 7 for k in range(200)]), 1024, 8 << 20, "mmap", 2),
    ]
    for offsets, length, size, call, nth in roads:
        folder = Folder()
        original = rng.randbytes(size)
        if call == "pwrite":
            original = sparse_original(size, offsets)
        patched = bytearray(original)
        order = list(range(len(offsets)))
        rng.shuffle(order)  # the patch's order is not the file's
        lines = []
        for k in order:
            offset = offsets[k]
            new = rng.randbytes(length)
            patched[offset:offset + length] = new
            lines.append(b"%08X: %s %s\n" % (offset, original[offset:offset + length].hex().encode(),
                                               new.hex().encode()))
        patched = bytes(patched)
        patch = folder.file("fix.txt", b"".join(lines))
        target = folder.file("app.bin", original)
        if call == "pwrite":
            write_sparse(target, original)
        names = [windows_name(target), windows_name(patch), "/P"]
        killed = subprocess.run([TOOL] + names, env=dict(env, KV_FAULT_CALL=call, KV_FAULT_NTH=str(nth)),
                                stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        now = folder.read("app.bin")
        states = [(now[o:o + length] == original[o:o + length], now[o:o + length] == patched[o:o + length])
                  for o in offsets]
        whole = sum(1 for old, new in states if new)
        torn = sum(1 for old, new in states if not old and not new)
        name = "%s road" % call
        if killed.returncode != -9 or torn != 1 or whole == 0:
            failures.append("%s: the kill left %d edits in place and %d torn (status %d)"
                            % (name, whole, torn, killed.returncode))
            continue
        count = len(offsets)
        for switches, mismatches in ((["/P"], whole + 1), (["/P", "/R"], count - whole)):
            status, output = run(windows_name(target), windows_name(patch), *switches)
            advice = (b"\n  The file is partly patched: %d of %d edits are in place, 1 is partly written.\n"
                      b"  /F completes the patch, /F/R undoes it.\n" % (whole, count))
            if status != 2 or not output.endswith(advice) or output.count(b"Byte mismatch") != mismatches:
                failures.append("%s: %s said %r, status %d" % (name, " ".join(switches), output[-140:], status))
        if folder.read("app.bin") != now:
            failures.append("%s: a refused /P or /P /R changed the file" % name)
        status, output = run(windows_name(target), windows_name(patch), "/P", "/F/R")
        if status != 0 or output != counted(count, count * length, forced(windows_name(target), True)) \
                or folder.read("app.bin") != original:
            failures.append("%s: /F/R did not restore the file" % name)
        folder.remove_undo()
        folder.file("app.bin", now)
        status, output = run(windows_name(target), windows_name(patch), "/P", "/F")
        if status != 0 or output != counted(count, count * length, forced(windows_name(target))) \
                or folder.read("app.bin") != patched:
            failures.append("%s: /F did not complete the patch" % name)
        folder.cleanup()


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
    torn_edit(failures)
    overlapping_kill(failures)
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
        if status != 0 or output != counted(EDITS, EDITS, forced(windows_name(target))) \
                or folder.read("app.bin") != patched:
            failures.append("attempt %d: /F did not complete the patch" % attempt)
        folder.remove_undo()
        status, output = run(windows_name(target), windows_name(patch), "/P", "/F/R")
        if status != 0 or output != counted(EDITS, EDITS, forced(windows_name(target), True)) \
                or folder.read("app.bin") != original:
            failures.append("attempt %d: /F/R did not restore the file" % attempt)
        folder.remove_undo()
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
