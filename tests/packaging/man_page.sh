#!/usr/bin/env bash
# Renders the manual page with every warning on and fails on any warning;
# checks that it gives every failure text of the program with its number.
#
#   man_page.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
page=$source_dir/man/klovet.1
# A locale that always exists, so that no tool warns about the caller's.
export LC_ALL=C.UTF-8

need groff groff-base
groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err" || fail "groff failed"
[ ! -s "$work/groff.err" ] || { cat "$work/groff.err"; fail "groff warned"; }

if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/man.err" || fail "man -l failed"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man -l warned"; }
fi

# Plain text on one long line per paragraph, blanks squeezed, so that a text
# is found however the page is filled.
groff -man -Tascii -P-cbu -rLL=2000n "$page" 2>/dev/null | tr -s ' ' >"$work/page.txt"
# The numbers by name from the enum, the texts by name from the text table.
grep -oE '\bk[A-Za-z]+ = [0-9]+' "$source_dir/host/failure_number.h" |
  sed -E 's/ = / /' | sort >"$work/numbers"
grep -oE '\{k[A-Za-z]+, "[^"]+"\}' "$source_dir/host/failure.cpp" |
  sed -E 's/\{(k[A-Za-z]+), "([^"]+)"\}/\1 \2/' | sort >"$work/named_texts"
join "$work/numbers" "$work/named_texts" | cut -d' ' -f2- >"$work/texts"
[ -s "$work/texts" ] || fail "no failure texts found in host/failure.cpp"
while read -r entry; do
  grep -qF "$entry" "$work/page.txt" || fail "the page lacks \"$entry\""
done <"$work/texts"
grep -qF "Unprintable error" "$work/page.txt" || fail "the page lacks \"Unprintable error\""
echo "manual page renders without warnings and gives every failure text"
