#!/usr/bin/env bash
# Installs the Debian packages Virelo needs (only those missing) and builds it.
#   ./setup.sh       the program folder build/bin
#   ./setup.sh test  also the sanitizer build (build-asan), the fuzz targets (build-fuzz) and the
#                    Windows build (build-windows, cross-built, its tests run under Wine)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  # engine: X11 windows, keyboard, mouse, synthetic input and the GLib main loop
  libxcb1-dev libxcb-xkb-dev libxcb-shape0-dev libxcb-xinput-dev libxcb-randr0-dev libxcb-xtest0-dev
  libxcb-xfixes0-dev
  libxkbcommon-dev libxkbcommon-x11-dev libglib2.0-dev
  # engine: wheel drawing, icons, text and shared-memory pushes; a font for when Segoe UI is missing
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libxcb-shm0-dev fonts-dejavu-core
  # engine: element labels through the accessibility bus
  libatspi2.0-dev
  # control panel: Qt 6 Widgets, Network and Test; Qt's own dialogs in Polish
  qt6-base-dev qt6-translations-l10n
  # control panel: unpacking the downloaded speech model
  libarchive-dev
  # engine: microphone capture
  libpulse-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb locales libx11-dev libxi-dev libxtst-dev x11-xserver-utils openbox
  # tests: a compositing manager, to see the overlays with and without one
  xcompmgr
  # benchmarks: keynav, the grid the screen grid is measured against
  keynav
  # tests: Xorg with its test input driver (whose protocol header comes with the server's dev
  # package), for pointers with absolute axes; a tool that moves the pointer as pointer tools do
  xserver-xorg-core xserver-xorg-video-dummy xserver-xorg-dev xdotool
  # tests: a private sound server and Polish speech to play into it
  pulseaudio pulseaudio-utils espeak-ng
  # installing and packaging: the desktop entry's checker, the Debian package's library
  # dependencies, and a minimal Debian to try the package in (tools/try-deb.sh)
  desktop-file-utils dpkg-dev debootstrap
  # tests: accessibility buses and the applications whose controls get labels
  dbus at-spi2-core libgtk-3-dev libgtk-4-dev chromium
  # benchmarks: a real application's labels on screen
  gnome-calculator
  # the Windows build: the cross toolchain, GoogleTest's sources, and Wine to run its tests
  g++-mingw-w64-x86-64-posix googletest wine64
  # Windows tests: the X pointer that Wine takes for the hardware mouse
  xdotool
)

install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
install_packages "${packages[@]}"

# The speech library comes from the npm package vosk. Its tarball is kept in a cache folder, so
# only the first run needs the registry; without it the program runs and voice says it is missing.
vosk_version=0.3.39
vosk_cache="${XDG_CACHE_HOME:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache}/virelo"
vosk_library="$vosk_cache/vosk-$vosk_version/libvosk.so"
fetch_speech_library() {
  [ -f "$vosk_library" ] && return 0
  local tarball="$vosk_cache/vosk-$vosk_version.tgz"
  mkdir -p "$vosk_cache"
  if [ ! -f "$tarball" ]; then
    command -v npm >/dev/null || install_packages npm || return 1
    local download
    download=$(mktemp -d "$vosk_cache/download-XXXXXX")
    if ! (cd "$download" && timeout 600 npm pack --silent "vosk@$vosk_version" >/dev/null); then
      rm -rf "$download"
      return 1
    fi
    mv "$download/vosk-$vosk_version.tgz" "$tarball"
    rm -rf "$download"
  fi
  local unpacked
  unpacked=$(mktemp -d "$vosk_cache/unpack-XXXXXX")
  if ! tar -xzf "$tarball" -C "$unpacked" package/lib/linux-x86_64/libvosk.so; then
    rm -rf "$unpacked"
    return 1
  fi
  mkdir -p "$(dirname "$vosk_library")"
  mv "$unpacked/package/lib/linux-x86_64/libvosk.so" "$vosk_library"
  rm -rf "$unpacked"
}
if ! fetch_speech_library; then
  echo "setup.sh: the speech library (npm package vosk $vosk_version) could not be had; building without it" >&2
  vosk_library=
fi

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DVIRELO_VOSK_LIBRARY="$vosk_library" "$@" >/dev/null
  cmake --build "$dir"
}

build build
if [ "${1:-}" = test ]; then
  build build-asan -DVIRELO_SANITIZE=ON
  build build-fuzz -DVIRELO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
fi
