/*
 * Sets the allowlist dialog's widgets, found by object name, and checks the request that results.
 * Both tests start from `kSetup`, and the dialog is built but not executed, so no user input is
 * needed. `request()` is called again after each group of changes, because an earlier result does
 * not follow the fields.
 */
#include "window_support/allowlist_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tavrion::window_support {
namespace {

using scanner::AllowlistKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two findings with one ticked in advance let the tests tell the starting choice from a later one.
const AllowlistDialogSetup kSetup{.scopes = {{AllowlistKind::domain, "example.co.uk"},
                                             {AllowlistKind::host, "www.example.co.uk"},
                                             {AllowlistKind::network, "192.0.2.7/24"}},
                                  .findings = {"Protocollo non sicuro (HTTP)", "TLD Rischioso"},
                                  .ticked = {"TLD Rischioso"}};

// `findChild` gives null when the name or the widget type does not match, so both must be exactly
// those the dialog uses.
template <typename Widget>
Widget& field(AllowlistDialog& dialog, const char* name) {
    return *dialog.dialog().findChild<Widget*>(QString::fromLatin1(name));
}

TEST(AllowlistDialog, TheFieldsMakeTheRequest) {
    AllowlistDialog dialog(nullptr, kSetup);
    EXPECT_EQ(dialog.dialog().windowTitle(), QStringLiteral("Considera attendibile"));
    // The first scope is chosen at the start, so its text already fills the field.
    EXPECT_EQ(field<QLineEdit>(dialog, "allowlist_match").text(), QStringLiteral("example.co.uk"));
    EXPECT_EQ(field<QComboBox>(dialog, "allowlist_duration").currentText(),
              QStringLiteral("30 giorni"));

    scanner::AllowlistRequest request = dialog.request();
    EXPECT_EQ(request.kind, AllowlistKind::domain);
    EXPECT_THAT(request.findings, ElementsAre("TLD Rischioso"));
    EXPECT_EQ(request.duration, std::chrono::days{30});

    // Index 2 is the network scope, whose text reaches `request.match` without being typed. Index
    // 3 is the duration without an end, which the request gives as `nullopt`.
    field<QComboBox>(dialog, "allowlist_scope").setCurrentIndex(2);
    field<QComboBox>(dialog, "allowlist_duration").setCurrentIndex(3);
    field<QLineEdit>(dialog, "allowlist_note").setText(QStringLiteral("  rete di test "));
    request = dialog.request();
    EXPECT_EQ(request.kind, AllowlistKind::network);
    EXPECT_EQ(request.match, "192.0.2.7/24");
    EXPECT_EQ(request.duration, std::nullopt);
    // The spaces around the typed note are gone, while those between its words stay.
    EXPECT_EQ(request.note, "rete di test");
}

// The whole site and single Findings exclude each other, and nothing ticked
// is no request: it would read as the whole site.
TEST(AllowlistDialog, WholeSiteOrSomeFindingsNeverNone) {
    AllowlistDialog dialog(nullptr, kSetup);
    QListWidget& findings = field<QListWidget>(dialog, "allowlist_findings");
    QPushButton& accept = field<QPushButton>(dialog, "allowlist_accept");
    // Two findings make three items: item 0 is the whole site, so finding n is item n + 1,
    // counting findings from 0.
    ASSERT_EQ(findings.count(), 3);
    EXPECT_EQ(findings.item(0)->checkState(), Qt::Unchecked);

    findings.item(0)->setCheckState(Qt::Checked);
    // Item 2 was ticked by `kSetup`; ticking the whole site clears it, and the request then
    // carries an empty list.
    EXPECT_EQ(findings.item(2)->checkState(), Qt::Unchecked);
    EXPECT_THAT(dialog.request().findings, IsEmpty());
    EXPECT_TRUE(accept.isEnabled());

    findings.item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(findings.item(0)->checkState(), Qt::Unchecked);
    EXPECT_THAT(dialog.request().findings, ElementsAre("Protocollo non sicuro (HTTP)"));

    // Item 1 is the last tick left, since item 2 was cleared by the whole site above.
    findings.item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(accept.isEnabled());
}

}  // namespace
}  // namespace tavrion::window_support
