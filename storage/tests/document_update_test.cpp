#include "storage/document_update.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "storage/blacklist_document.h"
#include "storage/document_lock.h"
#include "storage/list_writer.h"
#include "storage/temporary_file_name.h"
#include "storage/testing/damaged_documents.h"
#include "storage/testing/large_blacklist.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

using testing::read_bytes;
using testing::write_bytes;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadDocument, SaysWhatStandsInTheDocumentsPlace) {
    struct Case {
        const char* name;
        std::string bytes;
        DocumentKind kind;
        DocumentState state;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"a blacklist", R"(["a.com"])", kBlacklistDocument, DocumentState::usable, ""},
        {"settings", R"({"A": 1})", kSettingsDocument, DocumentState::usable, ""},
        {"any value when no type is asked for",
         "7",
         {kMaxDocumentBytes, std::nullopt},
         DocumentState::usable,
         ""},
        {"a blacklist that is an object", R"({"a.com": 1})", kBlacklistDocument,
         DocumentState::unusable, "non contiene un elenco JSON"},
        {"settings that are an array", "[1]", kSettingsDocument, DocumentState::unusable,
         "non contiene un oggetto JSON"},
        {"not JSON", "[1,", kBlacklistDocument, DocumentState::unusable,
         "non è un documento JSON valido"},
        {"above the bound",
         R"(["a.com"])",
         {5, std::nullopt},
         DocumentState::unusable,
         "supera il limite di 0 MiB"},
        {"too many values", std::string(kMaxDocumentValues + 1, ','), kBlacklistDocument,
         DocumentState::unusable, "non è un documento JSON valido"},
    };
    testing::TemporaryFolder folder;
    const auto path = folder / "document.json";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        write_bytes(path, row.bytes);
        const DocumentRead read = read_document(path, row.kind);
        EXPECT_EQ(read.state, row.state);
        EXPECT_EQ(read.problem, row.problem);
    }
    EXPECT_EQ(read_document(folder / "missing.json", kBlacklistDocument).state,
              DocumentState::missing);
    const DocumentRead folder_read = read_document(folder.path(), kBlacklistDocument);
    EXPECT_EQ(folder_read.state, DocumentState::unusable);
    EXPECT_EQ(folder_read.problem, "non è un file");
}

// A FIFO swapped in for a document blocked its reader in open() for ever; a
// link led it to whatever the link names. Neither is a document.
TEST(ReadDocument, NeverWaitsOnNorFollowsWhatStandsInItsPlace) {
    testing::TemporaryFolder folder;
    write_bytes(folder / "real.json", R"(["a.com"])");
    write_bytes(folder / "taken", "a file where a folder should be");
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"a FIFO",
         [&] {
             const auto path = folder / "fifo.json";
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         "non è un file"},
        {"a link to a document",
         [&] {
             const auto path = folder / "link.json";
             std::filesystem::create_symlink(folder / "real.json", path);
             return path;
         },
         "non è un file"},
        {"a link to itself",
         [&] {
             const auto path = folder / "loop.json";
             std::filesystem::create_symlink(path, path);
             return path;
         },
         "non è un file"},
        {"a link to nothing",
         [&] {
             const auto path = folder / "dangling.json";
             std::filesystem::create_symlink(folder / "nothing.json", path);
             return path;
         },
         "non è un file"},
        {"a file in place of its folder", [&] { return folder / "taken" / "document.json"; },
         "non si può leggere: Not a directory"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DocumentRead read = read_document(row.make(), kBlacklistDocument);
        EXPECT_EQ(read.state, DocumentState::unusable);
        EXPECT_EQ(read.problem, row.problem);
    }
}

// A valid list of 700,000 domains (21.7 MB) was refused by every reader, so
// the editors showed it empty and their next write kept one entry of it.
TEST(LargeBlacklist, AListAboveTheSettingsBoundIsReadAndWrittenWhole) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    const std::string text = testing::large_blacklist_text();
    write_bytes(path, text);
    ASSERT_GT(std::filesystem::file_size(path), kMaxDocumentBytes);

    ListWriter writer(path, kBlacklistDocument, load_blacklist(path));
    EXPECT_EQ(writer.entries().size(), testing::kLargeBlacklistEntries);
    const DocumentUpdate update = writer.append("new.example");
    EXPECT_TRUE(update.written) << update.error;
    EXPECT_TRUE(update.kept_copy.empty());
    const std::string appended = ",\n    \"new.example\"\n]";
    EXPECT_TRUE(testing::file_holds(path, text.substr(0, text.size() - 2) + appended));
}

TEST(KeptCopy, ADocumentThatCannotBeReadIsKeptBesideTheNewOneByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string over_large = "[\"a.com\"]";
    over_large.resize(static_cast<std::size_t>(kMaxBlacklistBytes) + 1, ' ');
    const std::vector<Case> cases{
        {"damaged", "[\"a.com\", \"b.com\""},
        {"over-large", over_large},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TemporaryFolder folder;
        const auto path = folder / "custom_blacklist.json";
        write_bytes(path, row.bytes);
        const DocumentUpdate update =
            replace_document(path, kBlacklistDocument, Json::array({"new.example"}));
        EXPECT_TRUE(update.written) << update.error;
        EXPECT_EQ(read_bytes(path), document_text(Json::array({"new.example"})));
        ASSERT_FALSE(update.kept_copy.empty());
        EXPECT_EQ(update.kept_copy.parent_path(), folder.path());
        EXPECT_TRUE(
            update.kept_copy.filename().string().starts_with("custom_blacklist.json.damaged-"));
        EXPECT_TRUE(testing::file_holds(update.kept_copy, row.bytes));
    }
}

TEST(KeptCopy, AFailedWritePutsTheDocumentBackAndAFolderIsNeverMoved) {
    testing::TemporaryFolder folder;
    const auto path = folder / "tavrion_settings.json";
    const std::string damaged = "{\"A\": 1,";
    write_bytes(path, damaged);
    // A folder in the lock file's place stops the write before anything moves.
    std::filesystem::create_directory(lock_file_for(path));
    EXPECT_FALSE(replace_document(path, kSettingsDocument, Json::object()).written);
    std::filesystem::remove(lock_file_for(path));
    EXPECT_EQ(read_bytes(path), damaged);

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    const DocumentUpdate update = replace_document(path, kSettingsDocument, Json::object());
    EXPECT_FALSE(update.written);
    EXPECT_EQ(update.error, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_TRUE(update.kept_copy.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(KeptCopy, TwoCopiesInOneSecondGetTwoNames) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    std::vector<std::filesystem::path> kept;
    for (int round = 0; round < 3; ++round) {
        write_bytes(path, "damaged " + std::to_string(round));
        kept.push_back(replace_document(path, kBlacklistDocument, Json::array()).kept_copy);
    }
    for (std::size_t round = 0; round < kept.size(); ++round) {
        EXPECT_EQ(read_bytes(kept[round]), "damaged " + std::to_string(round));
    }
}

TEST(KeptCopy, IsNamedAfterTheUtcTime) {
    using namespace std::chrono;
    const auto when = sys_days(year(2025) / January / 31) + hours(14) + minutes(25) + seconds(1);
    EXPECT_EQ(kept_copy_for("/data/custom_blacklist.json", when),
              std::filesystem::path("/data/custom_blacklist.json.damaged-20250131T142501Z"));
}

TEST(TemporaryFiles, OneNamingRuleForWritersAndTheCleanUp) {
    const std::filesystem::path document = "/data/custom_blacklist.json";
    EXPECT_EQ(temporary_file_for(document, "a1B2c3"),
              std::filesystem::path("/data/.custom_blacklist.json.a1B2c3.tmp"));
    struct Case {
        const char* name;
        bool temporary;
    };
    const std::vector<Case> cases{
        {".custom_blacklist.json.a1B2c3.tmp", true},
        {".custom_blacklist.json.1f4-0-9ab.tmp", true},
        {".custom_blacklist.json..tmp", false},        // no unique part
        {".custom_blacklist.json.a.b.tmp", false},     // a full stop in it
        {"custom_blacklist.json.a1B2c3.tmp", false},   // not hidden
        {".tavrion_settings.json.a1B2c3.tmp", false},  // another document's
        {".custom_blacklist.json.a1B2c3", false},
        {"custom_blacklist.json.lock", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_temporary_file_of(document, document.parent_path() / row.name), row.temporary);
    }
}

// Two of twenty killed writers left a temporary file of up to 5 MB, which
// nothing removed.
TEST(TemporaryFiles, AWriterRemovesWhatKilledWritersOfItsDocumentLeft) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    write_bytes(folder / ".custom_blacklist.json.Zq81xA.tmp", "[\"half");
    write_bytes(folder / ".custom_blacklist.json.4c2-1-77.tmp", "[");
    write_bytes(folder / ".tavrion_settings.json.Zq81xA.tmp", "{");
    ASSERT_TRUE(replace_document(path, kBlacklistDocument, Json::array()).written);
    EXPECT_EQ(names_in(folder.path()),
              (std::vector<std::string>{".tavrion_settings.json.Zq81xA.tmp",
                                        "custom_blacklist.json", "custom_blacklist.json.lock"}));
}

}  // namespace
}  // namespace tavrion::storage
