// A writer killed with SIGKILL at random moments, a few hundred times: the
// document left behind is always whole, either the old or the new content.
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/json_document.h"
#include "temporary_folder.h"

namespace tavrion::storage {
namespace {

constexpr int kKills = 300;
// The child's saves take a few hundred microseconds each, so kills spread
// over this range land before, inside and between them.
constexpr int kLongestPauseMicroseconds = 4000;
// A child whose parent failed to kill it still ends.
constexpr unsigned kChildLifetimeSeconds = 60;

// A blacklist of `entries` domains, large enough that one save takes a while.
Json blacklist(std::string_view prefix, int entries) {
    Json list = Json::array();
    for (int i = 0; i < entries; ++i) {
        list.push_back(std::string(prefix) + std::to_string(i) + ".example");
    }
    return list;
}

// Saves `next` and `current` in turn until it is killed; never returns.
[[noreturn]] void save_forever(const std::filesystem::path& path, const Json& next,
                               const Json& current) {
    alarm(kChildLifetimeSeconds);
    for (bool save_next = true;; save_next = !save_next) {
        write_document(path, save_next ? next : current);
    }
}

TEST(WriteDocument, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewDocument) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    const Json documents[] = {blacklist("old-", 2000), blacklist("new-and-longer-", 3000)};
    const std::string texts[] = {document_text(documents[0]), document_text(documents[1])};
    ASSERT_TRUE(write_document(path, documents[0]).written);

    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, kLongestPauseMicroseconds);
    std::size_t current = 0;
    int changes = 0;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            save_forever(path, documents[1 - current], documents[current]);
        }
        usleep(static_cast<useconds_t>(pause(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::string text = testing::read_bytes(path);
        ASSERT_TRUE(text == texts[0] || text == texts[1])
            << "after kill " << kill_number << " the document holds " << text.size() << " bytes";
        const std::size_t left = text == texts[0] ? 0 : 1;
        ASSERT_EQ(load_json(path, Json()), documents[left]);
        changes += left != current ? 1 : 0;
        current = left;
    }
    // The kills did meet saves: the content changed at some of them.
    EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace tavrion::storage
