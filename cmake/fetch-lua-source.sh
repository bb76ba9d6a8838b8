#!/bin/bash
# Fetches Debian's source package of Lua 5.4, at the version of the installed
# liblua5.4-dev, with Debian's patches applied, into DEST (default
# build-win/lua-source). Every build compiles the engine from it
# (cmake/lua-engine.cmake), and the Windows build's script is embedded by a
# native build from the same source, so that the precompiled chunk loads.
#
# The deb-src entry exists only for this call: it lives in a private sources
# file with private package lists under DEST's parent folder, which are removed
# afterwards, so the system's apt configuration is never touched.
set -euo pipefail

DEST=${1:-build-win/lua-source}
if [ -f "$DEST/src/lua.h" ] && [ -f "$DEST/.kelvador-fetched" ]; then
  exit 0
fi

VERSION=$(dpkg-query -W -f='${Version}' liblua5.4-dev 2>/dev/null) || {
  echo "fetch-lua-source: liblua5.4-dev is not installed" >&2
  exit 1
}

mkdir -p "$(dirname "$DEST")"
WORK=$(cd "$(dirname "$DEST")" && mktemp -d "$PWD/.lua-fetch.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/lists/partial" "$WORK/parts" "$WORK/download"
cat >"$WORK/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST

APT_OPTIONS=(
  -o "Dir::Etc::SourceList=$WORK/sources.list"
  -o "Dir::Etc::SourceParts=$WORK/parts"
  -o "Dir::State::Lists=$WORK/lists"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)
apt-get "${APT_OPTIONS[@]}" -q update >"$WORK/update.log" 2>&1 || {
  cat "$WORK/update.log" >&2
  exit 1
}
# dpkg-source (from dpkg-dev) unpacks the package and applies Debian's patches.
(cd "$WORK/download" && apt-get "${APT_OPTIONS[@]}" -q source "lua5.4=$VERSION") >"$WORK/source.log" 2>&1 || {
  cat "$WORK/source.log" >&2
  exit 1
}
UNPACKED=$(find "$WORK/download" -mindepth 1 -maxdepth 1 -type d -name 'lua5.4-*' | head -n 1)
[ -n "$UNPACKED" ] && [ -f "$UNPACKED/src/lua.h" ] || {
  echo "fetch-lua-source: no unpacked source in $WORK/download" >&2
  exit 1
}
rm -rf "$DEST"
mv "$UNPACKED" "$DEST"
echo "$VERSION" >"$DEST/.kelvador-fetched"
echo "Fetched lua5.4 $VERSION source into $DEST"
