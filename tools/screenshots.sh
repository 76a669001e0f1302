#!/usr/bin/env bash
# Pictures of the control panel in each theme, Start, wheel editor, voice, gaze and Settings
# pages, into docs/screenshots.
# Needs the program build (./setup.sh) and Xvfb; the panel runs on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"

# Settings and the runtime folder stay private to this run.
scratch=$(mktemp -d)
chmod 700 "$scratch"
export XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config

exec {display_fd}<> <(:)
Xvfb -noreset -nolisten tcp -displayfd "$display_fd" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
read -r -t 10 -u "$display_fd" display

# The editor shows a sample file as a person would keep it, in a folder of their own.
wheels=$scratch/wheels/moje-kola.json
mkdir -p "$(dirname "$wheels")"
cp tools/screenshot/sample-wheels.json "$wheels"

for theme in fluent neon pro; do
  for page in start editor voice gaze settings; do
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb build/bin/virelo-screenshot "$theme" "$page" "$out/$theme-$page.png" "$wheels"
    echo "$out/$theme-$page.png"
  done
done
