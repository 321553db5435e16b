#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/host_error.h"

namespace platform {
namespace {

TEST(Failure, ReportHasTheFixedForm) {
  EXPECT_EQ(FailureReport({53, 0x1A2F0112}),
            "\r\nFile not found in module KLOVET   at address 1A2F:0112\r\n");
  EXPECT_EQ(FailureReport({99, 0x0000000F}),
            "\r\nUnprintable error in module KLOVET   at address 0000:000F\r\n");
}

TEST(Failure, TextsByNumber) {
  EXPECT_STREQ(FailureText(5), "Illegal function call");
  EXPECT_STREQ(FailureText(14), "Out of string space");
  EXPECT_STREQ(FailureText(61), "Disk full");
  EXPECT_STREQ(FailureText(75), "Path/File access error");
  EXPECT_STREQ(FailureText(76), "Path not found");
  EXPECT_STREQ(FailureText(0), "Unprintable error");
}

TEST(HostError, MapsHostErrorsToFailureNumbers) {
  struct Case {
    int host_error;
    HostStep step;
    int number;
  };
  const Case cases[] = {
      {ENOENT, HostStep::kOpenInput, 53},
      {ENOTDIR, HostStep::kOpenInput, 76},
      {ENOSPC, HostStep::kWrite, 61},
      {EDQUOT, HostStep::kWrite, 61},
      {EFBIG, HostStep::kWrite, 61},
      {EROFS, HostStep::kCreateWork, 70},
      {EMFILE, HostStep::kOpenInput, 53},
      {EMFILE, HostStep::kCreateWork, 67},
      {ENAMETOOLONG, HostStep::kOpenInput, 64},
      {EIO, HostStep::kRead, 57},
      {ENXIO, HostStep::kOpenInput, 68},
      {EXDEV, HostStep::kRename, 74},
      {EEXIST, HostStep::kRename, 58},
      {EACCES, HostStep::kOpenInput, 75},
      {EWOULDBLOCK, HostStep::kCreateWork, 70},
      {ENOMEDIUM, HostStep::kRead, 71},
      {EHWPOISON, HostStep::kRead, 57},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureNumber(c.host_error, c.step), c.number) << c.host_error;
}

TEST(HostError, DeviceFailuresAreToldFromAnswersAboutNames) {
  for (int error : {EIO, ENOMEDIUM, EMEDIUMTYPE, ENXIO, ETIMEDOUT})
    EXPECT_TRUE(IsDeviceFailure(error)) << error;
  for (int error : {0, ENOENT, ENOTDIR, ENAMETOOLONG, EACCES, ELOOP, ENOSPC})
    EXPECT_FALSE(IsDeviceFailure(error)) << error;
}

}  // namespace
}  // namespace platform
