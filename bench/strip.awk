# klovet's keep-cut-drop rule as a mawk program, for the benchmark:
#   mawk -f bench/strip.awk FILE > OUT            (klovet FILE)
#   mawk -v all=1 -f bench/strip.awk FILE > OUT   (klovet --all FILE)
#   mawk -v lf=1 -f bench/strip.awk FILE > OUT    (a file with LF line ends)
# A line is cut before its first " ' " whose apostrophe is not inside
# double-quoted text nor in the items of a DATA statement; a line whose code
# part is only blanks and TABs is dropped; a code part that is only a line
# number keeps the line up to the marker's apostrophe; a comment that starts
# with "$" (a metacommand) keeps the line whole. Lines end with CR LF on the
# way in and out, or with LF alone under lf=1; mixed or lone CR ends, NUL and
# Ctrl-Z bytes are not handled, since the corpus holds none.
# With all=1 every apostrophe outside double quotes, DATA items and REM
# statements starts a comment, and so does every REM statement (REM, not
# followed by a byte of a name, at the start of the line past a line number
# or right after a colon outside quotes); a cut code part loses its trailing
# blanks and TABs.
BEGIN { RS = lf ? "\n" : "\r\n"; ORS = RS }

# The statement that holds the marker at pos: the text after the last colon
# before it that is outside double quotes.
function statement_before(text, pos,   i, c, odd, start) {
  if (index(substr(text, 1, pos), ":") == 0) return substr(text, 1, pos)
  odd = 0
  start = 1
  for (i = 1; i < pos; i++) {
    c = substr(text, i, 1)
    if (c == "\"") odd = !odd
    else if (c == ":" && !odd) start = i + 1
  }
  return substr(text, start, pos - start)
}

function is_data(statement) {
  return statement ~ /^[ \t]*[0-9]*[ \t]*[Dd][Aa][Tt][Aa]([^A-Za-z0-9.]|$)/
}

# 1-based position of the R of the REM statement that text begins with (past
# blanks, and at the start of a line a line number), 0 when it is none.
function rem_pos(text, line_start) {
  if (line_start) match(text, /^[ \t]*[0-9]*[ \t]*/)
  else match(text, /^[ \t]*/)
  if (substr(text, RLENGTH + 1) ~ /^[Rr][Ee][Mm]([^A-Za-z0-9._$%!#&]|$)/) return RLENGTH + 1
  return 0
}

# 1-based position where a comment starts under all=1, 0 when there is none;
# rem tells whether it is a REM statement's.
function comment_start(text,   i, n, c, odd, data, at) {
  rem = 1
  if ((at = rem_pos(text, 1)) > 0) return at
  rem = 0
  if (index(text, "'") == 0 && index(text, ":") == 0) return 0
  data = is_data(text)
  odd = 0
  n = length(text)
  for (i = 1; i <= n; i++) {
    c = substr(text, i, 1)
    if (c == "\"") odd = !odd
    else if (odd) continue
    else if (c == ":") {
      if ((at = rem_pos(substr(text, i + 1), 0)) > 0) { rem = 1; return i + at }
      data = is_data(substr(text, i + 1))
    } else if (c == "'" && !data) return i
  }
  return 0
}

all {
  pos = comment_start($0)
  if (pos == 0) { print; next }
  after = substr($0, pos + (rem ? 3 : 1))
  sub(/^ +/, "", after)
  if (substr(after, 1, 1) == "$") { print; next }
  code = substr($0, 1, pos - 1)
  if (code ~ /^[ \t]*$/) next
  sub(/[ \t]+$/, "", code)
  if (code ~ /^[ \t]*[0-9]+$/) { print code " '"; next }
  print code
  next
}

# 1-based position of the first blank of the first marker that starts a
# comment, 0 when there is none.
function comment_pos(text,   rest, off, i, before) {
  off = 0
  rest = text
  while ((i = index(rest, " ' ")) > 0) {
    before = substr(text, 1, off + i)
    if (gsub(/"/, "", before) % 2 == 0 && !is_data(statement_before(text, off + i))) return off + i
    off += i + 1
    rest = substr(text, off + 1)
  }
  return 0
}

{
  pos = index($0, " ' ")
  # Quotes, a second statement or a DATA statement need the whole search.
  if (pos > 0 && (index($0, "\"") > 0 || index($0, ":") > 0 || $0 ~ /[Dd][Aa][Tt][Aa]/))
    pos = comment_pos($0)
  if (pos == 0) { print; next }
  after = substr($0, pos + 3)
  sub(/^ +/, "", after)
  if (substr(after, 1, 1) == "$") { print; next }
  code = substr($0, 1, pos - 1)
  # Most code parts hold a letter early on.
  if (code !~ /[^ \t0-9]/) {
    if (code !~ /[0-9]/) next
    if (code ~ /^[ \t]*[0-9]+[ \t]*$/) { print code " '"; next }
  }
  print code
}
