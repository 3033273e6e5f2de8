#include "storage/blacklist_document.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <vector>

#include "storage/testing/temporary_folder.h"

namespace tavrion::storage {
namespace {

TEST(BlacklistDocument, AnythingButAnArrayCountsAsEmpty) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    EXPECT_EQ(load_blacklist(path), Json::array());
    testing::write_bytes(path, R"({"a.com": true})");
    EXPECT_EQ(load_blacklist(path), Json::array());
}

TEST(BlacklistDocument, ReadingTellsAnUnusableDocumentFromAnEmptyList) {
    testing::TemporaryFolder folder;
    const auto path = folder / "custom_blacklist.json";
    EXPECT_EQ(read_blacklist(path), std::nullopt);
    for (const std::string_view unusable : {"", "[1,", R"({"a.com": true})", "\xEF\xBB\xBF[]"}) {
        SCOPED_TRACE(unusable);
        testing::write_bytes(path, unusable);
        EXPECT_EQ(read_blacklist(path), std::nullopt);
    }
    testing::write_bytes(path, "[]");
    EXPECT_EQ(read_blacklist(path), Json::array());
}

TEST(BlacklistDocument, EditsApplyInOrder) {
    const std::vector<ListEdit> edits{{ListEdit::Kind::append, "c.com"},
                                      {ListEdit::Kind::remove_first_equal, "a.com"},
                                      {ListEdit::Kind::remove_first_equal, "x.com"},
                                      {ListEdit::Kind::append, "a.com"}};
    EXPECT_EQ(apply_list_edits(Json::parse(R"(["a.com", "b.com", "a.com"])"), edits),
              Json::parse(R"(["b.com", "a.com", "c.com", "a.com"])"));
}

}  // namespace
}  // namespace tavrion::storage
