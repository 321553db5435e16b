#include "support/line_rule.h"

#include <string_view>

namespace testing_support {

std::string LineByLine(const std::string& text, strip::CommentMode mode, LineRuleCounts* counts) {
  std::string out;
  std::string_view line_end = "\r\n";
  size_t start = 0;
  while (start < text.size() && text[start] != '\x1a') {
    size_t end = text.find_first_of("\r\n\x1a", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::erase(line, '\0');
    start = end;
    if (start < text.size() && text[start] == '\n') {
      line_end = "\n";
      ++start;
    } else if (start < text.size() && text[start] == '\r') {
      line_end = "\r\n";
      start += text.compare(start, 2, "\r\n") == 0 ? 2 : 1;
    }
    const strip::Filtered filtered = strip::FilterLine(line, mode);
    if (counts != nullptr) {
      counts->counted += strip::Counted(filtered.verdict);
      counts->cut += filtered.verdict == strip::Verdict::kCut;
    }
    if (filtered.verdict == strip::Verdict::kEmptyComment)
      out.append(filtered.text).append(strip::kEmptyCommentText).append(line_end);
    else if (filtered.verdict != strip::Verdict::kDrop)
      out.append(filtered.text).append(line_end);
  }
  return out;
}

}  // namespace testing_support
