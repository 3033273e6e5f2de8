#include "storage/resource_path.h"

#include <gtest/gtest.h>

#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

// A program in <prefix>/bin, run from <prefix>/work.
class ResourcePath : public ::testing::Test {
  protected:
    ResourcePath() {
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(working_);
    }

    std::filesystem::path lookup() const {
        return resource_path_in(kIconFileName, program_, working_);
    }

    testing::TemporaryFolder prefix_;
    const std::filesystem::path program_ = prefix_ / "bin";
    const std::filesystem::path working_ = prefix_ / "work";
    const std::filesystem::path packaged_ = program_ / kPackagedResourceFolder;
    const std::filesystem::path installed_ = prefix_ / "share" / "tavrion";
};

TEST_F(ResourcePath, UsesTheWorkingFolderWhenTheProgramIsNotPackaged) {
    EXPECT_EQ(lookup(), working_ / kIconFileName);
}

TEST_F(ResourcePath, PrefersThePackagedFolderBesideTheProgram) {
    std::filesystem::create_directories(packaged_);
    std::filesystem::create_directories(installed_);
    // Only that one place is used, even when the file is not there.
    EXPECT_EQ(lookup(), packaged_ / kIconFileName);
}

TEST_F(ResourcePath, FindsTheInstalledFolderBesideTheProgramsFolder) {
    std::filesystem::create_directories(installed_);
    EXPECT_EQ(lookup(), installed_ / kIconFileName);
}

}  // namespace
}  // namespace tavrion::storage
