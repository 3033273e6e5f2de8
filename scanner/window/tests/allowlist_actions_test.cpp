/*
 * Drives a real scanner window through its allowlist actions while the scans, boxes, dialog and
 * question are replaced by recording callbacks. A test starts a scan, plays the worker by calling
 * the captured sink, then triggers an action and compares the recorded dialogs, messages and URLs
 * with the allowlist file on disk. The sink is filled by start_scan, so findings can be sent only
 * after it. What the stubbed dialog and question return comes from `answer` and `scan_again`,
 * which have to be set before the action that reads them.
 */
#include "scanner/window/allowlist_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "scanner/finding_names.h"
#include "scanner/window/tavrion_scanner_app.h"
#include "scanner/window/tests/window_test_support.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"
#include "text/utc_time.h"

namespace tavrion::scanner::window {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Mixed case, a port and a path on purpose: the proposed scopes are expected in lower case, while
// a scan has to receive the text exactly as typed.
constexpr const char* kTypedUrl = "http://Intranet.Example:8080/login";

// The scanner window with its scans, boxes, allowlist dialog and question
// recorded instead of run and shown.
class AllowlistActionsTest : public ::testing::Test {
  protected:
    AllowlistActionsTest() {
        ScannerAppOptions options;
        options.sync_feeds = false;
        // Returns without finishing, so the scan stays running until the test calls finish_scan on
        // the stored sink. Each start replaces `scan`, which therefore belongs to the latest scan.
        options.run_scan = [this](const std::string& url, const ScanSink& sink, const StopFlag&) {
            scanned_urls.push_back(url);
            scan = sink;
        };
        options.present_message = [this](QWidget*, const window_support::Message& message) {
            messages.push_back(message);
        };
        // The allowlist actions have their own presenter option; sharing the callback puts both
        // sources of boxes into `messages`. The copy must come before `options` is moved into the
        // window.
        options.allowlist.present_message = options.present_message;
        options.allowlist.ask_entry = [this](QWidget*,
                                             const window_support::AllowlistDialogSetup& setup) {
            asked.push_back(setup);
            return answer;
        };
        options.allowlist.ask_question = [this](QWidget*, const QString&, const QString& text) {
            questions.push_back(text);
            return scan_again;
        };
        app = std::make_unique<TavrionScannerApp>(paths, std::move(options));
    }

    QPushButton& trust_button() {
        return *app->window().findChild<QPushButton*>(QStringLiteral("trust_btn"));
    }
    QTreeWidget& table() {
        return *app->window().findChild<QTreeWidget*>(QStringLiteral("details_tree"));
    }

    // A scan of kTypedUrl that raised plain HTTP and a feed listing.
    void scan_intranet_page() {
        app->window()
            .findChild<QLineEdit*>(QStringLiteral("url_entry"))
            ->setText(QString::fromLatin1(kTypedUrl));
        app->start_scan();
        // The plain-HTTP finding is handed over first, but the table sorts by impact, so it ends
        // up in row 1 and the feed listing in row 0.
        scan.finish_scan(0,
                         {{std::string(kFindingInsecureProtocol), "-40"},
                          threat_intelligence({std::string(kFindingOsintThreat), kMaxImpact})},
                         "report");
    }

    // Reads the file anew on each call, so the checks see what was written to disk, not what the
    // window holds in memory.
    Json allowlist() const { return Json::parse(read_bytes(paths.allowlist_file)); }

    TemporaryFolder data;
    // Initialised from `data`, so it must stay declared after it.
    storage::DataPaths paths = storage::data_paths_in(data.path());
    std::vector<std::string> scanned_urls;
    ScanSink scan;
    std::vector<window_support::Message> messages;
    std::vector<window_support::AllowlistDialogSetup> asked;
    // What the stubbed dialog returns each time until a test changes it; nullopt stands for a
    // cancelled dialog.
    std::optional<AllowlistRequest> answer;
    std::vector<QString> questions;
    bool scan_again = true;
    // Declared last so that it is destroyed first: its callbacks write into the members above, and
    // its paths point into the temporary folder.
    std::unique_ptr<TavrionScannerApp> app;
};

TEST_F(AllowlistActionsTest, TheButtonTrustsTheSiteWritesAtOnceAndScansAgain) {
    EXPECT_FALSE(trust_button().isEnabled());
    scan_intranet_page();
    ASSERT_TRUE(trust_button().isEnabled());

    answer = AllowlistRequest{.kind = AllowlistKind::host,
                              .match = "intranet.example",
                              .findings = {},
                              .duration = std::chrono::days{7},
                              .note = "wiki aziendale"};
    QTest::mouseClick(&trust_button(), Qt::LeftButton);

    // The scopes of the scanned address, and its Findings but the feed's.
    ASSERT_EQ(asked.size(), 1u);
    // The two host-based scopes drop port 8080 and propose the same text; the URL scope keeps
    // scheme, port and path, with the host in lower case.
    EXPECT_THAT(
        asked[0].scopes,
        ElementsAre(Field(&window_support::AllowlistScope::proposed_match, "intranet.example"),
                    Field(&window_support::AllowlistScope::proposed_match, "intranet.example"),
                    Field(&window_support::AllowlistScope::proposed_match,
                          "http://intranet.example:8080/login")));
    EXPECT_THAT(asked[0].findings, ElementsAre(std::string(kFindingInsecureProtocol)));
    EXPECT_THAT(asked[0].ticked, IsEmpty());

    const Json written = allowlist();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["match"], "intranet.example");
    EXPECT_EQ(written[0]["kind"], "host");
    EXPECT_EQ(written[0]["note"], "wiki aziendale");
    const auto added = text::parse_utc_timestamp(written[0]["added"].get<std::string>());
    const auto expires = text::parse_utc_timestamp(written[0]["expires"].get<std::string>());
    ASSERT_TRUE(added && expires);
    // The requested duration is stored as two timestamps, so the check takes their difference and
    // does not depend on when the test runs.
    EXPECT_EQ(*expires - *added, std::chrono::days{7});

    // The new scan reads the entry.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0].toStdString(), HasSubstr("Voce host intranet.example aggiunta"));
    EXPECT_THAT(scanned_urls, ElementsAre(kTypedUrl, kTypedUrl));
    // Shows that the window's own configuration took up the new entry, which the file checks above
    // cannot tell.
    EXPECT_EQ(app->configuration().allowlist_matcher()->size(), 1u);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(AllowlistActionsTest, TheRowActionTicksItsFindingAndSkipsThreatIntelligence) {
    scan_intranet_page();
    answer = std::nullopt;  // the user cancels
    // The table shows the heaviest impact first: the threat-intelligence
    // Finding's row comes before the plain-HTTP one.
    app->allowlist_actions().mark_false_positive(0);
    // The threat-intelligence row stops before the dialog: nothing was asked, so the cancelled
    // answer plays no part here.
    EXPECT_THAT(asked, IsEmpty());
    app->allowlist_actions().mark_false_positive(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_THAT(asked[0].ticked, ElementsAre(std::string(kFindingInsecureProtocol)));
    // Cancelling must not create even an empty allowlist.
    EXPECT_FALSE(std::filesystem::exists(paths.allowlist_file));
    EXPECT_EQ(table().contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(AllowlistActionsTest, ADuplicateIsRefusedAndADamagedDocumentIsKept) {
    // JSON cut off in the middle of an entry, so the first addition meets a document that cannot
    // be parsed.
    write_bytes(paths.allowlist_file, "[{\"match\": ");
    scan_intranet_page();
    scan_again = false;
    answer = AllowlistRequest{.kind = AllowlistKind::domain, .match = "www.intranet.example"};
    app->allowlist_actions().trust_site();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Documento conservato"));
    EXPECT_EQ(allowlist()[0]["match"], "intranet.example");

    app->allowlist_actions().trust_site();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].title, QStringLiteral("Attenzione"));
    EXPECT_EQ(messages[1].text, QStringLiteral("La voce è già presente nell'allowlist: dominio "
                                               "intranet.example."));
    EXPECT_EQ(allowlist().size(), 1u);

    // A URL entry without a scheme is refused as invalid, with a different title from the
    // duplicate's.
    answer = AllowlistRequest{.kind = AllowlistKind::url, .match = "intranet.example/login"};
    app->allowlist_actions().trust_site();
    EXPECT_EQ(messages.back().title, QStringLiteral("Voce non valida"));
    // One URL only, from the first scan: with `scan_again` false, the successful addition starts
    // no other.
    EXPECT_THAT(scanned_urls, ElementsAre(kTypedUrl));
}

TEST_F(AllowlistActionsTest, AnAllowedRowIsGreyedWithItsEntryAndTheVerdictSaysSo) {
    app->window()
        .findChild<QLineEdit*>(QStringLiteral("url_entry"))
        ->setText(QString::fromLatin1(kTypedUrl));
    app->start_scan();
    const AllowlistEntry entry{
        .match = "intranet.example", .kind = AllowlistKind::host, .note = "wiki aziendale"};
    Finding allowed{std::string(kFindingInsecureProtocol), "-40"};
    allowed.allowed_by = entry;
    // Sent before finish_scan, so the allowance is already known when the ending shows the
    // verdict.
    scan.site_allowlisted(SiteAllowance{entry, false});
    // The finding keeps its "-40" impact while the score stays 100: an allowed finding is still
    // listed but costs nothing.
    scan.finish_scan(100, {allowed}, "report");

    QTreeWidgetItem& row = *table().topLevelItem(0);
    EXPECT_EQ(row.foreground(0).color().name().toUpper(), QStringLiteral("#6C7086"));
    EXPECT_TRUE(row.font(0).italic());
    EXPECT_EQ(row.toolTip(0), QStringLiteral("Consentito dall'allowlist, senza penalità:\nhost "
                                             "intranet.example [tutto il sito] (nota: \"wiki "
                                             "aziendale\")"));
    EXPECT_EQ(app->window().findChild<QLabel*>(QStringLiteral("verdict_lbl"))->text(),
              QStringLiteral("Stato: CONSENTITO (allowlist)"));

    // The blacklist's block leaves nothing to correct.
    app->start_scan();
    // Goes through the sink of the second start_scan; the first scan's sink carries an older
    // generation, whose calls the window drops.
    scan.finish_scan(0, {{std::string(kFindingBlacklistMatch), kMaxImpact}}, "blacklisted");
    EXPECT_FALSE(trust_button().isEnabled());
}

}  // namespace
}  // namespace tavrion::scanner::window
