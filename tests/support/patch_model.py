"""A model of the patch reader, written from the rules in the README's section
"The patch format" and nothing else: the edits a patch text holds, or the
line that refuses it. It walks the text one character at a time, as a person
reading the rules would, so that it shares no shortcut with the tool."""

import bisect

HEX_DIGITS = frozenset(b"0123456789abcdefABCDEF")
WHITESPACE = frozenset(b" \t\n\r\v\f")
LINE_BREAKS = frozenset(b"\n\r")
BEFORE_OFFSET = frozenset(b" \t")
QUOTE = ord('"')
COLON = ord(":")
BYTE_ORDER_MARK = b"\xef\xbb\xbf"

LENGTH_DIFFERS = b"Patch edit data length does not match!\n"
PAST_END = b"Patch edit data goes past end of file!\n"
NO_DATA = b"No useable data in patch file!\n"
QUOTE_NOT_CLOSED = b"Patch edit data has a quote that is not closed!\n"
ODD_ON_ONE_SIDE = (b"Patch edit data have an odd number of digits on one side only! "
                   b"The patch may be cut short.\n")
LETTER = b"Patch edit data hold a letter that is no hexadecimal digit!\n"
NO_NEW_DATA = b"Patch edit has no new data! The next offset stands in their place.\n"
NO_BLANK = b"Patch edit offset is not followed by a blank!\n"
SHORT_OFFSET = b"Patch edit offset has fewer than eight digits!\n"
LETTERS_PAST_F = frozenset(b"GHIJKLMNOPQRSTUVWXYZghijklmnopqrstuvwxyz")
LETTERS_AND_DIGITS = frozenset(b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
BLANKS = frozenset(b" \t")
SHOWN = 48  # the most of a line that the line after a refusal shows


def location(text, line, first):
    """The line after a refusal: the number of the line whose start is `line`
    (the offset begins at `first`), counting LF, CR and CR LF as line ends,
    and the start of that line, bytes 32 to 126 as themselves, others ".",
    cut to SHOWN bytes with "..." after the quotes when there is more."""
    before = text[:first]
    number = 1 + before.count(b"\n") + before.count(b"\r") - before.count(b"\r\n")
    end = line
    while end < len(text) and text[end] not in LINE_BREAKS:
        end += 1
    shown = bytes(b if 32 <= b <= 126 else ord(".") for b in text[line:end])
    more = b"..." if len(shown) > SHOWN else b""
    return b'At line %d: "%s"%s\n' % (number, shown[:SHOWN], more)


class QuoteNotClosed(Exception):
    pass


class Refused(Exception):
    """A mistyped or cut edit: the line that refuses it."""


def quoted_bytes(inside):
    """The bytes quoted text stands for: each byte itself, '' a zero byte
    (pairs taken from the left), a line break a space."""
    result = bytearray()
    i = 0
    while i < len(inside):
        if inside[i:i + 2] == b"''":
            result.append(0)
            i += 2
            continue
        result.append(0x20 if inside[i] in LINE_BREAKS else inside[i])
        i += 1
    return bytes(result)


def data_at(text, i):
    """One data entry from i: (its digits, the position after it). Digits and
    quoted text written together; the entry ends at any other character."""
    digits = []
    while i < len(text):
        if text[i] in HEX_DIGITS:
            digits.append(chr(text[i]))
            i += 1
        elif text[i] == QUOTE:
            close = text.find(b'"', i + 1)
            if close < 0:
                raise QuoteNotClosed()
            digits.append(quoted_bytes(text[i + 1:close]).hex())
            i = close + 1
        else:
            break
    return "".join(digits), i


def skip_whitespace(text, i):
    while i < len(text) and text[i] in WHITESPACE:
        i += 1
    return i


def at(text, i):
    return text[i] if i < len(text) else None


def run_of(text, i, kinds):
    while i < len(text) and text[i] in kinds:
        i += 1
    return i


def short_edit(text, colon):
    """Whether fewer than eight digits and the colon at `colon` begin what
    was meant as an edit: blanks, digits, blanks, digits on the line, as
    many bytes on each side, and no letter or digit right after."""
    d1 = run_of(text, colon + 1, BLANKS)
    d2 = run_of(text, d1, HEX_DIGITS)
    e1 = run_of(text, d2, BLANKS)
    e2 = run_of(text, e1, HEX_DIGITS)
    if d1 == colon + 1 or d2 == d1 or e1 == d2 or e2 == e1:
        return False
    if at(text, e2) in LETTERS_AND_DIGITS:
        return False
    return (d2 - d1 + 1) // 2 == (e2 - e1 + 1) // 2


def edit_at(text, line):
    """The edit that begins the line starting at `line`: (offset, old digits,
    new digits, position after the new data), or None. Raises Refused for
    an edit that was mistyped or cut: fewer than eight digits before the
    colon of what has an edit's shape, digits right after the colon, a
    letter G to Z right after data or where the new data begin, a colon
    right after the new data."""
    i = line
    while i < len(text) and text[i] in BEFORE_OFFSET:
        i += 1
    first = i
    while i < len(text) and text[i] in HEX_DIGITS:
        i += 1
    if i == first or i >= len(text) or text[i] != COLON:
        return None
    if i - first < 8:
        if short_edit(text, i):
            raise Refused(SHORT_OFFSET)
        return None
    offset = int(text[first:i], 16)
    parts = []
    i += 1
    for part in ("old", "new"):
        after = skip_whitespace(text, i)
        if after == i:
            if part == "old" and at(text, i) in HEX_DIGITS:
                raise Refused(NO_BLANK)
            return None
        digits, i = data_at(text, after)
        if at(text, i) in LETTERS_PAST_F:
            if digits or part == "new":
                raise Refused(LETTER)
        if not digits:
            return None
        parts.append(digits)
    if at(text, i) == COLON:
        raise Refused(NO_NEW_DATA)
    return offset, parts[0], parts[1], i


def to_bytes(digits):
    """Two digits a byte; an odd count makes the first digit a byte alone."""
    if len(digits) % 2:
        digits = "0" + digits
    return bytes.fromhex(digits)


def read_patch(text, size):
    """The patch text's edits as a list of (offset, old bytes, new bytes), each
    checked against `size`; or the refusing line (bytes) instead, followed for
    a refused edit by the line that says where it stands."""
    if text.startswith(BYTE_ORDER_MARK):
        text = text[len(BYTE_ORDER_MARK):]
    breaks = [i for i, byte in enumerate(text) if byte in LINE_BREAKS]
    edits = []
    line = 0
    while True:
        first = line
        while first < len(text) and text[first] in BEFORE_OFFSET:
            first += 1
        try:
            found = edit_at(text, line)
        except QuoteNotClosed:
            return QUOTE_NOT_CLOSED + location(text, line, first)
        except Refused as refusal:
            return refusal.args[0] + location(text, line, first)
        rest_from = line
        if found is not None:
            offset, old_digits, new_digits, rest_from = found
            old, new = to_bytes(old_digits), to_bytes(new_digits)
            if len(old) != len(new):
                return LENGTH_DIFFERS + location(text, line, first)
            if len(old_digits) % 2 != len(new_digits) % 2:
                return ODD_ON_ONE_SIDE + location(text, line, first)
            if offset + len(old) > size:
                return PAST_END + location(text, line, first)
            edits.append((offset, old, new))
        # The rest of the line is comment; the next line starts after its break.
        k = bisect.bisect_left(breaks, rest_from)
        if k == len(breaks):
            break
        line = breaks[k] + 1
    if not edits:
        return NO_DATA
    return edits


def apply_edits(data, edits, written_index=2):
    """The bytes after writing each edit's new (2) or old (1) bytes in patch order."""
    result = bytearray(data)
    for edit in edits:
        offset, written = edit[0], edit[written_index]
        result[offset:offset + len(written)] = written
    return bytes(result)


def shown_bytes(target, edits, reverse=False):
    """The lines that show, for the first 20 edits that do not hold what the
    check expects (the old bytes; with reverse what the patch leaves there),
    what the file holds and what the patch expects from the first differing
    byte on, at most 16 bytes of each; then how many more there are."""
    leaves = apply_edits(target, edits, 2) if reverse else None
    lines, more = [], 0
    for offset, old, new in edits:
        expected = leaves[offset:offset + len(new)] if reverse else old
        found = target[offset:offset + len(expected)]
        if found == expected:
            continue
        if len(lines) == 20:
            more += 1
            continue
        at = next(k for k in range(len(expected)) if found[k] != expected[k])
        count = min(16, len(expected) - at)
        cut = b"..." if at + count < len(expected) else b""
        lines.append(b"  From offset %08X the file holds %s%s, the patch expects %s%s.\n" % (
            offset + at, found[at:at + count].hex().upper().encode(), cut,
            expected[at:at + count].hex().upper().encode(), cut))
    if more == 1:
        lines.append(b"  1 more edit does not hold the bytes the patch expects.\n")
    elif more > 1:
        lines.append(b"  %d more edits do not hold the bytes the patch expects.\n" % more)
    return b"".join(lines)
