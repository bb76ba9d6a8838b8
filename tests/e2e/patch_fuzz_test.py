"""Patch files, valid (listings among them), mutated (zero bytes, quotes, edit-shaped remarks, long
offsets, broken line ends) and random, against a model of the reader
written from the README's rules (tests/support/patch_model.py).

Through the tool, on a target untouched or holding some or all of the edits
already: every run ends with the status the model's edits give, never with
an engine error; the target keeps its size, and its bytes unless a success
line was written; nothing else in the folder changes; and the whole output,
mismatch lines, their bytes and advice included, and the file are what the model's edits
give. Through the reader alone, as the tool's script holds it, reading the
patch a few bytes at a time as well as in its usual pieces: exactly the
model's edits, or its refusing line."""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.environ["TEST_SUPPORT"])
from kelvador_runner import (Folder, IN_PLACE, NOTHING_TO_REVERSE, PATCHED,  # noqa: E402
                             REFUSED, REVERSED, counted, forced, run, uncounted, windows_name)
import patch_model  # noqa: E402

# A forced run's last line: the command that undoes it, or that there is nothing to undo.
SUCCESS = (PATCHED, REVERSED, b" /P\n", b"there is nothing to undo.\n")
TARGET_SIZE = 4096
TOOL_CASES = 1000
READER_CASES = 4000
SCRIPT = os.path.join(os.environ["TEST_SUPPORT"], "..", "..", "script")

# Reads each patch named after the piece size and the target's size, and
# lists its edits (offset, old and new bytes in hexadecimal) or its refusal.
READER_DRIVER = r"""
PatchText.PIECE = a.int(arg[1])
local size = a.int(arg[2])
local i = 3
while arg[i] do
  c.set("=\n")
  local edits = ReadPatch(arg[i], size)
  if edits then
    for k = 1, edits.count do
      c.set(format("%d %s %s\n", edits.offset[k], a.hex(edits.old[k]), a.hex(edits.new[k])))
    end
  end
  i = i + 1
end
"""


def data_text(rng, data):
    """Data as a patch may write them: digits in either case, quoted text,
    or both joined."""
    quotable = not any(b in b"\"'\r\n" for b in data)
    style = rng.randrange(4)
    if style == 0 and quotable and len(data) > 1:
        cut = rng.randrange(1, len(data))
        return data[:cut].hex().upper().encode() + b'"' + data[cut:].replace(b"\0", b"''") + b'"'
    if style == 1 and quotable:
        zero = rng.choice([b"''", b"\0"])
        return b'"' + data.replace(b"\0", zero) + b'"'
    digits = data.hex()
    return (digits.upper() if style == 2 else digits).encode()


def valid_patch(rng, target):
    parts = []
    line_end = rng.choice([b"\r\n", b"\n", b"\r"])
    for _ in range(rng.randint(1, 8)):
        if rng.random() < 0.3:
            parts.append(rng.choice([b"A remark.", b"", b"Note: 1,2,3 here", b"  \t"]) + line_end)
        offset = rng.randrange(len(target) - 4)
        length = rng.randint(1, 4)
        old = target[offset:offset + length]
        new = rng.randbytes(length)
        separator = rng.choice([b" ", b" ", b"\t", line_end + b"          "])
        remark = rng.choice([b"", b"", b"  a remark", b"\tsee 00000000: 00 00"])
        lead = rng.choice([b"", b"", b" ", b"\t "])
        written = (b"%08X" if rng.random() < 0.8 else b"%08x") % offset
        parts.append(lead + written + b": " + data_text(rng, old) + separator +
                     data_text(rng, new) + remark + line_end)
    return b"".join(parts)


def listing_patch(rng, target):
    """A listing's heading and a run of one-byte edits, as a listing writes
    them, with one line end or the other."""
    line_end = rng.choice([b"\n", b"\r\n"])
    lines = [b"Comparing files:", b"  C:\\one.bin", b"  C:\\two.bin"]
    for offset in sorted(rng.sample(range(len(target)), rng.randint(1, 40))):
        lines.append(b"%08X: %02X %02X" % (offset, target[offset], rng.randrange(256)))
    return line_end.join(lines) + line_end


# Inserted text that the reader must see through: each may create, break or
# hide an edit only by the README's rules.
INSERTS = [
    b'"', b"\0", b"''", b"'", b",", b":", b"1,2,3", b" A", b"\r", b"\n", b"\t", b" ",
    b"FFFFFFF0: 00 11\n", b"7FFFFFFF: 1 2\r", b"\n00000FFF: 4142 4344\n",
    b'Note: for the 5" drive\n', b"see 00000010: 41 42 here", b'"00000008: 08 4B"',
    b"\n100000010: 50 70\n", b"\n0000000000000010: 50 70\n", b"\nFFFFFFFFFFFFFFFFF: 50 70\n",
    b"\n  \t00000020: 50 70\n", b"\n\x0000000020: 50 70\n", b"\n00000020: \"P\" \"p\n",
    b"\n00000020: 5\x000 70\n", b"\xef\xbb\xbf",
]


def mutate(rng, patch):
    data = bytearray(patch)
    for _ in range(rng.randint(1, 6)):
        choice = rng.randrange(9)
        at = rng.randrange(len(data) + 1)
        if choice == 0 and data:
            data[rng.randrange(len(data))] = rng.randrange(256)
        elif choice == 1:
            data = bytearray(data.replace(b"\r\n", b"\r"))
        elif choice == 5:
            data[at:at] = b"\0"
        elif choice == 2 and data:
            del data[at:at + rng.randint(1, 5)]
        elif choice == 3:
            data[at:at] = b"%08X: %s %s" % (rng.randrange(1 << 32), b"ABC", b"12")
        elif choice == 4:
            data[0:0] = rng.choice([b"\xef\xbb\xbf", b"\0", b'"', b"  "])
        else:
            data[at:at] = rng.choice(INSERTS)
    return bytes(data)


def make_patch(rng, case, target):
    if case % 5 == 0:
        return rng.randbytes(rng.randint(1, 600))
    patch = listing_patch(rng, target) if case % 5 == 2 else valid_patch(rng, target)
    return patch if case % 10 in (1, 2) else mutate(rng, patch)


def snapshot(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


def spans(target, edits, expected_index):
    """For each edit, the bytes the check expects there and the bytes a run
    writes there: forward its old bytes and what the patch leaves (where
    edits overlap, the later edit's bytes remain); reversed what the patch
    leaves and the old bytes laid in patch order."""
    leaves_new = patch_model.apply_edits(target, edits, 2)
    leaves_old = patch_model.apply_edits(target, edits, 1)
    result = []
    for offset, old, new in edits:
        span = slice(offset, offset + len(old))
        if expected_index == 1:
            result.append((old, leaves_new[span]))
        else:
            result.append((leaves_new[span], leaves_old[span]))
    return result


def mismatches(target, edits, expected_index):
    return b"".join(b"Byte mismatch in data from offset %08X\n" % offset
                    for (offset, old, _), (expected, _) in zip(edits, spans(target, edits, expected_index))
                    if target[offset:offset + len(old)] != expected)


def advice(target, edits, expected_index, written_index, reverse):
    """The closing line after a check that found mismatches, and the status:
    every edit already holding the bytes to write is no fault (0); every edit
    holding one or the other, or a mix of the two byte by byte (an edit torn
    by an interrupted run), is a partly patched file (2), counted in the
    patch's direction; nine in ten or more of five or more holding neither is
    a patch for another file (2); anything else is refused (2)."""
    found = [target[offset:offset + len(old)] for offset, old, _ in edits]
    pairs = spans(target, edits, expected_index)
    expected = [f == e for f, (e, _) in zip(found, pairs)]
    written = [f == w for f, (_, w) in zip(found, pairs)]
    torn = [not (e or w) and all(b in (x, y) for b, x, y in zip(f, *pair))
            for f, e, w, pair in zip(found, expected, written, pairs)]
    if all(written):
        return 0, NOTHING_TO_REVERSE if reverse else IN_PLACE
    if all(e or w or t for e, w, t in zip(expected, written, torn)):
        patched = sum(expected) if reverse else sum(written)
        partly = b""
        if sum(torn) == 1:
            partly = b", 1 is partly written"
        elif sum(torn) > 1:
            partly = b", %d are partly written" % sum(torn)
        return 2, (b"\n  The file is partly patched: %d of %d edits are in place%s.\n"
                   b"  /F completes the patch, /F/R undoes it.\n" % (patched, len(edits), partly))
    neither = sum(not (e or w or t) for e, w, t in zip(expected, written, torn))
    if len(edits) >= 5 and neither * 10 >= len(edits) * 9:
        return 2, (b"\n  This patch was made for another file: %d of %d edits find neither their old nor "
                   b"their new bytes.\n  Forcing it would write every edit into a file it does not fit.\n"
                   % (neither, len(edits)))
    return 2, REFUSED


def written_size(model):
    return sum(len(new) for _, _, new in model)


def expected_outcome(target, model, switches, name):
    """What the model says the tool gives, shows and leaves: (the exit
    status, the whole output, the file afterwards). `name` is the target's
    name as the tool shows it."""
    if isinstance(model, bytes):
        return 2, b"\n" + model, target
    force, reverse = "/F" in "".join(switches), "/R" in "".join(switches)
    if force:
        written = 1 if reverse else 2
        result = patch_model.apply_edits(target, model, written)
        return 0, counted(len(model), written_size(model), forced(name, reverse, changed=result != target)), result
    expected, written = (2, 1) if reverse else (1, 2)
    listed = mismatches(target, model, expected)
    if listed:
        status, closing = advice(target, model, expected, written, reverse)
        if closing in (IN_PLACE, NOTHING_TO_REVERSE):
            return status, closing, target
        shown = patch_model.shown_bytes(target, model, reverse)
        return status, b"\n" + listed + shown + closing, target
    closing = counted(len(model), written_size(model), REVERSED if reverse else PATCHED)
    return 0, closing, patch_model.apply_edits(target, model, written)


def interrupted(rng, target, model):
    """The target as it may be found: mostly untouched, at times with some or
    all of the patch's edits already written, as a run cut short leaves it."""
    if isinstance(model, bytes) or rng.random() < 0.7:
        return target
    written = model if rng.random() < 0.3 else [edit for edit in model if rng.random() < 0.5]
    return patch_model.apply_edits(target, written)


def through_tool(rng, folder, original):
    failures = 0
    for case in range(TOOL_CASES):
        patch = make_patch(rng, case, original)
        model = patch_model.read_patch(patch, len(original))
        target_data = interrupted(rng, original, model)
        target = folder.file("target.bin", target_data)
        patch_file = folder.file("patch.txt", patch)
        folder.file("bystander.bin", b"keep me")
        before = snapshot(folder.path)
        switches = rng.choice([[], [], ["/F"], ["/R"], ["/F/R"]])
        status, output = run(windows_name(target), windows_name(patch_file), "/P", *switches)
        after = snapshot(folder.path)
        problems = []
        if status not in (0, 2):
            problems.append("exit status %d" % status)
        if len(after["target.bin"]) != len(target_data):
            problems.append("target changed size")
        if not output.endswith(SUCCESS) and after["target.bin"] != target_data:
            problems.append("target changed without a success line")
        expected_status, shown, result = expected_outcome(target_data, model, switches,
                                                          windows_name(target))
        if status != expected_status:
            problems.append("exit status %d, the model's %d" % (status, expected_status))
        if output != shown:
            problems.append("output %r, the model's %r" % (output[-300:], shown[-300:]))
        if after["target.bin"] != result:
            problems.append("the file is not what the model's edits give")
        # A forced run that changed the file saved its bytes beside it, in an
        # undo listing that puts them back.
        undo = after.pop("target.bin.undo.txt", None)
        if (undo is not None) != (status == 0 and after["target.bin"] != target_data and
                                  "/F" in "".join(switches)):
            problems.append("an undo listing %s" % ("left" if undo is not None else "missing"))
        if undo is not None:
            undo_status, undo_output = run(windows_name(target), windows_name(target + ".undo.txt"), "/P")
            if (undo_status, uncounted(undo_output)[0]) != (0, PATCHED) or folder.read("target.bin") != target_data:
                problems.append("the undo listing did not restore the file: %r" % undo_output[-200:])
            folder.remove_undo()
        del before["target.bin"], after["target.bin"]
        if before != after:
            problems.append("other files changed")
        for problem in problems:
            failures += 1
            print("FAIL tool case %d %s: %s; patch %r" % (case, switches, problem, patch[:300]))
    return failures


def reader_script(folder):
    pieces = [os.path.join(SCRIPT, name) for name in ("shared.lua", "listing_proof.lua", "patch_reader.lua")]
    text = b"".join(open(piece, "rb").read() + b"\n" for piece in pieces) + READER_DRIVER.encode()
    return folder.file("reader.lua", text)


def read_with_reader(script, piece, paths):
    words = [os.environ["KELVADOR_LUA"], script, str(piece), str(TARGET_SIZE)]
    result = subprocess.run(words + [windows_name(path) for path in paths], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    assert result.returncode == 0 and not result.stderr, (result.returncode, result.stderr[:500])
    return result.stdout.split(b"=\n")[1:]


def model_listing(model):
    if isinstance(model, bytes):
        return model
    return b"".join(b"%d %s %s\n" % (offset, old.hex().upper().encode(), new.hex().upper().encode())
                    for offset, old, new in model)


def long_whitespace_patches(rng):
    """Edits whose parts stand far apart, runs of whitespace and line breaks
    of every kind longer than a piece, some refused after such runs, so that
    the reader lets runs go and still counts the lines where a refused edit
    stands."""
    def run():
        return bytes(rng.choice(b" \t\r\n") for _ in range(rng.randrange(40, 400)))
    patches = []
    for _ in range(60):
        lines = []
        for _ in range(rng.randrange(1, 5)):
            offset = rng.randrange(TARGET_SIZE + 8)
            old = rng.randbytes(rng.randrange(1, 4)).hex().encode()
            new = rng.randbytes(rng.randrange(1, 4)).hex().encode()
            lines.append(b"%08X:%s%s%s%s" % (offset, run(), old, run(), new))
        patches.append(rng.choice([b"\n", b"\r\n", b"\r"]).join(lines) + b"\n")
    return patches


def through_reader(rng, folder, target_data):
    """The reader alone: in its usual pieces, and in pieces of a few bytes,
    so that every kind of text is split somewhere."""
    script = reader_script(folder)
    patches = [make_patch(rng, case, target_data) for case in range(READER_CASES)]
    patches += long_whitespace_patches(random.Random(99))
    paths = [folder.file("reader-%d.txt" % k, patch) for k, patch in enumerate(patches)]
    failures = 0
    for piece in (1 << 20, 1, 2, 3, 5, 16, 61):
        listings = read_with_reader(script, piece, paths)
        for k, (patch, listing) in enumerate(zip(patches, listings)):
            expected = model_listing(patch_model.read_patch(patch, TARGET_SIZE))
            if listing != expected:
                failures += 1
                print("FAIL reader case %d, pieces of %d: %r, the model's %r; patch %r"
                      % (k, piece, listing[:300], expected[:300], patch[:300]))
    return failures


def main():
    rng = random.Random(4242)
    target_data = rng.randbytes(TARGET_SIZE)
    folder = Folder()
    failures = through_tool(rng, folder, target_data)
    reader_folder = Folder()
    failures += through_reader(rng, reader_folder, target_data)
    folder.cleanup()
    reader_folder.cleanup()
    if failures:
        print("%d failure(s)" % failures)
        sys.exit(1)
    print("all checks passed")


main()
