#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// UTC instants written as ISO 8601 texts.
namespace tavrion::text {

enum class TimestampForm {
    basic,     // "20250131T142501Z", fit for a file name
    extended,  // "2025-01-31T14:25:01Z", for people and programs reading it
};

// `when` to the second, rounded towards the past.
std::string utc_timestamp(std::chrono::system_clock::time_point when,
                          TimestampForm form = TimestampForm::extended);
// Any year from 0 to 9999: whole seconds reach far beyond the clock's own
// time points, which end in 1677 and 2262.
std::string utc_timestamp(std::chrono::sys_seconds when,
                          TimestampForm form = TimestampForm::extended);

// The instant of an extended timestamp, "2025-01-31T14:25:01Z". Reading also
// takes a fraction of a second (dropped) and an offset such as "+01:00";
// nothing for any other text.
std::optional<std::chrono::sys_seconds> parse_utc_timestamp(std::string_view text);

}  // namespace tavrion::text
