# Names as Windows stores them, through the Windows build under Wine: names
# that end in a dot or a space (files and folders, as the first and the
# second word, by their long and by their short names) and names with
# characters outside the ANSI code page (Greek, fullwidth dots and slashes, a
# division slash, CJK). Each lies beside a decoy where Windows' own reading of
# the name, or the code page's look-alike, would lead; the patch, the listing
# and the script runner's f.pne, f.chk, f.acc and arg must reach the named
# entry alone.
source "$TEST_SUPPORT/e2e.sh"
source "$(dirname "$0")/wine.sh"
source "$TEST_SUPPORT/tool_texts.sh"
: "${KELVADOR_LUA_WIN:?path of kelvador-lua.exe}"
# Wine reads the command line and the Linux names in the locale's character set.
export LC_ALL=C.UTF-8

CASE="$WORK/case"

# Entries of the case folder: the entry a word names and its decoy ("-" for
# none: the old reading of the name refused it).
entries=(
  's.bin.|s.bin'
  'w.bin |w.bin'
  'd /v.bin|d/v.bin'
  'e./v.bin|e/v.bin'
  'Ωm.bin|Om.bin'
  'sub/．．/v.bin|v.bin'
  'a／b.bin|a/b.bin'
  'a＼b.bin|a/b.bin'
  'a∕b.bin|a/b.bin'
  '数据.bin|-'
  'Δ/数据 .bin|-'
)

# Every entry holds 0123456789 and its own name, so a read shows which it is;
# the patch file p.txt. changes byte 2, its decoy p.txt byte 5.
lay_out() {
  rm -rf "$CASE"
  mkdir -p "$CASE/sub"
  local entry name decoy
  for entry in "${entries[@]}"; do
    IFS='|' read -r name decoy <<<"$entry"
    for name in "$name" "$decoy"; do
      [ "$name" = - ] && continue
      mkdir -p "$(dirname "$CASE/$name")"
      printf '0123456789%s' "$name" >"$CASE/$name"
    done
  done
  printf '00000002: 32 78\n' >"$CASE/p.txt."
  printf '00000005: 35 79\n' >"$CASE/p.txt"
}

# The Windows word for an entry of the case folder.
word() { printf 'Z:%s' "$CASE/$1" | tr / '\\'; }

# The word with its first component under the case folder in its short
# (8.3) form, as Wine reports it; empty when that component has none.
short_word() {
  local first=${1%%/*} rest=
  [ "$first" != "$1" ] && rest=${1#*/}
  local short
  short=$("$WINE" "$KELVADOR_LUA_WIN" -e 'local t = {} f.pne(t, arg[1]) c.set(t.sn .. t.se)' \
    "$(word "$first")" </dev/null)
  short=${short%\\}
  [ -n "$short" ] || return 0
  word "$short${rest:+/$rest}"
}

# A printf format that prints TEXT as it is.
as_format() {
  local text=${1//\\/\\\\}
  printf '%s' "${text//%/%%}"
}

# unchanged_except NAME TARGET: every entry and patch file holds what lay_out
# wrote, but TARGET, which holds its bytes with byte 2 changed.
unchanged_except() {
  local entry name decoy
  for entry in "${entries[@]}"; do
    IFS='|' read -r name decoy <<<"$entry"
    for name in "$name" "$decoy"; do
      [ "$name" = - ] && continue
      if [ "$name" = "$2" ]; then
        expect_file_bytes "$1" "$CASE/$name" "01x3456789$name"
      else
        expect_file_bytes "$1: $name untouched" "$CASE/$name" "0123456789$name"
      fi
    done
  done
  expect_file_bytes "$1: p.txt untouched" "$CASE/p.txt" '00000005: 35 79\n'
}

# The closing lines of a patch of one edit.
wrote_one=$(counted 1 1 "$patched")

lay_out
patch_file_short=$(short_word p.txt.)
[ -n "$patch_file_short" ] || fail "p.txt. has no short name"

for entry in "${entries[@]}"; do
  IFS='|' read -r name decoy <<<"$entry"
  lay_out
  words=("$(word "$name")")
  short=$(short_word "$name")
  [ -n "$short" ] && words+=("$short")
  for target in "${words[@]}"; do
    lay_out
    # The script runner: arg as given, f.pne's long form, f.chk and the bytes
    # f.acc reads, by the word and by the long form.
    run "$WINE" "$KELVADOR_LUA_WIN" -e 'local t = {} local r = f.pne(t, arg[1])
      local long = t.lp .. t.ln .. t.le
      local function bytes(name) local h = f.acc(name) if not h then return "nil" end
        f.pos(h, 1) local x = f.get(h, 99) f.acc(h) return x end
      c.set(format("%s|%s|%s|%s|%s|%s", arg[1], r, long, f.chk(arg[1]) or "nil", bytes(arg[1]),
        bytes(long)))' "$target"
    content="0123456789$name"
    expect_output "$target: arg, f.pne, f.chk, f.acc" "$(as_format \
      "$target|1|$(word "$name")|$(printf %s "$content" | wc -c)|$content|$content")"
    # The patch; the patch file by its short name too, with the long word.
    patch_words=("$(word p.txt.)")
    [ "$target" = "${words[0]}" ] && patch_words+=("$patch_file_short")
    for patch_word in "${patch_words[@]}"; do
      lay_out
      run "$WINE" "$KELVADOR_WIN" "$target" "$patch_word" /P
      expect_output "$target, $patch_word" "$wrote_one"
      expect_status "$target, $patch_word" 0
      unchanged_except "$target, $patch_word" "$name"
    done
  done
  # The listing against the decoy names both in UTF-8, as the Linux build does.
  if [ "$decoy" != - ]; then
    lay_out
    run "$KELVADOR" "$(word "$name" | sed 's/^Z/C/')" "$(word "$decoy" | sed 's/^Z/C/')"
    sed 's/C:\\/Z:\\/g' "$WORK/out" >"$WORK/linux.out"
    run "$WINE" "$KELVADOR_WIN" "$(word "$name")" "$(word "$decoy")"
    cmp -s "$WORK/linux.out" "$WORK/out" ||
      fail "$name: the listing differs from the Linux build's: $(head -c 300 "$WORK/out")"
  fi
done

# Lines that once named the wrong problem for a file that exists: a \\?\ name
# is followed literally (and names nothing with a "." component or a
# trailing dot it does not hold), a name relative to a drive's current
# folder names nothing (never the root), and a file whose name reads as a
# device with an extension (nul.binary) is reached by its short name and by
# that name itself, as the entry stored so; a network name is refused as such.
lay_out
printf '0123456789' >"$CASE/nul.binary"
printf '0123456789' >"$CASE/x"
nul_short=$(short_word nul.binary)
[ -n "$nul_short" ] || fail "nul.binary has no short name"
literal=$(printf '\\\\?\\%s' "$(word s.bin.)")
lines=(
  "$literal|$wrote_one|0|s.bin."
  "${literal%.}|$wrote_one|0|s.bin"
  "$(printf '\\\\?\\%s' "$(word sub/../s.bin.)")|\nThe source file does not exist!\n|2|-"
  "Z:x|\nThe source file does not exist!\n|2|-"
  "\\\\server\\share\\s.bin|\nThe source file name is a network name, which is not taken!\n|2|-"
  "//server/share/s.bin|\nThe source file name is a network name, which is not taken!\n|2|-"
  "$nul_short|$wrote_one|0|nul.binary"
  "$(word nul.binary)|$wrote_one|0|nul.binary"
)
for line in "${lines[@]}"; do
  IFS='|' read -r target output want_status changed <<<"$line"
  lay_out
  printf '0123456789' >"$CASE/nul.binary"
  printf '0123456789' >"$CASE/x"
  run bash -c 'cd "$1" && shift && exec "$@"' - "$CASE" "$WINE" "$KELVADOR_WIN" "$target" "$(word p.txt.)" /P
  expect_output "$target" "$output"
  expect_status "$target" "$want_status"
  if [ "$changed" = nul.binary ]; then
    expect_file_bytes "$target" "$CASE/nul.binary" 01x3456789
  else
    expect_file_bytes "$target: nul.binary untouched" "$CASE/nul.binary" 0123456789
    unchanged_except "$target" "$changed"
  fi
  expect_file_bytes "$target: x untouched" "$CASE/x" 0123456789
done

finish
