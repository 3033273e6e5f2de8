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
#include "storage/testing/programs_at_once.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::scanner {
namespace {

// Together these make 8 * 2 * 4 = 64 entries, the count expected at the end.
constexpr int kRounds = 8;
constexpr int kPrograms = 2;
constexpr int kEntriesPerProgram = 4;

// Each combination gives its own name, such as "r0-p1-3.example", so no addition is a duplicate
// and a missing name shows which write was lost.
std::string host_of(int round, int program, int number) {
    return "r" + std::to_string(round) + "-p" + std::to_string(program) + "-" +
           std::to_string(number) + ".example";
}

// All rounds share one file, so each round's editors start from what earlier rounds wrote, and a
// later write that drops older entries is caught too.
TEST(AllowlistEditors, TwoProgramsAddingAtTheSameMomentLoseNothing) {
    storage::testing::TemporaryFolder folder;
    const auto file = folder / "custom_allowlist.json";
    for (int round = 0; round < kRounds; ++round) {
        // Each opens the editor as a window does at start, then adds its
        // entries one by one.
        const bool all_added =
            storage::testing::run_programs_at_once(kPrograms, [&file, round](int program) {
                // Opened in the outer function, while the additions wait in the returned one. The
                // shared pointer keeps the editor alive after the outer function returns, and lets
                // std::function copy the lambda.
                auto editor = std::make_shared<AllowlistEditor>(file);
                return std::function<int()>([editor, round, program] {
                    for (int number = 0; number < kEntriesPerProgram; ++number) {
                        const NewAllowlistEntry made = new_allowlist_entry(
                            {.kind = AllowlistKind::host, .match = host_of(round, program, number)},
                            utc_now());
                        const AllowlistEditor::Addition addition =
                            editor->add(*made.entry, utc_now());
                        // Either a refusal or an update that was not written counts as failure,
                        // reported as 1.
                        if (!addition.refused.empty() || !addition.update.written) {
                            return 1;
                        }
                    }
                    return 0;
                });
            });
        // Stops at the first failed round, as the counts below assume that every addition reported
        // success.
        ASSERT_TRUE(all_added) << "round " << round;
    }
    const storage::Json entries =
        storage::read_list_document(file, storage::kAllowlistDocument).value();
    // Compared by name, since the order in which the two programs' entries land is not fixed.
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
    // The set hides repeats, so the raw count is checked too: an entry written twice would leave
    // lost at 0 but make this 65.
    EXPECT_EQ(entries.size(), std::size_t{kRounds * kPrograms * kEntriesPerProgram});
}

}  // namespace
}  // namespace tavrion::scanner
