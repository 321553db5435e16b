#!/usr/bin/env bash
# Installs what the tests need and is missing (Debian packages; nothing that
# is already installed is upgraded), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config       # the build
  libgtest-dev                    # the unit and end-to-end tests
  libvterm-dev                    # the terminal emulator the screen tests read
  strace util-linux mawk          # fault injection, mount namespaces, the awk rule
  groff-base man-db dpkg-dev      # the manual page and the Debian package
  lintian gzip                    # the Debian package's checks
  clang libclang-rt-14-dev        # the fuzz targets (libFuzzer)
  python3-pcbasic                 # a GW-BASIC interpreter: stripped programs still run
  libacl1-dev libattr1-dev acl attr  # owner, ACL and attribute copy; getfacl, setfattr
  g++-mingw-w64-x86-64-posix wine64  # the Windows build, cross-built and run under wine
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  # apt's progress goes to the log, which is shown only when apt fails.
  if ! { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      --no-upgrade "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKLOVET_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"
