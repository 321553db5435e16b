#!/usr/bin/env bash
# Redraws docs/screen.svg, the README's picture of the status screen: klovet
# runs on examples/guess.bas in an 80x25 pseudo-terminal and the cells that
# libvterm shows are drawn as SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DKLOVET_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target klovet_tests >/dev/null
KLOVET_SCREEN_SVG="$PWD/docs/screen.svg" build/tests/klovet_tests --gtest_filter='ScreenPicture.*'
