"""Runs the built tool on files in a temporary folder, for the Python end-to-end tests."""
import os
import re
import subprocess
import tempfile

TOOL = os.environ["KELVADOR"]


def windows_name(path):
    """The tool's name for a Linux path: drive C: is the root."""
    return "C:" + path.replace("/", "\\")


def run(*words):
    """Runs the tool with redirected output; (status, output bytes)."""
    result = subprocess.run([TOOL, *words], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    assert result.stderr == b"", result.stderr
    return result.returncode, result.stdout


class Folder:
    def __init__(self):
        self._folder = tempfile.TemporaryDirectory()
        self.path = self._folder.name

    def file(self, name, data=None):
        path = os.path.join(self.path, name)
        if data is not None:
            with open(path, "wb") as out:
                out.write(data)
        return path

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as source:
            return source.read()

    def remove_undo(self):
        """Removes the undo listings that forced runs left in the folder."""
        for name in os.listdir(self.path):
            if ".undo" in name and name.endswith(".txt"):
                os.remove(os.path.join(self.path, name))

    def cleanup(self):
        self._folder.cleanup()


PATCHED = b"\n  The file is patched. The same patch can be reversed by using the /R switch.\n"
REVERSED = b"\n  The file was restored by patch reversal. (Invalid if the patch was forced!)\n"
FORCED = b"\n  The file was patched by force. WARNING: A forced patch cannot be reversed!)\n"
REFUSED = b"\n  This patch may be valid. It can be forced with /F, but can not be reversed.\n"
RESTORED_BY_FORCE = b"\n  The file was restored by force. The old bytes of every edit were written.\n"


def forced(name, reverse=False, undo=None, changed=True):
    """The closing lines of a forced run (/F, or /F/R with `reverse`) on the
    file the tool names `name`, which saved the bytes it overwrote in the
    undo listing `undo` (by default `name`.undo.txt); or, when the run
    changed no byte (not `changed`), says there is nothing to undo."""
    first = RESTORED_BY_FORCE if reverse else b"\n  The file was patched by force.\n"
    if not changed:
        return first + b"  It held every byte written already: there is nothing to undo.\n"
    undo = undo or name + ".undo.txt"
    return first + ("  The bytes it overwrote are in %s.\n  To undo it: kelvador %s %s /P\n"
                    % (undo, name, undo)).encode()


def counted(edits, size, closing):
    """The closing lines `closing` of a run that wrote `edits` edits of
    `size` bytes in all, with the line that counts them after the first
    line feed."""
    def noun(count, word):
        return "%d %s%s" % (count, word, "" if count == 1 else "s")
    line = "\n  Written: %s, %s.\n" % (noun(edits, "edit"), noun(size, "byte"))
    return line.encode() + closing[1:]


def uncounted(output):
    """The output of a run with its counts line taken out, and the counts
    (edits, bytes); the output as it is and None where it holds none."""
    match = re.match(rb"\n  Written: (\d+) edits?, (\d+) bytes?\.\n", output)
    if not match:
        return output, None
    return b"\n" + output[match.end():], (int(match.group(1)), int(match.group(2)))


IN_PLACE = b"\n  The patch is already in place. It can be reversed by using the /R switch.\n"
NOTHING_TO_REVERSE = b"\n  The file already holds the old bytes of every edit. There is nothing to reverse.\n"
