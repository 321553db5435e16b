#include "strip/saved_format.h"

#include "host/failure.h"

namespace strip {
namespace {

struct Signature {
  unsigned char first_byte;
  SavedFormat format;
};

constexpr Signature kSignatures[] = {
    {0xFF, SavedFormat::kTokenized},
    {0xFE, SavedFormat::kProtected},
    {0xFD, SavedFormat::kMemoryImage},
    {0xFC, SavedFormat::kFastLoad},
};

}  // namespace

SavedFormat SavedFormatOf(std::string_view head) {
  if (head.empty()) return SavedFormat::kText;
  for (const Signature& signature : kSignatures)
    if (static_cast<unsigned char>(head[0]) == signature.first_byte) return signature.format;
  return SavedFormat::kText;
}

void RefuseSavedFormat(std::string_view head) {
  if (SavedFormatOf(head) != SavedFormat::kText)
    platform::Fail(platform::FailureNumber::kBadFileMode);
}

}  // namespace strip
