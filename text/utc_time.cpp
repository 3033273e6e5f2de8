#include "text/utc_time.h"

#include <charconv>
#include <cstdio>

namespace tavrion::text {
namespace {

// Reads `digits` decimal digits at `at`, moving past them.
std::optional<int> number_at(std::string_view text, std::size_t& at, std::size_t digits) {
    if (at + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + digits, value);
    if (error != std::errc{} || end != begin + digits) {
        return std::nullopt;
    }
    at += digits;
    return value;
}

bool separator_at(std::string_view text, std::size_t& at, char separator) {
    if (at < text.size() && text[at] == separator) {
        ++at;
        return true;
    }
    return false;
}

// The offset after the time: "Z", "+HH:MM" or "-HH:MM".
std::optional<std::chrono::minutes> offset_at(std::string_view text, std::size_t& at) {
    if (separator_at(text, at, 'Z') || separator_at(text, at, 'z')) {
        return std::chrono::minutes{0};
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return std::nullopt;
    }
    const int sign = text[at++] == '-' ? -1 : 1;
    const auto hours = number_at(text, at, 2);
    if (!hours || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto minutes = number_at(text, at, 2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return std::chrono::minutes{sign * (*hours * 60 + *minutes)};
}

}  // namespace

std::string utc_timestamp(std::chrono::system_clock::time_point when, TimestampForm form) {
    return utc_timestamp(std::chrono::floor<std::chrono::seconds>(when), form);
}

std::string utc_timestamp(std::chrono::sys_seconds when, TimestampForm form) {
    const auto day = std::chrono::floor<std::chrono::days>(when);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(when - day);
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

std::optional<std::chrono::sys_seconds> parse_utc_timestamp(std::string_view text) {
    std::size_t at = 0;
    const auto year = number_at(text, at, 4);
    if (!year || !separator_at(text, at, '-')) {
        return std::nullopt;
    }
    const auto month = number_at(text, at, 2);
    if (!month || !separator_at(text, at, '-')) {
        return std::nullopt;
    }
    const auto day = number_at(text, at, 2);
    if (!day || !(separator_at(text, at, 'T') || separator_at(text, at, 't'))) {
        return std::nullopt;
    }
    const auto hour = number_at(text, at, 2);
    if (!hour || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto minute = number_at(text, at, 2);
    if (!minute || !separator_at(text, at, ':')) {
        return std::nullopt;
    }
    const auto second = number_at(text, at, 2);
    if (!second) {
        return std::nullopt;
    }
    if (separator_at(text, at, '.')) {
        const std::size_t digits_from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        if (at == digits_from) {
            return std::nullopt;
        }
    }
    const auto offset = offset_at(text, at);
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!offset || at != text.size() || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const std::chrono::sys_days midnight{date};
    return std::chrono::sys_seconds{midnight} + std::chrono::hours{*hour} +
           std::chrono::minutes{*minute} + std::chrono::seconds{*second} - *offset;
}

}  // namespace tavrion::text
