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

TEST(UtcTimestamp, ReadsTheExtendedFormsBack) {
    constexpr sys_seconds kNoon{sys_days{year{2027} / 1 / 3} + 12h};
    struct Case {
        const char* text;
        std::optional<sys_seconds> time;
    };
    const Case cases[] = {
        {"2027-01-03T12:00:00Z", kNoon},
        {"2027-01-03t12:00:00z", kNoon},
        {"2027-01-03T12:00:00.250Z", kNoon},   // a fraction of a second is dropped
        {"2027-01-03T13:30:00+01:30", kNoon},  // an offset east of UTC
        {"2027-01-03T07:00:00-05:00", kNoon},
        {"2027-01-03 12:00:00Z", std::nullopt},  // the T is required
        {"2027-01-03T12:00:00", std::nullopt},   // so is the zone
        {"2027-02-30T12:00:00Z", std::nullopt},  // no such day
        {"2027-01-03T24:00:00Z", std::nullopt},
        {"2027-01-03T12:00:00Zjunk", std::nullopt},
        {"20270103T120000Z", std::nullopt},  // the basic form names files, it is not read
        {"", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parse_utc_timestamp(row.text), row.time);
    }
    EXPECT_EQ(parse_utc_timestamp(utc_timestamp(kNoon)), kNoon);
    // Years the clock's own time points cannot hold come back as they were
    // read; converting them overflowed.
    for (const char* far :
         {"0985-01-01T00:00:00Z", "9999-12-31T23:59:59Z", "0000-03-01T00:00:00Z"}) {
        SCOPED_TRACE(far);
        const auto time = parse_utc_timestamp(far);
        ASSERT_TRUE(time);
        EXPECT_EQ(utc_timestamp(*time), far);
    }
}

}  // namespace
}  // namespace tavrion::text
