#include "strip/read_only_run.h"

#include "dosproc/registers.h"
#include "platform/channels.h"
#include "platform/failure.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "strip/saved_format.h"

namespace strip {
namespace {

constexpr int kInput = 1;

// No screen: the loop's steps show nothing.
struct NoSteps {
  void Read(int64_t) {}
  void Dropped(int64_t) {}
};

// Closes the channels a run opened when a failure leaves it; the batch's
// output stays open.
class ClosedOnFailure {
 public:
  ClosedOnFailure(platform::ChannelTable& channels, bool output)
      : channels_(channels), output_(output), raised_before_(std::uncaught_exceptions()) {}
  ~ClosedOnFailure() {
    if (std::uncaught_exceptions() == raised_before_) return;
    if (output_) channels_.CloseQuietly(kTextOutput);
    channels_.CloseQuietly(kInput);
  }
  ClosedOnFailure(const ClosedOnFailure&) = delete;
  ClosedOnFailure& operator=(const ClosedOnFailure&) = delete;

 private:
  platform::ChannelTable& channels_;
  bool output_;
  int raised_before_;
};

// Opens the file argument names as channel kInput: false when there is none.
// A program saved in binary is refused before any of it is filtered.
bool OpenFile(platform::ChannelTable& channels, const std::string& argument) {
  // The argument is the name whole, every byte as typed.
  if (dosproc::FileExists(argument) == dosproc::FileExistsResult::kNotFound) return false;
  channels.OpenInput(kInput, argument);
  return true;
}

void RefuseSavedFormat(platform::Channel& input) {
  if (SavedFormatOf(input.Peek()) != SavedFormat::kText)
    platform::Fail(platform::FailureNumber::kBadFileMode);
}

int64_t Filter(platform::ChannelTable& channels, CommentMode mode) {
  LineReader reader(channels[kInput]);
  NoSteps steps;
  return FilterLines(reader, channels[kTextOutput], steps, mode).dropped;
}

}  // namespace

Stripped StripToOutput(platform::ChannelTable& channels, const std::string& argument,
                       bool standard_input, CommentMode mode) {
  const ClosedOnFailure closed(channels, false);
  Stripped stripped;
  if (standard_input)
    channels.AttachStandardInput(kInput);
  else if (!OpenFile(channels, argument))
    return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels[kInput]);
  stripped.dropped = Filter(channels, mode);
  channels.Close(kInput);
  return stripped;
}

Stripped CheckFile(platform::ChannelTable& channels, const std::string& argument,
                   CommentMode mode) {
  const ClosedOnFailure closed(channels, true);
  Stripped stripped;
  if (!OpenFile(channels, argument)) return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels[kInput]);
  channels.AttachComparison(kTextOutput, channels[kInput].fd());
  stripped.dropped = Filter(channels, mode);
  stripped.changes = !channels[kTextOutput].MatchesCompared();
  channels.Close(kTextOutput);
  channels.Close(kInput);
  return stripped;
}

}  // namespace strip
