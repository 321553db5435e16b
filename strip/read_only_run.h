// The runs that change no file: a file's stripped text written to an output
// that stays open for the whole batch (standard output), or only compared
// with the file's own bytes. Both filter exactly as the run in place does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/channel_number.h"
#include "strip/comment_filter.h"

namespace platform {
class ChannelTable;
}

namespace strip {

// The channel the stripped text goes to: standard output, attached by the
// entry once for the whole batch (ChannelTable::AttachStandardOutput).
using platform::ChannelNumber::kTextOutput;

// What a run that changes no file found.
struct Stripped {
  bool found = false;    // false: no file of that name
  bool changes = false;  // the stripped text differs from the file's bytes (checks only)
  FileCounts counts;     // standard input's size: the bytes read
};

// Strips the file named by argument, or standard input when standard_input,
// onto channel kTextOutput, which stays open. Returns what it found. Throws
// platform::Failure for a failure of the file (its channel is closed then)
// or of the output; what was written before stays written.
Stripped StripToOutput(platform::ChannelTable& channels, const std::string& argument,
                       bool standard_input, CommentMode mode);

// Strips the file named by argument into a unified diff of its bytes and
// the stripped text under the name argument, "" when they are equal, and
// returns what it found. Throws platform::Failure for a failure of the
// file; every channel it opened is closed then.
Stripped DiffFile(platform::ChannelTable& channels, const std::string& argument, CommentMode mode,
                  std::string& diff);

// Strips the file named by argument into nothing, comparing the text with
// the file's bytes, and returns what it found. Throws platform::Failure for
// a failure of the file; every channel it opened is closed then.
Stripped CheckFile(platform::ChannelTable& channels, const std::string& argument, CommentMode mode);

}  // namespace strip
