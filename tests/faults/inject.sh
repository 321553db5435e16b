#!/usr/bin/env bash
# Fault injection: records the system calls of one run on a fixture, then
# makes each I/O call fail in turn (every occurrence, with the errors a real
# device gives) through strace, and checks after each run that nothing was
# lost: the input's bytes are under its own name, or, after a completed run,
# under its backup name with the filtered text under its own name; a run that
# fails leaves no work file; the exit status is 0 or 1, and 1 comes with the
# report for the error's number. With --no-backup the runs keep no backup:
# the input's bytes are under its own name after a failure, the filtered
# text after a completed run, and no other file is ever left.
#
#   inject.sh KLOVET [--no-backup]   the whole suite
#   inject.sh --case ...             one case (used by the suite through xargs)
set -u

skip=77

# Failure texts by number, and the numbers each injected error may give.
declare -A text=(
  [7]="Out of memory" [53]="File not found" [57]="Device I/O error" [61]="Disk full"
  [64]="Bad file name"
  [67]="Too many files" [70]="Permission denied" [74]="Rename across disks"
  [75]="Path/File access error"
)
declare -A numbers=(
  [EIO]="57" [ENOSPC]="61 70" [EROFS]="70" [EACCES]="75" [EPERM]="75 70" [EMFILE]="53 67"
  [EXDEV]="74" [EAGAIN]="70" [ENOLCK]="70 57" [ENOMEM]="7"
  [EOPNOTSUPP]="70" [EINVAL]="75"
)

# The errors a real device or system gives for each call. (brk is not among
# them: the kernel's brk never fails, it answers with the old break.) strace
# counts each thread's calls apart: the text reads and writes of the helper
# thread are readv and writev, so that their N-th call is one of theirs only;
# a thread that cannot start (clone3) leaves them to the main thread.
declare -A errors=(
  [openat]="EACCES EMFILE EIO EROFS" [read]="EIO" [pread64]="EIO" [write]="ENOSPC EIO"
  [readv]="EIO" [writev]="ENOSPC EIO" [clone3]="EAGAIN ENOMEM"
  [pwrite64]="ENOSPC EIO" [close]="EIO" [newfstatat]="EIO" [fstat]="EIO" [statx]="EIO"
  [lstat]="EIO" [stat]="EIO" [getdents64]="EIO" [fcntl]="EMFILE ENOLCK"
  [flock]="EAGAIN ENOLCK" [ftruncate]="EIO" [fchmod]="EROFS EIO" [fsync]="EIO"
  [renameat2]="EIO EXDEV EROFS ENOSPC EACCES EINVAL" [rename]="EIO EXDEV" [link]="EXDEV EIO EPERM"
  [unlink]="EIO EACCES" [lseek]="EIO" [renameat]="EIO EXDEV EROFS ENOSPC EACCES"
  [linkat]="EXDEV EIO EPERM" [unlinkat]="EIO EACCES" [fchown]="EPERM EIO"
  [flistxattr]="EIO" [fgetxattr]="EIO" [fsetxattr]="EIO EPERM ENOSPC EOPNOTSUPP"
  [mmap]="ENOMEM"
)

# A fixture of about 600 KB, so that reads and writes come in several blocks:
# kept lines, cut lines, dropped lines, a metacommand and quoted markers.
make_fixture() {
  awk 'BEGIN {
    for (i = 1; i <= 16000; i++) {
      n = i % 5
      if (n == 0) printf "%d PRINT \"A \x27 B\" \x27 note %d\r\n", i, i
      else if (n == 1) printf "    \x27 comment line %d\r\n", i
      else if (n == 2) printf "%d LET X%d = %d\r\n", i, i, i * 7
      else if (n == 3) printf "\x27 $INCLUDE: \x27FILE%d.BI\x27\r\n", i
      else printf "%d GOSUB 100 \x27 go\n", i
    }
  }'
}

# Calls made before main runs (the dynamic loader mapping the libraries)
# are not the program's: the last library opened and closed marks the end.
program_start_line() {
  awk '/openat\(.*\.so[.0-9]*"/ { opened = 1 } opened && /close\(/ { line = NR; opened = 0 }
       END { print line + 0 }' "$1"
}

# "SYSCALL FIRST LAST": the occurrences of each call that main makes. Memory
# is counted from main's first call on: the C++ runtime's own start-up
# allocations cannot fail into a report.
occurrences() {
  local log=$1 start main
  start=$(program_start_line "$log")
  main=$(awk '/rt_sigaction\(SIGPIPE/ { print NR; exit }' "$log")
  awk -v start="$start" -v main="${main:-0}" '
    { if (match($0, /^[0-9]+ +[a-z_0-9]+\(/)) {
        call = substr($0, RSTART, RLENGTH - 1); sub(/^[0-9]+ +/, "", call)
        total[call]++
        if (NR <= (call == "mmap" ? main : start)) before[call]++ } }
    END { for (c in total) if (total[c] > before[c]) print c, before[c] + 1, total[c] }' "$log"
}

# One case: SYSCALL ERRNO K [EXTRA-INJECT]; K is "N" for the N-th call only,
# "N+" for every call from the N-th on (a device that stays broken). Prints
# "held ...", "unreached ..." or "broken ...: why".
run_case() {
  local syscall=$1 errno=$2 k=$3 extra=${4:-}
  local name="$syscall-$errno-$k${extra:+-fallback}"
  local dir="$work/runs/$name" log="$work/logs/$name.log" out="$work/logs/$name.out"
  mkdir -p "$dir"
  cp "$work/fixture.bas" "$dir/prog.bas"
  local inject=(-e "inject=$syscall:error=$errno:when=$k")
  [ -n "$extra" ] && inject+=(-e "inject=$extra")
  (cd "$dir" && exec strace -f -qq -o "$log" "${inject[@]}" "$klovet" $options prog.bas \
    </dev/null >"$out" 2>"$out.err")
  local status=$?
  if [ ! -s "$log" ]; then
    echo "broken $name: strace did not run"
    return
  fi
  if ! grep -q "(INJECTED)" "$log"; then
    echo "unreached $name"
    return
  fi
  local why
  local persistent=no
  [ "${k%+}" != "$k" ] && persistent=yes
  local fallback=no
  [ -n "$extra" ] && fallback=yes
  why=$(check_outcome "$status" "$dir" "$out" "$log" "$errno" "$syscall" "$persistent" "$fallback")
  if [ -n "$why" ]; then
    echo "broken $name: $why"
  elif [ ! -e "$dir/prog.bas" ]; then
    echo "held $name status $status, input under its backup name"
  else
    echo "held $name status $status"
  fi
  rm -rf "$dir"
}

# Prints nothing when the promise holds, else what broke it.
check_outcome() {
  local status=$1 dir=$2 out=$3 log=$4 errno=$5 syscall=$6 persistent=$7 fallback=${8:-no}
  local names
  names=$(cd "$dir" && LC_ALL=C ls -A | tr '\n' ' ')
  case $status in
    0)
      if [ -n "$options" ]; then
        cmp -s "$dir/prog.bas" "$work/expected.bas" || { echo "completed, wrong text"; return; }
        [ "$names" = "prog.bas " ] || echo "completed, files left: $names"
        return
      fi
      cmp -s "$dir/prog.bak" "$work/fixture.bas" || { echo "completed, backup differs"; return; }
      cmp -s "$dir/prog.bas" "$work/expected.bas" || { echo "completed, wrong text"; return; }
      # Only a removal that fails, or a look that cannot tell what the name
      # holds, leaves the work file's name, and then as a second name of the
      # backup.
      if [ "$names" = "prog.bak prog.bas temp.dat " ] &&
        { [ "$syscall" = unlinkat ] || [ "$syscall" = newfstatat ]; } &&
        [ "$(stat -c %i "$dir/temp.dat")" = "$(stat -c %i "$dir/prog.bak")" ]; then
        names="prog.bak prog.bas "
      fi
      [ "$names" = "prog.bak prog.bas " ] || { echo "completed, files left: $names"; return; }
      # An unexamined mode change leaves the private mode, never another.
      local mode
      mode=$(stat -c %a "$dir/prog.bas")
      [ "$mode" = 644 ] || [ "$mode" = 600 ] || echo "completed, mode $mode"
      ;;
    1)
      # A swap stopped half way says where the original is kept: whole
      # there, and nothing of the run's own beside it but the filtered text
      # under the input's name.
      local kept
      kept=$(sed -n 's/.* (the original is kept as \(.*\))$/\1/p' "$out.err")
      if [ -n "$kept" ]; then
        cmp -s "$dir/$kept" "$work/fixture.bas" || { echo "original not kept as $kept"; return; }
        cmp -s "$dir/prog.bas" "$work/expected.bas" ||
          { echo "kept as $kept, input's name holds other text"; return; }
        [ "$names" = "$(printf '%s\n' "$kept" prog.bas | LC_ALL=C sort | tr '\n' ' ')" ] ||
          { echo "kept as $kept, files left: $names"; return; }
        check_report "$out" "$log" "$errno" "$syscall" "$fallback" "$persistent"
        return
      fi
      if [ "$names" = "prog.bak " ] && [ "$persistent" = yes ] &&
        [ "$syscall" = renameat2 ]; then
        # Renames that keep failing refuse the undo of the first one as well:
        # the bytes must then be whole under the backup name.
        cmp -s "$dir/prog.bak" "$work/fixture.bas" || { echo "backup differs"; return; }
        check_report "$out" "$log" "$errno" "$syscall"
        return
      fi
      cmp -s "$dir/prog.bas" "$work/fixture.bas" || { echo "input changed ($names)"; return; }
      # Only a removal that fails, or a look that cannot tell what the name
      # holds, leaves the backup's name, and then as a second name of the
      # input.
      if [ -e "$dir/prog.bak" ]; then
        case $syscall in
          unlinkat | newfstatat)
            [ "$(stat -c %i "$dir/prog.bak")" = "$(stat -c %i "$dir/prog.bas")" ] ||
              { echo "backup left after failure, another file"; return; }
            ;;
          *) echo "backup left after failure"; return ;;
        esac
      fi
      if [ -e "$dir/temp.dat" ]; then
        # Only a removal that fails, or a look at the name that keeps failing,
        # leaves the run's own work file, and then with the lines written.
        case $syscall-$persistent in
          unlinkat-* | newfstatat-yes) ;;
          *) echo "work file left"; return ;;
        esac
        cmp -s -n "$(stat -c %s "$dir/temp.dat")" "$dir/temp.dat" "$work/expected.bas" ||
          { echo "work file holds other text"; return; }
      fi
      check_report "$out" "$log" "$errno" "$syscall" "$fallback" "$persistent"
      ;;
    *) echo "exit status $status" ;;
  esac
}

check_report() {
  local out=$1 log=$2 errno=$3 syscall=$4 fallback=${5:-no} persistent=${6:-no} report number
  report=$(cat "$out"; echo x)
  report=${report%x}
  # Writes that keep failing take the report's own write with them.
  # (Under load strace may split the call's line in two: with every write
  # failing, a write to standard output is enough.)
  [ -z "$report" ] && [ "$syscall" = write ] && { grep -q 'write(1,.*(INJECTED)' "$log" ||
    { [ "$persistent" = yes ] && grep -q 'write(1,' "$log"; }; } && return
  if [ -z "$report" ]; then
    # A failed existence test is "File Not Found", which prints nothing
    # without a terminal; it must come before the input is opened.
    grep -q '"prog.bas", O_RDONLY' "$log" && echo "no report after the input was opened"
    return
  fi
  local accepted=${numbers[$errno]}
  # Where no rename replaces nothing, the run refuses before the swap.
  [ "$fallback" = yes ] && accepted+=" 75"
  for number in $accepted; do
    [[ $report =~ ^$'\r\n'"${text[$number]}"' in module KLOVET   at address '[0-9A-F]{4}:[0-9A-F]{4}$'\r\n'$ ]] &&
      return
  done
  echo "report $(printf %q "$report") for $errno"
}

# The options of every run: "" or "--no-backup", handed to the cases.
options=${KLOVET_FAULT_OPTIONS:-}

if [ "${1:-}" = --case ]; then
  shift
  klovet=$1 work=$2
  shift 2
  run_case "$@"
  exit 0
fi

klovet=$(realpath "${1:?usage: inject.sh KLOVET [--no-backup]}")
[ "${2:-}" = --no-backup ] && options=--no-backup
export KLOVET_FAULT_OPTIONS=$options
if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace is missing or cannot trace here"
  exit $skip
fi
work=$(mktemp -d /tmp/klovet-faults-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runs" "$work/logs" "$work/reference"
make_fixture >"$work/fixture.bas"

# The reference run gives the filtered text; the recorded run the calls.
cp "$work/fixture.bas" "$work/reference/prog.bas"
(cd "$work/reference" &&
  strace -f -qq -o "$work/record.log" "$klovet" $options prog.bas </dev/null >/dev/null)
[ $? -eq 0 ] || { echo "FAIL: the fault-free run did not complete"; exit 1; }
cp "$work/reference/prog.bas" "$work/expected.bas"

cases="$work/cases"
: >"$cases"
while read -r syscall first last; do
  [ -n "${errors[$syscall]:-}" ] || continue
  for errno in ${errors[$syscall]}; do
    for ((k = first; k <= last; k++)); do
      echo "$syscall $errno $k" >>"$cases"
      echo "$syscall $errno $k+" >>"$cases"
    done
  done
done < <(occurrences "$work/record.log")
# A file system without exchange or no-replace renames: the run refuses
# before the swap and changes nothing, whatever else fails on the way.
for syscall in linkat unlinkat; do
  for errno in ${errors[$syscall]}; do
    for k in 1 2 3 4; do echo "$syscall $errno $k renameat2:error=EINVAL" >>"$cases"; done
  done
done

results="$work/results"
xargs -P "$(nproc)" -L 1 bash "$0" --case "$klovet" "$work" <"$cases" >"$results"

grep '^broken' "$results"
ran=$(grep -c -v '^unreached' "$results")
held=$(grep -c '^held' "$results")
completed=$(grep -c '^held.*status 0$' "$results")
backup_only=$(grep -c 'input under its backup name' "$results")
echo "faults injected: $ran ran, $held held ($completed of them let the run complete;" \
  "$backup_only, all renames failing from the second on, left the input under its backup name)"
[ "$ran" -gt 0 ] && [ "$ran" -eq "$held" ]
