#!/usr/bin/env bash
# The Windows ZIP: made by cpack from the build, it holds klovet.exe, the
# README with its pages under docs/, the licence and the library, and
# another project builds against its library through find_package(klovet)
# and klovet::dosproc and runs under wine with nothing beside it.
# Usage: zip.sh CPACK CMAKE BUILD_DIR TOOLCHAIN_FILE; WINE and WINEPREFIX
# from CTest.
set -euo pipefail
[ -x "${WINE:-}" ] || exit 77
cpack=$1 cmake=$2 build=$3 toolchain=$4
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "zip: $*"
  exit 1
}

"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; fail "cpack"; }
zip=$(ls "$work"/package/klovet-*-win64.zip)
"$cmake" -E chdir "$work" "$cmake" -E tar xf "$zip"
top=$work/$(basename "$zip" .zip)
for file in klovet.exe README.md LICENSE docs/manual.md docs/windows.md docs/screen.svg \
  klovet.txt lib/cmake/klovet/mingw-w64.cmake include/klovet/dosproc/drives.h \
  include/klovet/dosproc/copy_file.h include/klovet/dosproc/registers.h \
  include/klovet/dos/register_record.h include/klovet/host/failure.h \
  lib/libklovet-dosproc.a lib/libklovet-host.a lib/cmake/klovet/klovetConfig.cmake \
  lib/cmake/klovet/klovetTargets.cmake lib/pkgconfig/klovet.pc; do
  [ -f "$top/$file" ] || fail "$file is not in the ZIP"
done
# The libraries carry the project's name, and headers are only under
# include/klovet/.
libraries=$(cd "$top" && find . -name '*.a' -printf '%f\n' | sort | tr '\n' ' ')
[ "$libraries" = "libklovet-dosproc.a libklovet-host.a " ] || fail "libraries in the ZIP: $libraries"
[ "$(ls "$top/include")" = klovet ] || fail "headers outside include/klovet/: $(ls "$top/include")"
"$WINE" "$top/klovet.exe" --version </dev/null | grep -q '^klovet 1.0' || fail "klovet.exe --version"
# Nothing but the system's own DLLs: it runs on a Windows with nothing installed.
dlls=$(x86_64-w64-mingw32-objdump -p "$top/klovet.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
for dll in $dlls; do
  case "$dll" in
    KERNEL32.dll | msvcrt.dll | SHELL32.dll | USER32.dll | ADVAPI32.dll) ;;
    *) fail "klovet.exe needs $dll" ;;
  esac
done

# The manual as text, its lines in CR LF.
grep -q $'^NAME\r$' "$top/klovet.txt" || fail "klovet.txt: $(head -3 "$top/klovet.txt")"
# The ZIP's own toolchain file is the source tree's.
cmp -s "$toolchain" "$top/lib/cmake/klovet/mingw-w64.cmake" || fail "the ZIP's toolchain file"

"$cmake" -S "$here/consumer" -B "$work/consumer" --toolchain "$top/lib/cmake/klovet/mingw-w64.cmake" \
  -Dklovet_DIR="$top/lib/cmake/klovet" >"$work/configure.log" || { cat "$work/configure.log"; fail "configure"; }
"$cmake" --build "$work/consumer" >"$work/build.log" || { cat "$work/build.log"; fail "build"; }
# On drive C: the procedures probe drives C to Y only, as DOS's did, and
# wine's Z: is not among them. The program runs alone in its directory: it
# needs no DLL beside it.
run="$WINEPREFIX/drive_c/klovet-consumer"
rm -rf "$run"
mkdir "$run"
cp "$work/consumer/consumer.exe" "$run/"
consumer_dlls=$(x86_64-w64-mingw32-objdump -p "$run/consumer.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
for dll in $consumer_dlls; do
  case "$dll" in
    KERNEL32.dll | msvcrt.dll | SHELL32.dll | USER32.dll | ADVAPI32.dll) ;;
    *) fail "consumer.exe needs $dll" ;;
  esac
done
out=$(cd "$run" && "$WINE" consumer.exe </dev/null | tr -d '\r') || fail "consumer.exe: status $?: $out"
grep -q '^drives AB.*C' <<<"$out" || fail "consumer: $out"
grep -q '^copy 0$' <<<"$out" || fail "consumer: $out"
grep -q '^failure Path not found$' <<<"$out" || fail "consumer: $out"
# New names are made in lower case, as on every host.
cmp -s "$run/SOURCE.TXT" "$run/copy.txt" || fail "consumer's copy"
rm -rf "$run"
echo "zip: $(basename "$zip"), klovet.exe $(stat -c %s "$top/klovet.exe") bytes, needs $dlls"
