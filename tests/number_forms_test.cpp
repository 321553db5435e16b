// The number forms of the status display.
#include "strip/number_forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct PictureCase {
  const char* picture;
  int64_t value;
  const char* text;
};

const PictureCase kPictureCases[] = {
    {"###,###", 0, "      0"},
    {"###,###", 7, "      7"},
    {"###,###", 1234, "  1,234"},
    {"###,###", 999999, "999,999"},
    {"File Size : ###,### ", 0, "File Size :       0 "},
    {"File Size : ###,### ", 65536, "File Size :  65,536 "},
    // one over: "%" in front, the rest of the picture right after it
    {"File Size : ###,### ", 1000000, "File Size : %1,000,000 "},
    {"File Size : ###,### ", 1234567, "File Size : %1,234,567 "},
    {"File Size : ###,### ", 999999999, "File Size : %999,999,999 "},
    // more than four over: the same, the text only grows
    {"File Size : ###,### ", 1234567890123, "File Size : %1,234,567,890,123 "},
    {"File Size : ###,### ", std::numeric_limits<int64_t>::max(),
     "File Size : %9,223,372,036,854,775,807 "},
    {"Pos #### ", 1, "Pos    1 "},
    {"Pos #### ", 9999, "Pos 9999 "},
    {"Pos #### ", 12345, "Pos %12345 "},
    {"###% Complete", 0, "  0% Complete"},
    {"###% Complete", 100, "100% Complete"},
    {"###% Complete", 1000, "%1000% Complete"},
    {"no field", 5, "no field"},
};

TEST(NumberForms, FillTheFieldRightAlignedWithCommasAndOverflow) {
  for (const PictureCase& c : kPictureCases)
    EXPECT_EQ(strip::FillPicture(c.picture, c.value).view(), c.text) << c.picture << " " << c.value;
}

TEST(NumberForms, OverflowWidths) {
  // A seven-digit size takes columns 1 to 23, a five-digit position 24 to 34.
  EXPECT_EQ(strip::FillPicture("File Size : ###,### ", 1234567).view().size(), 23u);
  EXPECT_EQ(strip::FillPicture("Pos #### ", 12345).view().size(), 11u);
}

TEST(NumberForms, PlainNumberHasSignPositionDigitsAndOneBlank) {
  const std::pair<int64_t, const char*> kCases[] = {
      {0, " 0 "},  {1, " 1 "},
      {9, " 9 "},  {12345, " 12345 "},
      {-7, "-7 "}, {std::numeric_limits<int64_t>::min(), "-9223372036854775808 "},
  };
  for (const auto& [value, text] : kCases) EXPECT_EQ(strip::PlainNumber(value).view(), text);
}

}  // namespace
