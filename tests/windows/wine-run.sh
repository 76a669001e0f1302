#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's private prefix and display.
# Used by CTest as the cross-compiling emulator; the prefix is made by tests/windows/wine-prefix.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VIRELO_WINDOWS_BUILD:-$here/../../build-windows}
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
[ -f "$WINEPREFIX/.ready" ] || "$here/wine-prefix.sh" "$build"
exec /usr/lib/wine/wine64 "$@"
