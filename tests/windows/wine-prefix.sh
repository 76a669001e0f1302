#!/usr/bin/env bash
# Makes the Windows build's private Wine prefix once (about 15 s); runs that start together wait
# for the first to finish.
#   tests/windows/wine-prefix.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=${WINEPREFIX:-$build/wine-prefix}
exec 9>"$build/wine-prefix.lock"
flock 9
[ -f "$prefix/.ready" ] && exit 0
rm -rf "$prefix"
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
touch "$prefix/.ready"
