# klovet's keep-cut-drop rule as a mawk program, for the benchmark:
#   mawk -f bench/strip.awk FILE > OUT
# A line is cut before its first " ' " whose apostrophe is not inside
# double-quoted text; a line whose code part is at most 9 bytes of blanks and
# TABs is dropped; a comment that starts with "$" (a metacommand) keeps the
# line whole. Lines end with CR LF on the way in and out; lone CR or LF ends,
# NUL and Ctrl-Z bytes are not handled, since the corpus holds none.
BEGIN { RS = "\r\n"; ORS = "\r\n" }

# 1-based position of the marker's first blank, 0 when there is none.
function marker_pos(text,   rest, off, i, before) {
  off = 0
  rest = text
  while ((i = index(rest, " ' ")) > 0) {
    before = substr(text, 1, off + i)
    if (gsub(/"/, "", before) % 2 == 0) return off + i
    off += i + 1
    rest = substr(text, off + 1)
  }
  return 0
}

{
  pos = index($0, " ' ")
  if (pos > 0 && index($0, "\"") > 0) pos = marker_pos($0)
  if (pos == 0) { print; next }
  after = substr($0, pos + 3)
  sub(/^ +/, "", after)
  if (substr(after, 1, 1) == "$") { print; next }
  code = substr($0, 1, pos - 1)
  if (length(code) <= 9 && code ~ /^[ \t]*$/) next
  print code
}
