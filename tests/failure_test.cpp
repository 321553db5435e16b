#include "host/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

TEST(Failure, ReportHasTheFixedForm) {
  EXPECT_EQ(FailureReport({kFileNotFound, 0x1A2F0112}),
            "\r\nFile not found in module KLOVET   at address 1A2F:0112\r\n");
  EXPECT_EQ(FailureReport({FailureNumber{99}, 0x0000000F}),
            "\r\nUnprintable error in module KLOVET   at address 0000:000F\r\n");
}

TEST(Failure, TextsByNumber) {
  EXPECT_STREQ(FailureText(kIllegalFunctionCall), "Illegal function call");
  EXPECT_STREQ(FailureText(kOutOfStringSpace), "Out of string space");
  EXPECT_STREQ(FailureText(kDiskFull), "Disk full");
  EXPECT_STREQ(FailureText(kBadFileMode), "Bad file mode");
  EXPECT_STREQ(FailureText(kInputPastEndOfFile), "Input past end of file");
  EXPECT_STREQ(FailureText(kPathFileAccessError), "Path/File access error");
  EXPECT_STREQ(FailureText(kPathNotFound), "Path not found");
  EXPECT_STREQ(FailureText(kNone), "Unprintable error");
}

TEST(HostError, MapsHostErrorsToFailureNumbers) {
  struct Case {
    int host_error;
    HostStep step;
    FailureNumber number;
  };
  const Case cases[] = {
      {ENOENT, HostStep::kOpenInput, kFileNotFound},
      {ENOTDIR, HostStep::kOpenInput, kPathNotFound},
      {ENOSPC, HostStep::kWrite, kDiskFull},
      {EDQUOT, HostStep::kWrite, kDiskFull},
      {EFBIG, HostStep::kWrite, kDiskFull},
      {EROFS, HostStep::kCreateWork, kPermissionDenied},
      {EMFILE, HostStep::kOpenInput, kFileNotFound},
      {EMFILE, HostStep::kCreateWork, kTooManyFiles},
      {ENAMETOOLONG, HostStep::kOpenInput, kBadFileName},
      {EIO, HostStep::kRead, kDeviceIoError},
      {ENXIO, HostStep::kOpenInput, kPathFileAccessError},  // a socket
      {ENXIO, HostStep::kOther, kDeviceUnavailable},
      {EXDEV, HostStep::kRename, kRenameAcrossDisks},
      {EEXIST, HostStep::kRename, kFileAlreadyExists},
      {EACCES, HostStep::kOpenInput, kPathFileAccessError},
      {EBADF, HostStep::kRead, kPathFileAccessError},
      {EBADF, HostStep::kWrite, kPathFileAccessError},
      {EWOULDBLOCK, HostStep::kCreateWork, kPermissionDenied},
      {ENOMEDIUM, HostStep::kRead, kDiskNotReady},
      {EHWPOISON, HostStep::kRead, kDeviceIoError},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostFailureNumber(c.host_error, c.step), c.number) << c.host_error;
}

TEST(HostError, DeviceFailuresAreToldFromAnswersAboutNames) {
  for (int error : {EIO, ENOMEDIUM, EMEDIUMTYPE, ENXIO, ETIMEDOUT})
    EXPECT_TRUE(IsDeviceFailure(error)) << error;
  for (int error : {0, ENOENT, ENOTDIR, ENAMETOOLONG, EACCES, ELOOP, ENOSPC})
    EXPECT_FALSE(IsDeviceFailure(error)) << error;
}

}  // namespace
}  // namespace platform
