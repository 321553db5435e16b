/*
 * Turns integers into text, either plain with a sign place and a blank after, or right-aligned in
 * a picture's first "#" field. Both take their digits from one helper that sees only magnitudes.
 */
#include "strip/number_forms.h"

namespace strip {
namespace {

struct Field {
  size_t start;
  size_t size;  // 0 when the picture holds no "#"
  bool grouped;
};

// The first run of "#" and ",", without commas at its end.
Field FindField(std::string_view picture) {
  const size_t start = picture.find('#');
  // Starting at the picture's end makes FillPicture copy all of it as plain text.
  if (start == std::string_view::npos) return {picture.size(), 0, false};
  size_t end = picture.find_first_not_of("#,", start);
  if (end == std::string_view::npos) end = picture.size();
  while (picture[end - 1] == ',') --end;
  const std::string_view field = picture.substr(start, end - start);
  return {start, field.size(), field.find(',') != std::string_view::npos};
}

// The digits of a value of 0 or more, with commas between groups of three.
NumberText Digits(uint64_t value, bool grouped) {
  char reversed[32];
  unsigned size = 0;
  do {
    // The size counts commas too, so a group takes four places: 1234567 gets commas at sizes 3 and
    // 7.
    if (grouped && size % 4 == 3) reversed[size++] = ',';
    reversed[size++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  NumberText digits;
  while (size > 0) digits.Append(reversed[--size]);
  return digits;
}

}  // namespace

void NumberText::Append(std::string_view text) {
  for (const char c : text) Append(c);
}

NumberText PlainNumber(int64_t value) {
  NumberText text;
  text.Append(value < 0 ? '-' : ' ');
  // Negating as unsigned keeps the lowest int64_t defined, where -value would overflow.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
  text.Append(Digits(magnitude, false).view());
  text.Append(' ');
  return text;
}

NumberText FillPicture(std::string_view picture, int64_t value) {
  const Field field = FindField(picture);
  NumberText text;
  text.Append(picture.substr(0, field.start));
  if (field.size == 0) return text;
  // A negative value is written as 0.
  const NumberText digits = Digits(value < 0 ? 0 : static_cast<uint64_t>(value), field.grouped);
  const size_t width = digits.view().size();
  // A number too wide is still written whole: 12345 in "###" gives "%12345".
  if (width > field.size) text.Append('%');
  for (size_t pad = width; pad < field.size; ++pad) text.Append(' ');
  text.Append(digits.view());
  text.Append(picture.substr(field.start + field.size));
  return text;
}

}  // namespace strip
