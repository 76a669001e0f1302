#!/usr/bin/env bash
# Runs the Windows tests of a build under Wine, on a private X server of their own.
#   tests/windows/run-tests.sh BUILD_FOLDER [ctest arguments…]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
"$here/wine-prefix.sh" "$build"
exec {display_fd}<> <(:)
Xvfb -noreset -nolisten tcp -screen 0 1280x1024x24 -displayfd "$display_fd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; WINEPREFIX=$build/wine-prefix /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
read -r -t 10 -u "$display_fd" number
export DISPLAY=:$number
ctest --test-dir "$build" --output-on-failure "$@"
