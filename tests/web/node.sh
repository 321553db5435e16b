#!/usr/bin/env bash
# The node build against the Linux build on real files: for each case the
# same files are put in two directories, build/klovet runs in one and
# node build-web/klovet.js in the other with the same command line, and the
# two must give the same standard output and error, the same exit status and
# the same names and bytes left in the directory. Builds nothing: run
# scripts/web.sh and the Linux build (into build/, or KLOVET_LINUX) first.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux=${KLOVET_LINUX:-$root/build/klovet}
node_js=$root/build-web/klovet.js
for program in "$linux" "$node_js"; do
  [ -f "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files the cases take, each under the name it is given there.
mkdir "$work/files"
cp examples/guess.bas "$work/files/GUESS.BAS"
tr -d '\r' <examples/guess.bas >"$work/files/LF.BAS"
sed 's/\r*$/\r/' <examples/guess.bas >"$work/files/CRLF.BAS"
bench/make_corpus 3000000 >"$work/files/BENCH.BAS"
fuzz_names=()
for file in fuzz/corpus/line_filter_fuzzer/*; do
  cp "$file" "$work/files/$(basename "$file")"
  fuzz_names+=("$(basename "$file")")
done
printf 'old backup\r\n' >"$work/files/GUESS.BAK"

# Each case: its name, the files it puts in the directory, the command line,
# and "refused" where the web host, which exchanges no names, must refuse
# the run (exit 1) and leave every file as it was.
cases=(
  "guess|GUESS.BAS|-v GUESS.BAS"
  "lf and cr lf|LF.BAS CRLF.BAS|-v LF.BAS CRLF.BAS"
  "all|GUESS.BAS CRLF.BAS|-v --all GUESS.BAS CRLF.BAS"
  "to standard output|GUESS.BAS|-c GUESS.BAS"
  "check|GUESS.BAS LF.BAS|--check GUESS.BAS LF.BAS"
  "no backup|GUESS.BAS|-v --no-backup GUESS.BAS|refused"
  "missing file|GUESS.BAS|-v NOTHERE.BAS GUESS.BAS"
  "existing backup|GUESS.BAS GUESS.BAK|-v GUESS.BAS"
  "bench corpus|BENCH.BAS|-v BENCH.BAS"
  "bench corpus, all|BENCH.BAS|-q --all BENCH.BAS"
  "fuzz corpus|${fuzz_names[*]}|-v ${fuzz_names[*]}"
  "fuzz corpus, all|${fuzz_names[*]}|-v --all ${fuzz_names[*]}"
)

# Runs the command line (the rest of the arguments) in directory $1 and
# keeps its output, error and status beside it.
run_in() {
  local dir=$1 status=0
  shift
  (cd "$dir" && "$@" >../out 2>../err) || status=$?
  echo "$status" >"$dir/../status"
}

# Whether directory $1 holds exactly the files named after it, as they were.
kept_all() {
  local dir=$1 file
  shift
  [ "$(ls -A "$dir" | wc -l)" = "$#" ] || return 1
  for file in "$@"; do cmp -s "$work/files/$file" "$dir/$file" || return 1; done
}

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name files args expect <<<"$entry"
  read -ra file_list <<<"$files"
  read -ra arg_list <<<"$args"
  for side in linux node; do
    rm -rf "${work:?}/$side"
    mkdir -p "$work/$side/dir"
    for file in "${file_list[@]}"; do cp "$work/files/$file" "$work/$side/dir/"; done
  done
  run_in "$work/linux/dir" "$linux" "${arg_list[@]}"
  run_in "$work/node/dir" node "$node_js" "${arg_list[@]}"
  if [ "$expect" = refused ]; then
    if [ "$(cat "$work/node/status")" = 1 ] &&
      kept_all "$work/node/dir" "${file_list[@]}"; then
      echo "refused on the web host, files kept: $name"
    else
      echo "NOT REFUSED: $name"
      failed=1
    fi
  elif diff -r "$work/linux" "$work/node" >/dev/null; then
    echo "same: $name (exit $(cat "$work/linux/status"))"
  else
    echo "DIFFERENT: $name"
    diff -r "$work/linux" "$work/node" | head -20 || true
    failed=1
  fi
done
exit $failed
