// What a file is besides its bytes, on Windows: the swap's ReplaceFileW gives
// the result the input's attributes, ACL, alternate streams and creation
// time, so nothing is copied here.
#include "files/file_attributes.h"

namespace platform {

void CopyAttributes(int, const FileOwnership&, int, const FileOwnership&) {}

}  // namespace platform
