#!/usr/bin/env bash
# Checks the links between the README and the pages under docs/: each
# relative link names a file of the source tree, and a "#part" a heading of
# it (as GitHub makes a heading's anchor: lower case, without punctuation
# but "-" and "_", blanks as "-").
# Usage: links.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
status=0

# The anchors of the headings of a Markdown file, one a line.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

count=0
for file in "$source_dir"/README.md "$source_dir"/docs/*.md; do
  dir=$(dirname "$file")
  name=${file#"$source_dir"/}
  # Links outside code: fenced blocks and `code` left out.
  links=$(awk '/^```/ { fence = !fence; next } !fence' "$file" | sed 's/`[^`]*`//g' |
    grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//')
  for link in $links; do
    case $link in http://* | https://* | mailto:*) continue ;; esac
    count=$((count + 1))
    target=${link%%#*} part=
    [[ $link == *#* ]] && part=${link#*#}
    path=$file
    [ -n "$target" ] && path=$dir/$target
    if [ ! -e "$path" ]; then
      echo "$name: $link: no such file" >&2
      status=1
    elif [ -n "$part" ] && ! anchors "$path" | grep -qxF "$part"; then
      echo "$name: $link: no heading with that anchor" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "all $count links of the README and docs/ lead somewhere"
exit $status
