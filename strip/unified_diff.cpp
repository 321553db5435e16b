#include "strip/unified_diff.h"

#include <algorithm>

namespace strip {
namespace {

constexpr size_t kContext = 3;

// One line of the diff: ' ' kept, '-' removed, '+' added; text with its LF
// where it has one.
struct DiffLine {
  char kind;
  std::string_view text;
};

// Adds the lines of text, each up to and including its LF, as kind.
void AddLines(std::string_view text, char kind, std::vector<DiffLine>& lines) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back({kind, text.substr(0, end)});
    text.remove_prefix(end);
  }
}

// The diff's lines: the filter's pieces are joined into groups that end at
// an LF of the file's bytes, and each group is kept whole or replaced whole;
// a run of replaced groups gives all its removed lines, then its added ones.
std::vector<DiffLine> DiffLines(std::string_view before, std::string_view after,
                                const std::vector<LineSpan>& spans) {
  std::vector<DiffLine> lines;
  size_t before_from = 0, after_from = 0;        // the group's start
  size_t changed_before = 0, changed_after = 0;  // the start of the run of replaced groups
  const auto end_changes = [&] {
    AddLines(before.substr(changed_before, before_from - changed_before), '-', lines);
    AddLines(after.substr(changed_after, after_from - changed_after), '+', lines);
  };
  const auto group_to = [&](size_t before_end, size_t after_end) {
    const std::string_view old_text = before.substr(before_from, before_end - before_from);
    if (old_text == after.substr(after_from, after_end - after_from)) {
      end_changes();
      AddLines(old_text, ' ', lines);
      changed_before = before_end;
      changed_after = after_end;
    }
    before_from = before_end;
    after_from = after_end;
  };
  for (const LineSpan& span : spans)
    if (span.before_end > 0 && before[span.before_end - 1] == '\n')
      group_to(span.before_end, span.after_end);
  group_to(before.size(), after.size());
  end_changes();
  return lines;
}

// "START" or "START,COUNT" of one side of a hunk's header, as diff writes it:
// a side without lines gives the number of the line before it.
std::string Range(size_t first, size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

// Writes lines [begin, end) as one hunk; old_line and new_line are the
// lines of each side before begin.
void WriteHunk(const std::vector<DiffLine>& lines, size_t begin, size_t end, size_t old_line,
               size_t new_line, std::string& diff) {
  size_t old_count = 0, new_count = 0;
  for (size_t i = begin; i < end; ++i) {
    old_count += lines[i].kind != '+';
    new_count += lines[i].kind != '-';
  }
  diff += "@@ -" + Range(old_line, old_count) + " +" + Range(new_line, new_count) + " @@\n";
  for (size_t i = begin; i < end; ++i) {
    diff += lines[i].kind;
    diff.append(lines[i].text);
    if (lines[i].text.back() != '\n') diff += "\n\\ No newline at end of file\n";
  }
}

// The end of the hunk whose first change is at first: changes closer than
// twice the context join it, and the context after its last change.
size_t HunkEnd(const std::vector<DiffLine>& lines, size_t first) {
  size_t last_change = first;
  for (size_t i = first; i < lines.size();) {
    if (lines[i].kind != ' ') {
      last_change = i++;
      continue;
    }
    size_t kept = i;
    while (kept < lines.size() && lines[kept].kind == ' ') ++kept;
    if (kept == lines.size() || kept - i > 2 * kContext) break;
    i = kept;
  }
  return std::min(lines.size(), last_change + 1 + kContext);
}

}  // namespace

std::string UnifiedDiff(const std::string& name, std::string_view before, std::string_view after,
                        const std::vector<LineSpan>& spans) {
  if (before == after) return "";
  const std::vector<DiffLine> lines = DiffLines(before, after, spans);
  std::string diff = "--- " + name + "\n+++ " + name + "\n";
  size_t old_line = 0, new_line = 0;  // before lines[at]
  size_t at = 0;
  const auto pass = [&](size_t to) {
    for (; at < to; ++at) {
      old_line += lines[at].kind != '+';
      new_line += lines[at].kind != '-';
    }
  };
  while (at < lines.size()) {
    size_t first = at;
    while (first < lines.size() && lines[first].kind == ' ') ++first;
    if (first == lines.size()) break;
    const size_t begin = first - std::min(kContext, first - at);
    const size_t end = HunkEnd(lines, first);
    pass(begin);
    WriteHunk(lines, begin, end, old_line, new_line, diff);
    pass(end);
  }
  return diff;
}

}  // namespace strip
