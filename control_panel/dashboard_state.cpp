#include "control_panel/dashboard_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

#include "storage/data_folder.h"

namespace tavrion::control_panel {
namespace {

using Clock = std::chrono::system_clock;

constexpr std::size_t kFeedCount = 5;

constexpr const char* kLastSyncPrefix = "Ultima sincronizzazione: ";
constexpr const char* kNeverSynced = "mai eseguita";
// Copies without a record: left by a scanner that kept none.
constexpr const char* kNotRecorded = "sconosciuta (non registrata)";
constexpr const char* kUnknownSync = "sconosciuta (";
constexpr const char* kUrlsCounted = " URL malevoli";
constexpr const char* kPhishingCounted = " domini phishing";
constexpr const char* kPiracyCounted = " domini pirateria";
constexpr const char* kCountSeparator = " · ";
constexpr const char* kOneFeedFailed = "; feed non riuscito: ";
constexpr const char* kFeedsFailed = "; feed non riusciti: ";
constexpr char kThousandsSeparator = '.';

struct CopyCount {
    std::size_t copies = 0;
    std::optional<Clock::duration> oldest;
};

// The copies are the folder's "*.feed" files, as old as their last write.
CopyCount count_copies(const std::filesystem::path& folder, Clock::time_point now) {
    CopyCount count;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        if (!file.is_regular_file(error) ||
            file.path().extension() != storage::kFeedCopyExtension) {
            continue;
        }
        const auto written = file.last_write_time(error);
        if (error) {
            continue;
        }
        const auto age =
            std::max(now - std::chrono::file_clock::to_sys(written), Clock::duration::zero());
        ++count.copies;
        count.oldest = std::max(count.oldest.value_or(Clock::duration::zero()), age);
    }
    return count;
}

std::string age_text(Clock::duration age) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(age).count();
    if (minutes < 60) {
        return std::to_string(minutes) + (minutes == 1 ? " minuto" : " minuti");
    }
    const auto hours = minutes / 60;
    if (hours < 48) {
        return std::to_string(hours) + (hours == 1 ? " ora" : " ore");
    }
    return std::to_string(hours / 24) + " giorni";
}

// "12.345": digits grouped by thousands, as Italian writes them.
std::string grouped(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0) {
            text += kThousandsSeparator;
        }
        text += digits[index];
    }
    return text;
}

// "31/01/2025 15:25" in local time.
std::string local_time_text(std::chrono::sys_seconds when, std::chrono::seconds utc_offset) {
    const auto local = when + utc_offset;
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(local - day);
    char text[40];  // with room for any year
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02ld:%02ld",
                  static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                  static_cast<int>(date.year()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()));
    return text;
}

std::string failed_feeds(const storage::FeedSyncRecord& record) {
    std::vector<std::string> names;
    for (const storage::FeedSyncFeed& feed : record.feeds) {
        if (feed.result == storage::FeedSyncResult::failed) {
            names.push_back(feed.name);
        }
    }
    if (names.empty()) {
        return {};
    }
    std::string text = names.size() == 1 ? kOneFeedFailed : kFeedsFailed;
    for (std::size_t index = 0; index < names.size(); ++index) {
        text += (index == 0 ? "" : ", ") + names[index];
    }
    return text;
}

std::string recorded_sync(const storage::FeedSyncRecord& record, const UtcOffsetAt& utc_offset_at) {
    return local_time_text(record.ended_at, utc_offset_at(record.ended_at)) + ", " +
           grouped(record.sets.malicious_urls) + kUrlsCounted + kCountSeparator +
           grouped(record.sets.malicious_domains) + kPhishingCounted + kCountSeparator +
           grouped(record.sets.piracy_domains) + kPiracyCounted + failed_feeds(record);
}

}  // namespace

DashboardState read_dashboard_state(const KeyStoreAccess& store, const Json& blacklist,
                                    const std::filesystem::path& data_folder,
                                    Clock::time_point now) {
    DashboardState state;
    state.store_answered = true;
    for (const std::string_view key : kApiKeyNames) {
        const storage::CredentialRead read = store.read(key);
        if (read.status == storage::CredentialStatus::unreachable) {
            state.store_answered = false;
            continue;
        }
        const bool stored = read.status == storage::CredentialStatus::found && !read.value.empty();
        state.keys_stored += stored ? 1 : 0;
        if (key == storage::kGoogleAiKey) {
            state.ai_key_stored = stored;
        }
    }
    state.blacklist_entries = blacklist.is_array() ? blacklist.size() : 0;
    const CopyCount copies = count_copies(storage::feed_cache_folder_in(data_folder), now);
    state.feed_copies = copies.copies;
    state.oldest_copy_age = copies.oldest;
    state.last_sync = storage::read_feed_sync_record(storage::feed_sync_record_in(data_folder));
    return state;
}

std::string ai_key_card_value(const DashboardState& state) {
    if (!state.store_answered) {
        return "N/D";
    }
    return state.ai_key_stored ? "PRESENTE" : "ASSENTE";
}

std::string stored_keys_card_value(const DashboardState& state) {
    if (!state.store_answered) {
        return "N/D";
    }
    return std::to_string(state.keys_stored) + " / " + std::to_string(kApiKeyNames.size());
}

std::string feed_cache_line(const DashboardState& state) {
    if (state.feed_copies == 0 || !state.oldest_copy_age) {
        return "Feed OSINT in cache: nessuna copia (lo scanner li scarica al suo avvio).";
    }
    return "Feed OSINT in cache: " + std::to_string(state.feed_copies) + " di " +
           std::to_string(kFeedCount) + ", la più vecchia di " + age_text(*state.oldest_copy_age) +
           ".";
}

std::string last_sync_line(const DashboardState& state, const UtcOffsetAt& utc_offset_at) {
    const storage::FeedSyncRecordRead& read = state.last_sync;
    switch (read.state) {
        case storage::DocumentState::missing:
            return std::string(kLastSyncPrefix) +
                   (state.feed_copies == 0 ? kNeverSynced : kNotRecorded);
        case storage::DocumentState::unusable:
            return std::string(kLastSyncPrefix) + kUnknownSync + storage::kFeedSyncRecordFileName +
                   " " + read.problem + ")";
        case storage::DocumentState::usable:
            break;
    }
    return kLastSyncPrefix + recorded_sync(*read.record, utc_offset_at);
}

}  // namespace tavrion::control_panel
