# What every shell test shares: the programs under test, a scratch folder in
# $WORK, counting failures, and the verdict. Sourced by e2e.sh and terminal.sh.

set -u
: "${KELVADOR:?path of the kelvador binary}"
: "${KELVADOR_LUA:?path of the kelvador-lua binary}"

failures=0
skipped=0
WORK=$(mktemp -d)
cleanups=('rm -rf "$WORK"')
trap 'for step in "${cleanups[@]}"; do eval "$step"; done' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# skip REASON: a part of the test that cannot run here. The checks that ran
# still count; with none failed, the test ends as skipped (status 77), so a
# part left out never passes unseen.
skip() {
  echo "SKIP: $*"
  skipped=$((skipped + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  if [ "$skipped" -ne 0 ]; then
    echo "the checks that ran passed; $skipped part(s) skipped"
    exit 77
  fi
  echo "all checks passed"
}
