#!/usr/bin/env bash
# Installs what the tests need and is missing (Debian packages; nothing that
# is already installed is upgraded), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

# The test packages, after those of the build.
packages=(
  "${build_packages[@]}"
  libgtest-dev                    # the unit and end-to-end tests
  libvterm-dev                    # the terminal emulator the screen tests read
  strace util-linux mawk          # fault injection, mount namespaces, the awk rule
  groff-base man-db dpkg-dev      # the manual page and the Debian package
  patch                           # applies --diff's output in the tests and examples
  lintian gzip                    # the Debian package's checks
  clang libclang-rt-14-dev        # the fuzz targets (libFuzzer)
  python3-pcbasic                 # a GW-BASIC interpreter: stripped programs still run
  acl attr                        # getfacl, setfacl, getfattr, setfattr
  g++-mingw-w64-x86-64-posix wine64 googletest  # the Windows build, its tests under wine
  emscripten                      # the web build
)
# node for the web build's tests, where none is installed.
command -v node >/dev/null || packages+=(nodejs)
install_missing "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKLOVET_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"

# A ThreadSanitizer build and an AddressSanitizer with UndefinedBehaviorSanitizer
# build, each with its own klovet: the filter's and the channels' unit tests
# and the runs on a large input of every kind of line. A report fails the run.
sanitized_tests='LargeMixed|PlainLines|ByteClasses|LineReader|ChannelPieces|ReadAheadWriteBehind'
for sanitizer in thread address,undefined; do
  dir=build-${sanitizer%%,*}
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLOVET_TESTS=ON \
    -DKLOVET_SANITIZE="$sanitizer"
  cmake --build "$dir" -j"$(nproc)" --target klovet klovet_tests
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" -R "$sanitized_tests"
done

# The Windows build, cross-built with MinGW-w64; its tests run under wine.
cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DKLOVET_TESTS=ON
cmake --build build-windows -j"$(nproc)"
ctest --test-dir build-windows --output-on-failure --no-tests=error -j"$(nproc)"

# The web build: the node command line against the Linux build's, and the
# page in a headless browser.
bash scripts/web.sh
bash tests/web/node.sh
bash tests/web/page.sh
