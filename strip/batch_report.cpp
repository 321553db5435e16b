#include "strip/batch_report.h"

#include <cstdint>
#include <cstdio>

#include "console/message_output.h"
#include "console/terminal.h"
#include "host/failure.h"

namespace strip {
namespace {

constexpr const char* kNotFoundText = "File Not Found";
constexpr const char* kDirectoryText = "is a directory (-r strips the BASIC files under it)";

// "1 comment line", "2 comment lines": the count, then the noun for it.
std::string CountOf(int64_t count, const char* one, const char* many) {
  return GroupedNumber(count) + " " + (count == 1 ? one : many);
}

// The whole part of part (0 to whole) in percent of whole; 0 for an empty
// whole. Sizes too large to be multiplied are divided first.
int64_t Share(int64_t part, int64_t whole) {
  if (whole == 0) return 0;
  if (part <= INT64_MAX / 100) return part * 100 / whole;
  return part / (whole / 100);
}

void WriteErrors(const std::string& text) {
  platform::WriteMessage(stderr, text);
}

}  // namespace

std::string GroupedNumber(int64_t value) {
  const bool negative = value < 0;
  // As unsigned, so that the lowest value has a magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  int in_group = 0;
  do {
    if (in_group == 3) {
      digits.insert(digits.begin(), ',');
      in_group = 0;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
    ++in_group;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

std::string FailureLine(const FileOutcome& outcome) {
  if (outcome.result == FileResult::kDirectory)
    return "klovet: " + outcome.name + ": " + kDirectoryText + "\n";
  const char* text = outcome.result == FileResult::kNotFound
                         ? kNotFoundText
                         : platform::FailureText(outcome.failure);
  const std::string cause = outcome.cause.empty() ? "" : " (" + outcome.cause + ")";
  return "klovet: " + outcome.name + ": " + text + cause + "\n";
}

std::string VerboseLine(const FileOutcome& outcome) {
  if (outcome.result != FileResult::kStripped) return FailureLine(outcome);
  const FileCounts& counts = outcome.counts;
  const int64_t before = counts.size_before, after = counts.size_after;
  std::string line = "klovet: " + outcome.name + ": " +
                     CountOf(counts.lines.dropped, "comment line", "comment lines") + " dropped, " +
                     CountOf(counts.lines.cut, "comment", "comments") + " cut, ";
  const char* unit = before == 1 ? "byte" : "bytes";
  if (after <= before) {
    line += GroupedNumber(before - after) + " of " + GroupedNumber(before) + " " + unit +
            " removed (" + std::to_string(Share(before - after, before)) + " %)\n";
  } else {
    line += CountOf(after - before, "byte", "bytes") + " added to " + GroupedNumber(before) + " (" +
            std::to_string(Share(after - before, before)) + " %)\n";
  }
  return line;
}

void BatchReport::Add(const FileOutcome& outcome) {
  const bool stripped = outcome.result == FileResult::kStripped;
  if (!terminal_.Draws()) {
    if (verbose_)
      WriteErrors(VerboseLine(outcome));
    else if (!stripped)
      WriteErrors(FailureLine(outcome));
    return;
  }
  if (several_) list_ += VerboseLine(outcome);
  if (several_ && !stripped) failures_ += FailureLine(outcome);
  if (verbose_) verbose_lines_ += VerboseLine(outcome);
}

void BatchReport::Finish() {
  // A terminal that went away during the batch gets nothing more: what was
  // kept for it goes to standard error.
  if (!terminal_.Draws()) {
    WriteErrors(verbose_ ? verbose_lines_ : failures_);
    return;
  }
  // The --verbose lines on this terminal are the list already; either way
  // the screen is left before anything more is written on the terminal.
  const bool errors_here = verbose_ && terminal_.SharesStandardError();
  terminal_.WriteBelow(errors_here ? std::string() : list_);
  WriteErrors(verbose_lines_);
}

}  // namespace strip
