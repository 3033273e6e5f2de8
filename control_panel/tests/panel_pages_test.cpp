#include "control_panel/panel_pages.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

#include "control_panel/api_key_fields.h"

namespace tavrion::control_panel {
namespace {

// A page left out of the table, or listed twice, is built and shown by the
// wrong button or never.
TEST(PanelPages, ListEveryPageOnceUnderItsOwnName) {
    std::set<PageId> ids;
    std::set<std::string> names;
    for (const PageSpec& page : panel_pages()) {
        EXPECT_TRUE(ids.insert(page.id).second) << page.name;
        EXPECT_TRUE(names.insert(page.name).second) << page.name;
    }
    EXPECT_EQ(ids.size(), 5u);
}

// Two fields on one key would write over each other at apply; a key field
// shown as plain text would show the secret; choices belong to combo boxes.
TEST(PanelPages, EachKeyHasOneFieldAndKeyFieldsAreMasked) {
    std::set<std::string> keys;
    std::size_t masked = 0;
    for (const PageSpec& page : panel_pages()) {
        for (const FieldSpec& field : page_fields(page.id)) {
            SCOPED_TRACE(field.key);
            EXPECT_TRUE(keys.insert(field.key).second);
            EXPECT_EQ(field.kind == FieldKind::masked, is_api_key(field.key));
            EXPECT_EQ(field.kind == FieldKind::choices, !field.choices.empty());
            masked += field.kind == FieldKind::masked ? 1 : 0;
        }
    }
    EXPECT_EQ(masked, kApiKeyNames.size());
}

}  // namespace
}  // namespace tavrion::control_panel
