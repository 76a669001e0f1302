#!/usr/bin/env bash
# Builds the program and makes the Debian package build/virelo_<version>_amd64.deb from the
# install rules, with its library dependencies computed from the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
cd build
rm -f virelo_*.deb
cpack -G DEB
