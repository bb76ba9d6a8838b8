"""A listing proves itself: its marker line and end line (the runs counted,
their checksum, each file's size and hash) are written by both roads, the
hashes are those of `xxhsum -H2`, and a listing that was cut anywhere,
changed in one byte, or lost its marker or its end line alone is refused by
/P, /C, /P /R and /P /F with status 2 and nothing written: never a wrong byte,
never fewer edits with status 0. Without both lines, it is a hand-written
patch and applies."""
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import Folder, windows_name  # noqa: E402
import listing_proof  # noqa: E402

TOOL = [os.environ["KELVADOR"]]
SCRIPT = [os.environ["KELVADOR_LUA"], os.environ["KELVADOR_SCRIPT"]]
CUT = b"The listing is cut short! Its end line is missing: edits after the cut are missing too.\n"
DAMAGED = b"The listing was damaged or changed by hand! Its edits do not agree with its end line.\n"
NO_DATA = b"No useable data in patch file!\n"
ON_PURPOSE = (b"A listing changed on purpose is read as a hand-written patch once its marker line\n"
              b"and its end line are removed.\n")
failures = []


def run(program, *words):
    result = subprocess.run(program + list(words), stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=120)
    return result.returncode, result.stdout


def pair(rng):
    """Two files with runs of 1 to 40 bytes, one at the very end, and a
    longer second file."""
    one = bytearray(rng.randbytes(20000))
    two = bytearray(one)
    for start in sorted(rng.sample(range(0, 19900, 50), 60)):
        for k in range(start, start + rng.choice([1, 2, 5, 33, 40])):
            two[k] ^= rng.randint(1, 255)
    two[-1] ^= 0x55
    return bytes(one), bytes(two) + b"tail"


def read_by_first_rules(text):
    """The edits a reader of the format's first rules takes from a patch:
    line breaks as spaces, then every eight digits, a colon, blanks, digits,
    blanks and digits anywhere marked as an edit, spaces removed, and in the
    text before each mark the first three runs of digits joined by commas.
    The marker line and the end line must add or change no edit."""
    text = re.sub(rb'"(.*?)"', lambda m: m.group(1).replace(b"''", b"\0").hex().encode(),
                  text.replace(b"\r", b" ").replace(b"\n", b" "), flags=re.S)
    text = re.sub(rb"([0-9a-fA-F]{8}):\s+([0-9a-fA-F]+)\s+([0-9a-fA-F]+)", rb"\1,\2,\3\n", text)
    edits = []
    for line in text.replace(b" ", b"").split(b"\n")[:-1]:
        offset, old, new = re.search(rb"([0-9a-fA-F]+),([0-9a-fA-F]+),([0-9a-fA-F]+)", line).groups()
        edits.append((int(offset, 16), bytes.fromhex(old.decode()), bytes.fromhex(new.decode())))
    return edits


def main():
    rng = random.Random(2424)
    folder = Folder()
    one_data, two_data = pair(rng)
    one, two = folder.file("one.bin", one_data), folder.file("two.bin", two_data)
    target, patch = folder.file("target.bin", one_data), folder.file("patch.txt")
    patched = two_data[:len(one_data)]

    status, listing = run(TOOL, windows_name(one), windows_name(two))
    lines = listing.split(b"\n")
    if status != 0 or lines[4] + b"\n" != listing_proof.MARKER:
        failures.append("the marker line does not follow the heading: %r" % lines[:6])
    # The end line: the runs as counted and summed here, the hashes as xxhsum gives them.
    if lines[-2] + b"\n" != listing_proof.end_line(one, two):
        failures.append("end line %r, expected %r" % (lines[-2], listing_proof.end_line(one, two)))
    # Each file's whole hash (the longer one's hash over the common length
    # follows its own, and is checked with the end line above).
    hashes = re.findall(rb"is \d+ bytes with xxh128 ([0-9a-f]{32})", lines[-2])
    xxhsum = subprocess.run(["xxhsum", "-H2", one, two], capture_output=True, check=True).stdout.split()
    if hashes != [xxhsum[0], xxhsum[2]]:
        failures.append("hashes %r, xxhsum -H2 says %r" % (hashes, xxhsum))
    if read_by_first_rules(listing) != listing_proof.runs_of(one_data, two_data):
        failures.append("a reader of the first rules takes other edits from the listing")
    script_listing = run(SCRIPT, windows_name(one), windows_name(two))[1]
    if script_listing != listing_proof.without_hashes(listing):
        failures.append("the script road lists otherwise: %r" % script_listing[-200:])

    def apply(text, program=TOOL, *switches):
        with open(patch, "wb") as out:
            out.write(text)
        folder.file("target.bin", one_data)
        status, output = run(program, windows_name(target), windows_name(patch), *(switches or ("/P",)))
        return status, output, folder.read("target.bin")

    # Whole listings, from either road, read by either road.
    for name, text in (("listing", listing), ("script road's listing", script_listing)):
        for program in (TOOL, SCRIPT):
            status, output, result = apply(text, program)
            if status != 0 or result != patched:
                failures.append("%s through %s: %d %r" % (name, program[-1], status, output[-200:]))

    def refused(name, text, why, programs=(TOOL,)):
        tail = ON_PURPOSE if why != NO_DATA else b""
        for program in programs:
            status, output, result = apply(text, program)
            if status != 2 or not output.startswith(b"\n" + why) or not output.endswith(tail) \
                    or result != one_data:
                failures.append("%s (%s): %d %r" % (name, program[-1], status, output[-300:]))

    # Cut at every line end: refused, on both roads; before the marker, it
    # holds no edit.
    ends = [m.end() for m in re.finditer(rb"\n", listing)]
    for k, end in enumerate(ends[:-1]):
        refused("cut after line %d" % (k + 1), listing[:end], CUT if k >= 4 else NO_DATA,
                (TOOL, SCRIPT) if k % 7 == 0 else (TOOL,))
    # Cut at every byte of the marker, the first run, the last run and the end
    # line: refused, or applied whole where only the end line's last parts
    # after its checksum are gone.
    checksum_end = listing.rindex(b"edit checksum ") + len(b"edit checksum ") + 17
    for line in (4, 5, len(lines) - 4, len(lines) - 3, len(lines) - 2):
        start = sum(len(lines[k]) + 1 for k in range(line))
        for cut in range(start, start + len(lines[line]) + 1):
            status, output, result = apply(listing[:cut])
            whole = status == 0 and result == patched and cut >= checksum_end
            if not whole and (status != 2 or result != one_data):
                failures.append("cut at byte %d: %d %r" % (cut, status, output[-200:]))

    # One byte changed where the text stays a well-formed listing.
    short_runs = [k for k in range(5, len(lines) - 4) if re.match(rb"[0-9A-F]{8}: [0-9A-F]+ [0-9A-F]+$", lines[k])]
    run_line = lines[short_runs[-1]]
    changes = [
        ("a new byte", run_line, run_line[:-1] + (b"0" if run_line[-1:] != b"0" else b"1")),
        ("an offset", run_line, run_line[:7] + b"%X" % (int(run_line[7:8], 16) ^ 1) + run_line[8:]),
        ("the count", lines[-2], re.sub(rb"(\d+) edits", lambda m: b"%d edits" % (int(m.group(1)) + 1),
                                        lines[-2])),
        ("the checksum", lines[-2], re.sub(rb"checksum (.)", lambda m: b"checksum " +
                                           (b"0" if m.group(1) != b"0" else b"1"), lines[-2])),
    ]
    for name, before, after in changes:
        refused("changed " + name, listing.replace(before, after, 1), DAMAGED, (TOOL, SCRIPT))
    # A run's line taken out, two lines swapped: the count or the checksum tells.
    first, second = short_runs[0], short_runs[1]
    refused("a run removed", listing.replace(lines[first] + b"\n", b"", 1), DAMAGED)
    swapped = list(lines)
    swapped[first], swapped[second] = lines[second], lines[first]
    swapped = b"\n".join(swapped)
    refused("two runs swapped", swapped, DAMAGED)

    # The marker or the end line removed alone; both removed: a hand-written patch.
    marker, end = lines[4] + b"\n", lines[-2] + b"\n"
    refused("marker removed", listing.replace(marker, b""), DAMAGED, (TOOL, SCRIPT))
    refused("end line removed", listing.replace(end, b""), CUT, (TOOL, SCRIPT))
    refused("listing twice", listing + listing, DAMAGED)
    status, _, result = apply(listing.replace(marker, b"").replace(end, b"").replace(b"0000", b"0000", 1))
    if status != 0 or result != patched:
        failures.append("marker and end line removed: not applied (%d)" % status)

    # Every mode refuses a damaged listing and writes nothing, no undo listing either.
    cut_listing = listing[:ends[len(ends) // 2]]
    for switches in (("/P",), ("/C",), ("/P", "/R"), ("/P", "/F"), ("/P", "/F", "/R")):
        status, output, result = apply(cut_listing, TOOL, *switches)
        if status != 2 or not output.startswith(b"\n" + CUT) or result != one_data \
                or os.path.exists(target + ".undo.txt"):
            failures.append("%s on a cut listing: %d %r" % (" ".join(switches), status, output[-200:]))

    # The undo listing of a forced run is a listing with the same lines.
    status, output, _ = apply(listing, TOOL, "/P", "/F")
    undo = folder.read("target.bin.undo.txt")
    if listing_proof.MARKER not in undo or not undo.split(b"\n")[-2].startswith(b"End of listing: "):
        failures.append("the undo listing has no marker or end line: %r" % undo[-300:])
    status, output = run(TOOL, windows_name(target), windows_name(target + ".undo.txt"), "/P")
    if status != 0 or folder.read("target.bin") != one_data:
        failures.append("the undo listing did not put the file back: %r" % output[-200:])
    cut_undo = undo[:undo.rindex(b"End of listing")]
    with open(patch, "wb") as out:
        out.write(cut_undo)
    status, output = run(TOOL, windows_name(target), windows_name(patch), "/P")
    if status != 2 or not output.startswith(b"\n" + CUT):
        failures.append("a cut undo listing: %d %r" % (status, output[-200:]))
    folder.cleanup()


main()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
