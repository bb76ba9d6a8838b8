"""The undo listing of forced runs (/F and /F /R), through the executable and
the script road: on a table of file states each forced run saves the bytes it
overwrites beside the file, under a name that replaces nothing, and that
listing's /P gives the file back byte for byte. A run killed during its
writes leaves a complete undo listing that restores the file. A run that
cannot write its undo listing forces nothing (status 2) and says how to force
without one (/N)."""
import os
import random
import resource
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import PATCHED, Folder, counted, forced, uncounted  # noqa: E402

ROADS = {"executable": [os.environ["KELVADOR"]],
         "script road": [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]}
NOT_FORCED_TAIL = b" Nothing was written.\nAdd /N to force the patch without an undo listing.\n"
failures = []


def run(road, *words, limit=None, env=None):
    def lower_limit():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    result = subprocess.run(ROADS[road] + list(words), stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=120, preexec_fn=lower_limit, env=env)
    return result.returncode, result.stdout


def expect(name, got, wanted):
    if got != wanted:
        failures.append("%s: got %r, expected %r" % (name, got, wanted))


def undo_names(folder):
    return sorted(name for name in os.listdir(folder.path) if ".undo" in name)


# The patch: three edits of "0123456789ABCDEF", and states of the file.
PATCH = b"Three edits:\r\n00000001: 31 78\r\n00000006: 36 79\r\n0000000C: 43 7A\r\n"
OVERLAPPING = b"00000001: 3132 5859\n00000002: 59 7A\n00000000: 30313233 41424344\n0000000E: 4546 6566\n"
STATES = [
    ("untouched", b"0123456789ABCDEF", PATCH),
    ("in place", b"0x2345y789ABzDEF", PATCH),
    ("partly patched", b"0x23456789ABzDEF", PATCH),
    ("another version", b"0q2345y789ABCDEF", PATCH),
    ("overlapping edits", b"0123456789ABCDEF", OVERLAPPING),
    ("overlapping, another version", b"abcdefghijklmnop", OVERLAPPING),
]

for road in ROADS:
    folder = Folder()
    try:
        target, patch = folder.file("app.bin"), folder.file("fix.txt")
        for state, data, patch_text in STATES:
            for switches in (["/F"], ["/F", "/R"]):
                name = "%s, %s, %s" % (road, state, " ".join(switches))
                folder.file("app.bin", data)
                folder.file("fix.txt", patch_text)
                status, output = run(road, target, patch, "/P", *switches)
                after = folder.read("app.bin")
                changed = after != data
                edits, size = (3, 3) if patch_text == PATCH else (4, 9)
                expect(name, (status, output),
                       (0, counted(edits, size, forced(target, len(switches) == 2, changed=changed))))
                expect(name + ": undo listings", undo_names(folder), ["app.bin.undo.txt"] if changed else [])
                if not changed:
                    continue
                # The undo listing is a patch that checks what the run wrote.
                status, output = run(road, target, target + ".undo.txt", "/P")
                expect(name + ": undone", (status, uncounted(output)[0], folder.read("app.bin")),
                       (0, PATCHED, data))
                folder.remove_undo()

        # A name already taken is never replaced: the next free one is used.
        folder.file("app.bin", b"0123456789ABCDEF")
        folder.file("fix.txt", PATCH)
        folder.file("app.bin.undo.txt", b"mine")
        status, output = run(road, target, patch, "-p", "-f")
        expect(road + ", a taken name", (status, output, folder.read("app.bin.undo.txt")),
               (0, counted(3, 3, forced(target, undo=target + ".undo-2.txt")), b"mine"))
        folder.remove_undo()

        # A listing of many runs, in blocks of the file and across them, put
        # back; a patch from standard input (which only the executable reads)
        # is named so in the heading.
        rng = random.Random(29)
        original = rng.randbytes(400000)
        other = bytearray(original)
        for _ in range(300):
            start = rng.randrange(len(other) - 40)
            for k in range(start, start + rng.choice([1, 3, 40])):
                other[k] ^= 0xFF
        other[131071:131075] = b"edge"
        folder.file("app.bin", original)
        listing = folder.file("listing.txt")
        with open(listing, "wb") as out:
            subprocess.run(ROADS[road] + [target, folder.file("other.bin", bytes(other))],
                           stdout=out, stdin=subprocess.DEVNULL, check=True)
        stale = bytearray(rng.randbytes(len(original)))
        folder.file("app.bin", bytes(stale))
        piped = road == "executable"
        with open(listing, "rb") as source:
            result = subprocess.run(ROADS[road] + [target, "-" if piped else listing, "/P", "/F"],
                                    stdin=source, capture_output=True, timeout=120)
        if result.returncode != 0:
            failures.append("%s, many runs: %r" % (road, result.stdout[-300:]))
            continue
        undo = folder.read("app.bin.undo.txt")
        expect(road + ", many runs: heading", undo.split(b"\n")[:3],
               [b"Undo listing: the bytes that a forced patch overwrote; /P puts them back.",
                b"  File:  " + target.encode(),
                b"  Patch: " + (b"standard input" if piped else listing.encode()) + b" /P /F"])
        status, output = run(road, target, target + ".undo.txt", "/P")
        expect(road + ", many runs: undone",
               (result.returncode, status, uncounted(output)[0], folder.read("app.bin")),
               (0, 0, PATCHED, bytes(stale)))
        folder.remove_undo()

        # /N forces without an undo listing: the old warning, nothing saved.
        folder.file("app.bin", b"0123456789ABCDEF")
        status, output = run(road, target, patch, "/P", "/F/N")
        expect(road + ", /N", (status, output, undo_names(folder)),
               (0, b"\n  Written: 3 edits, 3 bytes.\n"
                   b"  The file was patched by force. WARNING: A forced patch cannot be reversed!)\n", []))

        # An undo listing that cannot be created (its name too long for the
        # file system), or written (past the file-size limit, as on a full
        # disk): nothing is forced, nothing left behind.
        long_target = folder.file("x" * 250 + ".bin", b"0123456789ABCDEF")
        status, output = run(road, long_target, patch, "/P", "/F")
        expect(road + ", cannot be created", (status, output, folder.read("x" * 250 + ".bin")),
               (2, b"\nPatch not forced! The undo listing " + long_target.encode() +
                b".undo.txt can not be created! The folder may be read-only." + NOT_FORCED_TAIL,
                b"0123456789ABCDEF"))
        status, output = run(road, long_target, patch, "/P", "/F", "/N")
        expect(road + ", cannot be created, /N", status, 0)
        os.remove(long_target)
        many = b"".join(b"%08X: %02X %02X\n" % (k, original[k], original[k] ^ 1) for k in range(0, 20000, 2))
        folder.file("many.txt", many)
        folder.file("app.bin", original)
        status, output = run(road, target, folder.file("many.txt"), "/P", "/F", limit=65536)
        expect(road + ", cannot be written", (status, output, folder.read("app.bin"), undo_names(folder)),
               (2, b"\nPatch not forced! The undo listing " + target.encode() +
                b".undo.txt could not be written! The disk may be full." + NOT_FORCED_TAIL, original, []))
        if os.geteuid() != 0:  # root writes into a read-only folder
            os.chmod(folder.path, 0o555)
            status, output = run(road, target, patch, "/P", "/F")
            os.chmod(folder.path, 0o755)
            expect(road + ", a read-only folder", (status, folder.read("app.bin")), (2, original))
    finally:
        folder.cleanup()

# A run killed during its writes (each edit, far from the others, is stored
# through a mapping of its page; the kill comes as the third is released):
# its undo listing was complete before the first write. /P finds the file partly undone-able and says so; /P /F with
# the undo listing puts every byte back.
folder = Folder()
try:
    rng = random.Random(2929)
    original = rng.randbytes(1 << 20)
    offsets = sorted(rng.sample(range(0, 1 << 20, 65536), 6))
    target = folder.file("app.bin", original)
    patch = folder.file("fix.txt", b"".join(b"%08X: %s %s\n" % (o, b"00" * 64, b"FF" * 64) for o in offsets))
    env = dict(os.environ, KV_FAULT_CALL="munmap", KV_FAULT_NTH="3", KV_FAULT_DO="kill",
               LD_PRELOAD=os.environ["FAULT_SHIM"],
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    status, _ = run("executable", target, patch, "/P", "/F", env=env)
    now = folder.read("app.bin")
    if status != -9 or now == original:
        failures.append("killed run: status %d, %s" % (status, "file unchanged" if now == original else "changed"))
    undo = target + ".undo.txt"
    status, output = run("executable", target, undo, "/P")
    if status != 2 or b"partly patched" not in output or folder.read("app.bin") != now:
        failures.append("killed run: /P of the undo listing said %r (status %d)" % (output[-200:], status))
    status, output = run("executable", target, undo, "/P", "/F", "/N")
    expect("killed run: /P /F of the undo listing", (status, folder.read("app.bin")), (0, original))
finally:
    folder.cleanup()

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
