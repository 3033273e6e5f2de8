#include <gtest/gtest.h>

#include "storage/data_folder.h"
#include "temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(DataFolder, FollowsAppdataThenHome) {
    EXPECT_EQ(data_folder_for(std::nullopt, "/home/anna"), std::filesystem::path("/home/anna/Tavrion"));
    EXPECT_EQ(data_folder_for(std::string("/roaming"), "/home/anna"),
              std::filesystem::path("/roaming/Tavrion"));
    // Set but empty counts as set: the relative folder under the working folder.
    EXPECT_EQ(data_folder_for(std::string(), "/home/anna"), std::filesystem::path("Tavrion"));
}

TEST(DataFolder, NamesBothDocuments) {
    const auto paths = data_paths_in("/data/Tavrion");
    EXPECT_EQ(paths.settings_file, std::filesystem::path("/data/Tavrion/tavrion_settings.json"));
    EXPECT_EQ(paths.blacklist_file, std::filesystem::path("/data/Tavrion/custom_blacklist.json"));
}

TEST(DataFolder, IsCreatedWithItsParentsAndMayExist) {
    testing::TemporaryFolder temporary;
    const auto folder = temporary / "a/b/Tavrion";
    EXPECT_TRUE(ensure_folder(folder).created);
    testing::write_bytes(folder / "tavrion_settings.json", "{}");
    const auto again = ensure_folder(folder);
    EXPECT_TRUE(again.created);
    EXPECT_EQ(testing::read_bytes(folder / "tavrion_settings.json"), "{}");
}

TEST(DataFolder, ReportsTheSystemReasonWhenItCannotBeCreated) {
    testing::TemporaryFolder temporary;
    testing::write_bytes(temporary / "file", "x");
    const auto outcome = ensure_folder(temporary / "file/Tavrion");
    EXPECT_FALSE(outcome.created);
    EXPECT_FALSE(outcome.error.empty());
}

}  // namespace
}  // namespace tavrion::storage
