// The scanner window's e-mail flow offscreen: a message opened by the dialog
// or dropped onto the window, its links scanned one after another through an
// injected runner, and any link shown again.
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>

#include "scanner/window/tavrion_scanner_app.h"
#include "scanner/window/tests/window_test_support.h"
#include "storage/data_folder.h"
#include "storage/testing/temporary_folder.h"

namespace tavrion::scanner::window {
namespace {

using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using test_support::text_colour;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// TAVRION_MAIL_CORPUS is a macro expected from the build; it names the folder that holds the
// sample messages.
QString corpus_message(const char* name) {
    return QString::fromStdString((std::filesystem::path(TAVRION_MAIL_CORPUS) / name).string());
}

// A window whose typed scans and link scans are recorded and not run. A test opens a message and
// then ends its links through sinks, in order: the window starts a link only when the one before
// has ended, so sinks[1] does not exist until sinks[0] has been given an ending call.
class MailWindowTest : public ::testing::Test {
  protected:
    MailWindowTest() {
        ScannerAppOptions options;
        options.sync_feeds = false;
        options.run_scan = [this](const std::string& url, const ScanSink&, const StopFlag&) {
            typed_scans.push_back(url);
        };
        // Called once for each link when its turn comes. The sink is kept, so the link counts as
        // running until the test ends it.
        options.run_link_scan = [this](const ScanTarget& target, const ScanSink& sink) {
            targets.push_back(target.url + " | " + target.link_text);
            sinks.push_back(sink);
        };
        options.present_message = [this](QWidget*, const window_support::Message& message) {
            messages.push_back(message);
        };
        // chosen_file is read at the moment of the click, so it has to be set before the button is
        // pressed, as open_by_dialog does.
        options.choose_mail_file = [this](QWidget*) { return chosen_file; };
        app = std::make_unique<TavrionScannerApp>(storage::data_paths_in(data.path()),
                                                  std::move(options));
    }

    template <typename Widget>
    Widget& child(const char* name) {
        return test_support::named_child<Widget>(app->window(), name);
    }

    QTreeWidget& links() { return child<QTreeWidget>("mail_links"); }

    // The state column of every row, in the order of the list, so one comparison covers the whole
    // queue.
    std::vector<std::string> states() {
        std::vector<std::string> shown;
        for (int row = 0; row < links().topLevelItemCount(); ++row) {
            shown.push_back(links().topLevelItem(row)->text(1).toStdString());
        }
        return shown;
    }

    // Put in upper case to match the way the colours are written in the tests.
    QString state_colour(int row) {
        return links().topLevelItem(row)->foreground(1).color().name(QColor::HexRgb).toUpper();
    }

    void open_by_dialog(const QString& path) {
        chosen_file = path;
        QTest::mouseClick(&child<QPushButton>("open_mail_btn"), Qt::LeftButton);
    }

    // Drags `path` over the window and drops it; true when the window took it.
    bool drop(const QString& path) {
        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(path)});
        // Both events are sent by hand, so the rule that a refused drag is never dropped has to be
        // kept here: without an accepted enter event the function stops.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&app->window(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(&app->window(), &dropped);
        return dropped.isAccepted();
    }

    // Declared before app and therefore destroyed after it: the folder and the recorders, which
    // the callbacks reach through this, outlive the window.
    TemporaryFolder data;
    QString chosen_file;
    std::vector<std::string> typed_scans;
    std::vector<std::string> targets;
    std::vector<ScanSink> sinks;
    std::vector<window_support::Message> messages;
    std::unique_ptr<TavrionScannerApp> app;
};

TEST_F(MailWindowTest, LinksAreScannedOneAfterAnotherAndEachCanBeShownAgain) {
    EXPECT_FALSE(child<QGroupBox>("mail_frame").isVisibleTo(&app->window()));
    EXPECT_EQ(child<QPushButton>("open_mail_btn").text(), QStringLiteral("📧 Apri e-mail…"));
    open_by_dialog(corpus_message("tracking_redirect.eml"));

    EXPECT_TRUE(child<QGroupBox>("mail_frame").isVisibleTo(&app->window()));
    EXPECT_EQ(child<QLabel>("mail_header").text(),
              QStringLiteral("Oggetto: Il tuo pacco è in giacenza\n"
                             "Da: \"www.poste.it\" <comunicazioni@mailing-notifiche.example.com>"));
    EXPECT_THAT(child<QLabel>("mail_notes").text().toStdString(),
                HasSubstr("Il nome del mittente mostra il dominio www.poste.it"));
    // Opening the message has already started the first link; the other two wait for its end.
    EXPECT_THAT(states(), ElementsAre("in analisi", "in coda", "in coda"));
    // One link at a time, with the text the reader sees.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0],
              "https://click.mailing-notifiche.example.com/t/ab12?u=https%3A%2F%2Fwww.poste.it%2F"
              "spedizioni&c=99 | Segui la spedizione");
    EXPECT_TRUE(app->scan_running());
    EXPECT_FALSE(child<QPushButton>("scan_btn").isEnabled());

    ASSERT_EQ(sinks.size(), 1u);
    sinks[0].log("[SISTEMA] primo");
    // The ending call itself starts the next link, so the second target is there at once, without
    // processing events. A score of 90 is at least 80 and reads AFFIDABILE.
    sinks[0].finish_scan(90, {}, "rapporto uno");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], "http://poste-giacenze.example.net/pagamento | www.poste.it");
    EXPECT_THAT(states(), ElementsAre("AFFIDABILE 90/100", "in analisi", "in coda"));
    EXPECT_EQ(state_colour(0), QStringLiteral("#A6E3A1"));
    // The panes follow the running link.
    sinks[1].log("[CRITICAL] Link ingannevole");
    // The first link's line is gone from the pane: each link has a log of its own, and the pane
    // shows that of the running one.
    EXPECT_EQ(child<QPlainTextEdit>("log_text").toPlainText(),
              QStringLiteral("> [CRITICAL] Link ingannevole\n"));
    ASSERT_EQ(sinks.size(), 2u);
    // 40 lies below 50, so the row reads INAFFIDABILE / ISOLARE and turns red.
    sinks[1].finish_scan(40, {{"Link Ingannevole", "-50", {"Testo del link: www.poste.it"}}},
                         "rapporto due");
    ASSERT_EQ(sinks.size(), 3u);
    sinks[2].report_unreachable("irraggiungibile");

    EXPECT_THAT(states(), ElementsAre("AFFIDABILE 90/100", "INAFFIDABILE / ISOLARE 40/100",
                                      "IRRAGGIUNGIBILE"));
    EXPECT_EQ(state_colour(1), QStringLiteral("#F38BA8"));
    EXPECT_FALSE(app->scan_running());
    EXPECT_TRUE(child<QPushButton>("scan_btn").isEnabled());
    // The unreachable link is counted among the three, although it has no score.
    EXPECT_EQ(child<QLabel>("status_line").text(),
              QStringLiteral("Analisi dell'e-mail completata: 3 link analizzati."));

    // Selecting a link shows its own log, Findings and report again.
    links().setCurrentItem(links().topLevelItem(1));
    // The second line was added by the window when the link finished; it is kept with the link's
    // log and comes back with it.
    EXPECT_EQ(child<QPlainTextEdit>("log_text").toPlainText(),
              QStringLiteral("> [CRITICAL] Link ingannevole\n> [RESULT] Intervento consigliato. "
                             "Sito classificato maligno dall'IA Locale/OSINT.\n"));
    EXPECT_EQ(child<QLabel>("score_lbl").text(), QStringLiteral("Risk Score: 40/100"));
    EXPECT_EQ(text_colour(child<QLabel>("verdict_lbl")), QStringLiteral("#F38BA8"));
    QTreeWidget& findings = child<QTreeWidget>("details_tree");
    ASSERT_EQ(findings.topLevelItemCount(), 1);
    EXPECT_EQ(findings.topLevelItem(0)->text(0), QStringLiteral("Link Ingannevole"));
    EXPECT_EQ(child<QTextEdit>("ai_text").toPlainText(), QStringLiteral("rapporto due"));

    links().setCurrentItem(links().topLevelItem(2));
    EXPECT_EQ(child<QLabel>("verdict_lbl").text(), QStringLiteral("VERDETTO: IRRAGGIUNGIBILE"));
    EXPECT_EQ(child<QTextEdit>("ai_text").toPlainText(), QStringLiteral("irraggiungibile"));
}

TEST_F(MailWindowTest, APickedLinkStaysShownWhileTheNextRuns) {
    open_by_dialog(corpus_message("tracking_redirect.eml"));
    ASSERT_EQ(sinks.size(), 1u);
    sinks[0].log("uno");
    sinks[0].finish_scan(90, {}, "r1");
    // Picking a row stops the panes from following the running link. The line sent next belongs to
    // the second link and must not show in the first one's log.
    links().setCurrentItem(links().topLevelItem(0));
    sinks[1].log("due");
    EXPECT_EQ(child<QPlainTextEdit>("log_text").toPlainText(),
              QStringLiteral("> uno\n> [RESULT] Profilo di rischio trascurabile. Accesso "
                             "consentito dall'IA.\n"));
    EXPECT_EQ(child<QLabel>("score_lbl").text(), QStringLiteral("Risk Score: 90/100"));
}

// A link to a site the allowlist covers shows the allowlist's verdict in
// its row, its log and its panes, as a typed scan of that site does.
TEST_F(MailWindowTest, AnAllowlistedLinkSaysConsentito) {
    open_by_dialog(corpus_message("tracking_redirect.eml"));
    ASSERT_EQ(sinks.size(), 1u);
    // Sent before finish_scan, because the verdict is settled when the scan ends. Both links score
    // 60, so only this call can explain why their verdicts differ.
    sinks[0].site_allowlisted(SiteAllowance{
        AllowlistEntry{.match = "mailing-notifiche.example.com", .kind = AllowlistKind::domain},
        false});
    sinks[0].finish_scan(60, {}, "r1");
    ASSERT_EQ(sinks.size(), 2u);
    sinks[1].finish_scan(60, {}, "r2");

    EXPECT_THAT(states(),
                ElementsAre("CONSENTITO (allowlist) 60/100", "SOSPETTO 60/100", "in analisi"));
    links().setCurrentItem(links().topLevelItem(0));
    EXPECT_EQ(child<QLabel>("verdict_lbl").text(), QStringLiteral("Stato: CONSENTITO (allowlist)"));
    EXPECT_THAT(child<QPlainTextEdit>("log_text").toPlainText().toStdString(),
                HasSubstr("[RESULT] Sito nell'allowlist"));
    links().setCurrentItem(links().topLevelItem(1));
    EXPECT_EQ(child<QLabel>("verdict_lbl").text(), QStringLiteral("Stato: SOSPETTO"));
}

TEST_F(MailWindowTest, ADroppedMessageOpensAndAnythingElseIsRefused) {
    // This file lies beside the messages but ends in .links, and the window does not take it.
    EXPECT_FALSE(drop(corpus_message("tracking_redirect.links")));
    EXPECT_TRUE(targets.empty());

    EXPECT_TRUE(drop(corpus_message("forwarded_message.eml")));
    EXPECT_THAT(states(), ElementsAre("in analisi", "in coda", "in coda"));
    // While its links run, another message and a typed scan wait.
    EXPECT_TRUE(drop(corpus_message("base_href.eml")));
    child<QLineEdit>("url_entry").setText(QStringLiteral("https://a.example.com/"));
    QTest::mouseClick(&child<QPushButton>("scan_btn"), Qt::LeftButton);
    EXPECT_EQ(links().topLevelItemCount(), 3);
    // The dropped message was accepted by the window but started no link of its own: the only
    // target is still the first link of the message already open.
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_TRUE(typed_scans.empty());

    const std::filesystem::path not_mail = data.path() / "nota.eml";
    write_bytes(not_mail, "solo testo\n");
    // Each ending starts exactly one more link, so before link 2 is ended there must be 3 sinks.
    for (std::size_t link = 0; link < 3; ++link) {
        ASSERT_EQ(sinks.size(), link + 1);
        sinks[link].end_without_result();
    }
    // The rows are still those of the first message: the one dropped meanwhile was not queued to
    // open after it.
    EXPECT_THAT(states(), ElementsAre("interrotta", "interrotta", "interrotta"));
    // The name ends in .eml, so the drop is taken; that the content is no message comes out only
    // on opening, and is told in a message box.
    EXPECT_TRUE(drop(QString::fromStdString(not_mail.string())));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Errore E-mail"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Il file %1 non è un messaggio e-mail.")
                                    .arg(QString::fromStdString(not_mail.string())));
}

TEST_F(MailWindowTest, ATypedScanClosesTheMessage) {
    open_by_dialog(corpus_message("link_only_in_plain_text.eml"));
    ASSERT_EQ(sinks.size(), 1u);
    sinks[0].finish_scan(90, {}, "r");
    // Both links have to end first, since a typed scan does not start while links are running.
    sinks[1].finish_scan(90, {}, "r");
    child<QLineEdit>("url_entry").setText(QStringLiteral("https://a.example.com/"));
    QTest::mouseClick(&child<QPushButton>("scan_btn"), Qt::LeftButton);
    EXPECT_THAT(typed_scans, ElementsAre("https://a.example.com/"));
    // The typed scan replaces the message, so its frame is hidden again as it was before any
    // message was opened.
    EXPECT_FALSE(child<QGroupBox>("mail_frame").isVisibleTo(&app->window()));
}

}  // namespace
}  // namespace tavrion::scanner::window
