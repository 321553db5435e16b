// Messages on POSIX hosts: the bytes as they are, flushed at once.
#include "console/message_output.h"

namespace platform {

void WriteMessage(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace platform
