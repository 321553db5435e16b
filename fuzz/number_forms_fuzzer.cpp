// The number forms of the status screen: the pictures the screen uses and
// pictures of the input's own, with values from the input. Checked against a
// plain model, and for the length rules: a value that fits leaves the text as
// long as the picture; one that does not grows it by the extra positions and
// the "%" in front; the text before and after the field stays as it was; the
// plain number is its sign position, the digits and one blank.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "strip/number_forms.h"
#include "support/reference_number_forms.h"
#include "support/require.h"

namespace {

using fuzz::Require;

constexpr std::string_view kScreenPictures[] = {"File Size : ###,### ", "Pos #### ",
                                                "###% Complete"};
// The longest picture of its own whose text, with a 64-bit value and its
// commas, still fits the formatted number's buffer.
constexpr size_t kMaxPicture = 38;

void CheckLengths(std::string_view picture, int64_t value, std::string_view text) {
  const fuzz::PictureField field = fuzz::FindPictureField(picture);
  if (field.size == 0) {
    Require(text == picture, "a picture without a field is written unchanged");
    return;
  }
  const size_t width =
      fuzz::DecimalDigits(static_cast<uint64_t>(value < 0 ? 0 : value), field.grouped).size();
  const size_t grown = width > field.size ? width - field.size + 1 : 0;
  Require(text.size() == picture.size() + grown, "the text grows only by a value too wide");
  Require(text.substr(0, field.start) == picture.substr(0, field.start),
          "the text before the field stays");
  const size_t after = picture.size() - field.start - field.size;
  Require(text.substr(text.size() - after) == picture.substr(picture.size() - after),
          "the text after the field stays");
}

void CheckPicture(std::string_view picture, int64_t value) {
  const strip::NumberText filled = strip::FillPicture(picture, value);
  const std::string_view text = filled.view();
  Require(text == fuzz::ReferencePicture(picture, value), "the picture is filled as the model");
  CheckLengths(picture, value, text);
}

}  // namespace

// The first 8 bytes are the value; the next one picks a screen picture when
// below 3, else the rest of the input is the picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t value = 0;
  std::memcpy(&value, data, std::min<size_t>(size, sizeof value));
  Require(strip::PlainNumber(value).view() == fuzz::ReferencePlainNumber(value),
          "the plain number is sign position, digits and one blank");
  if (size <= sizeof value) return 0;
  const uint8_t choice = data[sizeof value];
  const std::string_view rest(reinterpret_cast<const char*>(data) + sizeof value + 1,
                              std::min(size - sizeof value - 1, kMaxPicture));
  CheckPicture(choice < 3 ? kScreenPictures[choice] : rest, value);
  return 0;
}
