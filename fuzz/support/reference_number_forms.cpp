/*
 * Builds the expected text by plain appending: finds a picture's first "#" run, then sets the
 * digits there, padded left or marked too wide.
 */
#include "support/reference_number_forms.h"

#include <algorithm>

namespace fuzz {

PictureField FindPictureField(std::string_view picture) {
  size_t start = 0;
  while (start < picture.size() && picture[start] != '#') ++start;
  size_t end = start;
  while (end < picture.size() && (picture[end] == '#' || picture[end] == ',')) ++end;
  while (end > start && picture[end - 1] == ',') --end;
  const std::string_view run = picture.substr(start, end - start);
  return {start, run.size(), run.find(',') != std::string_view::npos};
}

std::string DecimalDigits(uint64_t value, bool grouped) {
  const std::string plain = std::to_string(value);
  std::string digits;
  for (size_t i = 0; i < plain.size(); ++i) {
    // Looks at the digits still to come: 1234567 gets commas at i = 1 (6 left) and i = 4 (3 left);
    // i > 0 keeps 123456 from starting with one.
    if (grouped && i > 0 && (plain.size() - i) % 3 == 0) digits += ',';
    digits += plain[i];
  }
  return digits;
}

std::string ReferencePicture(std::string_view picture, int64_t value) {
  const PictureField field = FindPictureField(picture);
  std::string text(picture.substr(0, field.start));
  // Without a "#", start is the picture's size, so text already holds all of it.
  if (field.size == 0) return text;
  const std::string digits =
      DecimalDigits(static_cast<uint64_t>(std::max<int64_t>(value, 0)), field.grouped);
  // No digit is lost: 12345 in "####" becomes "%12345".
  if (digits.size() > field.size) text += '%';
  if (digits.size() < field.size) text.append(field.size - digits.size(), ' ');
  return text.append(digits).append(picture.substr(field.start + field.size));
}

std::string ReferencePlainNumber(int64_t value) {
  // Negated as unsigned, so the lowest int64_t gives 2^63 instead of overflowing.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
  return (value < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

}  // namespace fuzz
