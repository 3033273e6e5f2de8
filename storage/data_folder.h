#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The per-user data folder shared by the three window programs, and the paths
// of the documents, the feed cache and the feed sync's record in it.
namespace tavrion::storage {

inline constexpr const char* kDataFolderName = "Tavrion";
inline constexpr const char* kSettingsFileName = "tavrion_settings.json";
inline constexpr const char* kBlacklistFileName = "custom_blacklist.json";
inline constexpr const char* kAllowlistFileName = "custom_allowlist.json";

// The scanner's copies of the threat-intelligence feeds live in this
// sub-folder, one "<name>.feed" file each; the control panel counts them.
inline constexpr const char* kFeedCacheFolderName = "feed_cache";
inline constexpr const char* kFeedCopyExtension = ".feed";

inline std::filesystem::path feed_cache_folder_in(const std::filesystem::path& data_folder) {
    return data_folder / kFeedCacheFolderName;
}

// How the scanner's last feed sync ended (storage/feed_sync_record.h); the
// control panel's dashboard shows it.
inline constexpr const char* kFeedSyncRecordFileName = "last_feed_sync.json";

inline std::filesystem::path feed_sync_record_in(const std::filesystem::path& data_folder) {
    return data_folder / kFeedSyncRecordFileName;
}

// The data folder for a given APPDATA value (nullopt when the variable is not
// set) and home folder. A variable set to the empty text counts as set and
// gives the relative folder "Tavrion".
std::filesystem::path data_folder_for(const std::optional<std::filesystem::path>& appdata,
                                      const std::filesystem::path& home);

// The data folder of this process, from its environment.
std::filesystem::path data_folder();

struct FolderOutcome {
    bool created = false;  // the folder exists now
    std::string error;     // the system's reason when it does not
};

// Creates the folder with its missing parents; an existing folder is fine.
FolderOutcome ensure_folder(const std::filesystem::path& folder);

struct DataPaths {
    std::filesystem::path folder;
    std::filesystem::path settings_file;
    std::filesystem::path blacklist_file;
    std::filesystem::path allowlist_file;
};

DataPaths data_paths_in(const std::filesystem::path& folder);

}  // namespace tavrion::storage
