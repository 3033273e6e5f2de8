/*
 * Drives the scanner window through its widgets while the tests play the scan. The fixture's
 * run_scan keeps the ScanSink and the stop flag it is handed; a test starts a scan by click or
 * key, sends log lines, status and progress through that sink, ends it with one call and then
 * reads labels, panes, table and clipboard. Message boxes and the file chooser are recorded too,
 * so nothing waits for a user. Every start overwrites the kept sink, so a test that needs an older
 * one copies it first. The last test uses a runner with its own thread to check the hand-off to
 * the window.
 */
#include "scanner/window/tavrion_scanner_app.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTreeWidget>

#include "scanner/finding_names.h"
#include "scanner/local_ai_expert_system.h"
#include "scanner/scan_outcome.h"
#include "scanner/window/tests/window_test_support.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"
#include "text/html_document.h"
#include "text/utc_time.h"
#include "window_support/testing/keyboard.h"

namespace tavrion::scanner::window {
namespace {

using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using test_support::process_events_until;
using test_support::text_colour;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// One scanner window whose scans and message boxes are recorded instead of
// run and shown.
class ScannerWindowTest : public ::testing::Test {
  protected:
    // The first window opens on an empty data folder. A test that needs documents at start writes
    // them and calls open_window again.
    ScannerWindowTest() { open_window(); }

    void open_window() {
        // The old window is destroyed first. Without this, make_unique would build the new one
        // while the old one still lived on the same data folder.
        app.reset();
        ScannerAppOptions options;
        options.sync_feeds = false;
        // This scan does not end by itself. Until the test makes an ending call on the kept sink
        // or cancels in the window, scan_running stays true and another start does nothing.
        options.run_scan = [this](const std::string& url, const ScanSink& sink,
                                  const StopFlag& stop) {
            scanned_urls.push_back(url);
            scan = sink;
            scan_stop = stop;
        };
        options.present_message = [this](QWidget*, const window_support::Message& message) {
            messages.push_back(message);
        };
        // Answers with export_path as it stands at the click, so a test sets the path before each
        // export. The name the window suggested is kept for checking.
        options.choose_export_file = [this](QWidget*, const QString& suggested) {
            suggested_names.push_back(suggested);
            return export_path;
        };
        app = std::make_unique<TavrionScannerApp>(storage::data_paths_in(data.path()),
                                                  std::move(options));
    }

    // Widgets are looked up by object name, so a name changed in the window shows up here when the
    // tests run, not when they are compiled.
    template <typename Widget>
    Widget& child(const char* name) {
        return test_support::named_child<Widget>(app->window(), name);
    }

    QLineEdit& url_entry() { return child<QLineEdit>("url_entry"); }
    QPushButton& scan_button() { return child<QPushButton>("scan_btn"); }
    QLabel& score_label() { return child<QLabel>("score_lbl"); }
    QLabel& verdict_label() { return child<QLabel>("verdict_lbl"); }
    QLabel& status_line() { return child<QLabel>("status_line"); }
    QProgressBar& progress() { return child<QProgressBar>("progress_bar"); }
    QPlainTextEdit& log_pane() { return child<QPlainTextEdit>("log_text"); }
    QTextEdit& report_pane() { return child<QTextEdit>("ai_text"); }
    QTreeWidget& findings_table() { return child<QTreeWidget>("details_tree"); }

    // Name and impact of each row in the order shown, so a comparison with ElementsAre also checks
    // the sorting.
    std::vector<std::pair<QString, QString>> table_rows() {
        std::vector<std::pair<QString, QString>> rows;
        QTreeWidget& table = findings_table();
        for (int index = 0; index < table.topLevelItemCount(); ++index) {
            rows.emplace_back(table.topLevelItem(index)->text(0),
                              table.topLevelItem(index)->text(1));
        }
        return rows;
    }

    // Starts a scan the way a user does. The text goes in untrimmed, and because the click goes to
    // the button, a disabled button starts nothing.
    void start(const QString& url) {
        url_entry().setText(url);
        QTest::mouseClick(&scan_button(), Qt::LeftButton);
    }

    // Declared before app and therefore destroyed after it, like the recorders below: the window's
    // callbacks write to them through this for as long as the window lives.
    TemporaryFolder data;
    std::vector<std::string> scanned_urls;
    ScanSink scan;
    StopFlag scan_stop;
    QString export_path;
    std::vector<QString> suggested_names;
    std::vector<window_support::Message> messages;
    std::unique_ptr<TavrionScannerApp> app;
};

TEST_F(ScannerWindowTest, OpensReadyWithAnUnknownVerdict) {
    QMainWindow& window = app->window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrion Enterprise Scanner Pro"));
    EXPECT_EQ(window.size(), QSize(1000, 700));
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));

    // The full score is only the opening text. It has the green of a trustworthy result, while the
    // verdict next to it says unknown in a colour of its own.
    EXPECT_EQ(score_label().text(), QStringLiteral("Risk Score: 100/100"));
    EXPECT_EQ(text_colour(score_label()), QStringLiteral("#A6E3A1"));
    EXPECT_EQ(verdict_label().text(), QStringLiteral("Stato: SCONOSCIUTO"));
    EXPECT_EQ(text_colour(verdict_label()), QStringLiteral("#CBA6F7"));
    EXPECT_EQ(status_line().text(), QStringLiteral("Pronto per l'analisi."));
    EXPECT_EQ(progress().value(), 0);
    EXPECT_TRUE(log_pane().toPlainText().isEmpty());
    EXPECT_TRUE(report_pane().toPlainText().isEmpty());
    EXPECT_EQ(findings_table().topLevelItemCount(), 0);
    EXPECT_FALSE(app->scan_running());
}

TEST_F(ScannerWindowTest, LaysOutCaptionsAndTheFindingsTable) {
    // The frames shown before any message is opened.
    std::vector<QString> captions;
    for (const QGroupBox* frame : app->window().findChildren<QGroupBox*>()) {
        // isVisibleTo tells whether the frame would show together with the window. The window is
        // not shown in this test, so isVisible would be false for every frame. The frame for
        // e-mails is hidden until a message is opened and must not be listed.
        if (frame->isVisibleTo(&app->window())) {
            captions.push_back(frame->title());
        }
    }
    EXPECT_THAT(captions,
                UnorderedElementsAre(
                    QStringLiteral(" Target URL Analysis "), QStringLiteral(" Log di Rilevamento "),
                    QStringLiteral(" Report di Sicurezza "),
                    QStringLiteral(" Tavrion AI: Verdetto Critico e Threat Intelligence ")));
    EXPECT_EQ(child<QLabel>("header_label").text(),
              QStringLiteral("🛡️ Tavrion Enterprise Scanner Pro"));
    EXPECT_EQ(child<QPushButton>("reload_btn").text(), QStringLiteral("Ricarica Configurazione"));
    EXPECT_EQ(scan_button().text(), QStringLiteral("🔍 Avvia Analisi Euristica"));
    EXPECT_TRUE(log_pane().isReadOnly());
    EXPECT_TRUE(report_pane().isReadOnly());

    QTreeWidget& table = findings_table();
    EXPECT_FALSE(table.rootIsDecorated());
    EXPECT_EQ(table.headerItem()->text(0), QStringLiteral("Metrica"));
    EXPECT_EQ(table.headerItem()->text(1), QStringLiteral("Impatto"));
    EXPECT_EQ(table.columnWidth(0), 180);
    EXPECT_EQ(table.columnWidth(1), 60);
    // The alignment value carries a vertical part as well; the mask leaves only the horizontal one
    // to compare.
    EXPECT_EQ(table.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    auto& split = child<QSplitter>("results_split");
    EXPECT_EQ(split.orientation(), Qt::Horizontal);
    EXPECT_EQ(split.count(), 2);
}

// Tab walks the window as it is laid out: the header from left to right,
// the address row, then the panes from the log to the report, and round.
TEST_F(ScannerWindowTest, TabFollowsTheLayout) {
    app->window().show();
    // Keyboard focus moves only in an active window, and activation arrives as an event, so the
    // test waits for it before it walks with Tab.
    QApplication::setActiveWindow(&app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    start(QStringLiteral("example.com"));
    // A finished scan is needed here because the export button is disabled until then, and Tab
    // passes over disabled widgets: export_btn would be missing from the order.
    scan.finish_scan(100, {}, "Rapporto");
    // Ten steps over ten widgets lead back to the start, which is why url_entry stands at both
    // ends of the eleven names. The cancel button is hidden when no scan runs and so is not among
    // them.
    EXPECT_THAT(window_support::testing::tab_order(url_entry(), 10),
                ElementsAre("url_entry", "scan_btn", "open_mail_btn", "trust_btn", "log_text",
                            "details_tree", "ai_text", "copy_report_btn", "export_btn",
                            "reload_btn", "url_entry"));
    // Every widget on the way shows that it has the keyboard.
    EXPECT_THAT(window_support::testing::hidden_focus(url_entry(), 10), ::testing::IsEmpty());
}

TEST_F(ScannerWindowTest, OpeningSizeShowsSixFindingRowsAndEightReportLinesAndSplitsWidth3To1) {
    app->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    start(QStringLiteral("example.com"));
    // A scan without findings still puts one row in the table, and the height of that row is the
    // measure for the six below.
    scan.finish_scan(100, {}, "");

    QTreeWidget& table = findings_table();
    const int row_height = table.visualItemRect(table.topLevelItem(0)).height();
    // Only one row is there, so the test compares heights: the viewport must have room for six
    // rows like it.
    EXPECT_GE(table.viewport()->height(), 6 * row_height);
    EXPECT_GE(report_pane().viewport()->height(), 8 * report_pane().fontMetrics().lineSpacing());

    // The summary pane keeps its requested width; the log takes the rest.
    const QList<int> widths = child<QSplitter>("results_split").sizes();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_NEAR(widths[1], 300, 10);
    // With about 300 pixels for the summary out of a window 1000 wide, the log has somewhat less
    // than 700, which is still more than twice as much.
    EXPECT_GT(widths[0], 2 * widths[1]);

    // Made wider, the log pane gets three times the summary pane's share.
    app->window().resize(1400, 700);
    // The new size reaches the splitter through layout events, so the widths are read only once
    // the log pane has grown.
    ASSERT_TRUE(process_events_until(
        [&] { return child<QSplitter>("results_split").sizes()[0] > widths[0]; }));
    const QList<int> wider = child<QSplitter>("results_split").sizes();
    // The window gained 400 pixels, shared 3 to 1: about 300 go to the log and 100 to the summary.
    // The tolerance of 4 covers rounding to whole pixels.
    EXPECT_NEAR(wider[0] - widths[0], 3 * (wider[1] - widths[1]), 4);

    // The same from wherever the user dragged the divider to.
    auto& split = child<QSplitter>("results_split");
    // The two sizes add up to the present total, so this moves the divider and nothing else, as a
    // drag would.
    split.setSizes({600, wider[0] + wider[1] - 600});
    const QList<int> dragged = split.sizes();
    app->window().resize(1000, 700);
    ASSERT_TRUE(process_events_until([&] { return split.sizes()[0] < dragged[0]; }));
    const QList<int> narrower = split.sizes();
    // Shrinking follows the same rule: of the 400 pixels lost, the log gives up about 300 and the
    // summary about 100, counted from the dragged position and not from the opening one.
    EXPECT_NEAR(dragged[0] - narrower[0], 3 * (dragged[1] - narrower[1]), 4);
    // Back at the opening width of 1000 the panes together are as wide as at first, although the
    // divider now stands elsewhere.
    EXPECT_EQ(narrower[0] + narrower[1], widths[0] + widths[1]);
}

TEST_F(ScannerWindowTest, TextWidgetsCarryTheirEditMenus) {
    const auto items_of = [](QWidget& widget) {
        std::vector<QString> items;
        // The menu is a child of the text widget it serves, which is how it is found without a
        // name.
        const auto* menu = widget.findChild<QMenu*>();
        EXPECT_NE(menu, nullptr);
        for (const QAction* action : menu->actions()) {
            items.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
        }
        return items;
    };
    EXPECT_THAT(
        items_of(url_entry()),
        ElementsAre(QStringLiteral("Taglia"), QStringLiteral("Copia"), QStringLiteral("Incolla"),
                    QStringLiteral("---"), QStringLiteral("Seleziona Tutto")));
    for (QWidget* pane : std::initializer_list<QWidget*>{&log_pane(), &report_pane()}) {
        SCOPED_TRACE(pane->objectName().toStdString());
        EXPECT_THAT(items_of(*pane), ElementsAre(QStringLiteral("Copia"), QStringLiteral("---"),
                                                 QStringLiteral("Seleziona Tutto")));
    }

    // The whole log, line breaks included, reaches the clipboard.
    app->log("[SISTEMA] Avvio routine di analisi per: example.com\n");
    // log adds a line break of its own. The message before ended in one, so a blank line follows
    // it; this one starts with one, so its prefix stands alone on a line.
    app->log("\n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---");
    auto& menu = *log_pane().findChild<QMenu*>();
    // Select all is the last entry and copy the first. They must run in this order, since copy
    // takes only what is selected.
    menu.actions().last()->trigger();
    menu.actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), log_pane().toPlainText());
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("> [SISTEMA] Avvio routine di analisi per: example.com\n\n"
                             "> \n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---\n"));
}

TEST_F(ScannerWindowTest, BlankUrlWarnsAndKeepsThePreviousResult) {
    start(QStringLiteral("example.com"));
    scan.log("[OK] riga della scansione precedente");
    // This leaves a result in every pane, and each blank start below must leave all of it in
    // place.
    scan.finish_scan(60, {{"TLD Rischioso", "-25"}}, "Rapporto precedente");
    const QString log_before = log_pane().toPlainText();

    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t  \t")}) {
        SCOPED_TRACE(blank.toStdString());
        // Emptied in each round, so that the one message found belongs to this blank text and not
        // to an earlier one.
        messages.clear();
        start(blank);

        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0].kind, window_support::MessageKind::warning);
        EXPECT_EQ(messages[0].title, QStringLiteral("Errore Input"));
        EXPECT_EQ(messages[0].text, QStringLiteral("L'URL non può essere vuoto."));
        // Still the one scan from the top of the test: the blank address was turned down before
        // run_scan was called.
        EXPECT_EQ(scanned_urls.size(), 1U);
        EXPECT_FALSE(app->scan_running());
        EXPECT_EQ(log_pane().toPlainText(), log_before);
        EXPECT_EQ(score_label().text(), QStringLiteral("Risk Score: 60/100"));
        EXPECT_EQ(verdict_label().text(), QStringLiteral("Stato: SOSPETTO"));
        EXPECT_THAT(table_rows(),
                    ElementsAre(std::pair(QStringLiteral("TLD Rischioso"), QStringLiteral("-25"))));
        EXPECT_EQ(report_pane().toPlainText(), QStringLiteral("Rapporto precedente"));
    }
}

TEST_F(ScannerWindowTest, StartingAScanTrimsTheUrlAndResetsTheWindow) {
    start(QStringLiteral("first.example"));
    scan.set_status("Verifica raggiungibilità del sito...");
    scan.set_progress(100);
    // A low score, a finding, a report and full progress leave every part of the window changed,
    // so the checks below can tell a reset from a value that was not touched.
    scan.finish_scan(10, {{"Protocollo non sicuro (HTTP)", "-40"}}, "Rapporto");

    // Spaces and tabs at both ends go; the space inside the address is kept and passed on to the
    // scan.
    start(QStringLiteral("  \t https://second.example/a b  "));

    EXPECT_THAT(scanned_urls, ElementsAre("first.example", "https://second.example/a b"));
    EXPECT_TRUE(app->scan_running());
    EXPECT_FALSE(scan_button().isEnabled());
    EXPECT_EQ(progress().value(), 0);
    EXPECT_TRUE(log_pane().toPlainText().isEmpty());
    EXPECT_TRUE(report_pane().toPlainText().isEmpty());
    EXPECT_EQ(findings_table().topLevelItemCount(), 0);
    // The old 10/100 must not stand beside the new address, so score and verdict show placeholders
    // in neutral colours until this scan ends.
    EXPECT_EQ(score_label().text(), QStringLiteral("Risk Score: Computazione..."));
    EXPECT_EQ(text_colour(score_label()), QStringLiteral("#CFCFCF"));
    EXPECT_EQ(verdict_label().text(), QStringLiteral("Stato: ANALISI IN CORSO..."));
    EXPECT_EQ(text_colour(verdict_label()), QStringLiteral("#89B4FA"));
    // The status line is the scan's to set: it still tells the last scan's end.
    EXPECT_EQ(status_line().text(), QStringLiteral("Analisi completata. Rapporto pronto."));
}

// The address of "tavrion_desktop_app URL" and of the menu entry's %u: shown
// in the entry and scanned at once, trimmed like a typed one.
TEST_F(ScannerWindowTest, AnAddressFromOutsideIsScannedAsIfTyped) {
    app->scan_address(QStringLiteral(" https://given.example/ "));
    EXPECT_THAT(scanned_urls, ElementsAre("https://given.example/"));
    EXPECT_TRUE(app->scan_running());
    // Only the address handed to the scan is trimmed; the entry keeps the text as it was given.
    EXPECT_EQ(url_entry().text(), QStringLiteral(" https://given.example/ "));
}

TEST_F(ScannerWindowTest, EnterDuringAScanStartsNothing) {
    url_entry().setText(QStringLiteral("example.com"));
    QTest::keyClick(&url_entry(), Qt::Key_Return);
    ASSERT_TRUE(app->scan_running());
    scan.log("[SCAN] Verifica connettività (Probing) su: https://example.com...");

    // setText is not stopped by the read-only state that blocks typing during a scan. The key
    // press therefore tests the start itself, not just the locked entry.
    url_entry().setText(QStringLiteral("other.example"));
    QTest::keyClick(&url_entry(), Qt::Key_Return);
    // With no scan running, an empty entry would bring up a warning. The empty message list below
    // shows that a running scan is looked at before the text is.
    url_entry().clear();
    QTest::keyClick(&url_entry(), Qt::Key_Return);

    EXPECT_THAT(scanned_urls, ElementsAre("example.com"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(
        log_pane().toPlainText(),
        QStringLiteral("> [SCAN] Verifica connettività (Probing) su: https://example.com...\n"));
}

TEST_F(ScannerWindowTest, FinishedScanShowsTheVerdictOfItsScore) {
    struct Case {
        Points score;
        const char* score_text;
        const char* verdict;
        const char* colour;
        const char* result_line;
    };
    const char* trustworthy =
        "[RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA.";
    const char* suspicious =
        "[RESULT] Profilo di rischio medio. L'IA ha rilevato costrutti ambigui.";
    const char* untrustworthy =
        "[RESULT] Intervento consigliato. Sito classificato maligno dall'IA Locale/OSINT.";
    // The rows stand on both sides of the two bounds: 80 is the lowest trustworthy score and 79 is
    // suspicious, 50 is the lowest suspicious score and 49 is untrustworthy. 100 and 0 are the
    // ends of the range.
    const std::vector<Case> cases{
        {100, "Risk Score: 100/100", "Stato: AFFIDABILE", "#A6E3A1", trustworthy},
        {80, "Risk Score: 80/100", "Stato: AFFIDABILE", "#A6E3A1", trustworthy},
        {79, "Risk Score: 79/100", "Stato: SOSPETTO", "#F9E2AF", suspicious},
        {50, "Risk Score: 50/100", "Stato: SOSPETTO", "#F9E2AF", suspicious},
        {49, "Risk Score: 49/100", "Stato: INAFFIDABILE / ISOLARE", "#F38BA8", untrustworthy},
        {0, "Risk Score: 0/100", "Stato: INAFFIDABILE / ISOLARE", "#F38BA8", untrustworthy},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.score_text);
        start(QStringLiteral("example.com"));
        scan.set_progress(100);
        scan.log("[INFO] ultima riga della scansione");
        // The window adds the result line itself when the scan finishes, after the scan's own last
        // line. Each start empties the log, so the comparison below covers the whole pane in every
        // round.
        scan.finish_scan(row.score, {}, "");

        EXPECT_FALSE(app->scan_running());
        EXPECT_TRUE(scan_button().isEnabled());
        EXPECT_EQ(progress().value(), 100);
        EXPECT_EQ(score_label().text(), QString::fromUtf8(row.score_text));
        EXPECT_EQ(verdict_label().text(), QString::fromUtf8(row.verdict));
        EXPECT_EQ(text_colour(score_label()), QString::fromLatin1(row.colour));
        EXPECT_EQ(text_colour(verdict_label()), QString::fromLatin1(row.colour));
        EXPECT_EQ(log_pane().toPlainText(),
                  QStringLiteral("> [INFO] ultima riga della scansione\n> ") +
                      QString::fromUtf8(row.result_line) + QStringLiteral("\n"));
    }
}

TEST_F(ScannerWindowTest, FinishedScanListsItsFindingsAndReport) {
    start(QStringLiteral("example.com"));
    // Sent as -40, -MAX, -20 and expected as -MAX, -40, -20: the table sorts by weight, and -MAX,
    // which is not a number, ranks above any of the numbers here.
    scan.finish_scan(0,
                     {{"Protocollo non sicuro (HTTP)", "-40"},
                      {"URL Pirateria/Malware Esplicita", "-MAX"},
                      {"Caratteri sospetti in path", "-20"}},
                     "🏴‍☠️ Rapporto\nriga due");

    // The heaviest impact first.
    EXPECT_THAT(
        table_rows(),
        ElementsAre(
            std::pair(QStringLiteral("URL Pirateria/Malware Esplicita"), QStringLiteral("-MAX")),
            std::pair(QStringLiteral("Protocollo non sicuro (HTTP)"), QStringLiteral("-40")),
            std::pair(QStringLiteral("Caratteri sospetti in path"), QStringLiteral("-20"))));
    EXPECT_EQ(findings_table().topLevelItem(0)->textAlignment(1) & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(report_pane().toPlainText(), QStringLiteral("🏴‍☠️ Rapporto\nriga due"));
    // The full name heads the tooltip even without evidence, for a window too
    // narrow to show it.
    EXPECT_EQ(findings_table().topLevelItem(1)->toolTip(0),
              QStringLiteral("<p style='white-space:pre'><b>Protocollo non sicuro "
                             "(HTTP)</b></p>"));
}

// The evidence of a Finding is its row's tooltip, over both columns, one item
// a line; a server's text in it shows as text, never as markup.
TEST_F(ScannerWindowTest, EvidenceIsTheTooltipOfItsRow) {
    start(QStringLiteral("example.com"));
    scan.finish_scan(20,
                     {{"Porte Amministrative Esposte",
                       "-80",
                       {"Porta aperta: 22 (risponde: <b>SSH-2.0</b>)", "Porta aperta: 3389"}}},
                     "Rapporto");
    // The tooltip is rich text, so the bold name and the breaks between items are real markup,
    // while the angle brackets from the server's banner arrive as entities and are shown as
    // characters.
    const QTreeWidgetItem& row = *findings_table().topLevelItem(0);
    EXPECT_EQ(row.toolTip(0), QStringLiteral("<p style='white-space:pre'><b>Porte Amministrative "
                                             "Esposte</b><br>Porta aperta: 22 "
                                             "(risponde: &lt;b&gt;SSH-2.0&lt;/b&gt;)<br>Porta "
                                             "aperta: 3389</p>"));
    EXPECT_EQ(row.toolTip(1), row.toolTip(0));

    start(QStringLiteral("clean.example"));
    // Without findings the table gets one placeholder row with impact 0, so that a clean result
    // does not look like a table that was never filled.
    scan.finish_scan(100, {}, "Pulito.");
    EXPECT_THAT(table_rows(), ElementsAre(std::pair(QStringLiteral("Nessuna anomalia termica"),
                                                    QStringLiteral("0"))));
    EXPECT_EQ(report_pane().toPlainText(), QStringLiteral("Pulito."));
}

// A certificate issuer or a page text with a line break or a right-to-left
// override forged or reversed lines of the tooltip and the log; each shows as
// a visible escape instead.
TEST_F(ScannerWindowTest, OutsideTextKeepsToItsLineInTooltipAndLog) {
    start(QStringLiteral("example.com"));
    // The line feed and the byte 0x9b each become a backslash, an x and two hex digits. Kept as
    // they are, the line feed would put "[OK] falso" on a line that looks like a result of the
    // scan.
    scan.log("[SCAN] Verifica connettività (Probing) su: https://a.example/\n[OK] falso\x9b");
    // The carriage return and line feed in the issuer become two escapes in a row. The override
    // U+202E, which would show the file name reversed, becomes an escape with four hex digits.
    scan.finish_scan(40,
                     {{"Certificato SSL Recente",
                       "-10",
                       {"Emittente: CN=Evil\r\nCN=Trusted", "Testo: \u202Eexe.pdf"}}},
                     "Rapporto");
    EXPECT_EQ(findings_table().topLevelItem(0)->toolTip(0),
              QStringLiteral("<p style='white-space:pre'><b>Certificato SSL Recente</b><br>"
                             "Emittente: CN=Evil\\x0d\\x0aCN=Trusted"
                             "<br>Testo: \\u202eexe.pdf</p>"));
    // Split into lines, the log must hold the whole message as one entry; the next check makes
    // sure that its second half does not stand alone.
    const QStringList lines = log_pane().toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "> [SCAN] Verifica connettività (Probing) su: https://a.example/\\x0a[OK] falso\\x9b")));
    EXPECT_FALSE(lines.contains(QStringLiteral("[OK] falso")));
}

// Typing another address during a scan cannot put the first site's verdict
// under it: the entry and the reload button are locked, and the verdict names
// the address that was scanned.
TEST_F(ScannerWindowTest, TheEntryIsLockedWhileAScanRunsAndTheVerdictNamesItsAddress) {
    auto& reload = child<QPushButton>("reload_btn");
    auto& cancel = child<QPushButton>("cancel_btn");
    EXPECT_FALSE(cancel.isEnabled());
    EXPECT_FALSE(cancel.isVisibleTo(&app->window()));
    // The spaces stay in the entry, but the label that names the scanned address after the end
    // shows it trimmed.
    start(QStringLiteral(" slow.example "));
    EXPECT_TRUE(url_entry().isReadOnly());
    EXPECT_FALSE(reload.isEnabled());
    EXPECT_TRUE(cancel.isEnabled());
    // "Annulla" stands where the scan button was.
    EXPECT_TRUE(cancel.isVisibleTo(&app->window()));
    EXPECT_FALSE(scan_button().isVisibleTo(&app->window()));
    // keyClicks acts like typing, which a read-only entry ignores. setText would go through and
    // prove nothing about the lock.
    QTest::keyClicks(&url_entry(), QStringLiteral("other"));
    EXPECT_EQ(url_entry().text(), QStringLiteral(" slow.example "));

    // The scan's last status says that the report is still being written. finish_scan has to
    // replace it, or the window would go on announcing a report it already shows.
    scan.set_status("Analisi completata. IA in stesura del rapporto direzionale...");
    scan.finish_scan(90, {}, "Rapporto");
    EXPECT_EQ(child<QLabel>("scanned_url_lbl").text(), QStringLiteral("Analizzato: slow.example"));
    EXPECT_FALSE(url_entry().isReadOnly());
    EXPECT_TRUE(reload.isEnabled());
    EXPECT_FALSE(cancel.isEnabled());
    EXPECT_TRUE(scan_button().isVisibleTo(&app->window()));
    // The status tells that the report is written.
    EXPECT_EQ(status_line().text(), QStringLiteral("Analisi completata. Rapporto pronto."));

    // The ending by finish_scan is checked above; these three must release the same locks, or the
    // window would stay unusable. Each lambda reads scan when it is called, so it ends the scan
    // started in its own round.
    for (const auto& ending : std::vector<std::function<void()>>{
             [this] { scan.report_unreachable("irraggiungibile"); },
             [this] { scan.end_without_result(); }, [this] { scan.end_cancelled(); }}) {
        start(QStringLiteral("again.example"));
        ASSERT_TRUE(url_entry().isReadOnly());
        ending();
        EXPECT_FALSE(url_entry().isReadOnly());
        EXPECT_TRUE(reload.isEnabled());
        EXPECT_FALSE(app->scan_running());
    }
}

// "Annulla" and Esc raise the scan's stop flag and end it at once, with one
// log line and no score; what the stopped worker still sends is dropped.
TEST_F(ScannerWindowTest, CancelEndsTheScanAtOnceWithoutAScore) {
    app->window().show();
    QApplication::setActiveWindow(&app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Esc" : "Annulla");
        start(QStringLiteral("slow.example"));
        scan.log("[SCAN] Verifica connettività (Probing) su: https://slow.example...");
        // The copies stand for a worker that has not yet noticed the cancel. The sink is the
        // stopped scan's own, and the flag is the same one the window raises, which is how the
        // worker learns of it.
        const ScanSink stopped = scan;
        const StopFlag flag = scan_stop;
        ASSERT_FALSE(*flag);
        if (by_escape) {
            QTest::keyClick(&url_entry(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(&child<QPushButton>("cancel_btn"), Qt::LeftButton);
        }
        EXPECT_TRUE(*flag);
        EXPECT_FALSE(app->scan_running());
        // No score was reached, so the number is replaced by dashes. Neither the opening 100 nor
        // the placeholder of a running scan may stay, as both would mislead.
        EXPECT_EQ(score_label().text(), QStringLiteral("Risk Score: --/100"));
        EXPECT_EQ(verdict_label().text(), QStringLiteral("Analisi annullata"));
        EXPECT_EQ(status_line().text(), QStringLiteral("Analisi annullata"));
        // What the scan logged before the cancel is kept, and exactly one line follows it, for the
        // button and for Esc alike.
        EXPECT_EQ(log_pane().toPlainText(),
                  QStringLiteral("> [SCAN] Verifica connettività (Probing) su: "
                                 "https://slow.example...\n> [INFO] Analisi annullata "
                                 "dall'utente.\n"));

        stopped.log("[OK] riga tardiva");
        // A late ending is the worst case: taken, it would show a score of 100 for a scan the user
        // stopped. Verdict, log and report are checked for any trace of it.
        stopped.finish_scan(100, {}, "tardi");
        EXPECT_EQ(verdict_label().text(), QStringLiteral("Analisi annullata"));
        EXPECT_THAT(log_pane().toPlainText().toStdString(),
                    ::testing::Not(::testing::HasSubstr("tardiva")));
        EXPECT_TRUE(report_pane().toPlainText().isEmpty());
    }

    // Nor does its word that the allowlist covers its site reach the next
    // scan, of another site.
    start(QStringLiteral("first.example"));
    const ScanSink first = scan;
    QTest::mouseClick(&child<QPushButton>("cancel_btn"), Qt::LeftButton);
    start(QStringLiteral("next.example"));
    // This comes from the sink of the cancelled scan while the next one is already running, so
    // looking only at whether some scan runs would not be enough to turn it away.
    first.site_allowlisted(SiteAllowance{
        AllowlistEntry{.match = "first.example", .kind = AllowlistKind::domain}, false});
    scan.finish_scan(60, {}, "Rapporto");
    // 60 reads as suspicious by its score alone. Had the late word been taken, the verdict here
    // would be the allowlist's.
    EXPECT_EQ(verdict_label().text(), QStringLiteral("Stato: SOSPETTO"));
}

TEST_F(ScannerWindowTest, TheFindingsMenuCopiesARowAllRowsOrTheEvidence) {
    start(QStringLiteral("example.com"));
    scan.finish_scan(
        20,
        {{"No Security Headers", "-10", {"Header mancante: CSP"}},
         {"Porte Amministrative Esposte", "-80", {"Porta aperta: 22", "Porta aperta: 3389"}}},
        "Rapporto");
    QTreeWidget& table = findings_table();
    auto& menu = *table.findChild<QMenu*>(QStringLiteral("findings_menu"));
    std::vector<QString> items;
    for (const QAction* action : menu.actions()) {
        items.push_back(action->text());
    }
    EXPECT_THAT(items,
                ElementsAre(QStringLiteral("Copia riga"), QStringLiteral("Copia tutte le righe"),
                            QStringLiteral("Copia evidenze")));
    // Row 0 is the -80 finding, although it was sent second: the table sorts by weight, and the
    // copied rows follow the table and not the order of the scan.
    table.setCurrentItem(table.topLevelItem(0));
    // The menu entries are used by position, which the check of the three texts above makes
    // certain. The name and the impact are copied with a tab between them.
    menu.actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Porte Amministrative Esposte\t-80"));
    menu.actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Porte Amministrative Esposte\t-80\nNo Security Headers\t-10"));
    // Copies the evidence of the current row only, one item a line, without name and impact.
    menu.actions()[2]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Porta aperta: 22\nPorta aperta: 3389"));
}

// A name shows whole where the pane has room, and the impact column stays in
// view where it has not, also when the pane narrows after the scan.
TEST_F(ScannerWindowTest, TheNameColumnWidensOnlyAsFarAsThePaneAllows) {
    app->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    QTreeWidget& table = findings_table();
    const QString long_name = QStringLiteral("Server-Side Request Forgery / IP Privato");
    start(QStringLiteral("example.com"));
    scan.finish_scan(0, {{long_name.toStdString(), "-MAX"}}, "Rapporto");
    // 180 is the opening width of the name column and also its lower limit: a narrow pane cuts a
    // long name but does not shrink the column further.
    EXPECT_GE(table.columnWidth(0), 180);
    // The two columns together fit the viewport, so the impact is seen without scrolling sideways.
    // A name that is cut as a result can be read in the tooltip.
    EXPECT_LE(table.columnWidth(0) + table.columnWidth(1), table.viewport()->width());
    EXPECT_THAT(table.topLevelItem(0)->toolTip(0).toStdString(),
                ::testing::HasSubstr(long_name.toStdString()));

    auto& split = child<QSplitter>("results_split");
    split.setSizes({300, 700});
    ASSERT_TRUE(process_events_until([&] { return table.viewport()->width() > 600; }));
    // Scanned again in the wide pane, where the column has the room to show the name whole.
    start(QStringLiteral("example.com"));
    scan.finish_scan(0, {{long_name.toStdString(), "-MAX"}}, "Rapporto");
    // The bound is the width of the text in the table's own font, so the check holds whichever
    // font the machine uses.
    EXPECT_GE(table.columnWidth(0), table.fontMetrics().horizontalAdvance(long_name));

    // Narrowed after the scan, the pane still shows the impact column.
    split.setSizes({700, 300});
    ASSERT_TRUE(process_events_until([&] { return table.viewport()->width() < 400; }));
    // No new scan was started here, so the column has to shrink with the pane itself, back towards
    // 180 but not below it.
    EXPECT_GE(table.columnWidth(0), 180);
    EXPECT_LE(table.columnWidth(0) + table.columnWidth(1), table.viewport()->width());
}

TEST_F(ScannerWindowTest, TheStatusAreaShowsTheFeedsAndTheElapsedTime) {
    // The feed sync is off in this fixture, so the label still carries its opening text.
    EXPECT_EQ(child<QLabel>("feed_state").text(),
              QStringLiteral("Feed OSINT: caricamento in corso..."));
    start(QStringLiteral("example.com"));
    EXPECT_EQ(child<QLabel>("elapsed_lbl").text(), QStringLiteral("Tempo: 0 s"));
    // The time is real: the test processes events until the display has moved on from 0 to 1
    // second.
    ASSERT_TRUE(process_events_until(
        [this] { return child<QLabel>("elapsed_lbl").text() == QStringLiteral("Tempo: 1 s"); }));
}

// A finished scan saved in the three formats and read back: the PDF by its
// header and pages, the HTML by a parser, the JSON as the very object that
// tavrion_scan --json prints after the same scan (address, allowance, feeds
// and start time included).
TEST_F(ScannerWindowTest, ExportWritesPdfHtmlAndTheHeadlessJson) {
    auto& export_button = child<QPushButton>("export_btn");
    EXPECT_FALSE(export_button.isEnabled());
    start(QStringLiteral("http://shop.example/a"));
    scan.log("[SISTEMA] Avvio routine di analisi per: http://shop.example/a\n");
    // Two hops: shop.example answers 302 and names other.example, which answers 200 and names no
    // further address.
    const RedirectChain hops{{"http://shop.example/a", 302, "https://other.example/", "192.0.2.7"},
                             {"https://other.example/", 200, std::nullopt, "192.0.2.8"}};
    // The lighter finding comes first and the second one carries markup in its evidence. The HTML
    // export below has to reorder the two and keep the markup as text.
    const Findings findings{{"Protocollo non sicuro (HTTP)", "-40", {"Schema: http"}},
                            {"Cross-Origin Redirect Anomalo", "-45", {"Host finale: <b>x</b>"}}};
    const std::string report =
        "🤖 **[Tavrion AI - Verdetto Critico su shop.example]**\n=====\nConclusione SOC "
        "Direzionale: MONITORARE";
    const AllowlistEntry entry{.match = "shop.example", .kind = AllowlistKind::domain};

    // The window's sink and the headless one get the same calls; what
    // tavrion_scan would print is the headless outcome's object.
    ScanOutcome headless = started_scan(ScanOutcome{.url = "http://shop.example/a"},
                                        OSINTIntelligenceDB(Json::object()));
    const ScanSink recorder = recording_sink(headless, [](const std::string&) {});
    for (const ScanSink* sink : std::initializer_list<const ScanSink*>{&scan, &recorder}) {
        // The facts go in first and finish_scan last, because it ends the scan; the export holds
        // what was known by then.
        sink->connected_to("192.0.2.7");
        sink->site_allowlisted(SiteAllowance{entry, false});
        sink->redirect_chain(hops);
        sink->finish_scan(15, findings, report);
    }
    ASSERT_TRUE(export_button.isEnabled());

    {
        SCOPED_TRACE("JSON");
        // The ending of the chosen file picks the format: this one gives JSON although the name
        // the window suggested ends in .pdf.
        export_path = QString::fromStdString((data.path() / "scan.json").string());
        QTest::mouseClick(&export_button, Qt::LeftButton);
        Json exported = Json::parse(storage::testing::read_bytes(data.path() / "scan.json"));
        Json expected = outcome_json(headless);
        // Only the start time differs, by the moment between the two starts.
        const auto started_at =
            text::parse_utc_timestamp(exported["scanned_at"].get<std::string>());
        const auto expected_at =
            text::parse_utc_timestamp(expected["scanned_at"].get<std::string>());
        ASSERT_TRUE(started_at && expected_at);
        // The two scans were started one after the other, so up to 5 seconds between their stamps
        // are accepted. Then both stamps are removed and the rest must match exactly.
        EXPECT_LE(std::chrono::abs(*started_at - *expected_at), std::chrono::seconds(5));
        exported.erase("scanned_at");
        expected.erase("scanned_at");
        EXPECT_EQ(exported, expected);
        // Checked against its value as well, since two objects that both lacked the address would
        // still be equal.
        EXPECT_EQ(exported["address"], "192.0.2.7");
        EXPECT_EQ(exported["verdict"], expected["verdict"]);
        // The first export has asked for a name once. The name is made of the scanned host, eight
        // digits, six digits and the .pdf ending; the path of the address is not part of it.
        ASSERT_EQ(suggested_names.size(), 1u);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^tavrion-shop\\.example-\\d{8}-\\d{6}\\.pdf$"))
                .match(suggested_names[0])
                .hasMatch())
            << suggested_names[0].toStdString();
    }
    {
        SCOPED_TRACE("HTML");
        export_path = QString::fromStdString((data.path() / "scan.html").string());
        QTest::mouseClick(&export_button, Qt::LeftButton);
        // The page is read back with a parser and sorted by tag, so the checks are about what a
        // reader finds in it and do not depend on how the markup is laid out.
        const text::HtmlDocument page(storage::testing::read_bytes(data.path() / "scan.html"));
        std::vector<std::string> cells;
        std::vector<std::string> headings;
        std::vector<std::string> summary;
        std::vector<std::string> titles;
        std::string log_appendix;
        page.for_each_element([&](const text::HtmlElement& element) {
            if (element.tag() == "td") {
                cells.push_back(element.text());
            } else if (element.tag() == "p") {
                summary.push_back(element.text());
            } else if (element.tag() == "h1") {
                titles.push_back(element.text());
            } else if (element.tag() == "h2") {
                headings.push_back(element.text());
            } else if (element.tag() == "pre") {
                log_appendix = element.text();
            }
        });
        EXPECT_THAT(headings, ElementsAre("Rilevamenti", "Catena dei redirect",
                                          "Tavrion AI: Verdetto Critico e Threat Intelligence",
                                          "Appendice: Log di Rilevamento"));
        // Heaviest first; the site's markup stays text.
        EXPECT_THAT(cells, ::testing::IsSupersetOf({std::string("Cross-Origin Redirect Anomalo"),
                                                    std::string("Host finale: <b>x</b>"),
                                                    std::string("https://other.example/"),
                                                    std::string("192.0.2.8")}));
        // This finding was sent second, but -45 weighs more than -40, so its name fills the first
        // cell.
        EXPECT_EQ(cells[0], "Cross-Origin Redirect Anomalo");
        // The report rendered as the window renders it, its title a heading.
        EXPECT_THAT(titles, ElementsAre("Tavrion Enterprise Scanner Pro - Rapporto di analisi",
                                        "🤖 [Tavrion AI - Verdetto Critico su shop.example]"));
        // The verdict the window showed: the allowlist's, not the score's.
        ASSERT_GE(summary.size(), 3u);
        // The first three paragraphs give address, score and verdict. A score of 15 alone would
        // read INAFFIDABILE / ISOLARE, so the third can only come from the allowance.
        EXPECT_THAT(std::vector(summary.begin(), summary.begin() + 3),
                    ElementsAre("URL: http://shop.example/a", "Risk Score: 15/100",
                                "Stato: CONSENTITO (allowlist)"));
        EXPECT_EQ(summary.back(), "Conclusione SOC Direzionale: MONITORARE");
        // The text the parser returns has its line breaks folded into single spaces, so the two
        // log lines, with a blank one between them in the pane, appear here joined.
        EXPECT_EQ(log_appendix,
                  "> [SISTEMA] Avvio routine di analisi per: http://shop.example/a > "
                  "[RESULT] Sito nell'allowlist: verdetto CONSENTITO per decisione "
                  "dell'amministratore.");
    }
    {
        SCOPED_TRACE("PDF");
        export_path = QString::fromStdString((data.path() / "scan.pdf").string());
        QTest::mouseClick(&export_button, Qt::LeftButton);
        const std::string pdf = storage::testing::read_bytes(data.path() / "scan.pdf");
        EXPECT_TRUE(pdf.starts_with("%PDF-1."));
        // Counts the page objects in the raw file. The character after the word must not be an s,
        // or the node that holds the page tree would be counted as a page too.
        const std::regex page_object(R"(/Type\s*/Page[^s])");
        const auto pages = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page_object),
                                         std::sregex_iterator());
        EXPECT_GE(pages, 1);
        EXPECT_LE(pages, 3);
    }
    // None of the three exports raised a message box; success is told in the status line alone.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(status_line().text().startsWith(QStringLiteral("Rapporto esportato in ")));

    // A new scan has nothing to export until it finished.
    start(QStringLiteral("next.example"));
    // The start disables the button at once, so the result of the last scan cannot be saved while
    // the window already names another address.
    EXPECT_FALSE(export_button.isEnabled());
}

TEST_F(ScannerWindowTest, CopyReportPutsTheWholeReportOnTheClipboard) {
    start(QStringLiteral("example.com"));
    scan.finish_scan(100, {}, "riga 1\nriga 2");
    QTest::mouseClick(&child<QPushButton>("copy_report_btn"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("riga 1\nriga 2"));
}

// The report is written line by line in Markdown: the pane shows its title
// as a heading, its bold runs in bold and its factors as a list, every line
// on its own, and the closing rule apart from the last factor. An address
// quoted in a report shows as written, never as a link or markup.
TEST_F(ScannerWindowTest, TheReportIsRenderedAsMarkdownLineByLine) {
    // A real report and not a sample text, so the test also notices when the generator writes
    // Markdown that the pane shows differently.
    const std::string report = LocalAIExpertSystem(20,
                                                   {{std::string(kFindingInsecureProtocol), "-40"},
                                                    {std::string(kFindingLookalike), "-40"}},
                                                   "shop.example", true, false)
                                   .generate_report();
    start(QStringLiteral("shop.example"));
    scan.finish_scan(20, {}, report);

    std::vector<QTextBlock> blocks;
    // Each line of the report should be a text block of its own, so the checks go through the
    // document block by block.
    for (QTextBlock block = report_pane().document()->begin(); block.isValid();
         block = block.next()) {
        blocks.push_back(block);
    }
    // Makes sure that front and back below have something to return and that the lines were not
    // run together into a few paragraphs.
    ASSERT_GE(blocks.size(), 6U);
    EXPECT_EQ(blocks.front().blockFormat().headingLevel(), 1);
    EXPECT_EQ(blocks.front().text(),
              QStringLiteral("\U0001F916 [Tavrion AI - Verdetto Critico su shop.example]"));
    EXPECT_EQ(blocks.back().text(), QStringLiteral("Conclusione SOC Direzionale: ISOLARE"));
    std::vector<QString> factors;
    bool rule = false;
    bool bold_alarm = false;
    for (const QTextBlock& block : blocks) {
        SCOPED_TRACE(block.text().toStdString());
        // Marks left in the text would mean that the pane shows the Markdown source and not its
        // rendering.
        EXPECT_FALSE(block.text().contains(QStringLiteral("**")));
        EXPECT_FALSE(block.text().contains(QStringLiteral("===")));
        if (block.textList() != nullptr) {
            factors.push_back(block.text());
        }
        // Qt keeps a horizontal rule as a property of a block and not as characters, so it has to
        // be looked for in the format.
        rule =
            rule || block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        // A fragment is a run of text in one character format. The alarm's words and the bold
        // weight must be found in the same fragment, or some other bold text could satisfy the
        // check.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            bold_alarm = bold_alarm ||
                         (fragment.fragment().text().contains(QStringLiteral("ALLARME GENERALE")) &&
                          fragment.fragment().charFormat().fontWeight() == QFont::Bold);
        }
    }
    EXPECT_TRUE(rule);
    EXPECT_TRUE(bold_alarm);
    // The two findings given to the generator make two list items; the closing rule and the
    // conclusion are not drawn into the list.
    ASSERT_EQ(factors.size(), 2U);
    EXPECT_TRUE(factors[0].contains(QStringLiteral("Assenza TLS")));
    EXPECT_TRUE(factors[1].startsWith(QStringLiteral("\u26D4 Dominio Sosia: Il nome del dominio")));
    // The general alarm's advice is a line of its own, not part of the alarm.
    EXPECT_TRUE(std::ranges::any_of(blocks, [](const QTextBlock& block) {
        return block.text().startsWith(QStringLiteral("Consiglio dell'IA: Troncare"));
    }));
    // Copied, the report is the text as written.
    QTest::mouseClick(&child<QPushButton>("copy_report_btn"), Qt::LeftButton);
    // The clipboard gets the Markdown source, marks included, and not the plain text of the pane.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(report));

    // The address combines a Markdown link, an HTML tag and code marks. The report on an
    // unreachable site quotes it, so any of them could take effect if it were rendered unescaped.
    start(QStringLiteral("http://x.example/[a](http://y.example/)<b>z</b>`c`"));
    scan.report_unreachable("Il target 'http://x.example/[a](http://y.example/)<b>z</b>`c`' ...");
    EXPECT_EQ(report_pane().toPlainText(),
              QStringLiteral("Il target 'http://x.example/[a](http://y.example/)<b>z</b>`c`' ..."));
    const QTextBlock only = report_pane().document()->begin();
    // The text alone could match and still be formatted, so each run is checked as well: no link
    // and no bold.
    for (auto fragment = only.begin(); !fragment.atEnd(); ++fragment) {
        EXPECT_FALSE(fragment.fragment().charFormat().isAnchor());
        EXPECT_EQ(fragment.fragment().charFormat().fontWeight(), QFont::Normal);
    }
}

TEST_F(ScannerWindowTest, UnreachableTargetEndsTheScanWithoutAScore) {
    start(QStringLiteral("nowhere.invalid"));
    scan.set_progress(5);
    scan.report_unreachable("⚠️ SITO IRRAGGIUNGIBILE\n\nIl target 'nowhere.invalid' ...");

    EXPECT_FALSE(app->scan_running());
    EXPECT_TRUE(scan_button().isEnabled());
    // The progress goes back from 5 to 0, because a bar left partly filled would look like a scan
    // still at work.
    EXPECT_EQ(progress().value(), 0);
    // No score was worked out, so the placeholder set at the start stays; only the verdict is
    // replaced.
    EXPECT_EQ(score_label().text(), QStringLiteral("Risk Score: Computazione..."));
    EXPECT_EQ(verdict_label().text(), QStringLiteral("VERDETTO: IRRAGGIUNGIBILE"));
    EXPECT_EQ(text_colour(verdict_label()), QStringLiteral("#F38BA8"));
    EXPECT_EQ(findings_table().topLevelItemCount(), 0);
    // Rendered as Markdown: the blank line parts two paragraphs.
    EXPECT_EQ(report_pane().toPlainText(),
              QStringLiteral("⚠️ SITO IRRAGGIUNGIBILE\nIl target 'nowhere.invalid' ..."));

    // The start goes through only if the unreachable ending has freed the window completely.
    start(QStringLiteral("again.example"));
    EXPECT_THAT(scanned_urls, ElementsAre("nowhere.invalid", "again.example"));
}

TEST_F(ScannerWindowTest, ScanEndingWithoutResultFreesTheButton) {
    start(QStringLiteral("example.com"));
    scan.log("[WARN] Analisi interrotta da un errore interno: boom");
    // Ends a scan that broke off with neither score nor report. What matters is that the window is
    // free again, which the second start proves.
    scan.end_without_result();

    EXPECT_FALSE(app->scan_running());
    EXPECT_TRUE(scan_button().isEnabled());
    start(QStringLiteral("example.com"));
    EXPECT_EQ(scanned_urls.size(), 2U);
}

TEST_F(ScannerWindowTest, LogPrefixesEachMessageAndKeepsItsLineBreaks) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // A line break at the start or the end of a message is layout and is kept; one in the middle
    // is escaped. The break that log adds itself comes on top, so a message ending in one leaves a
    // blank line, and an empty message shows the bare prefix.
    const std::vector<Case> cases{
        {"[OK] Protocollo HTTPS.", "> [OK] Protocollo HTTPS.\n"},
        {"\n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---",
         "> \n--- 2. ANALISI DOMINIO / DNS / OSINT STRETC ---\n"},
        {"--- 1. ANALISI URL STRETC ---\n", "> --- 1. ANALISI URL STRETC ---\n\n"},
        {"", "> \n"},
        // A line break inside a message comes from outside text: it would
        // start a forged line.
        {"riga\ninterna", "> riga\\x0ainterna\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        // The pane is emptied before each case, so the comparison is with the output of this one
        // message.
        log_pane().clear();
        app->log(row.message);
        EXPECT_EQ(log_pane().toPlainText(), QString::fromUtf8(row.shown));
    }

    log_pane().clear();
    app->log("[SISTEMA] uno\n");
    app->log("[OK] due");
    EXPECT_EQ(log_pane().toPlainText(), QStringLiteral("> [SISTEMA] uno\n\n> [OK] due\n"));
}

TEST_F(ScannerWindowTest, LogFollowsItsEndAndKeepsTheUserSelection) {
    app->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    app->log("[OK] prima riga");
    // Selects the one line there is. The 200 lines that follow must neither drop this selection
    // nor stretch it over themselves, as writing through the user's own cursor would.
    log_pane().selectAll();
    for (int line = 0; line < 200; ++line) {
        app->log("[INFO] riga " + std::to_string(line));
    }
    QScrollBar& bar = *log_pane().verticalScrollBar();
    // Makes sure that the lines overflow the pane; otherwise the value would equal the maximum at
    // 0 and the next check would say nothing.
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
    // A selected line break reads as the paragraph separator U+2029.
    EXPECT_EQ(log_pane().textCursor().selectedText(), QStringLiteral("> [OK] prima riga\u2029"));
}

TEST_F(ScannerWindowTest, ReloadReplacesBothDocumentsAndConfirms) {
    const auto paths = storage::data_paths_in(data.path());
    write_bytes(paths.settings_file, R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 7}})");
    write_bytes(paths.blacklist_file, R"(["evil.example", {"pattern": "bad"}])");
    // The window opened on an empty folder, so both documents can only have come in through this
    // reload.
    app->reload_config();
    EXPECT_EQ(*app->configuration().settings(),
              Json::parse(R"({"AI_SCORE_PENALTIES": {"NO_HTTPS": 7}})"));
    EXPECT_EQ(*app->configuration().blacklist(),
              Json::parse(R"(["evil.example", {"pattern": "bad"}])"));

    // Documents of the wrong kind, damaged or missing count as empty, and the
    // box is shown all the same.
    write_bytes(paths.settings_file, "[1, 2]");
    write_bytes(paths.blacklist_file, "{\"not\": \"a list\"}");
    app->reload_config();
    EXPECT_EQ(*app->configuration().settings(), Json::object());
    EXPECT_EQ(*app->configuration().blacklist(), Json::array());

    // The third reload meets a missing blacklist and settings that do not parse. Both must again
    // come out empty, and the values read earlier must not be kept.
    std::filesystem::remove(paths.blacklist_file);
    write_bytes(paths.settings_file, "{ damaged");
    app->reload_config();
    EXPECT_EQ(*app->configuration().settings(), Json::object());
    EXPECT_EQ(*app->configuration().blacklist(), Json::array());

    // Three reloads give three boxes of the same kind and text, whatever the documents held.
    ASSERT_EQ(messages.size(), 3U);
    for (const window_support::Message& message : messages) {
        EXPECT_EQ(message.kind, window_support::MessageKind::information);
        EXPECT_EQ(message.title, QStringLiteral("Configurazione"));
        EXPECT_EQ(message.text,
                  QStringLiteral("Configurazione rigenerata con successo e Blacklist aggiornata."));
    }
}

// The button is locked during a scan, so that the documents a running scan
// reads stay those it started with; a reload that still happens (the
// operation itself) lets the scan finish.
TEST_F(ScannerWindowTest, ReloadDuringAScanLetsTheScanFinish) {
    start(QStringLiteral("example.com"));
    // Qt drops a click on a disabled button, so no reload happens and no box is recorded.
    QTest::mouseClick(&child<QPushButton>("reload_btn"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    // Calls the operation directly, past the locked button. It confirms as usual and must leave
    // the running scan and its sink alone.
    app->reload_config();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(app->scan_running());

    scan.finish_scan(90, {}, "Rapporto");
    EXPECT_EQ(verdict_label().text(), QStringLiteral("Stato: AFFIDABILE"));
}

TEST_F(ScannerWindowTest, DocumentsAreReadAtStart) {
    const auto paths = storage::data_paths_in(data.path());
    write_bytes(paths.settings_file, R"({"CACHE_DURATION": 0})");
    write_bytes(paths.blacklist_file, R"(["a.example"])");
    // The fixture's first window read the folder while it was empty. This one finds the documents
    // at start, without a call to reload_config.
    open_window();
    EXPECT_EQ(*app->configuration().settings(), Json::parse(R"({"CACHE_DURATION": 0})"));
    EXPECT_EQ(*app->configuration().blacklist(), Json::parse(R"(["a.example"])"));
}

// A worker floods the hand-off; every line shows, in order, and the result
// comes after the last of them.
TEST_F(ScannerWindowTest, WorkerCallsArriveInOrderWithTheEndingLast) {
    constexpr int kLines = 5000;
    ScanRunner flood = [](const std::string&, const ScanSink& sink, const StopFlag&) {
        // The sink is captured by value, so the thread has its own copy after the runner has
        // returned. The thread is detached; the test learns of its end when finish_scan reaches
        // the window.
        std::thread([sink] {
            for (int line = 0; line < kLines; ++line) {
                sink.log("[INFO] riga " + std::to_string(line));
                // The remainder by 101 keeps the progress between 0 and 100, whatever the line
                // number.
                sink.set_progress(line % 101);
            }
            sink.set_status("Analisi completata. IA in stesura del rapporto direzionale...");
            sink.finish_scan(85, {{"No Security Headers", "-10"}}, "Rapporto finale");
        }).detach();
    };
    ScannerAppOptions options;
    options.sync_feeds = false;
    options.run_scan = flood;
    // Built here and not through open_window, because this window needs the flooding runner in
    // place of the recording one.
    app = std::make_unique<TavrionScannerApp>(storage::data_paths_in(data.path()),
                                              std::move(options));
    start(QStringLiteral("example.com"));
    // The worker's calls are shown only while the window's thread processes events, so the test
    // keeps processing until the ending has arrived.
    ASSERT_TRUE(process_events_until([this] { return !app->scan_running(); }));

    QString expected;
    // The expected text is built line by line and compared as a whole, so a line lost, doubled or
    // out of order fails the test, and so does a result line that is not the last.
    for (int line = 0; line < kLines; ++line) {
        expected += QStringLiteral("> [INFO] riga %1\n").arg(line);
    }
    expected +=
        QStringLiteral("> [RESULT] Profilo di rischio trascurabile. Accesso consentito dall'IA.\n");
    EXPECT_EQ(log_pane().toPlainText(), expected);
    // The last line is 4999, and 4999 % 101 is 50 (49 * 101 = 4949), so the bar must stand at 50:
    // the last value sent wins, and finishing does not change it.
    EXPECT_EQ(progress().value(), (kLines - 1) % 101);
    // The status set last is the window's own, once the report is shown.
    EXPECT_EQ(status_line().text(), QStringLiteral("Analisi completata. Rapporto pronto."));
    EXPECT_EQ(report_pane().toPlainText(), QStringLiteral("Rapporto finale"));
}

}  // namespace
}  // namespace tavrion::scanner::window
