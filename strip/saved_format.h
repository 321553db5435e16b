// DOS BASIC's binary save formats, told by a file's first byte. A program
// saved as text never begins with one of these bytes.
#pragma once

#include <string_view>

namespace strip {

enum class SavedFormat {
  kText,
  kTokenized,    // GW-BASIC and BASICA SAVE without ",A": FFh
  kProtected,    // SAVE with ",P": FEh
  kMemoryImage,  // BSAVE: FDh
  kFastLoad,     // QuickBASIC 4.0 to 7.1 and Visual Basic for DOS binary: FCh
};

// Returns the format of a file that begins with head (empty for an empty
// file): kText unless its first byte is one of the binary formats'.
SavedFormat SavedFormatOf(std::string_view head);

// Throws platform::Failure kBadFileMode, with the format as its cause ("a
// tokenized BASIC file"), when head begins a program saved in binary: no
// text to filter.
void RefuseSavedFormat(std::string_view head);

}  // namespace strip
