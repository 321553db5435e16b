#!/usr/bin/env bash
# Installs what the tests need (Debian packages), builds everything and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config       # the build
  libgtest-dev                    # the unit and end-to-end tests
  libvterm-dev                    # the terminal emulator the screen tests read
  strace util-linux mawk          # fault injection, mount namespaces, the awk rule
  groff-base man-db dpkg-dev      # the manual page and the Debian package
  clang libclang-rt-14-dev        # the fuzz targets (libFuzzer)
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKLOVET_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"
