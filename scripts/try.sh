#!/usr/bin/env bash
# Builds klovet and strips the comments of the sample program in a copy, so
# the checkout never changes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DKLOVET_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
work=$(mktemp -d)
cp examples/guess.bas "$work/"
(cd "$work" && "$OLDPWD/build/klovet" guess.bas) && status=0 || status=$?
echo
echo "klovet exited with $status; in $work:"
ls "$work"
echo "--- guess.bas now:"
tr -d '\r' < "$work/guess.bas"
