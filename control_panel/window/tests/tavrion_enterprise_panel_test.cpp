/*
 * Drives the control panel's window through its widgets and checks what it shows and what it
 * writes to the settings file, the blacklist file and the credential store. The fixture gives each
 * test temporary data and program folders and a store named after the test. A test usually writes
 * its documents, calls open(), types and clicks in widgets found by object name, then reads back
 * the files, the store and the recorded messages. A document rewritten after open() plays another
 * program at work while the panel runs. Without a private session bus the tests are skipped.
 */
#include "control_panel/window/tavrion_enterprise_panel.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "control_panel/testing/fake_key_store.h"
#include "control_panel/window/panel_style.h"
#include "storage/credential_store.h"
#include "storage/data_folder.h"
#include "storage/feed_sync_record.h"
#include "storage/testing/temporary_folder.h"
#include "window_support/testing/keyboard.h"

namespace tavrion::control_panel {
namespace {

using storage::CredentialStatus;
using storage::testing::read_bytes;
using storage::testing::TemporaryFolder;
using storage::testing::write_bytes;
using window_support::Message;
using window_support::MessageKind;

// Each name is the object name of a page and, after "nav_", of its button: "network" is opened by
// "nav_network".
constexpr std::array<const char*, 5> kPageIds{"dashboard", "api_gateway", "ai_scoring", "network",
                                              "blacklist"};

// Writes the number of its arguments, one line per start, beside itself.
constexpr const char* kStandInManager =
    "#!/bin/sh\nprintf '%s\\n' \"$#\" >> \"$(dirname \"$0\")/started\"\n";

// A copy of one message the panel raised, as UTF-8 strings, so that a test can compare the title
// and search the text.
struct ShownMessage {
    MessageKind kind;
    std::string title;
    std::string text;
};

// scripts/with-secret-service.sh marks its private bus; the real store is
// never used on a developer's own keyring.
bool in_private_keyring() {
    // Both are required: the script's mark alone does not show that there is a bus to talk to.
    return std::getenv("TAVRION_PRIVATE_KEYRING") != nullptr &&
           std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

// The fixture calls this while its members are being initialised; GoogleTest has set the current
// test by then.
std::string test_name() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The process's local time zone, for the life of this object.
class LocalTimeZone {
  public:
    explicit LocalTimeZone(const char* zone) {
        if (const char* current = std::getenv("TZ")) {
            // Copied, because the setenv() below may invalidate the text that getenv() returned.
            previous_ = current;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the earlier state and calls tzset() again, since the C library keeps the zone it
    // read last.
    ~LocalTimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // A copy would restore the zone a second time, perhaps while another object still relies on
    // its own.
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

  private:
    // Empty when TZ was not set at all. The destructor then unsets it, which is not the same as
    // setting it to an empty text.
    std::optional<std::string> previous_;
};

// GoogleTest builds a new fixture for each test, so the folders, the window and the messages start
// fresh. Entries in the credential store live outside the process, which is why they are cleared
// both before and after a test.
class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here returns from SetUp() and keeps the test body from running, but GoogleTest
        // still calls TearDown().
        if (!in_private_keyring()) {
            GTEST_SKIP() << "needs a session bus with the private Secret Service: run the tests "
                            "under scripts/with-secret-service.sh (scripts/test.sh does)";
        }
        // Removes what an earlier run may have left if it ended before its TearDown().
        clear_store();
        const auto manager = program_folder_ / "tavrion_manager";
        write_bytes(manager, kStandInManager);
        std::filesystem::permissions(manager, std::filesystem::perms::owner_all);
    }

    void TearDown() override {
        // The panel goes first, while the store and the window it was given still exist.
        panel_.reset();
        // Skipped tests get here too. Without this second check they would delete entries through
        // whatever bus the developer's session has.
        if (in_private_keyring()) {
            clear_store();
        }
    }

    // The results are ignored, because an entry that is not there is the usual case.
    void clear_store() const {
        for (const std::string_view key : kApiKeyNames) {
            store_.remove(key);
        }
    }

    // Without an argument the panel works on the real store of this test. A test that opens twice
    // must call panel_.reset() first: the new panel is built on root_ before the assignment
    // destroys the old one.
    void open(std::optional<KeyStoreAccess> key_store = std::nullopt) {
        PanelOptions options{paths_, program_folder_.path(),
                             key_store ? std::move(key_store) : access_to(store_),
                             [this](QWidget* owner, const Message& message) {
                                 // Messages are recorded instead of shown, so a click returns at
                                 // once and does not wait for somebody to close a box. Each must
                                 // name the main window as its owner.
                                 EXPECT_EQ(owner, &root_);
                                 messages_.push_back({message.kind, message.title.toStdString(),
                                                      message.text.toStdString()});
                             }};
        panel_ = std::make_unique<TavrionEnterprisePanel>(root_, std::move(options));
        root_.show();
    }

    // Finds widgets on hidden pages too, so a test can fill in a field without opening its page.
    // The check is an EXPECT because ASSERT macros cannot be used in a function that returns a
    // value; the failure prints the name that was looked for.
    template <typename Widget>
    Widget* find(const char* name) const {
        auto* widget = root_.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The click is delivered directly to the button, so its handler has run when this returns and
    // a test can check the result on the next line.
    void click(const char* button) const {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }

    // A field is named after its setting, with a dot for a nested one:
    // "AI_SCORE_PENALTIES.NO_HTTPS" is the member NO_HTTPS inside AI_SCORE_PENALTIES.
    QLineEdit* field(const char* key) const { return find<QLineEdit>(key); }
    QListWidget* list() const { return find<QListWidget>("blacklist_listbox"); }
    QLineEdit* entry() const { return find<QLineEdit>("blacklist_entry"); }

    QString shown_page() const {
        return find<QStackedWidget>("main_content")->currentWidget()->objectName();
    }

    // The rows as the user reads them, from top to bottom; a pattern entry appears as its JSON
    // text.
    std::vector<std::string> listed() const {
        std::vector<std::string> rows;
        for (int row = 0; row < list()->count(); ++row) {
            rows.push_back(list()->item(row)->text().toStdString());
        }
        return rows;
    }

    // Replaces whatever the field held. The text is passed on untrimmed, so tests can check how
    // the panel treats blanks around it.
    void add(const char* typed) const {
        entry()->setText(QString::fromUtf8(typed));
        click("add_button");
    }

    // Parses the file again on each call, so a test sees what is on disk and not what the panel
    // holds in memory.
    storage::Json settings() const {
        return storage::Json::parse(read_bytes(paths_.settings_file));
    }
    storage::Json blacklist() const {
        return storage::Json::parse(read_bytes(paths_.blacklist_file));
    }

    // The argument counts the stand-in manager recorded, once it has
    // recorded `starts` of them (or after a generous time).
    std::vector<std::string> manager_starts(std::size_t starts) const {
        const auto record = program_folder_ / "started";
        // After 30 seconds the lines found so far are returned, so a manager that never ran shows
        // up as a mismatch in the caller's comparison and does not hang the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> lines;
        while (std::chrono::steady_clock::now() < deadline) {
            // Each round reads the whole file again; without clearing, the lines of earlier rounds
            // would be counted twice. A file that does not exist yet gives no lines.
            lines.clear();
            std::ifstream stream(record);
            for (std::string line; std::getline(stream, line);) {
                lines.push_back(line);
            }
            if (lines.size() >= starts) {
                break;
            }
            // Unlike a plain sleep, this keeps the event loop running for the panel in the
            // meantime.
            QTest::qWait(50);
        }
        return lines;
    }

    // With the test's name in it, the entries of one test stay apart from those of another.
    storage::CredentialStore store_{"Tavrion-panel-tests." + test_name()};
    TemporaryFolder data_folder_;
    TemporaryFolder program_folder_;
    // Must stay below data_folder_, since members are initialised in the order of their
    // declaration.
    storage::DataPaths paths_ = storage::data_paths_in(data_folder_.path());
    std::vector<ShownMessage> messages_;
    QMainWindow root_;
    // Declared last so that it is destroyed first: the panel is built on root_, and its message
    // callback writes to messages_.
    std::unique_ptr<TavrionEnterprisePanel> panel_;
};

// With an empty data folder, opening alone writes both documents, an empty object and an empty
// list. The fields stay empty and show their defaults as placeholders, so a default is not
// mistaken for a stored value.
TEST_F(PanelTest, FirstStartCreatesBothDocumentsAndShowsEmptyFields) {
    open();
    EXPECT_EQ(read_bytes(paths_.settings_file), "{}");
    EXPECT_EQ(read_bytes(paths_.blacklist_file), "[]");
    EXPECT_EQ(root_.windowTitle(), QStringLiteral("Tavrion - Enterprise Management Suite"));
    EXPECT_EQ(shown_page(), QStringLiteral("dashboard"));
    EXPECT_EQ(find<QLabel>("blacklist_count")->text(), QStringLiteral("0"));
    for (const char* key : {"GOOGLE_AI_KEY", "URLHAUS_AUTH_KEY", "ABUSEIPDB_API",
                            "AI_SCORE_PENALTIES.NO_HTTPS", "CONTENT_PROXY_BASE"}) {
        EXPECT_EQ(field(key)->text(), QString()) << key;
    }
    EXPECT_EQ(find<QComboBox>("CACHE_DURATION")->currentText(), QString());
    EXPECT_TRUE(messages_.empty());

    // Each empty field shows the value the scanner uses for it.
    EXPECT_EQ(field("AI_SCORE_PENALTIES.NO_HTTPS")->placeholderText(), QStringLiteral("40"));
    EXPECT_EQ(field("EXTERNAL_TORRENT_BLOCKLIST_URL")->placeholderText(),
              QStringLiteral("https://blocklistproject.github.io/Lists/torrent.txt"));
    // An editable combo box keeps its placeholder in the line edit inside it.
    EXPECT_EQ(find<QComboBox>("CACHE_DURATION")->lineEdit()->placeholderText(),
              QStringLiteral("3600000"));
    // The content proxy is the one checked here that has no default to suggest.
    EXPECT_EQ(field("CONTENT_PROXY_BASE")->placeholderText(), QString());
    // No key and no feed copy: the dashboard claims nothing.
    EXPECT_EQ(find<QLabel>("ai_key_state")->text(), QStringLiteral("ASSENTE"));
    EXPECT_EQ(find<QLabel>("stored_keys")->text(), QStringLiteral("0 / 4"));
    EXPECT_EQ(find<QLabel>("feed_cache_state")->text(),
              QStringLiteral("Feed OSINT in cache: nessuna copia (lo scanner li scarica al suo "
                             "avvio)."));
    EXPECT_EQ(find<QLabel>("last_sync_state")->text(),
              QStringLiteral("Ultima sincronizzazione: mai eseguita"));
}

// Three of the four keys are stored and GOOGLE_SAFE_BROWSE_API is left out, hence "3 / 4". The
// state of the AI key is shown separately and depends on GOOGLE_AI_KEY.
TEST_F(PanelTest, TheDashboardCountsTheStoredKeys) {
    store_.write("GOOGLE_AI_KEY", "ai-key");
    store_.write("URLHAUS_AUTH_KEY", "uh-key");
    store_.write("VIRUSTOTAL_API", "vt-key");
    open();
    EXPECT_EQ(find<QLabel>("ai_key_state")->text(), QStringLiteral("PRESENTE"));
    EXPECT_EQ(find<QLabel>("stored_keys")->text(), QStringLiteral("3 / 4"));
}

// The scanner's last sync, from the record it left: in local time, with
// its counts and the feed that failed; a damaged record is unknown.
TEST_F(PanelTest, TheDashboardShowsTheLastSyncFromItsRecord) {
    using namespace std::chrono;
    using storage::FeedSyncResult;
    // A summer day, when Rome is two hours ahead of UTC.
    const sys_seconds ended = sys_days{year{2025} / 7 / 14} + 6h + 5min;
    const auto record = storage::feed_sync_record_in(paths_.folder);
    ASSERT_TRUE(storage::write_feed_sync_record(
                    record, {ended,
                             {{"malware URL (URLhaus)", FeedSyncResult::downloaded, 2'000},
                              {"<b>phishing</b>", FeedSyncResult::failed, 0}},
                             {1'999, 0, 45'678}})
                    .written);
    {
        // The zone is needed just while the panel turns the time into text; the block ends right
        // after, so later tests get their own zone back.
        const LocalTimeZone rome("Europe/Rome");
        open();
    }
    auto* line = find<QLabel>("last_sync_state");
    // 06:05 UTC becomes 08:05 in Rome. The numbers are the record's totals, not the counts of its
    // rows: 1'999 is shown as "1.999", although the URL feed's own row says 2'000. A total of zero
    // is still shown, and the one feed marked as failed is named at the end.
    EXPECT_EQ(line->text(), QString::fromUtf8("Ultima sincronizzazione: 14/07/2025 08:05, 1.999 "
                                              "URL malevoli · 0 domini phishing · 45.678 domini "
                                              "pirateria; feed non riuscito: <b>phishing</b>"));
    // A name from the file is shown as it is written, never as markup.
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    EXPECT_TRUE(line->isVisible());

    // Opened again on a record cut short; the first window's widgets go.
    panel_.reset();
    // Valid up to the point where it stops, as a file would be after an interrupted write.
    write_bytes(record, "{\"ended_at\": ");
    open();
    // Widgets released with deleteLater() stay children of root_ until this event is handled.
    // Without it, find() could return the label of the first window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QLabel>("last_sync_state")->text(),
              QString::fromUtf8("Ultima sincronizzazione: sconosciuta (last_feed_sync.json non è "
                                "un documento JSON valido)"));
}

// Compares the file byte for byte, so the order of the members, the indentation of four spaces and
// the missing final newline are all part of the check. An empty score is stored as an empty text
// and not as 0, an empty domain field as an empty list, and the API keys have no member at all.
TEST_F(PanelTest, ApplyWithEveryFieldEmptyWritesExactlyThisDocumentAndNoKeys) {
    open();
    // Leaves the dashboard first, so the last check of this test shows that applying leads back to
    // it.
    click("nav_blacklist");
    click("apply_button");
    EXPECT_EQ(read_bytes(paths_.settings_file),
              "{\n"
              "    \"ABUSEIPDB_API\": \"\",\n"
              "    \"URLHAUS_API\": \"\",\n"
              "    \"AI_SCORE_PENALTIES\": {\n"
              "        \"NO_HTTPS\": \"\",\n"
              "        \"LONG_URL\": \"\",\n"
              "        \"SHORTENER\": \"\",\n"
              "        \"MALICIOUS_DB\": \"\",\n"
              "        \"DECEPTIVE_LINK\": \"\",\n"
              "        \"LOOKALIKE\": \"\",\n"
              "        \"CREDENTIAL_FORM\": \"\",\n"
              "        \"BRAND_MISMATCH\": \"\"\n"
              "    },\n"
              "    \"PROTECTED_DOMAINS\": [],\n"
              "    \"CONTENT_PROXY_BASE\": \"\",\n"
              "    \"EXTERNAL_TORRENT_BLOCKLIST_URL\": \"\",\n"
              "    \"CACHE_DURATION\": \"\",\n"
              "    \"REQUEST_TIMEOUT\": \"\",\n"
              "    \"EXTERNAL_TORRENT_BLOCKLIST_TTL\": \"\"\n"
              "}");
    EXPECT_EQ(read_bytes(paths_.blacklist_file), "[]");
    // An empty key field must leave no entry behind, not an entry with an empty value.
    for (const std::string_view key : kApiKeyNames) {
        EXPECT_EQ(store_.read(key).status, CredentialStatus::not_found) << key;
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::information);
    EXPECT_EQ(messages_[0].title, "Deploy Completato");
    EXPECT_EQ(messages_[0].text,
              "L'intera suite Tavrion \xC3\xA8 stata aggiornata con le nuove regole aziendali in "
              "produzione.");
    EXPECT_EQ(shown_page(), QStringLiteral("dashboard"));
}

TEST_F(PanelTest, AKeyInTheDocumentIsShownMaskedAndMovesIntoTheStore) {
    // OTHER stands after the key, so it becomes the first member once the key has been taken out.
    write_bytes(paths_.settings_file, R"({"GOOGLE_SAFE_BROWSE_API": "legacy-key", "OTHER": 1})");
    open();
    QLineEdit* key = field("GOOGLE_SAFE_BROWSE_API");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(key->text(), QStringLiteral("legacy-key"));
    // text() returns the real key, while displayText() returns what is drawn on the screen.
    EXPECT_FALSE(key->displayText().contains(QStringLiteral("legacy")));
    for (const char* other : {"GOOGLE_AI_KEY", "VIRUSTOTAL_API", "URLHAUS_AUTH_KEY"}) {
        EXPECT_EQ(field(other)->echoMode(), QLineEdit::Password) << other;
    }

    click("apply_button");
    const auto stored = store_.read(storage::kGoogleSafeBrowseKey);
    EXPECT_EQ(stored.status, CredentialStatus::found) << stored.reason;
    EXPECT_EQ(stored.value, "legacy-key");
    EXPECT_FALSE(settings().contains("GOOGLE_SAFE_BROWSE_API"));
    EXPECT_EQ(settings().begin().key(), "OTHER");  // members the form does not show stay in place
    // Searches the raw file, so the key would also be found under another name.
    EXPECT_EQ(read_bytes(paths_.settings_file).find("legacy-key"), std::string::npos);
}

// With a key in both places the field shows "store-key". Once the field is emptied, applying
// deletes the store entry and takes "document-key" out of the document as well; if it stayed
// there, the next start would show it as the key.
TEST_F(PanelTest, TheStoreEntryWinsAndAnEmptiedKeyFieldDeletesIt) {
    ASSERT_TRUE(store_.write(storage::kUrlhausAuthKey, "store-key").done);
    write_bytes(paths_.settings_file, R"({"URLHAUS_AUTH_KEY": "document-key"})");
    open();
    EXPECT_EQ(field("URLHAUS_AUTH_KEY")->text(), QStringLiteral("store-key"));

    field("URLHAUS_AUTH_KEY")->clear();
    field("VIRUSTOTAL_API")->setText(QStringLiteral("0123"));
    click("apply_button");
    EXPECT_EQ(store_.read(storage::kUrlhausAuthKey).status, CredentialStatus::not_found);
    EXPECT_EQ(store_.read(storage::kVirusTotalKey).value, "0123");  // digits stay a text
    EXPECT_FALSE(settings().contains("URLHAUS_AUTH_KEY"));
    EXPECT_FALSE(settings().contains("VIRUSTOTAL_API"));
}

// Settings, blacklist and keys are saved separately: a failing store must not stop the other two,
// and a key that could not be stored must not end up in the settings file instead.
TEST_F(PanelTest, AnUnreachableStoreShowsAnErrorAndKeepsKeysOutOfTheDocument) {
    testing::FakeKeyStore unreachable;
    unreachable.reachable = false;
    open(unreachable.access());
    field("GOOGLE_AI_KEY")->setText(QStringLiteral("typed-secret"));
    field("ABUSEIPDB_API")->setText(QStringLiteral("https://api.abuseipdb.com/"));
    // Adding writes the blacklist right away, before anything is applied.
    add("written.example");
    click("apply_button");

    // One closing box says what was saved and what was not; the
    // confirmation that the whole suite was updated does not follow.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::error);
    EXPECT_EQ(messages_[0].title, "Deploy non completato");
    EXPECT_NE(messages_[0].text.find("non sono state salvate"), std::string::npos);
    // The reason given by the store is passed on to the user as part of the message.
    EXPECT_NE(messages_[0].text.find("no session bus"), std::string::npos);
    EXPECT_NE(messages_[0].text.find("Impostazioni salvate"), std::string::npos);
    EXPECT_NE(messages_[0].text.find("Blacklist salvata"), std::string::npos);
    for (const ShownMessage& message : messages_) {
        EXPECT_EQ(message.text.find("typed-secret"), std::string::npos);
    }
    EXPECT_EQ(read_bytes(paths_.settings_file).find("typed-secret"), std::string::npos);
    EXPECT_FALSE(settings().contains("GOOGLE_AI_KEY"));
    EXPECT_EQ(settings()["ABUSEIPDB_API"], "https://api.abuseipdb.com/");  // the rest is written
    EXPECT_EQ(blacklist(), storage::Json::parse(R"(["written.example"])"));
}

TEST_F(PanelTest, EachNavigationButtonShowsItsPageOnly) {
    open();
    for (const char* page : kPageIds) {
        SCOPED_TRACE(page);
        click(("nav_" + std::string(page)).c_str());
        EXPECT_EQ(shown_page(), QString::fromLatin1(page));
        // Checks all five pages after each click, so a page that stayed visible beside the chosen
        // one would be noticed.
        for (const char* other : kPageIds) {
            EXPECT_EQ(find<QWidget>(other)->isVisible(), std::string_view(other) == page) << other;
        }
    }
}

TEST_F(PanelTest, TheDashboardCountIsFixedAtStart) {
    write_bytes(paths_.blacklist_file, R"(["a.com", "b.com"])");
    open();
    // The document goes from two entries to three and back to two: c.com is added, then a.com, in
    // row 0, is removed.
    add("c.com");
    list()->setCurrentRow(0);
    click("remove_button");
    click("apply_button");
    EXPECT_EQ(blacklist().size(), 2u);
    EXPECT_EQ(find<QLabel>("blacklist_count")->text(), QStringLiteral("2"));
}

TEST_F(PanelTest, ComboBoxesOfferTheirChoicesAndStoreTypedTextsByTheTypingRule) {
    open();
    auto* timeout = find<QComboBox>("REQUEST_TIMEOUT");
    ASSERT_TRUE(timeout->isEditable());
    EXPECT_EQ(timeout->count(), 3);
    EXPECT_EQ(find<QComboBox>("CACHE_DURATION")->itemText(3), QStringLiteral("0"));
    EXPECT_EQ(find<QComboBox>("EXTERNAL_TORRENT_BLOCKLIST_TTL")->itemText(1),
              QStringLiteral("604800000"));

    // The page has to be open for the layout to give the combo box its real height, which is
    // compared below.
    click("nav_network");
    // Three pixels of padding above and below what the theme draws.
    QComboBox plain;
    // Styled like the combo box on the page, but without the extra padding. Measuring against it
    // keeps fixed pixel heights, which change with the font, out of the test.
    plain.setEditable(true);
    panel_style::style_combo_box(plain);
    plain.addItem(QStringLiteral("10000"));
    EXPECT_EQ(timeout->height(), plain.sizeHint().height() + 2 * 3);

    // Keys typed one by one here, a text set as a whole below and a choice picked from the list
    // after that: the three ways a value can get into a combo box.
    QTest::keyClicks(timeout->lineEdit(), QStringLiteral("1500"));
    find<QComboBox>("CACHE_DURATION")->lineEdit()->setText(QStringLiteral("1h"));
    auto* ttl = find<QComboBox>("EXTERNAL_TORRENT_BLOCKLIST_TTL");
    ttl->setCurrentIndex(1);
    click("apply_button");
    // A text made of digits is stored as a JSON integer, so "1500" becomes 1500, while "1h" stays
    // a text.
    EXPECT_EQ(settings()["REQUEST_TIMEOUT"], 1500);
    EXPECT_TRUE(settings()["REQUEST_TIMEOUT"].is_number_integer());
    EXPECT_EQ(settings()["CACHE_DURATION"], "1h");
    EXPECT_EQ(settings()["EXTERNAL_TORRENT_BLOCKLIST_TTL"], 604800000);
    EXPECT_EQ(timeout->count(), 3);  // a typed value is not added to the choices
}

// The combo boxes completed a typed prefix of a choice: "5" in "Request
// Timeout (ms)" stored 5000, "7" in "Cache Duration (ms)" stored 7200000.
TEST_F(PanelTest, EveryComboBoxStoresWhatIsTypedNotTheChoiceItBegins) {
    struct Case {
        const char* key;
        const char* typed;
        storage::Json stored;
    };
    // Each text is the beginning of a longer number: "5" begins 5000 and "7" begins 7200000. The
    // expected values are JSON numbers, so a value stored as the text "5" would not match either.
    const std::vector<Case> cases{
        {"REQUEST_TIMEOUT", "5", 5},
        {"REQUEST_TIMEOUT", "100", 100},
        {"CACHE_DURATION", "7", 7},
        {"CACHE_DURATION", "86", 86},
        {"EXTERNAL_TORRENT_BLOCKLIST_TTL", "6", 6},
        {"EXTERNAL_TORRENT_BLOCKLIST_TTL", "8640", 8640},
    };
    open();
    click("nav_network");
    // The completer acts on keys typed into the focused field of the active
    // window, as the user types them.
    root_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root_));
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.key) + " " + row.typed);
        auto* combo_box = find<QComboBox>(row.key);
        // The panel stays open for all rows, so the field may still hold the text of the row
        // before.
        combo_box->lineEdit()->clear();
        combo_box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([combo_box] { return combo_box->lineEdit()->hasFocus(); }));
        QTest::keyClicks(combo_box->lineEdit(), QString::fromLatin1(row.typed));
        QTest::keyClick(combo_box->lineEdit(), Qt::Key_Tab);  // leaves the field
        EXPECT_EQ(combo_box->currentText(), QString::fromLatin1(row.typed));
        click("apply_button");
        EXPECT_EQ(settings()[row.key], row.stored);
    }
}

// The organisation's protected domains: a list in the document, one line of
// comma-separated names in the field.
TEST_F(PanelTest, ProtectedDomainsAreOneListField) {
    write_bytes(paths_.settings_file,
                R"({"PROTECTED_DOMAINS": ["azienda.it", "azienda.com"],
                    "AI_SCORE_PENALTIES": {"LOOKALIKE": 30}})");
    open();
    EXPECT_EQ(field("PROTECTED_DOMAINS")->text(), QStringLiteral("azienda.it, azienda.com"));
    EXPECT_EQ(field("AI_SCORE_PENALTIES.LOOKALIKE")->text(), QStringLiteral("30"));
    // Commas and semicolons both separate names, blanks around a name are dropped, and the gap
    // between two commas adds nothing. Three names are left: azienda.it, intranet.azienda.it and
    // b.eu.
    field("PROTECTED_DOMAINS")->setText(QStringLiteral(" azienda.it;intranet.azienda.it ,, b.eu "));
    click("apply_button");
    EXPECT_EQ(settings()["PROTECTED_DOMAINS"],
              storage::Json::parse(R"(["azienda.it", "intranet.azienda.it", "b.eu"])"));
    EXPECT_EQ(settings()["AI_SCORE_PENALTIES"]["LOOKALIKE"], 30);
}

TEST_F(PanelTest, DocumentValuesAreShownAsTextAndWrittenBackByTheTypingRule) {
    // One value of nearly every JSON kind. The text "40" comes back as the number 40 because it
    // consists of digits; 12.5, true, null and -5 come back as the texts "12.5", "true", "null"
    // and "-5".
    write_bytes(paths_.settings_file, R"({
        "KEEP": [1],
        "AI_SCORE_PENALTIES": {"NO_HTTPS": "40", "LONG_URL": 12.5, "SHORTENER": true,
                               "MALICIOUS_DB": null},
        "CACHE_DURATION": {"HOURS": 1},
        "REQUEST_TIMEOUT": -5,
        "CONTENT_PROXY_BASE": {"deep": {"x": 1}}})");
    open();
    EXPECT_EQ(field("AI_SCORE_PENALTIES.NO_HTTPS")->text(), QStringLiteral("40"));
    EXPECT_EQ(field("AI_SCORE_PENALTIES.LONG_URL")->text(), QStringLiteral("12.5"));
    EXPECT_EQ(field("AI_SCORE_PENALTIES.SHORTENER")->text(), QStringLiteral("true"));
    EXPECT_EQ(field("AI_SCORE_PENALTIES.MALICIOUS_DB")->text(), QStringLiteral("null"));
    // An object where a single value belongs has no text to show, so the field is empty, and
    // applying replaces the object with an empty text.
    EXPECT_EQ(find<QComboBox>("CACHE_DURATION")->currentText(), QString());  // flattened away
    EXPECT_EQ(find<QComboBox>("REQUEST_TIMEOUT")->currentText(), QStringLiteral("-5"));
    EXPECT_EQ(field("CONTENT_PROXY_BASE")->text(), QString());

    click("apply_button");
    const storage::Json written = settings();
    EXPECT_EQ(written.begin().key(), "KEEP");
    // A member without a field of its own keeps its value and its type, here a list.
    EXPECT_EQ(written["KEEP"], storage::Json::parse("[1]"));
    EXPECT_EQ(
        written["AI_SCORE_PENALTIES"],
        storage::Json::parse(
            R"({"NO_HTTPS": 40, "LONG_URL": "12.5", "SHORTENER": "true", "MALICIOUS_DB": "null",
                "DECEPTIVE_LINK": "", "LOOKALIKE": "", "CREDENTIAL_FORM": "",
                "BRAND_MISMATCH": ""})"));
    EXPECT_EQ(written["CACHE_DURATION"], "");
    EXPECT_EQ(written["REQUEST_TIMEOUT"], "-5");
}

// A field holding nothing but blanks counts as empty. The click then starts tavrion_manager and
// leaves the list, the file and the typed text alone.
TEST_F(PanelTest, AddWithABlankFieldStartsTheManagerWithoutArguments) {
    write_bytes(paths_.blacklist_file, R"(["a.com"])");
    open();
    add(" \t ");
    // The script records "$#", so "0" means one start without arguments. It runs as a separate
    // process, hence the wait.
    EXPECT_EQ(manager_starts(1), std::vector<std::string>{"0"});
    EXPECT_EQ(listed(), std::vector<std::string>{"a.com"});
    EXPECT_EQ(entry()->text(), QStringLiteral(" \t "));
    EXPECT_EQ(read_bytes(paths_.blacklist_file), R"(["a.com"])");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PanelTest, AManagerThatCannotStartShowsNothing) {
    // Undoes what SetUp() prepared, so the program folder has nothing to start.
    std::filesystem::remove(program_folder_ / "tavrion_manager");
    open();
    add("");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(read_bytes(paths_.blacklist_file), "[]");
}

TEST_F(PanelTest, AddOfAWebAddressListsAndWritesItsLowerCaseHost) {
    write_bytes(paths_.blacklist_file, R"(["a.com", {"pattern": "casino"}])");
    open();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.com", R"({"pattern": "casino"})"}));
    add("  HTTPS://WWW.Example.COM:8443/Login?next=1  ");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.com", R"({"pattern": "casino"})",
                                                  "www.example.com:8443"}));
    EXPECT_EQ(entry()->text(), QString());
    EXPECT_EQ(blacklist(),
              storage::Json::parse(R"(["a.com", {"pattern": "casino"}, "www.example.com:8443"])"));
}

TEST_F(PanelTest, DuplicatesAndEmptyHostsChangeNothing) {
    write_bytes(paths_.blacklist_file, R"(["a.com"])");
    open();
    const std::string before = read_bytes(paths_.blacklist_file);
    // The first two both come down to a.com, which is already listed; the third has no host at
    // all.
    for (const char* typed : {"A.com ", "http://a.com/x", "https://"}) {
        SCOPED_TRACE(typed);
        add(typed);
        EXPECT_EQ(entry()->text(), QString::fromUtf8(typed));  // the field keeps its text
        EXPECT_EQ(listed(), std::vector<std::string>{"a.com"});
        EXPECT_EQ(read_bytes(paths_.blacklist_file), before);
    }
    // Gives the test a start to wait for. Had one of the texts above started the manager as well,
    // the record would be expected to hold more than this single line.
    add("");  // the only start of the manager
    EXPECT_EQ(manager_starts(1), std::vector<std::string>{"0"});
    EXPECT_TRUE(messages_.empty());
}

// An entry only another program had written was refused without a word, and
// the list went on without it.
TEST_F(PanelTest, AnEntryAnotherProgramAddedIsListedAndTheRefusalExplained) {
    write_bytes(paths_.blacklist_file, R"(["a.com"])");
    open();
    // Written after open(), so the panel's list still has one row when the user adds the same
    // name.
    write_bytes(paths_.blacklist_file, R"(["a.com", "other.com"])");
    const std::string before = read_bytes(paths_.blacklist_file);
    // Adding reads the file again and finds other.com there. The list takes over the new row, and
    // a warning explains the refusal; a duplicate that was already listed, as in the test above,
    // gets no message.
    add("Other.com");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.com", "other.com"}));
    EXPECT_EQ(entry()->text(), QStringLiteral("Other.com"));
    EXPECT_EQ(read_bytes(paths_.blacklist_file), before);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].kind, MessageKind::warning);
    EXPECT_EQ(messages_[0].title, "Attenzione");
    EXPECT_NE(messages_[0].text.find("un altro programma"), std::string::npos);
}

TEST_F(PanelTest, RemoveNeedsASelection) {
    write_bytes(paths_.blacklist_file, R"(["a.com", "b.com"])");
    open();
    // No row is selected after opening, so this click must do nothing; the file is compared as raw
    // text to show that it was not even reformatted.
    click("remove_button");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.com", "b.com"}));
    EXPECT_EQ(read_bytes(paths_.blacklist_file), R"(["a.com", "b.com"])");
    EXPECT_TRUE(messages_.empty());

    list()->setCurrentRow(1);
    click("remove_button");
    EXPECT_EQ(listed(), std::vector<std::string>{"a.com"});
    EXPECT_EQ(blacklist(), storage::Json::parse(R"(["a.com"])"));
}

// The panel must apply each change to the document as it is on disk at that moment. Writing back
// the list it loaded at the start would lose first.com and second.com.
TEST_F(PanelTest, EntriesAnotherProgramAddsMeanwhileSurviveAddRemoveAndApply) {
    write_bytes(paths_.blacklist_file, R"(["a.com"])");
    open();
    write_bytes(paths_.blacklist_file, R"(["a.com", "first.com"])");
    add("b.com");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.com", "first.com", "b.com"}));

    write_bytes(paths_.blacklist_file, R"(["a.com", "first.com", "b.com", "second.com"])");
    // Row 0 is a.com. Its removal also brings second.com into the list, as the file is read again.
    list()->setCurrentRow(0);
    click("remove_button");
    EXPECT_EQ(listed(), (std::vector<std::string>{"first.com", "b.com", "second.com"}));

    // The panel's removal is on disk already; what the other program writes
    // afterwards, "a.com" again and one more, is the document apply keeps.
    write_bytes(paths_.blacklist_file,
                R"(["a.com", "first.com", "b.com", "second.com", "third.com"])");
    // Applying must not repeat the earlier removal: a.com was put back by the other program and
    // stays, and the list then shows the document as it is.
    click("apply_button");
    EXPECT_EQ(blacklist(), storage::Json::parse(
                               R"(["a.com", "first.com", "b.com", "second.com", "third.com"])"));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"a.com", "first.com", "b.com", "second.com", "third.com"}));
}

// Tab walks the panel as it is laid out: the sidebar from top to bottom
// ("Applica Tutto" at its foot), then the open page's fields in reading
// order.
TEST_F(PanelTest, TabFollowsTheLayout) {
    open();
    click("nav_network");
    // Keyboard focus moves between widgets only in the active window.
    root_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root_));
    // Eleven steps give twelve names: six widgets in the sidebar, five fields on the page, and
    // nav_dashboard again, which shows that the order closes into a ring and does not stray into
    // hidden pages.
    EXPECT_THAT(window_support::testing::tab_order(*find<QWidget>("nav_dashboard"), 11),
                ::testing::ElementsAre("nav_dashboard", "nav_api_gateway", "nav_ai_scoring",
                                       "nav_network", "nav_blacklist", "apply_button",
                                       "CONTENT_PROXY_BASE", "EXTERNAL_TORRENT_BLOCKLIST_URL",
                                       "CACHE_DURATION", "REQUEST_TIMEOUT",
                                       "EXTERNAL_TORRENT_BLOCKLIST_TTL", "nav_dashboard"));
    // Every widget on the way shows that it has the keyboard.
    EXPECT_THAT(window_support::testing::hidden_focus(*find<QWidget>("nav_dashboard"), 11),
                ::testing::IsEmpty());
}

}  // namespace
}  // namespace tavrion::control_panel
