#!/usr/bin/env bash
# Runs the examples of the documentation and compares their output.
# Usage: examples.sh KLOVET SOURCE_DIR
#
# The documentation is the README, the pages under docs/ and the manual page.
# An example in a Markdown file is a fenced block whose info string is
# "console" (a block of another kind that starts with "$ " is an error); in
# the manual page, a .nf/.fi block of the EXAMPLES section that starts with
# "$ ". In both, a line "$ COMMAND" is run by bash and the lines up to the
# next command are its exact output, standard output and standard error
# together, with CRs left out. Each example runs in a new directory that
# holds only prog.bas (below), with KLOVET first on the PATH and no
# controlling terminal; its commands run in turn in one shell, so "echo $?"
# tells the status of the command before it.
set -uo pipefail
klovet=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$klovet" "$work/bin/klovet"

write_fixture() {
  cat >"$1/prog.bas" <<'BAS'
' PROG.BAS - count to three
10 ' set up
20 N = 3 ' how many
30 FOR I = 1 TO N: PRINT I: NEXT 'loop
40 REM it's done
50 PRINT "don't ' stop"
60 END
BAS
}

# Splits FILE into examples under DIR: DIR/N/ holds for the Mth command
# M.cmd, M.want (its output) and M.where (FILE:LINE).
extract() {
  local file=$1 dir=$2 kind=markdown
  case $file in *.1) kind=man ;; esac
  awk -v dir="$dir" -v file="$file" -v kind="$kind" '
    function unroff(s) {
      gsub(/\\-/, "-", s); gsub(/\\\(aq/, "\047", s); gsub(/\\\(dq/, "\"", s)
      gsub(/\\&/, "", s); gsub(/\\e/, "\\", s)
      return s
    }
    function save(name, text) { printf "%s", text > name; close(name) }
    function start() { n++; m = 0; system("mkdir -p " dir "/" n) }
    function line(s, cmd) {
      if (s ~ /^\$ /) {
        m++; cmd = dir "/" n "/" m
        save(cmd ".cmd", substr(s, 3) "\n"); save(cmd ".want", "")
        save(cmd ".where", file ":" NR "\n")
        return
      }
      if (m == 0) { print file ":" NR ": output before any command" > "/dev/stderr"; bad = 1; return }
      printf "%s\n", s >> (dir "/" n "/" m ".want"); close(dir "/" n "/" m ".want")
    }
    kind == "markdown" {
      if (fence == "" && $0 ~ /^```/) { fence = $0; first = 1; if (fence ~ /^```console *$/) start(); next }
      if (fence != "" && $0 ~ /^``` *$/) { fence = ""; next }
      if (fence ~ /^```console *$/) line($0)
      else if (fence != "" && first && $0 ~ /^\$ /) {
        print file ":" NR ": an example outside a console block" > "/dev/stderr"; bad = 1
      }
      first = 0
      next
    }
    kind == "man" {
      if ($0 ~ /^\.SH /) { examples = ($0 ~ /^\.SH EXAMPLES/); next }
      if (!examples) next
      if ($0 == ".nf") { pending = 1; next }
      if ($0 == ".fi") { inside = 0; pending = 0; next }
      if (pending) { pending = 0; if ($0 ~ /^\$ /) { inside = 1; start() } }
      if (inside) line(unroff($0))
    }
    END { exit bad }'
}

# The commands of example DIR, in order.
commands() { ls "$1" | sed -n 's/\.cmd$//p' | sort -n; }

# Runs example DIR in a new directory; prints each difference and returns 1
# on any.
run_example() {
  local example=$1 here="$1/run" m failed=0
  mkdir "$here"
  write_fixture "$here"
  {
    echo 'status() { return "$1"; }'
    echo "last=0; cd '$here' || exit 99"
    for m in $(commands "$example"); do
      echo "command=\$(cat '$example/$m.cmd')"
      echo "status \$last; eval \"\$command\" >'$example/$m.got' 2>&1 </dev/null; last=\$?"
    done
  } >"$example/script.sh"
  PATH="$work/bin:$PATH" LC_ALL=C.UTF-8 setsid -w bash "$example/script.sh"
  for m in $(commands "$example"); do
    if ! diff -u --label documented --label got "$example/$m.want" \
      <(tr -d '\r' <"$example/$m.got") >"$example/$m.diff"; then
      echo "$(cat "$example/$m.where"): \$ $(cat "$example/$m.cmd")"
      cat "$example/$m.diff"
      failed=1
    fi
  done
  return $failed
}

status=0
total=0
for file in "$source_dir"/README.md "$source_dir"/docs/*.md "$source_dir"/man/klovet.1; do
  dir="$work/examples/$(basename "$file")"
  mkdir -p "$dir"
  extract "${file#"$source_dir"/}" "$dir" <"$file" || status=1
  for example in $(ls "$dir" | sort -n); do
    total=$((total + 1))
    run_example "$dir/$example" || status=1
  done
done
[ $total -gt 0 ] || { echo "no examples found" >&2; exit 1; }
[ $status -eq 0 ] && echo "all $total examples give their documented output"
exit $status
