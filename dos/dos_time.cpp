// The packed DOS date and time: the year counts from 1980 in seven bits, and
// the second is kept in steps of two.
#include "dos/dos_time.h"

namespace platform {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

}  // namespace

uint16_t PackTime(const std::tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

uint16_t PackDate(const std::tm& t) {
  return static_cast<uint16_t>((t.tm_year + 1900 - kFirstYear) << 9 | (t.tm_mon + 1) << 5 |
                               t.tm_mday);
}

std::tm WithinDosYears(const std::tm& local) {
  if (local.tm_year + 1900 < kFirstYear) return Moment(kFirstYear, 1, 1, 0, 0, 0);
  if (local.tm_year + 1900 > kLastYear) return Moment(kLastYear, 12, 31, 23, 59, 58);
  return local;
}

time_t HostTime(uint16_t time, uint16_t date) {
  std::tm t = Moment((date >> 9) + kFirstYear, (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                     (time >> 5) & 0x3F, (time & 0x1F) * 2);
  t.tm_isdst = -1;
  return mktime(&t);
}

}  // namespace platform
