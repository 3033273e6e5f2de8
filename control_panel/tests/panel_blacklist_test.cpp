#include "control_panel/panel_blacklist.h"

#include <gtest/gtest.h>

#include "storage/tests/temporary_folder.h"

namespace tavrion::control_panel {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::write_bytes;

// The panel and "another program" (the blacklist manager) sharing one
// document; the other program's writes are plain document writes.
class PanelBlacklistTest : public ::testing::Test {
  protected:
    void write_document(const char* text) { write_bytes(path_, text); }
    Json document() const { return Json::parse(read_bytes(path_)); }
    PanelBlacklist panel_from_document() const {
        return PanelBlacklist(path_, Json::parse(read_bytes(path_)));
    }

    storage::testing::TemporaryFolder folder_;
    std::filesystem::path path_ = folder_ / "custom_blacklist.json";
};

TEST_F(PanelBlacklistTest, ApplyAddsNewEntriesOfOthersButNotWhatThePanelRemoved) {
    write_document(R"(["a.com", "b.com"])");
    PanelBlacklist panel = panel_from_document();
    panel.remove_at(1);
    // The other program still holds its copy from start and writes it whole,
    // with its own new entries.
    write_document(R"(["a.com", "b.com", "x.com", {"pattern": "casino"}])");
    panel.apply();
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "x.com", {"pattern": "casino"}])"));
    EXPECT_EQ(panel.entries(), document());
}

TEST_F(PanelBlacklistTest, ApplyWritesThePanelsOrderAndKeepsItsEntries) {
    write_document(R"(["a.com", "b.com"])");
    PanelBlacklist panel = panel_from_document();
    write_document(R"(["b.com"])");  // removed elsewhere: the panel's list still holds it
    panel.apply();
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "b.com"])"));
}

TEST_F(PanelBlacklistTest, HoldsLooksAtTheListAndAtTheDocumentNow) {
    write_document(R"(["a.com"])");
    PanelBlacklist panel = panel_from_document();
    write_document(R"(["other.com"])");
    EXPECT_TRUE(panel.holds("a.com"));
    EXPECT_TRUE(panel.holds("other.com"));
    EXPECT_FALSE(panel.holds("A.com"));  // exact comparison
    EXPECT_FALSE(panel.holds(Json::parse(R"({"pattern": "a.com"})")));
}

TEST_F(PanelBlacklistTest, EntriesThatAreNotTextsAreWrittenBackUnchanged) {
    write_document(R"([{"pattern": "casino[0-9]+"}, 5, "a.com"])");
    PanelBlacklist panel = panel_from_document();
    panel.add("b.com");
    panel.apply();
    EXPECT_EQ(document(), Json::parse(R"([{"pattern": "casino[0-9]+"}, 5, "a.com", "b.com"])"));
}

}  // namespace
}  // namespace tavrion::control_panel
