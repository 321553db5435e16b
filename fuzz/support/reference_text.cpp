#include "support/reference_text.h"

namespace fuzz {
namespace {

constexpr size_t kMaxLine = 32767;

struct Cursor {
  std::string_view text;
  size_t at = 0;
  bool AtEnd() const { return at >= text.size() || text[at] == '\x1a'; }
};

bool IsLineControl(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == '\x1a';
}

// One line from the cursor on; false when it grew too long. by_mark tells
// whether a Ctrl-Z ended it; written becomes the end it is written with,
// and stays as it was for a line without an end.
bool NextLine(Cursor& in, std::string& line, bool& by_mark, std::string& written) {
  line.clear();
  by_mark = false;
  for (;;) {
    size_t end = in.at;
    while (end < in.text.size() && !IsLineControl(in.text[end])) ++end;
    line.append(in.text.substr(in.at, end - in.at));
    in.at = end;
    by_mark = end < in.text.size() && in.text[end] == '\x1a';
    if (end == in.text.size() || by_mark) break;
    ++in.at;
    if (in.text[end] == '\0') continue;
    written = in.text[end] == '\n' ? "\n" : "\r\n";
    if (in.text[end] == '\r' && in.at < in.text.size() && in.text[in.at] == '\n') ++in.at;
    break;
  }
  return line.size() <= kMaxLine;
}

}  // namespace

ReferenceLines SplitLines(std::string_view text) {
  ReferenceLines result;
  Cursor in{text};
  std::string line;
  std::string written = "\r\n";
  bool line_ended_by_mark = false;
  while (!in.AtEnd()) {
    if (!NextLine(in, line, line_ended_by_mark, written)) {
      result.too_long = true;
      return result;
    }
    result.lines.push_back(line);
    result.ends.push_back(written);
  }
  for (size_t at = in.at; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '\x1a' && c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\0')
      result.past_end = true;
  }
  // Whatever follows a mark in the last 128-byte record of a file of whole
  // records is that record's fill.
  if (text.size() % 128 == 0 && text.size() - in.at <= 128) result.past_end = false;
  // The reading fails at the mark, so a line that it ends is not given.
  if (result.past_end && line_ended_by_mark) {
    result.lines.pop_back();
    result.ends.pop_back();
  }
  return result;
}

size_t ReferenceMarkerPos(std::string_view line) {
  size_t quotes = 0;
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] == '"') ++quotes;
    const bool marker = line[i] == ' ' && line[i + 1] == '\'' && line[i + 2] == ' ';
    if (marker && quotes % 2 == 0) return i + 1;
  }
  return 0;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the statement that begins at line[at] is a DATA statement: the
// keyword, not the start of a name.
bool DataAt(std::string_view line, size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const char* keyword = "DATA";
  for (size_t i = 0; i < 4; ++i)
    if (at + i >= line.size() || Upper(line[at + i]) != keyword[i]) return false;
  if (at + 4 == line.size()) return true;
  const char next = Upper(line[at + 4]);
  return !(next >= 'A' && next <= 'Z') && !IsDigit(next) && next != '.';
}

}  // namespace

size_t ReferenceCommentMarkerPos(std::string_view line) {
  bool in_quotes = false;
  bool in_data = DataAt(line, 0);
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] == '"') in_quotes = !in_quotes;
    if (in_quotes) continue;
    if (line[i] == ':') in_data = DataAt(line, i + 1);
    const bool marker = line[i] == ' ' && line[i + 1] == '\'' && line[i + 2] == ' ';
    if (marker && !in_data) return i + 1;
  }
  return 0;
}

namespace {

// Whether a byte may go on a name after REM.
bool GoesOnName(char c) {
  const char upper = Upper(c);
  return (upper >= 'A' && upper <= 'Z') || IsDigit(c) ||
         std::string_view("._$%!#&").find(c) != std::string_view::npos;
}

// Where the REM of the statement that begins at line[at] stands (past a
// line number only at the line's start), or npos when it is no REM statement.
size_t RemAt(std::string_view line, size_t at) {
  const bool line_start = at == 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (line_start) {
    while (at < line.size() && IsDigit(line[at])) ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
  }
  if (line.size() - at < 3 || Upper(line[at]) != 'R' || Upper(line[at + 1]) != 'E' ||
      Upper(line[at + 2]) != 'M')
    return std::string_view::npos;
  if (at + 3 < line.size() && GoesOnName(line[at + 3])) return std::string_view::npos;
  return at;
}

}  // namespace

size_t ReferenceCommentStartPos(std::string_view line) {
  // Each statement as [begin, end), and whether quoted text is open at its
  // begin.
  struct Statement {
    size_t begin, end;
    bool quoted;
  };
  std::vector<Statement> statements;
  bool quoted = false;
  size_t begin = 0;
  bool quoted_at_begin = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      statements.push_back({begin, i, quoted_at_begin});
      begin = i + 1;
      quoted_at_begin = quoted;
    }
  }
  statements.push_back({begin, line.size(), quoted_at_begin});
  for (const Statement& statement : statements) {
    const size_t rem = RemAt(line, statement.begin);
    if (rem != std::string_view::npos) return rem + 1;
    if (DataAt(line, statement.begin)) continue;
    bool in_quotes = statement.quoted;
    for (size_t i = statement.begin; i < statement.end; ++i) {
      if (line[i] == '"') in_quotes = !in_quotes;
      if (line[i] == '\'' && !in_quotes) return i + 1;
    }
  }
  return 0;
}

bool ReferenceIsLineNumber(std::string_view code) {
  size_t at = 0;
  while (at < code.size() && IsBlank(code[at])) ++at;
  const size_t digits = at;
  while (at < code.size() && IsDigit(code[at])) ++at;
  if (at == digits) return false;
  while (at < code.size() && IsBlank(code[at])) ++at;
  return at == code.size();
}

bool ReferenceIsMetacommand(std::string_view line, size_t pos) {
  size_t at = pos + 2;
  while (at < line.size() && line[at] == ' ') ++at;
  return at < line.size() && line[at] == '$';
}

}  // namespace fuzz
