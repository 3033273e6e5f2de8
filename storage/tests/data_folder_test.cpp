#include "storage/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(DataFolder, FollowsAppdataThenHome) {
    EXPECT_EQ(data_folder_for(std::nullopt, "/home/anna"),
              std::filesystem::path("/home/anna/Tavrion"));
    EXPECT_EQ(data_folder_for(std::string("/roaming"), "/home/anna"),
              std::filesystem::path("/roaming/Tavrion"));
    // Set but empty counts as set: the relative folder under the working folder.
    EXPECT_EQ(data_folder_for(std::string(), "/home/anna"), std::filesystem::path("Tavrion"));
}

// A user name outside ASCII (and outside a narrow code page) must reach the
// folder name whole.
TEST(DataFolder, ReadsAppdataWithItsLettersWhole) {
    const char* saved = std::getenv("APPDATA");
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    const std::string roaming = "/home/zo\u00eb/\u4e2d\u6587/AppData/Roaming";
    ASSERT_EQ(::setenv("APPDATA", roaming.c_str(), 1), 0);
    EXPECT_EQ(data_folder(),
              std::filesystem::path(std::u8string(roaming.begin(), roaming.end())) / "Tavrion");
    if (before) {
        ::setenv("APPDATA", before->c_str(), 1);
    } else {
        ::unsetenv("APPDATA");
    }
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
