// Property checks of the fuzz targets: a broken property aborts with its
// description, so libFuzzer keeps the input as a crash.
#pragma once

namespace fuzz {

void Require(bool holds, const char* property);

}  // namespace fuzz
