// The one loop that writes a whole piece to a descriptor.
#pragma once

#include <cstddef>

namespace platform {

// The call WriteAll makes: write, or writev of one piece (the text channels'
// helper thread, whose calls a trace then tells from the others).
enum class WriteCall { kWrite, kWritev };

// Writes size bytes from data to descriptor fd, writing again after a signal
// or a short write, and counts in done the bytes that went out (starting
// from its value). Returns 0 when all went, the errno of a refusal, or ENOSPC
// for a write that took nothing.
int WriteAll(int fd, const char* data, size_t size, size_t& done,
             WriteCall call = WriteCall::kWrite);

}  // namespace platform
