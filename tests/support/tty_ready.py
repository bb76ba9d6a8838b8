"""Waits until the programs on a terminal are ready for the next key.

    tty_ready.py TTY [TIMEOUT]
    tty_ready.py --serve      one "TTY TIMEOUT" a line on standard input,
                              answered "ready" or "timeout" a line


Ready means that the terminal is in the raw mode a key read sets (no echo, no
line editing), so that a key typed now reaches the program as it is and is
not shown; that no key typed earlier is still waiting to be read; and that
every process on the terminal sleeps, so none is between taking a key and
putting the terminal back. Seen twice in a row, 20 ms apart. Exits 0 when
ready, 1 when the timeout (seconds, default 60) passes first. Serving saves
a test the start of a new interpreter for every key, which on a loaded
machine takes seconds.
"""
import fcntl
import os
import struct
import sys
import termios
import time


def processes_asleep(terminal):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        state, tty_nr = fields[0], int(fields[4])
        if tty_nr == terminal and state not in "SIZTtX":
            return False
    return True


def ready(fd, terminal):
    if termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON):
        return False
    waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    return waiting == 0 and processes_asleep(terminal)


def wait_until_ready(path, timeout):
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    terminal = os.fstat(fd).st_rdev
    deadline = time.monotonic() + timeout
    seen = 0
    try:
        while seen < 2:
            seen = seen + 1 if ready(fd, terminal) else 0
            if seen < 2:
                if time.monotonic() > deadline:
                    return False
                time.sleep(0.02)
    finally:
        os.close(fd)
    return True


def main():
    if sys.argv[1] == "--serve":
        for line in sys.stdin:
            path, timeout = line.split()
            print("ready" if wait_until_ready(path, float(timeout)) else "timeout", flush=True)
        return 0
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    return 0 if wait_until_ready(sys.argv[1], timeout) else 1


if __name__ == "__main__":
    sys.exit(main())
