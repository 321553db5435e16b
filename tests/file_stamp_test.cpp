// DecodeStamp: the packed DOS date and time that FileStamp reads, in parts.
#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <vector>

#include "dos/dos_time.h"
#include "dosproc/copy_file.h"

namespace dosproc {

// Beside StampParts, where the test's comparisons look for them.
bool operator==(const StampParts& a, const StampParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// GoogleTest calls PrintTo when a comparison fails, so a mismatch shows as 2019-3-4 17:6:8 and not
// as raw bytes.
void PrintTo(const StampParts& p, std::ostream* out) {
  *out << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':'
       << p.second;
}

namespace {

// Hours start at bit 11, minutes at bit 5, and the low five bits hold half the seconds: Time(17,
// 6, 8) is 0x8800 | 0xC0 | 4 = 0x88C4. An odd second loses its last bit, so 31 is stored as 15 and
// reads back as 30.
constexpr int32_t Time(int hour, int minute, int second) {
  return hour << 11 | minute << 5 | second / 2;
}

// The year counts from 1980 in seven bits, which end at 2107. Date(2019, 3, 4) is 39 << 9 | 3 << 5
// | 4 = 0x4E64.
constexpr int32_t Date(int year, int month, int day) {
  return (year - 1980) << 9 | month << 5 | day;
}

// FileStamp gives the words sign-extended, as the original's INTEGERs.
constexpr int32_t SignExtended(int32_t word) {
  // The cast keeps the low 16 bits and makes bit 15 the sign: Date(2107, 12, 31) is 0xFF9F and
  // becomes -97.
  return static_cast<int16_t>(word);
}

TEST(DecodeStamp, GivesTheFieldsOfTheWords) {
  struct Case {
    const char* what;
    int32_t time, date;
    StampParts parts;
  };
  // The all-ones row shows the width of each field: the year is 1980 + 127, the month 15, the hour
  // 31, the minute 63 and the second 31 * 2 = 62.
  const std::vector<Case> cases = {
      {"an afternoon", Time(17, 6, 8), Date(2019, 3, 4), {2019, 3, 4, 17, 6, 8}},
      {"noon", 0x6000, Date(2001, 2, 3), {2001, 2, 3, 12, 0, 0}},
      {"the first moment DOS holds", Time(0, 0, 0), Date(1980, 1, 1), {1980, 1, 1, 0, 0, 0}},
      {"the last moment DOS holds, sign-extended",
       SignExtended(Time(23, 59, 58)),
       SignExtended(Date(2107, 12, 31)),
       {2107, 12, 31, 23, 59, 58}},
      {"the same words, not sign-extended",
       Time(23, 59, 58),
       Date(2107, 12, 31),
       {2107, 12, 31, 23, 59, 58}},
      {"an odd second is kept as the even one below",
       Time(10, 20, 31),
       Date(1999, 12, 31),
       {1999, 12, 31, 10, 20, 30}},
      {"bits above the word do not count",
       0x7FFF0000 | Time(1, 2, 4),
       static_cast<int32_t>(0x80010000u) | Date(2000, 2, 29),
       {2000, 2, 29, 1, 2, 4}},
      {"zero words: nothing is checked", 0, 0, {1980, 0, 0, 0, 0, 0}},
      {"every bit set: nothing is checked", -1, -1, {2107, 15, 31, 31, 63, 62}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeStamp(c.time, c.date), c.parts) << c.what;
}

// The DOS machine packs a file's local time into the words FileStamp reads;
// the decoder gives that time back, to the even second.
TEST(DecodeStamp, UndoesTheMachinesPacking) {
  for (const StampParts& moment : std::vector<StampParts>{{1980, 1, 1, 0, 0, 0},
                                                          {1989, 7, 14, 9, 5, 3},
                                                          {2024, 2, 29, 23, 59, 59},
                                                          {2107, 12, 31, 23, 59, 58}}) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so July 1989 is 89 and 6.
    local.tm_year = moment.year - 1900;
    local.tm_mon = moment.month - 1;
    local.tm_mday = moment.day;
    local.tm_hour = moment.hour;
    local.tm_min = moment.minute;
    local.tm_sec = moment.second;
    StampParts even = moment;
    // 59 becomes 58 and 3 becomes 2, as the packed word holds only half the seconds.
    even.second -= even.second % 2;
    EXPECT_EQ(DecodeStamp(SignExtended(platform::PackTime(local)),
                          SignExtended(platform::PackDate(local))),
              even);
  }
}

}  // namespace
}  // namespace dosproc
