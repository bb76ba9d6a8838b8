# What every shell test shares: the programs under test, a scratch folder in
# $WORK, counting failures, and the verdict. Sourced by e2e.sh and terminal.sh.

set -u
: "${KELVADOR:?path of the kelvador binary}"
: "${KELVADOR_LUA:?path of the kelvador-lua binary}"

failures=0
WORK=$(mktemp -d)
cleanups=('rm -rf "$WORK"')
trap 'for step in "${cleanups[@]}"; do eval "$step"; done' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
