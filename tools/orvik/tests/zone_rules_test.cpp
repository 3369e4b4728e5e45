// The zone rules built into the runner: named zones read the same in both
// builds, and (in the Linux build) every zone agrees with the date
// library's own reading of the system's zone files.
#include "tools/orvik/reader/zone_rules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/orvik/tests/orvik_test_support.h"

#if ORVIK_HAVE_DATE_TZ
#include <date/tz.h>
#endif

namespace orvik::cli {
namespace {

using test::Orvik;
using test::ScratchFolder;
using test::WriteFile;

TEST(ZoneRules, NewYorkKeepsItsClockAcrossDaylightSaving) {
  // 14:30 UTC is 09:30 in New York in winter and 10:30 in summer; 13:30
  // UTC the other way round. The changes of 2026 are on March 8 and
  // November 1, and the rules hold their last offset past 2037.
  ScratchFolder folder;
  WriteFile(folder / "ny.csv",
            "datetime,open,high,low,close,volume\n"
            "1960-07-01T13:30:00Z,1,1,1,1,1\n"
            "2026-03-06T14:30:00Z,1,1,1,1,1\n"
            "2026-03-09T13:30:00Z,1,1,1,1,1\n"
            "2026-10-30T13:30:00Z,1,1,1,1,1\n"
            "2026-11-02T14:30:00Z,1,1,1,1,1\n"
            "2040-07-02T14:30:00Z,1,1,1,1,1\n");
  const auto got =
      Orvik({"run", folder / "ny.csv", "--tz", "America/New_York", "--function", "GetMidArray"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out,
            "date,time,GetMidArray\n"
            "1960-07-01,09:30:00,1\n"
            "2026-03-06,09:30:00,1\n"
            "2026-03-09,09:30:00,1\n"
            "2026-10-30,09:30:00,1\n"
            "2026-11-02,09:30:00,1\n"
            "2040-07-02,09:30:00,1\n");
}

TEST(ZoneRules, NamesAreFoundExactly) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case kCases[] = {
      {"Asia/Kolkata", true},
      {"Asia/Calcutta", true},
      {"UTC", true},
      {"Etc/GMT+5", true},
      {"EST5EDT", true},
      {"asia/kolkata", false},
      {"Asia/Kolkata/", false},
      {"posixrules", false},
      {"localtime", false},
      {"Factory", false},
      {"", false},
      {"Asia", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindZoneRules(c.name) != nullptr, c.found);
  }
  int64_t begin = 0, end = 0;
  EXPECT_EQ(ZoneOffsetAt(*FindZoneRules("Asia/Kolkata"), 1700000000, &begin, &end), 19800);
  EXPECT_LE(begin, 1700000000);
  EXPECT_GT(end, 1700000000);
}

#if ORVIK_HAVE_DATE_TZ
TEST(ZoneRules, EveryZoneHasTheDateLibrarysOffsets) {
  // Each change of each zone and one instant in every 97 days of the years
  // the runner reads, against the date library over the same files.
  constexpr int64_t kFrom = -2208988800;  // 1900-01-01
  constexpr int64_t kTo = 32503680000;    // 3000-01-01
  for (size_t k = 0; k < kZoneNameCount; ++k) {
    const ZoneName& z = kZoneNames[k];
    SCOPED_TRACE(z.name);
    const date::time_zone* theirs = nullptr;
    ASSERT_NO_THROW(theirs = date::locate_zone(z.name));
    const ZoneRules& ours = kZoneRules[z.rules];
    std::vector<int64_t> instants;
    for (uint32_t c = 0; c < ours.count; ++c) {
      const int64_t at = kZoneChanges[ours.first + c].at;
      instants.insert(instants.end(), {at - 1, at});
    }
    for (int64_t t = kFrom; t < kTo; t += 97 * 86400 + 3607) instants.push_back(t);
    for (int64_t t : instants) {
      int64_t begin = 0, end = 0;
      const int32_t offset = ZoneOffsetAt(ours, t, &begin, &end);
      const date::sys_info info = theirs->get_info(date::sys_seconds{std::chrono::seconds{t}});
      ASSERT_EQ(offset, info.offset.count()) << "at " << t;
      ASSERT_TRUE(begin <= t && t < end) << "at " << t;
    }
  }
  // And every zone the date library knows but the machine's own clock.
  for (const date::time_zone& zone : date::get_tzdb().zones) {
    if (zone.name() == "localtime") continue;
    EXPECT_NE(FindZoneRules(zone.name()), nullptr) << zone.name();
  }
}
#endif

}  // namespace
}  // namespace orvik::cli
