// The numbers of the file channels: 1 to ChannelTable::kChannels, and the
// ones the tool and the procedure library use by name.
#pragma once

namespace platform {

// The run and the copy never hold the table at once: each closes what it
// opened.
enum class ChannelNumber : int {
  kInput = 1,       // the text a run reads
  kWork = 2,        // the work file a run writes the stripped text to
  kTextOutput = 2,  // where -c and --check write the stripped text
  kCopySource = 1,  // the file CopyFile reads, in binary
  kCopy = 2,        // the file CopyFile writes, in binary
};

}  // namespace platform
