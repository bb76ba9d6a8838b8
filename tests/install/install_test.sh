# Installing: `cmake --install` under a DESTDIR and a PREFIX, the manual
# pages through mandoc's checks, and the Debian package unpacked into a
# scratch root, each running the installed kelvador on a pair of files.
source "$TEST_SUPPORT/e2e.sh"
: "${BUILD_DIR:?the build folder}"
: "${MAN_PAGES:?the folder of the manual pages}"

printf 'ABCDEFGH' >"$WORK/one.bin"
printf 'ABxDEFGz' >"$WORK/two.bin"

# check_installed ROOT BIN MAN: the programs in BIN and the pages in MAN work.
check_installed() {
  local name=$1 bin=$2 man=$3
  (cd "$WORK" && "$bin/kelvador" one.bin two.bin) >"$WORK/out" 2>"$WORK/err" </dev/null
  status=$?
  expect_output "$name: listing" \
    "\nComparing files:\n  $WORK/one.bin\n  $WORK/two.bin\n00000002: 43 78\n00000007: 48 7A\n"
  expect_status "$name: listing" 0
  [ "$("$bin/kelvador-lua" -e 'c.set(f.chk(arg[1]))' "$WORK/one.bin")" = 8 ] ||
    fail "$name: kelvador-lua does not run"
  local page
  for page in kelvador kelvador-lua; do
    [ -f "$man/$page.1.gz" ] || fail "$name: no $man/$page.1.gz"
    zcat "$man/$page.1.gz" | cmp -s - "$MAN_PAGES/$page.1" || fail "$name: $page.1.gz is not the page"
  done
}

# The pages pass mandoc's checks without a single message.
for page in kelvador kelvador-lua; do
  messages=$(mandoc -T lint -W all "$MAN_PAGES/$page.1" 2>&1) || fail "$page.1: mandoc failed"
  [ -z "$messages" ] || fail "$page.1: mandoc -T lint: $messages"
done

DESTDIR="$WORK/stage" cmake --install "$BUILD_DIR" --prefix /opt/kelvador >/dev/null ||
  fail "cmake --install failed"
check_installed "DESTDIR install" "$WORK/stage/opt/kelvador/bin" "$WORK/stage/opt/kelvador/share/man/man1"
[ -z "$(ls -A "$WORK/stage/opt/kelvador/bin" | grep -vx 'kelvador\|kelvador-lua')" ] ||
  fail "DESTDIR install: more than the two programs"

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
fi

finish
