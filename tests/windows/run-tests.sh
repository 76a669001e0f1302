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
# One Wine server and its background programs (services, the desktop) for the whole run. Started
# by a test's first Wine program instead, they would keep that test's output open, and the test
# running, until they lingered out after its end.
WINEPREFIX=$build/wine-prefix /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
"$here/wine-run.sh" cmd.exe /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure "$@"
