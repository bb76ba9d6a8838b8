# Installing: `make install` under a DESTDIR and a PREFIX (stripped, and
# unstripped on request), the manual pages through mandoc's checks, and the
# Debian package unpacked into a scratch root and checked by lintian, each
# running the installed programs and the installed bash completion.
source "$TEST_SUPPORT/e2e.sh"
source "$TEST_SUPPORT/tool_texts.sh"
: "${BUILD_DIR:?the build folder}"
: "${SOURCE_DIR:?the source folder}"
MAN_PAGES=$SOURCE_DIR/man

printf 'ABCDEFGH' >"$WORK/one.bin"
printf 'ABxDEFGz' >"$WORK/two.bin"
listing_end=$(end_line "$WORK/one.bin" "$WORK/two.bin")

# check_installed ROOT BIN MAN: the programs in BIN and the pages in MAN work.
check_installed() {
  local name=$1 bin=$2 man=$3
  (cd "$WORK" && "$bin/kelvador" one.bin two.bin) >"$WORK/out" 2>"$WORK/err" </dev/null
  status=$?
  expect_output "$name: listing" \
    "\nComparing files:\n  $WORK/one.bin\n  $WORK/two.bin\n${marker}00000002: 43 78\n00000007: 48 7A\n$listing_end"
  expect_status "$name: listing" 0
  [ "$("$bin/kelvador-lua" -e 'c.set(f.chk(arg[1]))' "$WORK/one.bin")" = 8 ] ||
    fail "$name: kelvador-lua does not run"
  local page share=${man%/man/man1}
  for page in man1/kelvador.1 man1/kelvador-lua.1 man7/kelvador-script.7; do
    [ -f "$share/man/$page.gz" ] || fail "$name: no $share/man/$page.gz"
    zcat "$share/man/$page.gz" | cmp -s - "$MAN_PAGES/${page#*/}" || fail "$name: $page.gz is not the page"
  done
  cmp -s "$share/doc/kelvador/copyright" "$SOURCE_DIR/packaging/copyright" ||
    fail "$name: no share/doc/kelvador/copyright"
  zcat "$share/doc/kelvador/changelog.gz" 2>/dev/null | cmp -s - "$SOURCE_DIR/packaging/changelog" ||
    fail "$name: no share/doc/kelvador/changelog.gz"
  check_completion "$name" "$share/bash-completion/completions/kelvador"
}

# check_completion NAME FILE: the completion offers file names for the first
# two words, /P, /C, /T and /M for the third, /F, /R, /F/R and /F/N after /P, /R
# after /C, nothing after /T or /M,
# nothing later.
check_completion() {
  local name=$1 file=$2
  [ -f "$file" ] || { fail "$name: no bash completion at $file"; return; }
  mkdir -p "$WORK/complete/sub dir"
  : >"$WORK/complete/one.bin"
  : >"$WORK/complete/other file.bin"
  local words expected got
  # Each case: the words after "kelvador", separated by commas (the last is
  # the one being completed), then what is offered in sorted order, each choice ending in ";".
  while IFS='|' read -r words expected; do
    IFS=, read -ra list <<<"$words,"
    got=$(cd "$WORK/complete" && bash --norc -c '
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kelvador
      for choice in "${COMPREPLY[@]}"; do printf "%s;\n" "$choice"; done' \
      completion "$file" kelvador "${list[@]}" | LC_ALL=C sort | tr -d '\n')
    [ "$got" = "$expected" ] || fail "$name: completing 'kelvador $words': '$got', not '$expected'"
  done <<'CASES'
o|one.bin;other file.bin;
one.bin,s|sub dir;
one.bin,one.bin,|/C;/M;/P;/T;
one.bin,one.bin,/p|/P;
one.bin,one.bin,/t|/T;
one.bin,one.bin,-m|
one.bin,one.bin,/m|/M;
a,b,/P,|/F/N;/F/R;/F;/R;
a,b,/T,|
a,b,/M,|
a,b,/P,/f|/F/N;/F/R;/F;
a,b,/P,/F,|
a,b,-c,|/R;
a,b,/C,/f|
CASES
}

# has_symbols FILE: the program still carries its symbol table.
has_symbols() { LC_ALL=C readelf -S "$1" | grep -q '[.]symtab'; }

# The pages pass mandoc's checks without a single message.
for page in kelvador.1 kelvador-lua.1 kelvador-script.7; do
  messages=$(mandoc -T lint -W all "$MAN_PAGES/$page" 2>&1) || fail "$page: mandoc failed"
  [ -z "$messages" ] || fail "$page: mandoc -T lint: $messages"
done

make -s -C "$SOURCE_DIR" install BUILD="$BUILD_DIR" DESTDIR="$WORK/stage" PREFIX=/opt/kelvador \
  >"$WORK/install.log" 2>&1 || fail "make install failed: $(tail -5 "$WORK/install.log")"
check_installed "DESTDIR install" "$WORK/stage/opt/kelvador/bin" "$WORK/stage/opt/kelvador/share/man/man1"
[ -z "$(ls -A "$WORK/stage/opt/kelvador/bin" | grep -vx 'kelvador\|kelvador-lua')" ] ||
  fail "DESTDIR install: more than the two programs"
for program in kelvador kelvador-lua; do
  ! has_symbols "$WORK/stage/opt/kelvador/bin/$program" || fail "make install: $program is not stripped"
done

make -s -C "$SOURCE_DIR" install BUILD="$BUILD_DIR" DESTDIR="$WORK/unstripped" PREFIX=/usr \
  UNSTRIPPED=1 >"$WORK/install.log" 2>&1 || fail "make install UNSTRIPPED=1 failed: $(tail -5 "$WORK/install.log")"
for program in kelvador kelvador-lua; do
  has_symbols "$WORK/unstripped/usr/bin/$program" || fail "make install UNSTRIPPED=1: $program is stripped"
done

# The package, with its dependencies found in the programs, unpacked with dpkg.
cpack -G DEB -B "$WORK/package" --config "$BUILD_DIR/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -5 "$WORK/cpack.log")"
deb=$(ls "$WORK/package"/kelvador_*_amd64.deb 2>/dev/null)
[[ "$deb" =~ /kelvador_[0-9.]+_amd64\.deb$ ]] || fail "package: no kelvador_<version>_amd64.deb: '$deb'"
if [ -n "$deb" ]; then
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ "$depends" == *libc6* && "$depends" == *libstdc++6* ]] ||
    fail "package: dependencies not found in the programs: '$depends'"
  dpkg -x "$deb" "$WORK/root"
  check_installed "package" "$WORK/root/usr/bin" "$WORK/root/usr/share/man/man1"
  for program in kelvador kelvador-lua; do
    ! has_symbols "$WORK/root/usr/bin/$program" || fail "package: $program is not stripped"
  done
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ "$maintainer" =~ ^[^@\<]+\ \<[^@\>]+@[^@\>]+[.][a-z]+\>$ && "$maintainer" != *localhost* ]] ||
    fail "package: maintainer '$maintainer' is no name and mail address"
  if command -v lintian >/dev/null; then
    # Errors and warnings fail; notes for the curious (I:, P:) do not.
    lintian "$deb" >"$WORK/lintian.log" 2>&1
    ! grep '^[EW]: ' "$WORK/lintian.log" >&2 || fail "package: lintian reports errors or warnings"
  else
    skip "package: lintian is not installed (make deps installs it)"
  fi
fi

# The licence and the package's copyright carry the notice of the engine
# that the programs link, with the years of the engine's own notice.
lua_years=$(grep -o 'Copyright (C) [0-9]*-[0-9]* Lua.org' /usr/include/lua5.4/lua.h | head -1 | grep -o '[0-9]*-[0-9]*')
grep -q "Copyright (C) $lua_years Lua.org, PUC-Rio" "$SOURCE_DIR/LICENSE" ||
  fail "LICENSE: no Lua notice for $lua_years"
grep -q "^Copyright: $lua_years Lua.org, PUC-Rio" "$SOURCE_DIR/packaging/copyright" ||
  fail "copyright: no Lua paragraph for $lua_years"

finish
