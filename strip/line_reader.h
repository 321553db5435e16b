// Text lines from an input channel: CR, CR LF and LF end a line, NUL bytes
// are dropped, the first Ctrl-Z ends the file, and the last line needs no end.
// Each line is written back with the end it had: LF alone, or CR LF for CR LF
// and a lone CR; a last line without one, with that of the line before it.
// Only padding may follow that Ctrl-Z, or the fill of the last 128-byte
// record: other text after it is the failure kInputPastEndOfFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/channels.h"
#include "files/raw_buffer.h"
#include "strip/byte_classes.h"
#include "strip/plain_lines.h"

namespace strip {

// The longest line held whole; a longer one is failure kOutOfStringSpace,
// whose cause names the line ("line 3 is longer than 32,767 bytes"); text
// after the end mark names the mark's line ("a Ctrl-Z in line 2").
constexpr size_t kMaxLineLength = 32767;

class LineReader {
 public:
  explicit LineReader(platform::TextInput& input) : input_(input) {}

  // Returns whether no byte is left, or the next one is Ctrl-Z. Consumes
  // nothing, except that at a Ctrl-Z it reads the rest of the input and
  // throws kInputPastEndOfFile when that holds more than padding or the
  // last record's fill.
  bool AtEnd() {
    if (ended_) return true;
    const std::string_view bytes = input_.Peek();
    if (bytes.empty()) ended_ = true;
    if (!bytes.empty() && bytes[0] == '\x1a') EndAtMark();
    return ended_;
  }
  // Returns the next line without its end; the view stays valid until the
  // next call.
  std::string_view ReadLine();
  // Returns the bytes consumed so far, line ends included.
  int64_t consumed() const { return consumed_; }
  // Returns the end to write after the line read or taken last: LF when it
  // ended with LF alone, CR LF when it ended with CR LF or CR; for a line
  // without an end, the one of the line before it (CR LF before the first).
  std::string_view LineEnd() const { return line_feed_ ? kLineFeedEnd : kReturnEnd; }

  // Returns the buffered bytes from the next line on, with their classes (the
  // masks of --all with for_all, the same on every call); the buffer is
  // classified once after each read. Refills when nothing is buffered.
  ClassifiedBytes Classified(bool for_all);
  // Consumes count bytes of whole lines out of the buffered bytes, each
  // ending with CR LF or LF.
  void TakeLines(size_t count);

 private:
  // The first line control at or after pos, from the controls already found
  // in the window scanned last where it covers pos.
  const char* NextControl(const char* pos, const char* end);
  // Any line, whatever its end or length, and the end of the file.
  std::string_view ReadLineSlowly();
  void Append(std::string_view piece);
  void Take(size_t count) {
    input_.Consume(count);
    consumed_ += static_cast<int64_t>(count);
  }
  // Returns the number of the line the reading is in, in decimal with
  // groups, or "" when the input cannot tell.
  std::string LineNumber() const;
  // Throws kOutOfStringSpace, naming the line.
  [[noreturn]] void FailLongLine() const;
  // Throws kInputPastEndOfFile, naming the line of the mark.
  [[noreturn]] void FailPastMark() const;
  // At the Ctrl-Z that ends the text: reads the rest of the input, which
  // does not count as consumed, and ends the reading; throws
  // kInputPastEndOfFile when it holds anything but padding, unless it is
  // the fill of the last record.
  void EndAtMark();
  void TakeLineFeedAfterReturn();
  void TakeNulRun();

  static constexpr std::string_view kReturnEnd = "\r\n";
  static constexpr std::string_view kLineFeedEnd = "\n";

  platform::TextInput& input_;
  std::string line_;
  // The line read last ended with LF alone.
  bool line_feed_ = false;
  int64_t consumed_ = 0;
  bool ended_ = false;
  // The window of the input buffer scanned last and the line controls in it
  // (bit i for window_[i]); null once the buffer may have been refilled.
  const char* window_ = nullptr;
  const char* window_end_ = nullptr;
  uint64_t controls_ = 0;
  // The classes of the buffer read last, from classified_ on, after a clear
  // block and followed by one.
  platform::RawBuffer<ByteClasses> classes_;
  const char* classified_ = nullptr;
  size_t classified_size_ = 0;
  uint64_t classified_fill_ = 0;
  // The blocks of a run without a line end that may hold a line too long.
  size_t long_line_ = 0;
  size_t after_long_line_ = 0;
};

// Returns whether every byte is one that may pad a file after its
// end-of-file mark: Ctrl-Z, CR, LF, blank, TAB or NUL.
bool OnlyPadding(std::string_view bytes);

// The size of the records in which DOS 1.x and CP/M stored files: a text
// ended at a Ctrl-Z, and the rest of its last record held whatever the
// buffer held.
constexpr int64_t kRecordSize = 128;
// Returns whether the bytes after a first Ctrl-Z at offset mark of an input
// of size bytes are the fill of its last record: the size is a whole number
// of records and the mark lies in the last one.
bool IsRecordFill(int64_t mark, int64_t size);

}  // namespace strip
