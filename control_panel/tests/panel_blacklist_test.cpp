#include "control_panel/panel_blacklist.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "storage/testing/temporary_folder.h"

namespace tavrion::control_panel {
namespace {

using storage::Json;
using storage::ListWriter;
using storage::testing::read_bytes;
using storage::testing::write_bytes;

// The panel and the blacklist manager sharing one document, each with its
// own copy of the list as it read it at start.
class PanelBlacklistTest : public ::testing::Test {
  protected:
    void write_document(const char* text) { write_bytes(path_, text); }
    Json document() const { return Json::parse(read_bytes(path_)); }
    PanelBlacklist panel_from_document() const {
        return PanelBlacklist(path_, Json::parse(read_bytes(path_)));
    }
    ListWriter manager_from_document() const {
        return ListWriter(path_, storage::kBlacklistDocument, Json::parse(read_bytes(path_)));
    }

    storage::testing::TemporaryFolder folder_;
    std::filesystem::path path_ = folder_ / "custom_blacklist.json";
};

// The panel's apply wrote its own list merged with the new entries on disk:
// an entry the manager removed came back, and one the manager added again
// after the panel removed it was dropped.
TEST_F(PanelBlacklistTest, EachProgramsChangeWinsForTheEntriesItTouched) {
    struct Case {
        const char* name;
        const char* at_start;
        std::function<void(PanelBlacklist& panel, ListWriter& manager)> changes;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"the manager removes, the panel applies", R"(["a.com", "b.com", "c.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             manager.remove_first_equal("b.com");
             panel.apply();
         },
         R"(["a.com", "c.com"])"},
        {"the panel removes, the manager adds it again", R"(["a.com", "b.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             panel.remove_at(1);
             manager.append("b.com");
             panel.apply();
         },
         R"(["a.com", "b.com"])"},
        {"both add", R"(["a.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             panel.add("panel-1.com");
             manager.append("manager.com");
             panel.add("panel-2.com");
             panel.apply();
         },
         R"(["a.com", "panel-1.com", "manager.com", "panel-2.com"])"},
        {"both remove the same entry", R"(["a.com", "b.com", "c.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             panel.remove_at(1);
             manager.remove_first_equal("b.com");
             panel.apply();
         },
         R"(["a.com", "c.com"])"},
        {"both remove other entries", R"(["a.com", "b.com", "c.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             panel.remove_at(0);
             manager.remove_first_equal("c.com");
             panel.apply();
         },
         R"(["b.com"])"},
        {"the manager removes what the panel added", R"(["a.com"])",
         [](PanelBlacklist& panel, ListWriter& manager) {
             panel.add("x.com");
             manager.remove_first_equal("x.com");
             panel.apply();
         },
         R"(["a.com"])"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        write_document(row.at_start);
        PanelBlacklist panel = panel_from_document();
        ListWriter manager = manager_from_document();
        row.changes(panel, manager);
        EXPECT_EQ(document(), Json::parse(row.expected));
        EXPECT_EQ(panel.entries(), document());  // the list shows what is on disk
    }
}

TEST_F(PanelBlacklistTest, CheckTellsAListedEntryFromOneAddedElsewhere) {
    write_document(R"(["a.com", "gone.com"])");
    PanelBlacklist panel = panel_from_document();
    write_document(R"(["a.com", "other.com"])");
    EXPECT_EQ(panel.check("a.com"), PanelBlacklist::Presence::listed);
    EXPECT_EQ(panel.check("A.com"), PanelBlacklist::Presence::absent);  // exact comparison
    EXPECT_EQ(panel.check(Json::parse(R"({"pattern": "a.com"})")),
              PanelBlacklist::Presence::absent);
    EXPECT_EQ(panel.entries(), document());
    EXPECT_EQ(panel.check("gone.com"), PanelBlacklist::Presence::absent);  // removed elsewhere
    write_document(R"(["a.com", "other.com", "new.com"])");
    EXPECT_EQ(panel.check("new.com"), PanelBlacklist::Presence::added_elsewhere);
    EXPECT_EQ(panel.entries(), document());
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
