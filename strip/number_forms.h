// The two ways the status display writes a number: the plain number form and
// pictures such as "Pos #### " or "File Size : ###,### ".
#pragma once

#include <cstdint>
#include <string_view>

namespace strip {

// A formatted number in a buffer of its own, so formatting never allocates.
class NumberText {
 public:
  void Append(char c) {
    if (size_ < sizeof text_) text_[size_++] = c;
  }
  void Append(std::string_view text);
  std::string_view view() const { return std::string_view(text_, size_); }

 private:
  // Room for the longest picture used and a 64-bit value with its commas.
  char text_[64];
  unsigned size_ = 0;
};

// Returns the plain number form of value: a sign position (blank, or "-"
// below 0), the digits, one blank; 1 is " 1 ".
NumberText PlainNumber(int64_t value);

// Returns the picture with its numeric field, a run of "#" with "," inside it,
// filled with a value of 0 or more, right-aligned, blanks in front. A "," in
// the field groups the digits by three, each comma taking a position. A value
// too wide for the field, by however many positions, is written in full with
// "%" in front and the rest of the picture directly after it, so the text grows
// to the right.
NumberText FillPicture(std::string_view picture, int64_t value);

}  // namespace strip
