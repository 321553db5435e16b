#include "strip/saved_format.h"

#include "host/failure.h"

namespace strip {
namespace {

struct Signature {
  unsigned char first_byte;
  SavedFormat format;
  const char* cause;  // what a refusal says it is
};

constexpr Signature kSignatures[] = {
    {0xFF, SavedFormat::kTokenized, "a tokenized BASIC file"},
    {0xFE, SavedFormat::kProtected, "a protected BASIC file"},
    {0xFD, SavedFormat::kMemoryImage, "a BSAVE memory image"},
    {0xFC, SavedFormat::kFastLoad, "a QuickBASIC binary file"},
};

const char* CauseOf(SavedFormat format) {
  for (const Signature& signature : kSignatures)
    if (signature.format == format) return signature.cause;
  return "";
}

}  // namespace

SavedFormat SavedFormatOf(std::string_view head) {
  if (head.empty()) return SavedFormat::kText;
  for (const Signature& signature : kSignatures)
    if (static_cast<unsigned char>(head[0]) == signature.first_byte) return signature.format;
  return SavedFormat::kText;
}

void RefuseSavedFormat(std::string_view head) {
  const SavedFormat format = SavedFormatOf(head);
  if (format != SavedFormat::kText)
    platform::FailBecause(platform::FailureNumber::kBadFileMode, CauseOf(format));
}

}  // namespace strip
