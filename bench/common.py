"""What the benches share: a timed run and the proof lines of a listing."""
import subprocess
import time

MARKER = b"Kelvador listing: an end line after the edits counts and sums them.\n"


def timed_run(argv, memory_file):
    """Wall seconds, peak memory in bytes and exit status of one run, its
    output discarded; /usr/bin/time writes the peak into `memory_file`."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file, *argv],
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    with open(memory_file) as peak:
        kib = int(peak.read().split()[-1])
    return wall, kib * 1024, done.returncode


def body(listing):
    """The listing without its end line, when the end line counts as many
    edits as the listing has runs (None otherwise)."""
    head, _, end = listing[:-1].rpartition(b"\n")
    runs = sum(1 for line in head.split(b"\n") if line[8:10] == b": " or line[9:11] == b": ")
    edits = ("%d edit%s; " % (runs, "" if runs == 1 else "s")).encode()
    return head + b"\n" if end.startswith(b"End of listing: " + edits) else None
