/*
 * Writes from data + done until done reaches size, so after a refusal the caller knows how much
 * went out.
 */
#include "host/write_all.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int WriteAll(int fd, const char* data, size_t size, size_t& done, WriteCall call) {
  while (done < size) {
    const iovec piece{const_cast<char*>(data + done), size - done};
    const ssize_t put = call == WriteCall::kWrite ? write(fd, piece.iov_base, piece.iov_len)
                                                  : writev(fd, &piece, 1);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    // After 300 of 1000 bytes, the next piece starts at data + 300 with 700 left.
    done += static_cast<size_t>(put);
  }
  return 0;
}

}  // namespace platform
