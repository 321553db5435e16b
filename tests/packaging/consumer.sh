#!/usr/bin/env bash
# Installs klovet into a temporary prefix, checks the installed layout, and
# builds and runs a small project of its own against it through
# find_package(klovet) and klovet::dosproc.
#
#   consumer.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }

for file in bin/klovet share/man/man1/klovet.1.gz share/doc/klovet/copyright \
  include/klovet/dosproc/registers.h include/klovet/dosproc/drives.h \
  include/klovet/host/failure.h; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/klovet" ] || fail "bin/klovet is not executable"
[ ! -e "$prefix/include/dosproc" ] && [ ! -e "$prefix/include/platform" ] ||
  fail "headers installed outside include/klovet/"
# The procedure headers and the failure they throw; nothing of the inside.
headers=$(cd "$prefix/include/klovet" && find . -name '*.h' | sort | tr '\n' ' ')
[ "$headers" = "./dos/registers.h ./dosproc/copy_file.h ./dosproc/drives.h \
./dosproc/registers.h ./dosproc/segment_bytes.h ./host/failure.h ./host/failure_number.h " ] ||
  fail "installed headers: $headers"
for library in libdosproc.a libplatform.a klovetConfig.cmake klovetConfigVersion.cmake; do
  [ -n "$(find "$prefix" -name "$library")" ] || fail "$library is not installed"
done

# Each installed header compiles on its own: it brings every header it needs.
need c++ g++
headers=$(cd "$prefix/include/klovet" && find . -name '*.h' | sort)
[ -n "$headers" ] || fail "no headers under include/klovet/"
for header in $headers; do
  printf '#include "%s"\n' "${header#./}" |
    c++ -std=c++20 -fsyntax-only -Wall -Werror -I"$prefix/include/klovet" -x c++ - \
      2>"$work/header.log" || { cat "$work/header.log"; fail "$header does not compile alone"; }
done

"$cmake" -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "consumer configure"; }
grep -q "^klovet_DIR:PATH=$prefix/" "$work/consumer/CMakeCache.txt" ||
  fail "find_package(klovet) did not find the installed copy"
"$cmake" --build "$work/consumer" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "consumer build"; }

# A directory in mixed case, so that the answers show the host's case.
run=$(realpath "$work")/Run.Dir
mkdir -p "$run/Sub"
printf '10 END\r\n' >"$run/probe.bas"
"$work/consumer/consumer" "$run" || fail "the consumer's answers are wrong"
echo "consumer built against the installed copy and answered right"
