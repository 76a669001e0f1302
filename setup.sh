#!/usr/bin/env bash
# Installs the Debian packages Virelo needs (only those missing) and builds it.
#   ./setup.sh       the program folder build/bin
#   ./setup.sh test  also the sanitizer build (build-asan) and the fuzz targets (build-fuzz)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # engine: X11 windows, keyboard, mouse, synthetic input and the GLib main loop
  libxcb1-dev libxcb-xkb-dev libxcb-shape0-dev libxcb-xinput-dev libxcb-randr0-dev libxcb-xtest0-dev
  libxkbcommon-dev libxkbcommon-x11-dev libglib2.0-dev
  # engine: wheel drawing, icons, text and shared-memory pushes; a font for when Segoe UI is missing
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libxcb-shm0-dev fonts-dejavu-core
  # control panel: Qt 6 Widgets, Network and Test
  qt6-base-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb locales libx11-dev libxi-dev libxtst-dev x11-xserver-utils openbox
  # installing and packaging: the desktop entry's checker, the Debian package's library
  # dependencies, and a minimal Debian to try the package in (tools/try-deb.sh)
  desktop-file-utils dpkg-dev debootstrap
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

build build
if [ "${1:-}" = test ]; then
  build build-asan -DVIRELO_SANITIZE=ON
  build build-fuzz -DVIRELO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
