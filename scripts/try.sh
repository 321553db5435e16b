#!/usr/bin/env bash
# Builds klovet and strips the comments of the sample program in a temporary
# copy, then shows what changed and how many lines were dropped. The checkout
# never changes and the copy is removed at the end. On Debian it first
# installs the build packages that are missing (see packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${build_packages[@]}"
# A build folder of its own, so the tests' build keeps its settings.
cmake -S . -B build-try -DCMAKE_BUILD_TYPE=Release -DKLOVET_TESTS=OFF >/dev/null
cmake --build build-try -j"$(nproc)" --target klovet >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/guess.bas "$work/"
status=0
(cd "$work" && "$OLDPWD/build-try/klovet" guess.bas) || status=$?
echo
echo "klovet exited with $status; the directory now holds: $(cd "$work" && echo *)"
[ "$status" -eq 0 ] || exit "$status"
# Each input line gives one line or none, so the dropped lines are the
# difference of the counts.
before=$(tr -d '\r' <"$work/guess.bak" | wc -l)
after=$(tr -d '\r' <"$work/guess.bas" | wc -l)
echo "--- the changes (CR LF line ends shown as LF):"
diff -u --label guess.bak --label guess.bas <(tr -d '\r' <"$work/guess.bak") \
  <(tr -d '\r' <"$work/guess.bas") || true
echo "--- $((before - after)) of $before lines dropped; guess.bak keeps the original."
