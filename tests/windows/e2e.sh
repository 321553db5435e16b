#!/usr/bin/env bash
# The Windows build's end-to-end table: the real klovet.exe under wine on
# real files, one fresh directory a case. Usage: e2e.sh KLOVET_EXE HOLD_EXE
# SCREEN_DUMP_EXE GUESS_BAS, with WINE and WINEPREFIX from CTest (the
# prefix's server already running).
set -uo pipefail
[ -x "${WINE:-}" ] || exit 77
exe=$1
hold=$2
screen_dump=$3
guess=$4
export WINEDEBUG=-all LC_ALL=C.UTF-8
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
passed=0
failed=0
case_failed=0

fail() {
  echo "    $*"
  case_failed=1
}

# A fresh directory for a case, made current.
fresh() {
  dir="$root/$1"
  mkdir -p "$dir"
  cd "$dir" || exit 1
}

# Runs klovet.exe with the arguments; its status, standard output and error
# are kept in $status, out and err.
klovet() {
  "$WINE" "$exe" "$@" </dev/null >out 2>err
  status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, expected $1"; }
expect_bytes() { [ "$(od -An -c "$1" 2>/dev/null)" = "$(printf "$2" | od -An -c)" ] || fail "$1: $(od -An -c "$1" 2>&1 | head -3)"; }
expect_same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
expect_absent() { [ ! -e "$1" ] || fail "$1 exists"; }
# The names in the directory but out and err, in byte order.
expect_names() {
  local names
  names=$(LC_ALL=C ls | grep -v -x -e out -e err | tr '\n' ' ')
  [ "$names" = "$1" ] || fail "names: $names"
}
expect_report() { grep -qa "^$1 in module KLOVET   at address [0-9A-F]\{4\}:[0-9A-F]\{4\}"$'\r'"\$" out || fail "report: $(cat -A out)"; }
expect_err() { grep -qa -- "$1" err || fail "stderr: $(cat err)"; }
expect_quiet() { [ ! -s out ] || fail "stdout: $(cat -A out)"; }

# The sample: what each line becomes by default and under --all.
sample='10 PRINT "A" '"'"' hi\r\n20 '"'"' note\r\n    '"'"' alone\r\nX = 1 '"'"' set\r\nPRINT "a '"'"' b"\r\n'"'"'column\r\n'
stripped='10 PRINT "A"\r\n20 '"'"'\r\nX = 1\r\nPRINT "a '"'"' b"\r\n'"'"'column\r\n'
stripped_all='10 PRINT "A"\r\n20 '"'"'\r\nX = 1\r\nPRINT "a '"'"' b"\r\n'

case_strip() {
  fresh strip
  printf "$sample" >PROG.BAS
  cp PROG.BAS original
  klovet PROG.BAS
  expect_status 0
  expect_quiet
  expect_bytes PROG.BAS "$stripped"
  expect_same PROG.BAK original
  expect_names "PROG.BAK PROG.BAS original "
}

case_all() {
  fresh all
  printf "$sample" >PROG.BAS
  klovet --all -q PROG.BAS
  expect_status 0
  expect_bytes PROG.BAS "$stripped_all"
}

case_other_case() {
  fresh other_case
  printf "$sample" >Game.BAS
  klovet -q game.bas
  expect_status 0
  expect_bytes Game.BAS "$stripped"
  expect_names "Game.BAK Game.BAS "
}

case_line_ends() {
  fresh line_ends
  printf 'A = 1 '"'"' x\nB = 2\rC = 3' >UNIX.BAS
  klovet -q UNIX.BAS
  expect_status 0
  # LF stays LF, a lone CR becomes CR LF, the last line takes the end before it.
  expect_bytes UNIX.BAS 'A = 1\nB = 2\r\nC = 3\r\n'
}

case_second_run() {
  fresh second_run
  printf "$sample" >PROG.BAS
  klovet -q PROG.BAS
  cp PROG.BAS after_first
  klovet -q PROG.BAS
  expect_status 1
  expect_report "File already exists"
  expect_same PROG.BAS after_first
  expect_absent TEMP.DAT
}

case_missing() {
  fresh missing
  klovet -q nope.bas
  expect_status 1
  expect_err "klovet: nope.bas: File Not Found"
}

case_usage() {
  fresh usage
  klovet
  expect_status 2
  expect_err "Usage: klovet"
  klovet --bogus x.bas
  expect_status 2
  expect_err "unrecognized option '--bogus'"
  klovet --help
  expect_status 0
  grep -q -- "--all" out || fail "help: $(cat out)"
  klovet --version
  expect_status 0
  grep -q "^klovet 1.0" out || fail "version: $(cat out)"
}

case_work_file_exists() {
  fresh work_file_exists
  printf "$sample" >PROG.BAS
  printf 'mine\r\n' >temp.dat
  klovet -q PROG.BAS
  expect_status 1
  expect_report "File already exists"
  expect_bytes temp.dat 'mine\r\n'
  expect_bytes PROG.BAS "$sample"
  expect_names "PROG.BAS temp.dat "
}

case_input_is_work_file() {
  fresh input_is_work_file
  printf "$sample" >TEMP.DAT
  klovet -q temp.dat
  expect_status 1
  expect_report "File already open"
  expect_bytes TEMP.DAT "$sample"
  expect_names "TEMP.DAT "
}

case_directory() {
  fresh directory
  mkdir SUB.BAS
  klovet -q SUB.BAS
  expect_status 1
  expect_report "Path/File access error"
  expect_err 'klovet: SUB.BAS: is a directory (-r strips the BASIC files under it)'
  expect_names "SUB.BAS "
}

# A backup suffix, a directory walked, a diff and the check's statuses.
case_everyday() {
  fresh everyday
  mkdir SRC SRC/SUB
  printf "$sample" >SRC/MENU.BAS
  printf "$sample" >SRC/MENU.BI
  printf "$sample" >SRC/SUB/LIB.BM
  printf "$sample" >SRC/NOTES.TXT
  klovet --check -r SRC
  expect_status 1
  [ "$(tr -d '\r' <out)" = $'SRC/MENU.BAS\nSRC/MENU.BI\nSRC/SUB/LIB.BM' ] || fail "stdout: $(cat -A out)"
  klovet --diff SRC/MENU.BI
  expect_status 0
  grep -qa '^--- SRC/MENU.BI' out || fail "diff: $(cat -A out)"
  klovet -q -r -S .orig SRC
  expect_status 0
  expect_bytes SRC/MENU.BAS "$stripped"
  expect_bytes SRC/MENU.BI.orig "$sample"
  (cd SRC && expect_names "MENU.BAS MENU.BAS.orig MENU.BI MENU.BI.orig NOTES.TXT SUB ")
  klovet --check -r SRC nope.bas
  expect_status 2
  expect_err 'klovet: nope.bas: File Not Found'
}

case_binary() {
  fresh binary
  printf '\377\001\002' >TOKEN.BAS
  klovet -q TOKEN.BAS
  expect_status 1
  expect_report "Bad file mode"
  expect_err 'klovet: TOKEN.BAS: Bad file mode (a tokenized BASIC file)'
  expect_names "TOKEN.BAS "
}

case_past_end_mark() {
  fresh past_end_mark
  printf 'A = 1\r\n\032B = 2\r\n' >MARK.BAS
  klovet -q MARK.BAS
  expect_status 1
  expect_report "Input past end of file"
  expect_names "MARK.BAS "
}

# A failure after TEMP.DAT was made: the work file goes, the input stays.
case_long_line() {
  fresh long_line
  { printf 'A = 1\r\n'; head -c 40000 /dev/zero | tr '\0' 'x'; printf '\r\n'; } >LONG.BAS
  cp LONG.BAS original
  klovet -q LONG.BAS
  expect_status 1
  expect_report "Out of string space"
  expect_same LONG.BAS original
  expect_names "LONG.BAS original "
}

# A run killed while it writes: the system removes TEMP.DAT, which is
# marked for deletion until the swap; the input stays as it was.
case_killed() {
  fresh killed
  yes "X = 1 ' a comment" | head -c 200000000 >BIG.BAS
  "$WINE" "$exe" -q BIG.BAS </dev/null >out 2>err &
  local run=$! seen=0
  # Killed once it writes: the mark is set between the file's creation and
  # its first byte.
  for _ in $(seq 1000); do
    if [ -s temp.dat ]; then
      seen=1
      break
    fi
    kill -0 "$run" 2>/dev/null || break
    sleep 0.01
  done
  kill -9 "$run" 2>/dev/null
  wait "$run" 2>/dev/null
  [ $seen -eq 1 ] || fail "no work file seen while the run wrote"
  for _ in $(seq 100); do
    [ -e temp.dat ] || break
    sleep 0.05
  done
  expect_names "BIG.BAS "
  [ "$(head -n 1 BIG.BAS)" = "X = 1 ' a comment" ] && [ "$(stat -c %s BIG.BAS)" = 200000000 ] ||
    fail "BIG.BAS changed"
  rm -f BIG.BAS
}

case_several() {
  fresh several
  printf "$sample" >A.BAS
  printf "$sample" >B.BAS
  klovet -q A.BAS nope.bas B.BAS
  expect_status 1
  expect_err "klovet: nope.bas: File Not Found"
  expect_bytes A.BAS "$stripped"
  expect_bytes B.BAS "$stripped"
}

# Each file of a batch is told on stderr: -v's counts, or why it was not
# stripped; the failure report stays on stdout as it is.
case_reports() {
  fresh reports
  printf "$sample" >A.BAS
  printf "$sample" >C.BAS
  printf old >c.bak
  klovet -qv A.BAS nope.bas C.BAS
  expect_status 1
  local expected
  expected=$'klovet: A.BAS: 2 comment lines dropped, 2 comments cut, 29 of 80 bytes removed (36 %)\n'
  expected+=$'klovet: nope.bas: File Not Found\nklovet: C.BAS: File already exists (c.bak exists)'
  # Standard error is in text mode: its lines end in CR LF.
  [ "$(tr -d '\r' <err)" = "$expected" ] || fail "stderr: $(cat -A err)"
  grep -qa '^File already exists in module KLOVET   at address 1A2F:0262' out || fail "stdout: $(cat -A out)"
  expect_bytes C.BAS "$sample"
  expect_names "A.BAK A.BAS C.BAS c.bak "
}

case_wildcards() {
  fresh wildcards
  mkdir SRC
  local name
  for name in b.bas A.BAS C.bas; do printf "$sample" >"SRC/$name"; done
  printf "$sample" >SRC/keep.txt
  klovet -q 'SRC\*.BAS' 'SRC/*.none'
  expect_status 1
  expect_err 'klovet: SRC/\*.none: File Not Found'
  for name in A.BAS C.bas b.bas; do expect_bytes "SRC/$name" "$stripped"; done
  expect_bytes SRC/keep.txt "$sample"
  (cd SRC && expect_names "A.BAK A.BAS C.bak C.bas b.bak b.bas keep.txt ")
}

case_subdirectory() {
  fresh subdirectory
  mkdir -p WORK/SRC
  printf "$sample" >WORK/SRC/PROG.BAS
  klovet -q 'work\src\prog.bas'
  expect_status 0
  expect_bytes WORK/SRC/PROG.BAS "$stripped"
  expect_bytes WORK/SRC/PROG.BAK "$sample"
  expect_names "WORK "
}

case_drive_letter() {
  fresh drive_letter
  printf "$sample" >PROG.BAS
  klovet -q "Z:${dir//\//\\}\\PROG.BAS"
  expect_status 0
  expect_bytes PROG.BAS "$stripped"
}

case_wide_name() {
  fresh wide_name
  printf "$sample" >'prög.bas'
  klovet -q 'PRöG.BAS'
  expect_status 0
  expect_bytes 'prög.bas' "$stripped"
  expect_bytes 'prög.bak' "$sample"
}

case_read_only() {
  fresh read_only
  printf "$sample" >PROG.BAS
  chmod a-w PROG.BAS
  klovet -q PROG.BAS
  # The result keeps the input's read-only attribute.
  expect_status 0
  expect_bytes PROG.BAS "$stripped"
  expect_bytes PROG.BAK "$sample"
  # Wine keeps the attribute as the Unix write bits.
  [ "$(stat -c %A PROG.BAS)" = "-r--r--r--" ] || fail "PROG.BAS: $(stat -c %A PROG.BAS)"
  [ "$(stat -c %A PROG.BAK)" = "-r--r--r--" ] || fail "PROG.BAK: $(stat -c %A PROG.BAK)"
  chmod u+w PROG.BAS PROG.BAK
}

# Holds file open in mode (see hold_file.cpp) while klovet runs with args.
while_held() {
  local file=$1 mode=$2
  shift 2
  local fifo="$root/hold.fifo"
  rm -f "$fifo" ready
  mkfifo "$fifo"
  "$WINE" "$hold" "$file" "$mode" ready <"$fifo" &
  local holder=$!
  exec 7>"$fifo"
  for _ in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
  [ -e ready ] || fail "the file was not held"
  rm -f ready
  klovet "$@"
  exec 7>&-
  wait "$holder"
  rm -f "$fifo"
}

case_held_open() {
  fresh held_open
  printf "$sample" >PROG.BAS
  while_held PROG.BAS write -q PROG.BAS
  expect_status 1
  expect_report "Permission denied"
  expect_bytes PROG.BAS "$sample"
  expect_names "PROG.BAS "
}

case_live_work_file() {
  fresh live_work_file
  printf "$sample" >PROG.BAS
  while_held TEMP.DAT alone -q PROG.BAS
  expect_status 1
  expect_report "Permission denied"
  expect_bytes PROG.BAS "$sample"
  expect_names "PROG.BAS "
}

# --no-backup: the result under the input's name, no backup and no other
# name left (the private name the input passes through is gone).
case_no_backup() {
  fresh no_backup
  printf "$sample" >PROG.BAS
  klovet --no-backup -q prog.bas
  expect_status 0
  expect_quiet
  expect_bytes PROG.BAS "$stripped"
  expect_names "PROG.BAS "
}

# A second run finds nothing to strip, and no backup in its way.
case_no_backup_twice() {
  fresh no_backup_twice
  printf "$sample" >PROG.BAS
  klovet --no-backup -q PROG.BAS
  expect_status 0
  klovet --no-backup -q PROG.BAS
  expect_status 0
  expect_quiet
  expect_bytes PROG.BAS "$stripped"
  expect_names "PROG.BAS "
}

# A file that stripping leaves as it is stays untouched: same file, same
# modification time, no work file left.
case_no_backup_unchanged() {
  fresh no_backup_unchanged
  printf "$stripped" >PROG.BAS
  touch -d '2001-02-03 04:05:06.789' PROG.BAS
  local before
  before=$(stat -c '%i %y' PROG.BAS)
  klovet --no-backup -qv PROG.BAS
  expect_status 0
  expect_quiet
  [ "$(tr -d '\r' <err)" = "klovet: PROG.BAS: 0 comment lines dropped, 0 comments cut, 0 of 51 bytes removed (0 %)" ] ||
    fail "stderr: $(cat -A err)"
  [ "$(stat -c '%i %y' PROG.BAS)" = "$before" ] || fail "touched: $(stat -c '%i %y' PROG.BAS), was $before"
  expect_names "PROG.BAS "
}

# A read-only input: the result keeps the attribute, and the old file goes
# all the same.
case_no_backup_read_only() {
  fresh no_backup_read_only
  printf "$sample" >PROG.BAS
  chmod a-w PROG.BAS
  klovet --no-backup -q PROG.BAS
  expect_status 0
  expect_bytes PROG.BAS "$stripped"
  [ "$(stat -c %A PROG.BAS)" = "-r--r--r--" ] || fail "PROG.BAS: $(stat -c %A PROG.BAS)"
  expect_names "PROG.BAS "
  chmod u+w PROG.BAS
}

# An input another program reads without letting it be removed: the run
# fails before anything changed, and leaves no name of its own.
case_no_backup_held() {
  fresh no_backup_held
  printf "$sample" >PROG.BAS
  while_held PROG.BAS read --no-backup -q PROG.BAS
  expect_status 1
  expect_report "Permission denied"
  expect_bytes PROG.BAS "$sample"
  expect_names "PROG.BAS "
}

# A file that another program reads without sharing its removal is refused
# when the run opens it (the open step's address), before anything is read.
case_held_reader() {
  fresh held_reader
  printf "$sample" >PROG.BAS
  while_held PROG.BAS read -q PROG.BAS
  expect_status 1
  grep -qa '^Permission denied in module KLOVET   at address 1A2F:0112' out || fail "stdout: $(cat -A out)"
  expect_bytes PROG.BAS "$sample"
  expect_names "PROG.BAS "
}

# -c and --check only read: a file another program holds open for writing
# is read all the same, as type reads it.
case_read_while_written() {
  fresh read_while_written
  printf "$sample" >PROG.BAS
  while_held PROG.BAS write -c PROG.BAS
  expect_status 0
  expect_bytes out "$stripped"
  while_held PROG.BAS write --check PROG.BAS
  expect_status 1
  expect_bytes out 'PROG.BAS\r\n'
  expect_names "PROG.BAS "
}

# Windows's own forms: "/?" and "-?" are the help, with cmd's examples; a
# "/word" that names no file is an option, never a wildcard in the root; one
# that names a file is that file. Run on drive C:, whose root the test owns.
case_slash_options() {
  local drive_c="$WINEPREFIX/drive_c"
  dir="$drive_c/klovet-slash"
  rm -rf "$dir" "$drive_c/Q" "$drive_c/Q.BAK"
  mkdir -p "$dir"
  cd "$dir" || exit 1
  printf "$sample" >"$drive_c/Q"
  local form
  for form in '/?' '-?'; do
    klovet "$form"
    expect_status 0
    grep -q '^Usage: klovet' out || fail "$form: $(head -3 out)"
  done
  grep -q 'fc PROG.BAS NEW.BAS' out && grep -q '%ERRORLEVEL%' out || fail "help: $(cat out)"
  grep -q 'diff -u\|klovet(1)\|(130)' out && fail "help: $(cat out)"
  expect_bytes "$drive_c/Q" "$sample"
  expect_absent "$drive_c/Q.BAK"
  klovet /help x.bas
  expect_status 2
  expect_err "klovet: unrecognized option '/help'"
  klovet '/Q*'
  expect_status 2
  expect_err "klovet: unrecognized option '/Q\*'"
  expect_absent "$drive_c/Q.BAK"
  klovet -q /q
  expect_status 0
  expect_bytes "$drive_c/Q" "$stripped"
  rm -rf "$dir" "$drive_c/Q" "$drive_c/Q.BAK"
}

# Names outside ASCII go to a pipe or a file in the page cmd reads them in
# (wine without a console: the ANSI page, 1252), so that a for /f loop over
# --check's names strips those files; the -v lines are in that page too.
case_names_outside_ascii() {
  fresh names_outside_ascii
  printf "$sample" >'Ärger.bas'
  printf "$sample" >'Öl.bas'
  klovet --check '*.bas'
  expect_status 1
  expect_bytes out '\304rger.bas\r\n\326l.bas\r\n'
  printf '@echo off\r\nfor /f "delims=" %%%%f in (out) do "%s" -qv "%%%%f"\r\n' \
    "Z:${exe//\//\\}" >strip.bat
  "$WINE" cmd /c strip.bat </dev/null >loop.out 2>loop.err
  expect_bytes 'Ärger.bas' "$stripped"
  expect_bytes 'Öl.bas' "$stripped"
  grep -qa $'^klovet: \304rger.bas: 2 comment lines dropped' loop.err || fail "loop: $(cat -A loop.err)"
}

# On a console the names are written as UTF-16: its cells hold them.
case_names_on_console() {
  fresh names_on_console
  printf "$sample" >'Ärger.bas'
  on_console -qv nope.bas 'Ärger.bas'
  expect_status 1
  expect_row 1 "$(printf '%-80s' 'klovet: nope.bas: File Not Found')"
  [[ "$(row 2)" == "klovet: Ärger.bas: 2 comment lines dropped, 2 comments cut,"* ]] || fail "row 2: $(row 2)"
}

# A line on standard error is there once its file is done, not when the run
# ends: the run still waits on its standard input, a pipe left open.
case_errors_at_once() {
  fresh errors_at_once
  mkfifo input.fifo
  "$WINE" "$exe" -cv nope.bas - <input.fifo >out 2>err &
  local run=$! seen=0
  exec 8>input.fifo
  for _ in $(seq 200); do
    grep -qa 'klovet: nope.bas: File Not Found' err && { seen=1; break; }
    kill -0 "$run" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$run" 2>/dev/null || fail "the run ended before its line was seen"
  exec 8>&-
  wait "$run"
  [ $seen -eq 1 ] || fail "no line while the run went on: $(cat -A err)"
}

# A \\?\ name is taken as given, and a path past 260 characters works; the
# manifest declares the program long-path aware for Windows's own calls.
case_long_paths() {
  fresh long_paths
  printf "$sample" >PROG.BAS
  klovet -q "\\\\?\\Z:${dir//\//\\}\\PROG.BAS"
  expect_status 0
  expect_bytes PROG.BAS "$stripped"
  expect_bytes PROG.BAK "$sample"
  local deep
  deep=$(printf '%s/' "$(printf 'd%.0s' $(seq 90))" "$(printf 'e%.0s' $(seq 90))" "$(printf 'f%.0s' $(seq 90))")
  mkdir -p "$deep"
  printf "$sample" >"${deep}PROG.BAS"
  local whole="Z:${dir//\//\\}\\${deep//\//\\}PROG.BAS"
  [ ${#whole} -gt 260 ] || fail "path of ${#whole} characters"
  klovet -q "$whole"
  expect_status 0
  expect_bytes "${deep}PROG.BAS" "$stripped"
  expect_bytes "${deep}PROG.BAK" "$sample"
  grep -qa '<longPathAware[^>]*>true</longPathAware>' "$exe" || fail "no longPathAware manifest"
}

# A name on a floppy drive without a disk is Disk not ready, as on Linux.
case_floppy() {
  fresh floppy
  klovet -q 'A:\X.BAS'
  expect_status 1
  expect_report "Disk not ready"
  expect_names ""
}

# Runs klovet.exe with the arguments in a console of its own (wine's console
# needs a terminal: script gives it one); the console's rows and their
# attributes are then in screen, rows 1-25 text and 26-50 attributes.
on_console() {
  local line="'$WINE' '$screen_dump' screen '$exe'"
  local argument
  for argument in "$@"; do line+=" '$argument'"; done
  script -qec "$line" /dev/null </dev/null >/dev/null 2>&1
  status=$?
}

# Row n of the screen's text, or of its attributes (n from 26).
row() { sed -n "${1}p" screen; }
expect_row() { [ "$(row "$1")" = "$2" ] || fail "row $1: '$(row "$1")'"; }
# An attribute row: runs of an attribute, "0E*27 07*53" for 27 cells of 0E.
attributes() {
  local run out="" part
  for run in "$@"; do
    part=${run%%\**}
    out+=$(printf "$part%.0s" $(seq "${run#*\*}"))
  done
  echo "$out"
}

case_screen() {
  fresh screen
  cp "$guess" GUESS.BAS
  on_console guess.bas
  expect_status 0
  local blank
  blank=$(printf '%80s' '')
  expect_row 1 "$(printf '%-80s' '                           << Glossvandertine v1.0 >>')"
  expect_row 2 "$(printf '─%.0s' $(seq 80))"
  expect_row 9 "$(printf '%-80s' '                                 Rem lines :  1')"
  expect_row 12 "$blank"
  [[ "$(row 17)" == "Filename To Edit is : GUESS.BAS "* ]] || fail "row 17: $(row 17)"
  expect_row 19 "File Size :     474    Pos    4     100% Complete  $(printf '▓%.0s' $(seq 29))"
  expect_row 21 "$(printf '%-80s' " klovet 1.0 - strips the comments from a BASIC file in place, keeps a backup")"
  expect_row 26 "$(attributes '0E*53' '07*27')"
  expect_row 34 "$(attributes '07*33' '4E*15' '07*32')"
  expect_row 44 "$(attributes '1D*20' '07*3' '4A*9' '07*4' '1B*13' '07*2' '4E*29')"
  expect_same GUESS.BAK "$guess"
}

case_no_color() {
  fresh no_color
  cp "$guess" GUESS.BAS
  NO_COLOR=1 on_console guess.bas
  expect_status 0
  expect_row 1 "$(printf '%-80s' '                           << Glossvandertine v1.0 >>')"
  local line
  for line in $(seq 26 50); do expect_row "$line" "$(attributes '07*80')"; done
}

case_quiet_console() {
  fresh quiet_console
  cp "$guess" GUESS.BAS
  on_console -q guess.bas
  expect_status 0
  [ -z "$(head -25 screen | tr -d ' \n')" ] || fail "drawn: $(head -3 screen)"
  [ -e GUESS.BAK ] || fail "not stripped"
}

case_usage_console() {
  fresh usage_console
  on_console
  expect_status 2
  grep -q '^Syntax :   C>KLOVET <Filename.Ext>' screen || fail "usage: $(head -3 screen)"
}

case_not_found_console() {
  fresh not_found_console
  on_console nope.bas
  expect_status 1
  expect_row 9 "$(printf '%-80s' '                                 File Not Found')"
  [[ "$(row 17)" == "Filename To Edit is : NOPE.BAS "* ]] || fail "row 17: $(row 17)"
}

cases=(screen no_color quiet_console usage_console not_found_console strip all other_case line_ends second_run missing usage work_file_exists input_is_work_file everyday
  directory binary past_end_mark long_line killed several reports wildcards subdirectory drive_letter wide_name read_only
  held_open live_work_file no_backup no_backup_twice no_backup_unchanged no_backup_read_only no_backup_held
  held_reader read_while_written slash_options names_outside_ascii names_on_console errors_at_once long_paths floppy)
for name in "${cases[@]}"; do
  case_failed=0
  "case_$name"
  if [ $case_failed -eq 0 ]; then
    echo "ok - $name"
    passed=$((passed + 1))
  else
    echo "not ok - $name"
    failed=$((failed + 1))
  fi
done
cd "$root/.." || true
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
