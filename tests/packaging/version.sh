#!/usr/bin/env bash
# The one version: what --version, the screen's credits row, the manual page,
# the command's manual, the ZIP's name in the docs, the CMake package, the
# pkg-config file, the changelog and the packages' CPack settings say is the
# project's version.
#
#   version.sh KLOVET BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
klovet=$1 build=$2 source_dir=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# Each row: what is checked, and the text it gives.
check() {
  local what=$1 got=$2
  [ "$got" = "$version" ] || fail "$what says '$got', the project $version"
}
check "klovet --version" "$("$klovet" --version | sed -n '1s/^klovet //p')"
check "the screen's credits row" \
  "$(grep -aoE ' klovet [0-9.]+ - strips the comments' "$klovet" | sed -E 's/ klovet ([0-9.]+) .*/\1/')"
check "man/klovet.1's .TH line" \
  "$(sed -nE 's/^\.TH KLOVET 1 [^ ]+ "klovet ([^"]+)".*/\1/p' "$source_dir/man/klovet.1")"
check "man/klovet.1 for --version" \
  "$(sed -nE 's/^\.B "klovet ([0-9.]+)"$/\1/p' "$source_dir/man/klovet.1")"
check "docs/manual.md for --version" \
  "$(sed -nE 's/^\| `--version` \| `klovet ([^`]+)`.*/\1/p' "$source_dir/docs/manual.md")"
check "klovetConfigVersion.cmake" \
  "$(sed -nE 's/^set\(PACKAGE_VERSION "([^"]+)"\)$/\1/p' "$build/klovetConfigVersion.cmake")"
check "klovet.pc" "$(sed -n 's/^Version: //p' "$build/klovet.pc")"
check "the changelog" "$(sed -nE '1s/^klovet \(([^)]+)\).*/\1/p' "$build/changelog")"
check "CPackConfig.cmake" \
  "$(sed -nE 's/^set\(CPACK_PACKAGE_VERSION "([^"]+)"\)$/\1/p' "$build/CPackConfig.cmake")"
# Every name of the Windows ZIP in the pages.
for zip_version in $(grep -ohE 'klovet-[0-9][0-9.]*[0-9]-win64' "$source_dir"/README.md \
  "$source_dir"/docs/*.md | sed -E 's/klovet-(.*)-win64/\1/' | sort -u); do
  check "the ZIP's name in the docs" "$zip_version"
done
echo "every place says version $version"
