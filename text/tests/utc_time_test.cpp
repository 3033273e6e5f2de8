#include "text/utc_time.h"

#include <gtest/gtest.h>

namespace tavrion::text {
namespace {

using namespace std::chrono;

TEST(UtcTimestamp, BothFormsToTheSecondRoundedTowardsThePast) {
    const sys_time<milliseconds> when = sys_days{year{2025} / 1 / 31} + 14h + 25min + 1999ms;
    EXPECT_EQ(utc_timestamp(when), "2025-01-31T14:25:01Z");
    EXPECT_EQ(utc_timestamp(when, TimestampForm::basic), "20250131T142501Z");
    // Before 1970 the day still rounds towards the past.
    EXPECT_EQ(utc_timestamp(sys_days{year{1969} / 12 / 31} + 23h + 59min + 59s),
              "1969-12-31T23:59:59Z");
}

}  // namespace
}  // namespace tavrion::text
