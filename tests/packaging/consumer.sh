#!/usr/bin/env bash
# Installs klovet into a temporary prefix, checks the installed files, and
# builds and runs a small program of another project against the procedure
# library in each of the three ways docs/library.md shows: find_package(klovet)
# on the installed copy, add_subdirectory() of the source tree, and
# pkg-config on the installed copy. In the first two it links
# klovet::dosproc, and its own files get none of klovet's warnings and reach
# none of klovet's inside headers.
#
#   consumer.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 source_dir=$3 version=$4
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
# Headers only under include/klovet/.
others=$(cd "$prefix/include" && find . -mindepth 1 -maxdepth 1 ! -name klovet)
[ -z "$others" ] || fail "installed outside include/klovet/: $others"
# The procedure headers and the failure they throw; nothing of the inside.
headers=$(cd "$prefix/include/klovet" && find . -name '*.h' | sort | tr '\n' ' ')
[ "$headers" = "./dos/register_record.h ./dosproc/copy_file.h ./dosproc/drives.h \
./dosproc/registers.h ./dosproc/segment_bytes.h ./host/failure.h ./host/failure_number.h " ] ||
  fail "installed headers: $headers"
# The libraries carry the project's name: libklovet-dosproc.a and
# libklovet-host.a, no other.
libraries=$(cd "$prefix" && find . -name '*.a' -printf '%f\n' | sort | tr '\n' ' ')
[ "$libraries" = "libklovet-dosproc.a libklovet-host.a " ] ||
  fail "installed libraries: $libraries"
for file in klovetConfig.cmake klovetConfigVersion.cmake klovetTargets.cmake klovet.pc; do
  [ -n "$(find "$prefix" -name "$file")" ] || fail "$file is not installed"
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

# Runs a consumer in a fresh directory in mixed case, so that the answers
# show the host's case.
run_consumer() {
  local way=$1 program=$2
  local run
  run=$(realpath "$work")/$way/Run.Dir
  mkdir -p "$run/Sub"
  printf '10 END\r\n' >"$run/probe.bas"
  "$program" "$run" || fail "$way: the consumer's answers are wrong"
  echo "$way: consumer built and answered right"
}

# The CMake consumer in one build directory: configure, build, the probes.
build_with_cmake() {
  local way=$1
  shift
  local tree=$work/$way/build
  "$cmake" -S "$here/consumer" -B "$tree" "$@" >"$work/$way.configure.log" 2>&1 ||
    { cat "$work/$way.configure.log"; fail "$way: consumer configure"; }
  "$cmake" --build "$tree" -j"$(nproc)" >"$work/$way.build.log" 2>&1 ||
    { cat "$work/$way.build.log"; fail "$way: consumer build"; }
  "$cmake" --build "$tree" --target warnings_probe >"$work/$way.probe.log" 2>&1 ||
    { cat "$work/$way.probe.log"; fail "$way: klovet's warnings reach the consumer's files"; }
  ! "$cmake" --build "$tree" --target inside_header_probe >"$work/$way.probe.log" 2>&1 ||
    fail "$way: a header of klovet's inside is in the consumer's reach"
  grep -q 'dos/dos_machine.h' "$work/$way.probe.log" ||
    { cat "$work/$way.probe.log"; fail "$way: the inside-header probe failed otherwise"; }
  run_consumer "$way" "$tree/consumer"
}

# 1. find_package(klovet) finds the installed copy.
build_with_cmake find_package -DCMAKE_PREFIX_PATH="$prefix"
grep -q "^klovet_DIR:PATH=$prefix/" "$work/find_package/build/CMakeCache.txt" ||
  fail "find_package(klovet) did not find the installed copy"

# 2. add_subdirectory() of the source tree builds the procedure library
# alone in the consumer's tree, with the same target name; the tool and its
# install rules stay out.
build_with_cmake add_subdirectory -DKLOVET_SOURCE_DIR="$source_dir"
sub=$work/add_subdirectory/build
[ -z "$(find "$sub/klovet" -name 'klovet' -type f)" ] || fail "add_subdirectory built the tool"
[ ! -e "$sub/CPackConfig.cmake" ] || fail "add_subdirectory brought klovet's packaging"
[ -n "$(find "$sub/klovet" -name libklovet-dosproc.a)" ] ||
  fail "add_subdirectory did not build libklovet-dosproc.a"

# 3. pkg-config on the installed klovet.pc, with the compiler alone.
need pkg-config pkg-config
pc=$(find "$prefix" -name klovet.pc)
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
cflags=$(pkg-config --cflags klovet) libs=$(pkg-config --libs klovet)
[ "$(pkg-config --modversion klovet)" = "$version" ] || fail "pkg-config --modversion klovet"
# Both include directories, for "dosproc/drives.h" and <klovet/dosproc/drives.h>.
includes=""
for flag in $cflags; do
  [[ $flag == -I* ]] && includes+="$(realpath -m "${flag#-I}") "
done
top=$(realpath "$prefix")
[ "$includes" = "$top/include/klovet $top/include " ] || fail "pkg-config --cflags klovet: $cflags"
[[ " $libs " == *" -lklovet-dosproc -lklovet-host "* && " $libs " == *" -pthread "* ]] ||
  fail "pkg-config --libs klovet: $libs"
mkdir -p "$work/pkg-config"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 $cflags "$here/consumer/consumer.cpp" -o "$work/pkg-config/consumer" $libs \
  2>"$work/pkg-config.build.log" || { cat "$work/pkg-config.build.log"; fail "pkg-config build"; }
run_consumer pkg-config "$work/pkg-config/consumer"

# 4. Each C++ example of docs/library.md builds the same way and runs: its
# includes above main(), its statements inside it, in a directory that holds
# PROG.BAS of a known time, the time an example prints.
examples=$work/examples
mkdir -p "$examples"
awk -v dir="$examples" '
  /^```cpp *$/ { n++; inside = 1; next }
  inside && /^``` *$/ { inside = 0; next }
  inside { print > (dir "/" n ".txt") }' "$source_dir/docs/library.md"
count=0
for text in "$examples"/*.txt; do
  [ -f "$text" ] || fail "no C++ example in docs/library.md"
  program=${text%.txt}
  { grep '^#include' "$text"; echo 'int main() {'; grep -v '^#include' "$text"; echo '}'; } \
    >"$program.cpp"
  # shellcheck disable=SC2086 # the flags are words
  c++ -std=c++20 -Wall -Werror $cflags "$program.cpp" -o "$program" $libs \
    2>"$program.log" || { cat "$program.cpp" "$program.log"; fail "docs/library.md example $text"; }
  mkdir "$program.dir"
  printf '10 END\r\n' >"$program.dir/PROG.BAS"
  touch -d '2024-05-06 07:08:10' "$program.dir/PROG.BAS"
  output=$(cd "$program.dir" && "$program") || fail "docs/library.md example $text exited with $?"
  [ -z "$output" ] || [ "$output" = "2024-05-06 07:08:10" ] ||
    fail "docs/library.md example $text printed '$output'"
  count=$((count + 1))
done
echo "docs/library.md: $count C++ examples built and ran"
