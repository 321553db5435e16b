#include "strip/comment_filter.h"

#include <algorithm>

namespace strip {
namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kApostrophe = '\'';
constexpr char kQuote = '"';
constexpr char kMetacommand = '$';

size_t CountQuotes(std::string_view text) {
  return std::count(text.begin(), text.end(), kQuote);
}

bool OnlyBlanksAndTabs(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == kBlank || c == kTab; });
}

// After the marker that starts at 1-based position pos, blanks skipped.
bool IsMetacommand(std::string_view line, size_t pos) {
  const size_t start = line.find_first_not_of(kBlank, pos + 2);
  return start != std::string_view::npos && line[start] == kMetacommand;
}

}  // namespace

size_t MarkerPos(std::string_view line) {
  size_t quotes = 0, counted = 0;  // quotes in line[0, counted)
  for (size_t at = 1; at + 1 < line.size(); ++at) {
    at = line.find(kApostrophe, at);
    if (at == std::string_view::npos || at + 1 >= line.size()) return 0;
    if (line[at - 1] != kBlank || line[at + 1] != kBlank) continue;
    quotes += CountQuotes(line.substr(counted, at - counted));
    counted = at;
    if (quotes % 2 == 0) return at;  // the 1-based position of the marker's blank
  }
  return 0;
}

Filtered FilterLine(std::string_view line) {
  const size_t pos = MarkerPos(line);
  if (pos == 0 || IsMetacommand(line, pos)) return {Verdict::kKeep, line};
  const std::string_view code = line.substr(0, pos - 1);
  if (code.size() <= kShortCodeLength && OnlyBlanksAndTabs(code)) return {Verdict::kDrop, {}};
  return {Verdict::kCut, code};
}

}  // namespace strip
