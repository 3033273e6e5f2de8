#include "text/utc_time.h"

#include <cstdio>

namespace tavrion::text {

std::string utc_timestamp(std::chrono::system_clock::time_point when, TimestampForm form) {
    const auto day = std::chrono::floor<std::chrono::days>(when);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::seconds>(when - day));
    const int year_number = static_cast<int>(date.year());
    const auto month = static_cast<unsigned>(date.month());
    const auto day_number = static_cast<unsigned>(date.day());
    const auto hours = static_cast<long>(time.hours().count());
    const auto minutes = static_cast<long>(time.minutes().count());
    const auto seconds = static_cast<long>(time.seconds().count());
    char stamp[40];  // with room for any year
    if (form == TimestampForm::basic) {
        std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02ld%02ld%02ldZ", year_number, month,
                      day_number, hours, minutes, seconds);
    } else {
        std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", year_number, month,
                      day_number, hours, minutes, seconds);
    }
    return stamp;
}

}  // namespace tavrion::text
