#include "control_panel/api_key_fields.h"

#include <gtest/gtest.h>
#include <vector>

#include "control_panel/testing/fake_key_store.h"

namespace tavrion::control_panel {
namespace {

constexpr const char* kSafeBrowse = storage::kGoogleSafeBrowseKey;

FlatConfig view_of(const char* document) {
    return Json::parse(document).get_ref<const FlatConfig&>();
}

TEST(KeyFieldStart, TakesTheStoreFirstThenTheDocumentMember) {
    testing::FakeKeyStore store;
    const FlatConfig view = view_of(R"({"GOOGLE_SAFE_BROWSE_API": "from-document",
                                        "VIRUSTOTAL_API": 12345})");
    store.entries[kSafeBrowse] = "from-store";
    auto start = key_field_start(store.access(), kSafeBrowse, view);
    EXPECT_EQ(start.text, "from-store");
    EXPECT_TRUE(start.store_answered);

    start = key_field_start(store.access(), storage::kVirusTotalKey, view);
    EXPECT_EQ(start.text, "12345");  // a key of digits an older version stored as a number
    EXPECT_TRUE(start.store_answered);

    start = key_field_start(store.access(), storage::kGoogleAiKey, view);
    EXPECT_EQ(start.text, "");

    store.reachable = false;
    start = key_field_start(store.access(), kSafeBrowse, view);
    EXPECT_EQ(start.text, "from-document");
    EXPECT_FALSE(start.store_answered);
}

TEST(ApplyApiKeys, MovesKeysIntoTheStoreAndOutOfTheDocument) {
    testing::FakeKeyStore store;
    store.entries[storage::kVirusTotalKey] = "old";
    Json settings =
        Json::parse(R"({"A": 1, "GOOGLE_SAFE_BROWSE_API": "legacy", "VIRUSTOTAL_API": 7})");
    const std::vector<KeyField> fields{
        {kSafeBrowse, "legacy", true},
        {storage::kVirusTotalKey, "", true},           // emptied: the entry goes
        {storage::kUrlhausAuthKey, " spaced ", true},  // kept exactly as typed
    };
    const auto outcome = apply_api_keys(fields, store.access(), settings);
    EXPECT_TRUE(outcome.all_saved);
    EXPECT_EQ(settings, Json::parse(R"({"A": 1})"));
    EXPECT_EQ(store.entries, (std::map<std::string, std::string, std::less<>>{
                                 {kSafeBrowse, "legacy"}, {storage::kUrlhausAuthKey, " spaced "}}));
}

TEST(ApplyApiKeys, AnUnreachableStoreNeverPutsAKeyIntoTheDocumentNorLosesOne) {
    testing::FakeKeyStore store;
    store.reachable = false;
    Json settings = Json::parse(R"({"A": 1, "GOOGLE_SAFE_BROWSE_API": "legacy"})");
    const std::vector<KeyField> fields{
        {storage::kGoogleAiKey, "typed-secret", true},
        {kSafeBrowse, "changed-secret", true},  // the old member is the only copy left
        {storage::kVirusTotalKey, "", true},
    };
    const auto outcome = apply_api_keys(fields, store.access(), settings);
    EXPECT_FALSE(outcome.all_saved);
    EXPECT_EQ(outcome.reason, "no session bus");
    EXPECT_EQ(settings, Json::parse(R"({"A": 1, "GOOGLE_SAFE_BROWSE_API": "legacy"})"));
}

TEST(ApplyApiKeys, AnEmptyFieldDeletesNothingWhenTheStoreWasUnknownAtStart) {
    testing::FakeKeyStore store;
    store.entries[kSafeBrowse] = "never-shown";
    Json settings = Json::object();
    const std::vector<KeyField> fields{{kSafeBrowse, "", false}};
    const auto outcome = apply_api_keys(fields, store.access(), settings);
    EXPECT_FALSE(outcome.all_saved);
    EXPECT_EQ(store.changes, 0);
    EXPECT_EQ(store.entries.at(kSafeBrowse), "never-shown");
}

TEST(ApplyApiKeys, ANonObjectDocumentIsLeftToTheSettingsFields) {
    testing::FakeKeyStore store;
    Json settings = Json::array();
    const std::vector<KeyField> fields{{kSafeBrowse, "k", true}};
    EXPECT_TRUE(apply_api_keys(fields, store.access(), settings).all_saved);
    EXPECT_EQ(settings, Json::array());
}

}  // namespace
}  // namespace tavrion::control_panel
