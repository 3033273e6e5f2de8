// A writer killed with SIGKILL at random moments, a few hundred times: the
// document left behind is always whole, either the old or the new content,
// and the next writer removes the temporary files the killed ones left.
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/document_update.h"
#include "storage/json_document.h"
#include "storage/temporary_file_name.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

constexpr int kKills = 300;
// Kills land up to this many save durations after the writer started, so
// they meet it before, inside and between its saves, however fast the build.
constexpr int kSavesPerPause = 2;
// A child whose parent failed to kill it still ends.
constexpr unsigned kChildLifetimeSeconds = 60;

// A folder in memory when the system has one: a kill tests the rename, not
// the disk, and saves there take microseconds instead of a disk's flush.
std::filesystem::path folder_base() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    return std::filesystem::is_directory(memory, error) ? memory
                                                        : std::filesystem::temp_directory_path();
}

// A blacklist of `entries` domains.
Json blacklist(std::string_view prefix, int entries) {
    Json list = Json::array();
    for (int i = 0; i < entries; ++i) {
        list.push_back(std::string(prefix) + std::to_string(i) + ".example");
    }
    return list;
}

// The time one save of `document` takes in this build on this machine.
std::chrono::microseconds save_duration(const std::filesystem::path& path, const Json& document) {
    const auto start = std::chrono::steady_clock::now();
    constexpr int kSaves = 5;
    for (int i = 0; i < kSaves; ++i) {
        write_document(path, document);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start) /
           kSaves;
}

// Tells the parent through `ready` that it starts, then saves `next` and
// `current` in turn until it is killed; never returns.
[[noreturn]] void save_forever(int ready, const std::filesystem::path& path, const Json& next,
                               const Json& current) {
    alarm(kChildLifetimeSeconds);
    const char started = 1;
    if (write(ready, &started, 1) != 1) {
        _exit(1);
    }
    for (bool save_next = true;; save_next = !save_next) {
        write_document(path, save_next ? next : current);
    }
}

TEST(WriteDocument, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewDocument) {
    testing::TemporaryFolder folder(folder_base());
    const auto path = folder / "custom_blacklist.json";
    const Json documents[] = {blacklist("old-", 300), blacklist("new-and-longer-", 400)};
    const std::string texts[] = {document_text(documents[0]), document_text(documents[1])};
    const auto longest_pause = kSavesPerPause * save_duration(path, documents[1]);
    ASSERT_TRUE(write_document(path, documents[0]).written);

    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::chrono::microseconds::rep> pause(0, longest_pause.count());
    std::size_t current = 0;
    int changes = 0;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            save_forever(ready[1], path, documents[1 - current], documents[current]);
        }
        char started = 0;
        const bool child_started = read(ready[0], &started, 1) == 1;
        close(ready[0]);
        close(ready[1]);
        if (child_started) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        }
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(child_started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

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

    // The next writer of the document removes whatever temporary files the
    // killed ones left.
    ASSERT_TRUE(replace_document(path, kBlacklistDocument, documents[current]).written);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_FALSE(is_temporary_file_of(path, entry.path())) << entry.path();
    }
}

}  // namespace
}  // namespace tavrion::storage
