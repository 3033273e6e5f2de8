#include <gtest/gtest.h>

#include "storage/resource_path.h"
#include "temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(ResourcePath, PrefersThePackagedFolderBesideTheProgram) {
    testing::TemporaryFolder folder;
    const auto program = folder / "bin";
    const auto working = folder / "work";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(working);

    EXPECT_EQ(resource_path_in(kIconFileName, program, working), working / kIconFileName);
    std::filesystem::create_directories(program / kPackagedResourceFolder);
    // Only that one place is used, even when the file is not there.
    EXPECT_EQ(resource_path_in(kIconFileName, program, working),
              program / kPackagedResourceFolder / kIconFileName);
}

}  // namespace
}  // namespace tavrion::storage
