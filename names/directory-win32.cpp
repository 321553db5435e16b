// The run's directory on Windows: held open without delete sharing, so that
// no one can rename or remove it, or any directory above it, during the run.
#include "names/directory.h"

#include <io.h>
#include <windows.h>

#include "host/host-win32.h"

namespace platform {

Directory::Directory(DosNames& names, const std::string& dos_name) : names_(names) {
  const std::string directory = SplitDosName(dos_name).directory;
  const bool bare = directory.empty();
  // A drive alone names its current directory.
  const std::string asked = bare ? "." : directory.back() == ':' ? directory + "." : directory;
  const HostName host = names_.Resolve(asked);
  if (host.error != 0) FailHost(host.error, HostStep::kOpenInput);
  if (!host.exists) FailHost(ERROR_PATH_NOT_FOUND, HostStep::kOpenInput);
  path_ = bare ? "" : host.path;
  const HANDLE handle = CreateFileW(HostPath(path_.empty() ? "." : path_).c_str(),
                                    FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    FailHost(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error, HostStep::kOpenInput);
  }
  fd_ = DescriptorOf(handle, 0);
}

Directory::~Directory() {
  if (fd_ >= 0) _close(fd_);
}

}  // namespace platform
