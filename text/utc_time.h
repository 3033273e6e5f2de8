#pragma once

#include <chrono>
#include <string>

// UTC instants written as ISO 8601 texts.
namespace tavrion::text {

enum class TimestampForm {
    basic,     // "20250131T142501Z", fit for a file name
    extended,  // "2025-01-31T14:25:01Z", for people and programs reading it
};

// `when` to the second, rounded towards the past.
std::string utc_timestamp(std::chrono::system_clock::time_point when,
                          TimestampForm form = TimestampForm::extended);

}  // namespace tavrion::text
