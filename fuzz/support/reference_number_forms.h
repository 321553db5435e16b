// A plain model of the two number forms of the status screen, built with
// std::string, for the fuzz targets to hold the fixed-buffer code against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

struct PictureField {
  size_t start;  // where the first "#" stands, or the picture's size
  size_t size;   // "#" and "," of the run, commas at its end not counted
  bool grouped;  // a "," inside the run
};

PictureField FindPictureField(std::string_view picture);

// The decimal digits of value, with "," between groups of three when grouped.
std::string DecimalDigits(uint64_t value, bool grouped);

// The picture filled with a value of 0 or more (a negative one as 0).
std::string ReferencePicture(std::string_view picture, int64_t value);

// Sign position, digits, one blank.
std::string ReferencePlainNumber(int64_t value);

}  // namespace fuzz
