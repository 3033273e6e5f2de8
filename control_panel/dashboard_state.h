#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "control_panel/api_key_fields.h"
#include "storage/feed_sync_record.h"

// What the dashboard shows, read from the real state at the panel's start:
// the keys in the credential store, the blacklist, the scanner's feed cache
// and the record of its last feed sync. Free of widgets.
namespace tavrion::control_panel {

struct DashboardState {
    bool store_answered = false;  // false: the credential store could not be asked
    bool ai_key_stored = false;
    std::size_t keys_stored = 0;  // of kApiKeyNames
    std::size_t blacklist_entries = 0;
    std::size_t feed_copies = 0;  // copies the scanner left in its feed cache
    std::optional<std::chrono::system_clock::duration> oldest_copy_age;
    storage::FeedSyncRecordRead last_sync;
};

// The state of the data folder `data_folder`, its feed copies aged at `now`.
DashboardState read_dashboard_state(const KeyStoreAccess& store, const Json& blacklist,
                                    const std::filesystem::path& data_folder,
                                    std::chrono::system_clock::time_point now);

// The value of the first card: whether the Google AI key is stored.
std::string ai_key_card_value(const DashboardState& state);

// The value of the second card: "N / 4", the API keys that are stored.
std::string stored_keys_card_value(const DashboardState& state);

// The line under the cards: how many feed copies the scanner keeps, and the
// age of the oldest.
std::string feed_cache_line(const DashboardState& state);

// How far local time is ahead of UTC at an instant.
using UtcOffsetAt = std::function<std::chrono::seconds(std::chrono::sys_seconds)>;

// The line below it: when the last feed sync ended, in local time, the
// entries of the three sets and the feeds that failed; unknown when the
// record cannot be read, so that no count of a damaged record is shown.
std::string last_sync_line(const DashboardState& state, const UtcOffsetAt& utc_offset_at);

}  // namespace tavrion::control_panel
