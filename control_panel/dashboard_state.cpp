#include "control_panel/dashboard_state.h"

#include <algorithm>
#include <system_error>

#include "storage/data_folder.h"

namespace tavrion::control_panel {
namespace {

using Clock = std::chrono::system_clock;

constexpr std::size_t kFeedCount = 5;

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

}  // namespace

DashboardState read_dashboard_state(const KeyStoreAccess& store, const Json& blacklist,
                                    const std::filesystem::path& feed_cache_folder,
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
    const CopyCount copies = count_copies(feed_cache_folder, now);
    state.feed_copies = copies.copies;
    state.oldest_copy_age = copies.oldest;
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

}  // namespace tavrion::control_panel
