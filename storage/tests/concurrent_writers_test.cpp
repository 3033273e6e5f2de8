// Two programs adding to a multi-megabyte blacklist at the same moment, many
// rounds: every addition is in the document afterwards. Without the lock,
// 19 of 30 confirmed additions were lost to a write at the same moment.
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/blacklist_document.h"
#include "storage/list_writer.h"
#include "storage/testing/large_blacklist.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

constexpr int kRounds = 10;
constexpr int kWriters = 2;
constexpr int kAdditionsPerWriter = 3;
// About 2 MB of document.
constexpr std::size_t kEntriesAtStart = 70'000;
// A child whose parent failed to start it still ends.
constexpr unsigned kChildLifetimeSeconds = 120;

// A folder in memory when the system has one: the test is about the lock,
// not about the disk's flush.
std::filesystem::path folder_base() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    return std::filesystem::is_directory(memory, error) ? memory
                                                        : std::filesystem::temp_directory_path();
}

std::string addition(int round, int writer, int number) {
    return "round-" + std::to_string(round) + "-writer-" + std::to_string(writer) + "-" +
           std::to_string(number) + ".example";
}

// Reads the list as a program does at start, waits for `go`, then adds its
// entries one by one; never returns.
[[noreturn]] void add_entries(const std::filesystem::path& path, int go, int round, int writer) {
    alarm(kChildLifetimeSeconds);
    ListWriter program(path, kBlacklistDocument, load_blacklist(path));
    char start = 0;
    if (read(go, &start, 1) != 1) {
        _exit(2);
    }
    for (int number = 0; number < kAdditionsPerWriter; ++number) {
        if (!program.append(addition(round, writer, number)).written) {
            _exit(1);
        }
    }
    _exit(0);
}

TEST(ConcurrentWriters, TwoProgramsAddingAtTheSameMomentLoseNothing) {
    testing::TemporaryFolder folder(folder_base());
    const auto path = folder / "custom_blacklist.json";
    testing::write_bytes(path, testing::large_blacklist_text(kEntriesAtStart));

    for (int round = 0; round < kRounds; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::array<pid_t, kWriters> children{};
        for (int writer = 0; writer < kWriters; ++writer) {
            children[static_cast<std::size_t>(writer)] = fork();
            ASSERT_GE(children[static_cast<std::size_t>(writer)], 0);
            if (children[static_cast<std::size_t>(writer)] == 0) {
                close(go[1]);
                add_entries(path, go[0], round, writer);
            }
        }
        close(go[0]);
        // One byte each releases both writers at once.
        const std::array<char, kWriters> start{};
        ASSERT_EQ(write(go[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
    }

    const Json entries = load_blacklist(path);
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int writer = 0; writer < kWriters; ++writer) {
            for (int number = 0; number < kAdditionsPerWriter; ++number) {
                if (std::find(entries.begin(), entries.end(), addition(round, writer, number)) ==
                    entries.end()) {
                    ++lost;
                }
            }
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(entries.size(), kEntriesAtStart + kRounds * kWriters * kAdditionsPerWriter);
    EXPECT_EQ(entries.front(), testing::large_blacklist_entry(0));
}

}  // namespace
}  // namespace tavrion::storage
