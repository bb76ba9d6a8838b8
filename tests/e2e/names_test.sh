# File names on Linux through both programs: the names a shell gives
# (absolute, relative, with . and .., spaces, links, letter case, wildcard
# characters), which follow the system's rules, and drive names, which keep
# the Windows rules.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"

mkdir -p "$WORK/home/sub" "$WORK/other"
cd "$WORK/home"
home=$(pwd -P)
printf 'ABCDEFGH' >one.bin
printf 'ABxDEFGz' >two.bin
cp one.bin "my file.bin"
cp one.bin 'st*r.bin'
cp one.bin 'back\slash.bin'
cp one.bin sub/deep.bin
ln -s one.bin link.bin
ln -s ../home/sub "$WORK/other/to-sub"
ln -s nowhere.bin dangling.bin
drive() { printf 'C:%s' "$1" | tr / '\\'; }

# name given | the name the listing's heading shows, or "missing"
cases=(
  "$home/one.bin|$home/one.bin"
  "one.bin|$home/one.bin"
  "./one.bin|$home/one.bin"
  "sub/../one.bin|$home/one.bin"
  "../home/sub/deep.bin|$home/sub/deep.bin"
  "my file.bin|$home/my file.bin"
  "link.bin|$home/link.bin"
  # ".." after a link leaves the folder the link leads to, as the system does.
  "$WORK/other/to-sub/../one.bin|$home/one.bin"
  "st*r.bin|$home/st*r.bin"
  'back\slash.bin|'"$home"'/back\slash.bin'
  "ONE.BIN|missing"
  "s*.bin|missing"
  "one.bin/|missing"
  "sub|folder"
  "dangling.bin|missing"
  "|missing"
  # Drive names: the Windows rules, letter case ignored, the names as stored.
  "$(drive "$home/one.bin")|$(drive "$home/one.bin")"
  "c:$home/ONE.BIN|$(drive "$home/one.bin")"
  "$(drive "$home/sub/../one.bin")|$(drive "$home/one.bin")"
  "$(drive "$home/one.bin"). .|$(drive "$home/one.bin")"
  "$(drive "$home/link.bin")|$(drive "$home/link.bin")"
  "Q:\\one.bin|missing"
)
listing_end=$(end_line one.bin two.bin)
for entry in "${cases[@]}"; do
  IFS='|' read -r name shown <<<"$entry"
  run "$KELVADOR" "$name" two.bin
  if [ "$shown" = missing ]; then
    expect_output "'$name'" '\nThe source file does not exist!\n'
    expect_status "'$name'" 2
  elif [ "$shown" = folder ]; then
    expect_output "'$name'" '\nThe source file is a folder, not a file!\n'
    expect_status "'$name'" 2
  else
    expect_output "'$name'" "$(printf '\\nComparing files:\\n  %s\\n  %s\\n' \
      "${shown//\\/\\\\}" "$home/two.bin")${marker}00000002: 43 78\n00000007: 48 7A\n$listing_end"
    expect_status "'$name'" 0
  fi
done

# The workflow of the README with the names the shell gives.
cp one.bin app.bin
"$KELVADOR" one.bin two.bin >fix.txt
run "$KELVADOR" app.bin fix.txt /P
cmp -s app.bin two.bin || fail "patch with relative names: app.bin is not two.bin"
run "$KELVADOR" "$home/app.bin" ./fix.txt /P /R
cmp -s app.bin one.bin || fail "reversed patch with an absolute name: app.bin is not one.bin"

# f.pne: a Linux name's parts in Linux form (the absolute folder ending in /),
# the short forms empty; "." and ".." name the folder they stand for.
pne() { printf 'local t = {} local r = f.pne(t, %s) c.set(r .. "|" .. t.lp .. "|" .. t.ln .. "|" .. t.le .. "|" .. t.sp .. t.sn .. t.se .. "\\n")\n' "$1"; }
{
  pne '"one.bin"'
  pne '"./sub/deep.bin"'
  pne '"link.bin"'
  pne '"sub"'
  pne '"sub/"'
  pne '"."'
  pne '"sub/.."'
  pne '"/"'
  pne '"one.bin", 1'
  pne '"sub", 1'
  pne '"missing.bin", 1'
  pne '"one.bin/"'
  pne '"ONE.BIN"'
} >"$WORK/pne.lua"
run "$KELVADOR_LUA" "$WORK/pne.lua"
expect_output "f.pne of Linux names" "\
1|$home/|one|.bin|
1|$home/sub/|deep|.bin|
1|$home/|link|.bin|
2|$home/|sub/||
2|$home/|sub/||
2|$WORK/|home/||
2|$WORK/|home/||
2|||/|
32|$home/|one|.bin|
16|$home/|sub/||
-1||||
0||||
0||||
"

# The other f functions take Linux names as written: letter case counts, and
# * is an ordinary character.
run "$KELVADOR_LUA" -e 'c.set(format("%s %s %s %s %s %s %s %s %s",
  f.save("new file.bin", "abc"), f.chk("new file.bin"), f.chk("NEW FILE.BIN"),
  f.load("./sub/../new file.bin"), f.ren("new file.bin", "sub/n*w.bin"),
  f.acc(f.acc("sub/n*w.bin")), f.load("SUB/n*w.bin"), f.del("sub/n?w.bin"), f.del("sub/n*w.bin")))'
expect_output "f functions with Linux names" '3 3 nil abc 1 1 nil nil 1'
[ ! -e "$home/sub/n*w.bin" ] && [ ! -e "$home/new file.bin" ] || fail "Linux names left files behind"

# Drive names drop trailing dots and spaces from their last name, as
# Windows does; a Linux name keeps them.
run "$KELVADOR_LUA" -e 'c.set(format("%s %s %s %s", f.save(arg[1] .. "x.bin.", "x"),
  f.chk(arg[1] .. "X.BIN "), f.chk("x.bin."), f.del(arg[1] .. "x.bin . ")))' "$(drive "$home")\\"
expect_output "trailing dots and spaces" '1 1 nil 1'
[ -z "$(ls "$home" | grep '^x')" ] || fail "trailing dots: files left: $(ls "$home" | grep '^x')"

# Drive names with "." and ".." in every position lead to the file they
# name, never to a decoy; names that lead to a folder, a pipe, a device or
# nothing say so. (tests/wine/names_test.sh runs the same cases through
# both builds.)
CASE="$WORK/case"
source "$TEST_SUPPORT/name_cases.sh"
road() {
  local program=$KELVADOR words=() word
  [ "$2" = lua ] && program=$KELVADOR_LUA
  for word in "${@:3}"; do words+=("${word//@:/C:}"); done
  rm -rf "$CASE" && mkdir -p "$CASE" && (cd "$CASE" && lay_out_names)
  run "$program" "${words[@]}"
}
check_dot_names
check_kinds

# Linux alone: files that the kernel makes up as they are read (/proc and
# /sys, whose sizes say nothing of their bytes), sockets, and native names of
# such entries. None is read or written.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$WORK/socket"
mkfifo "$WORK/pipe"
printf 'ABC' >"$WORK/abc.bin"
for entry in "/proc/self/status|source" "C:\\proc\\self\\status|source" \
  "/proc/version|second" "$WORK/socket|source" "$WORK/pipe|second" \
  "/dev/null|source" "$(win socket)|second" "/sys/kernel/profiling|second"; do
  IFS='|' read -r name role <<<"$entry"
  case $name in /*) [ -e "$name" ] || { skip "no $name here"; continue; } ;; esac
  case $role in
    source) words=("$name" "$WORK/abc.bin") line='The source file is not a regular file!' ;;
    second) words=("$WORK/abc.bin" "$name" /P) line='The second file is not a regular file!' ;;
  esac
  run "$KELVADOR" "${words[@]}"
  expect_output "'$name' as the $role" "\n$line\n"
  expect_status "'$name' as the $role" 2
done
expect_file_bytes "special files" "$WORK/abc.bin" ABC

finish
