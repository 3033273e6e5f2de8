// Two programs (the manager and a scanner window, say) adding allowlist
// entries at the same moment, several rounds: every entry is in the document
// afterwards.
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "scanner/allowlist/allowlist_editor.h"
#include "storage/list_document.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::scanner {
namespace {

constexpr int kRounds = 8;
constexpr int kPrograms = 2;
constexpr int kEntriesPerProgram = 4;
// A child whose parent failed to release it still ends.
constexpr unsigned kChildLifetimeSeconds = 120;

std::string host_of(int round, int program, int number) {
    return "r" + std::to_string(round) + "-p" + std::to_string(program) + "-" +
           std::to_string(number) + ".example";
}

// Opens the editor as a window does at start, waits for `go`, then adds its
// entries one by one; never returns.
[[noreturn]] void add_entries(const std::filesystem::path& file, int go, int round, int program) {
    alarm(kChildLifetimeSeconds);
    AllowlistEditor editor(file);
    char start = 0;
    if (read(go, &start, 1) != 1) {
        _exit(2);
    }
    for (int number = 0; number < kEntriesPerProgram; ++number) {
        const NewAllowlistEntry made = new_allowlist_entry(
            {.kind = AllowlistKind::host, .match = host_of(round, program, number)}, utc_now());
        const AllowlistEditor::Addition addition = editor.add(*made.entry, utc_now());
        if (!addition.refused.empty() || !addition.update.written) {
            _exit(1);
        }
    }
    _exit(0);
}

TEST(AllowlistEditors, TwoProgramsAddingAtTheSameMomentLoseNothing) {
    storage::testing::TemporaryFolder folder;
    const auto file = folder / "custom_allowlist.json";
    for (int round = 0; round < kRounds; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::array<pid_t, kPrograms> children{};
        for (int program = 0; program < kPrograms; ++program) {
            children[static_cast<std::size_t>(program)] = fork();
            ASSERT_GE(children[static_cast<std::size_t>(program)], 0);
            if (children[static_cast<std::size_t>(program)] == 0) {
                close(go[1]);
                add_entries(file, go[0], round, program);
            }
        }
        close(go[0]);
        const std::array<char, kPrograms> start{};
        ASSERT_EQ(write(go[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
    }
    const storage::Json entries =
        storage::read_list_document(file, storage::kAllowlistDocument).value();
    std::set<std::string> written;
    for (const storage::Json& entry : entries) {
        written.insert(entry["match"].get<std::string>());
    }
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int program = 0; program < kPrograms; ++program) {
            for (int number = 0; number < kEntriesPerProgram; ++number) {
                lost += written.contains(host_of(round, program, number)) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(entries.size(), std::size_t{kRounds * kPrograms * kEntriesPerProgram});
}

}  // namespace
}  // namespace tavrion::scanner
