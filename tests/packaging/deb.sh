#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its control fields and
# contents, has lintian check it (no error, no warning), unpacks it and runs
# the unpacked klovet on a sample file.
#
#   deb.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

need dpkg-deb dpkg
need lintian lintian
need dpkg-shlibdeps dpkg-dev
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made ${#debs[@]} packages"
fi
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = klovet ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The libraries the tool links, each with its package; the C++ runtime is
# inside the program, so its package is no dependency.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/')
for package in libc6 libacl1 libattr1; do
  grep -qxF "$package" <<<"$depends" || fail "Depends is '$(field Depends)', without $package"
done
! grep -qxF libstdc++6 <<<"$depends" || fail "Depends is '$(field Depends)', with libstdc++6"

# Info tags (hardening hints) are allowed; errors and warnings are not.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v "running with root privileges" "$work/lintian.log" || true
[ $status -eq 0 ] || fail "lintian exited with $status"
! grep -qE '^[EW]: ' "$work/lintian.log" || fail "lintian reported an error or a warning"

root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/klovet" ] || fail "no usr/bin/klovet"
[ ! -e "$root/usr/include" ] || fail "the tool's package holds the headers"
doc=$root/usr/share/doc/klovet
gzip -t "$root/usr/share/man/man1/klovet.1.gz" || fail "no compressed usr/share/man/man1/klovet.1.gz"
gzip -t "$doc/changelog.gz" || fail "no compressed changelog"
grep -q "MIT License" "$doc/copyright" || fail "the copyright file does not hold the licence"

# Kept, cut, dropped, quoted and metacommand lines, an LF-only line end, and
# padding after Ctrl-Z that only the backup keeps.
run=$work/run
mkdir "$run"
q="'"
printf '%b' "10 PRINT \"Hi\" $q greet\r\n    $q note\r\nX = 1 $q set x\nPRINT \"a $q b\"\r\n" \
  "DIM A(9) $q \$DYNAMIC\r\nEND\x1a\r\n\x1a" >"$run/prog.bas"
cp "$run/prog.bas" "$work/original"
printf '%b' "10 PRINT \"Hi\"\r\nX = 1\nPRINT \"a $q b\"\r\nDIM A(9) $q \$DYNAMIC\r\nEND\r\n" \
  >"$work/expected"

status=0
(cd "$run" && setsid -w "$root/usr/bin/klovet" prog.bas </dev/null >"$work/stdout") || status=$?
[ $status -eq 0 ] || { cat -v "$work/stdout"; fail "klovet exited with $status"; }
[ ! -s "$work/stdout" ] || { cat -v "$work/stdout"; fail "klovet printed something"; }
cmp "$run/prog.bas" "$work/expected" || fail "prog.bas does not hold the filtered text"
cmp "$run/prog.bak" "$work/original" || fail "prog.bak does not hold the input"
[ "$(ls "$run")" = "$(printf 'prog.bak\nprog.bas')" ] || fail "left in the directory: $(ls "$run")"
echo "the unpacked klovet stripped the sample"
