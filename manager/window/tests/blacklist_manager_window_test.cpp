/*
 * Exercises the blacklist tab through its real widgets, from keystroke and click down to the bytes
 * of the document on disk. A test first puts the data folder in the state it needs, opens the
 * window, acts on widgets found by object name, and then compares the recorded messages, the
 * visible rows and the file. The fixture's presenter stores messages in a vector, so no modal box
 * stops the run. Failed writes are provoked by a folder or file in the wrong place, and waiting by
 * a lock held elsewhere.
 */
#include "manager/window/blacklist_manager_window.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "storage/testing/lock_held_elsewhere.h"
#include "storage/testing/temporary_folder.h"
#include "window_support/testing/keyboard.h"

namespace tavrion::window_support {

// Has to live in the namespace of Message: argument-dependent lookup finds it there, also from
// inside the comparison of two std::vector<Message>. In the anonymous namespace below it would not
// be found.
bool operator==(const Message& a, const Message& b) {
    return a.kind == b.kind && a.title == b.title && a.text == b.text;
}

// GoogleTest finds this by the same lookup and calls it when a comparison fails, so the report
// shows readable title and text instead of raw bytes.
void PrintTo(const Message& message, std::ostream* out) {
    *out << static_cast<int>(message.kind) << " \"" << message.title.toStdString() << "\" \""
         << message.text.toStdString() << '"';
}

}  // namespace tavrion::window_support

namespace tavrion::manager {
namespace {

using storage::Json;
using storage::testing::read_bytes;
using storage::testing::write_bytes;
using window_support::Message;
using window_support::MessageKind;

const QString kAdd = QStringLiteral("\u2795 Aggiungi");
// The escapes make the invisible U+FE0F variation selector explicit; the caption is compared
// exactly, so leaving it out would fail the test.
const QString kRemove = QStringLiteral("\U0001F5D1\uFE0F Rimuovi");

Message information(const char* title, const QString& text) {
    return {MessageKind::information, QString::fromUtf8(title), text};
}

Message warning(const char* title, const char* text) {
    return {MessageKind::warning, QString::fromUtf8(title), QString::fromUtf8(text)};
}

// Takes the expected text from the standard library's message for the error code, so the tests do
// not hard-code the system's wording.
Message error(std::errc reason) {
    return {MessageKind::error, QStringLiteral("Errore"),
            QString::fromStdString(std::make_error_code(reason).message())};
}

// Drives the real widgets of the window on the offscreen platform and
// records the message boxes instead of showing them.
class ManagerWindowTest : public ::testing::Test {
  protected:
    // A test that wants rows at the start must write the document before calling this. The
    // presenter looks up window_ when it is called, to check that each box belongs to this window;
    // window_ is assigned only after the constructor returns, so the presenter must not run during
    // construction.
    void open_window() {
        window_ = std::make_unique<BlacklistManagerWindow>(
            db_file,
            [this](QWidget* owner, const Message& message) {
                EXPECT_EQ(owner, &window_->widget());
                messages.push_back(message);
            },
            window_support::ask_allowlist_entry, window_support::ask_question, lock_polling);
        window_->show();
        // Mouse clicks are aimed at positions in the laid-out widgets, so the helpers wait until
        // the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_->widget()));
    }

    QWidget& widget() { return window_->widget(); }
    // Widgets are found by object name, so a caption can change freely.
    template <typename Widget>
    Widget* find(const char* name) {
        // Searches all descendants and gives null when the name or the type does not match.
        // entry() and list() dereference the result directly, while click() checks it first.
        return widget().findChild<Widget*>(QString::fromLatin1(name));
    }
    QLineEdit& entry() { return *find<QLineEdit>("site_entry"); }
    QListWidget& list() { return *find<QListWidget>("site_list"); }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }

    void type(const QString& text) { QTest::keyClicks(&entry(), text); }
    void click(const char* button_name) {
        QPushButton* target = button(button_name);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. The row must exist; the check on the selection confirms that the click
    // landed.
    void select_row(int row) {
        const QRect rect = list().visualItemRect(list().item(row));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(list().selectedItems().size(), 1);
    }

    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < list().count(); ++row) {
            texts << list().item(row)->text();
        }
        return texts;
    }

    // Reads the file anew at each call, so it shows what was stored and not what the window
    // believes.
    Json document() const { return Json::parse(read_bytes(db_file)); }

    storage::testing::TemporaryFolder folder;
    // A subfolder of the temporary one, so that a test can delete it and put a file in its place.
    // Each path is built from the member above it, which fixes the order of declaration.
    const std::filesystem::path data_folder = folder / "Tavrion";
    const std::filesystem::path db_file = data_folder / "custom_blacklist.json";
    std::vector<Message> messages;
    // Short, so that a test need not wait ten seconds for the box.
    window_support::LockPolling lock_polling{std::chrono::milliseconds(20),
                                             std::chrono::milliseconds(400)};

  private:
    // Creates the folder but no document, so a test that writes none starts without a file.
    void SetUp() override { std::filesystem::create_directory(data_folder); }

    // Declared last and therefore destroyed first, while the messages its presenter refers to
    // still exist.
    std::unique_ptr<BlacklistManagerWindow> window_;
};

TEST_F(ManagerWindowTest, ShowsTheListInDocumentOrderInTheWindowsLook) {
    write_bytes(db_file, R"(["a.com", {"pattern": "^evil"}, "b\u00fccher.de"])");
    open_window();
    EXPECT_EQ(widget().windowTitle(), QStringLiteral("Tavrion Administrator - Gestione Database"));
    EXPECT_EQ(widget().size(), QSize(450, 380));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.com"), QStringLiteral("[pattern] ^evil"),
                                   QStringLiteral("bücher.de")}));

    QStringList labels;
    // Collects the labels of the whole window, the allowlist tab included, so a QLabel added
    // anywhere breaks this check.
    for (const QLabel* label : widget().findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Elenco Domini Non Attendibili (Blacklist)"),
                                   QStringLiteral("Nuovo Dominio (es. example.com):")}));
    QPushButton* add = button("add_button");
    QPushButton* remove = button("remove_button");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(add->text(), kAdd);
    EXPECT_EQ(remove->text(), kRemove);
    // QFont::family() returns the family that was asked for, so this holds even where Helvetica is
    // not installed and another font is drawn.
    EXPECT_EQ(add->font().family(), QStringLiteral("Helvetica"));
    EXPECT_TRUE(remove->font().bold());

    EXPECT_EQ(list().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list().palette().color(QPalette::Highlight), QColor(QStringLiteral("#ef4444")));
    EXPECT_EQ(list().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(list().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ManagerWindowTest, AddStoresTheHostClearsTheFieldAndSaysAggiunto) {
    write_bytes(db_file, R"(["a.com"])");
    open_window();
    type(QStringLiteral("  HTTPS://Www.Example.COM/login?x=1 "));
    click("add_button");
    EXPECT_EQ(
        messages,
        (std::vector{information(
            "Aggiunto", QStringLiteral("Dominio www.example.com aggiunto alla blacklist."))}));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.com"), QStringLiteral("www.example.com")}));
    EXPECT_TRUE(entry().text().isEmpty());
    // Pins the layout of the file too: four spaces of indentation and no newline at the end,
    // although the document was compact before.
    EXPECT_EQ(read_bytes(db_file), "[\n    \"a.com\",\n    \"www.example.com\"\n]");
}

TEST_F(ManagerWindowTest, AddingAnExistingSiteSaysAttenzioneAndKeepsTheField) {
    const std::string before = R"(["a.com"])";
    write_bytes(db_file, before);
    open_window();
    // Differs from the stored site only in case, so it counts as a duplicate.
    type(QStringLiteral("A.COM"));
    click("add_button");
    EXPECT_EQ(messages, (std::vector{warning("Attenzione", "Il sito è già presente.")}));
    EXPECT_EQ(entry().text(), QStringLiteral("A.COM"));
    // A rewrite would have indented the compact document, so equal bytes show that no write took
    // place.
    EXPECT_EQ(read_bytes(db_file), before);
}

// "http://" alone reduces to nothing; Enter in the field adds as the button
// does.
TEST_F(ManagerWindowTest, NothingHappensForHttpAloneAndEnterAdds) {
    open_window();
    type(QStringLiteral("http://"));
    click("add_button");
    EXPECT_TRUE(messages.empty());
    // Neither opening the window nor an entry that reduces to nothing creates the document.
    EXPECT_FALSE(std::filesystem::exists(db_file));
    // The ignored text is still in the field and would otherwise precede the next keys.
    entry().clear();
    type(QStringLiteral("a.com"));
    QTest::keyClick(&entry(), Qt::Key_Return);
    EXPECT_EQ(messages,
              (std::vector{information("Aggiunto",
                                       QStringLiteral("Dominio a.com aggiunto alla blacklist."))}));
    EXPECT_EQ(document(), Json::parse(R"(["a.com"])"));
}

// Tab walks the page from the tabs down: the list, the field, the buttons.
TEST_F(ManagerWindowTest, TabFollowsTheLayout) {
    open_window();
    // Keyboard focus moves only within an active window, so the walk has to wait for activation.
    QApplication::setActiveWindow(&widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget()));
    // Five steps from the field end at the field again, which shows that the loop is closed and
    // has no further stops.
    EXPECT_EQ(window_support::testing::tab_order(entry(), 5),
              (std::vector<std::string>{"site_entry", "add_button", "remove_button",
                                        "qt_tabwidget_tabbar", "site_list", "site_entry"}));
    // Every widget on the way shows that it has the keyboard.
    EXPECT_THAT(window_support::testing::hidden_focus(entry(), 5), ::testing::IsEmpty());
}

// Every entry is a regular expression to the scanner: one that does not
// compile is stored only after the user read why and said yes.
TEST_F(ManagerWindowTest, APatternTheScannerCannotCompileIsStoredOnlyWhenConfirmed) {
    std::vector<Message> questions;
    bool answer = false;
    // Built directly, because open_window() passes the real question dialog, which would wait for
    // a user. The lambda captures by reference, so changing the answer later takes effect; the
    // captured locals are declared before the window and outlive it.
    auto window = std::make_unique<BlacklistManagerWindow>(
        db_file, [this](QWidget*, const Message& message) { messages.push_back(message); },
        window_support::ask_allowlist_entry,
        [&](QWidget*, const QString& title, const QString& text) {
            questions.push_back({MessageKind::warning, title, text});
            return answer;
        });
    auto& field = *window->widget().findChild<QLineEdit*>(QStringLiteral("site_entry"));
    auto& add = *window->widget().findChild<QPushButton*>(QStringLiteral("add_button"));
    field.setText(QStringLiteral("not a [valid regex("));
    QTest::mouseClick(&add, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].title, QStringLiteral("Voce non valida"));
    // Only the start of the text is compared, up to the common prefix of the ICU error names, so
    // the test does not depend on which error is reported.
    EXPECT_TRUE(questions[0].text.startsWith(QStringLiteral(
        "La voce «not a [valid regex(» non è un'espressione regolare valida (U_REGEX_")))
        << questions[0].text.toStdString();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::exists(db_file));
    // A refusal leaves the text in place, so the user can correct it or, as below, try again
    // without typing.
    EXPECT_EQ(field.text(), QStringLiteral("not a [valid regex("));

    answer = true;
    QTest::mouseClick(&add, Qt::LeftButton);
    EXPECT_EQ(document(), Json::parse(R"(["not a [valid regex("])"));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].title, QStringLiteral("Aggiunto"));

    // A pattern that compiles is never asked about.
    field.setText(QStringLiteral("^shop\\.example$"));
    QTest::mouseClick(&add, Qt::LeftButton);
    // The two questions are the refused attempt and the confirmed one; the valid pattern added
    // none.
    EXPECT_EQ(questions.size(), 2U);
    EXPECT_EQ(document(), Json::parse(R"(["not a [valid regex(", "^shop\\.example$"])"));
}

TEST_F(ManagerWindowTest, RemoveTakesTheSelectedRowAndSaysRimosso) {
    write_bytes(db_file, R"([{"pattern": "^evil"}, "a.com", "b.com"])");
    open_window();
    // The last row goes first, so row 0 is still the pattern object when it is selected next.
    select_row(2);
    click("remove_button");
    select_row(0);
    click("remove_button");
    EXPECT_EQ(
        messages,
        (std::vector{
            information("Rimosso", QStringLiteral("Dominio b.com rimosso dalla blacklist.")),
            information("Rimosso",
                        QStringLiteral("Dominio [pattern] ^evil rimosso dalla blacklist."))}));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("a.com")});
    // The refreshed list selects nothing, so another click on the button cannot remove a
    // neighbouring row by accident.
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_EQ(document(), Json::array({"a.com"}));
}

TEST_F(ManagerWindowTest, RemoveWithoutASelectionSaysNessunaSelezione) {
    const std::string before = R"(["a.com"])";
    write_bytes(db_file, before);
    open_window();
    click("remove_button");
    EXPECT_EQ(messages,
              (std::vector{warning("Nessuna selezione", "Seleziona un sito da rimuovere.")}));
    // The warning must not come with a write: the compact bytes are still as they were.
    EXPECT_EQ(read_bytes(db_file), before);
}

// Tests run as root, so permission bits would not stop a write: a folder in
// the document's place, or a file in the data folder's place, does. A failed
// write was followed by "Aggiunto" and a list showing the entry, although
// nothing was on disk.
TEST_F(ManagerWindowTest, AFailedAddSaysErroreOnlyAndKeepsTheSiteToTryAgain) {
    std::filesystem::create_directory(db_file);
    open_window();
    type(QStringLiteral("a.com"));
    click("add_button");
    // The one message is the system's reason; a success message after it would make the vectors
    // differ.
    EXPECT_EQ(messages, (std::vector{error(std::errc::is_a_directory)}));
    EXPECT_EQ(rows(), QStringList{});
    EXPECT_EQ(entry().text(), QStringLiteral("a.com"));

    std::filesystem::remove(db_file);
    messages.clear();
    // No typing comes before this click: the retry works from the text that the failed add left in
    // the field.
    click("add_button");
    EXPECT_EQ(messages, (std::vector{information("Aggiunto", QStringLiteral("Dominio a.com "
                                                                            "aggiunto alla "
                                                                            "blacklist."))}));
    EXPECT_EQ(document(), Json::parse(R"(["a.com"])"));
}

TEST_F(ManagerWindowTest, AFailedRemoveSaysErroreOnlyAndKeepsTheRow) {
    write_bytes(db_file, R"(["a.com", "b.com"])");
    open_window();
    // Done after opening, so the list has rows to select while the path beneath the document
    // breaks. With a plain file where the folder was, reaching the document fails with "not a
    // directory".
    std::filesystem::remove_all(data_folder);
    write_bytes(data_folder, "not a folder");
    select_row(0);
    click("remove_button");
    EXPECT_EQ(messages, (std::vector{error(std::errc::not_a_directory)}));
    // The row leaves the list only after a successful write, so both sites are still shown.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a.com"), QStringLiteral("b.com")}));
}

// The panel removed a site and the manager, which still listed it, refused
// to add it again.
// While another program holds the document's lock, the window waits for it
// without blocking its event loop: busy cursor, buttons disabled, the field
// still taking keys. When the lock stays taken past the bound, the "Errore"
// box says so and nothing is written; once it is free, the write goes in.
TEST_F(ManagerWindowTest, ALockHeldElsewhereNeverFreezesTheWindow) {
    write_bytes(db_file, R"(["a.com"])");
    open_window();
    const std::string before = read_bytes(db_file);
    {
        // Holds the lock until the end of this block, which is longer than the window is willing
        // to wait.
        const storage::testing::LockHeldElsewhere other(db_file);
        type(QStringLiteral("b.com"));
        click("add_button");
        // The click came back at once; the write waits.
        EXPECT_FALSE(button("add_button")->isEnabled());
        EXPECT_FALSE(button("remove_button")->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        type(QStringLiteral("x"));  // typed meanwhile
        EXPECT_EQ(entry().text(), QStringLiteral("b.comx"));
        // Runs the event loop for 600 ms, past the fixture's bound of 400 ms, so the retries have
        // ended and the box has been recorded.
        QTest::qWait(600);

        const Message busy{MessageKind::error, QStringLiteral("Errore"),
                           QStringLiteral("Un altro programma sta scrivendo il documento %1: non è "
                                          "stato scritto nulla. Riprovare tra poco.")
                               .arg(QString::fromStdString(db_file.string()))};
        EXPECT_EQ(messages, std::vector<Message>{busy});
        EXPECT_EQ(read_bytes(db_file), before);
        EXPECT_TRUE(button("add_button")->isEnabled());
        EXPECT_TRUE(button("remove_button")->isEnabled());
        // No override cursor is left, so the busy cursor was taken back as often as it was set.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The failed write clears nothing, not even what was typed during the wait.
        EXPECT_EQ(entry().text(), QStringLiteral("b.comx"));
    }
    // The lock is free again: the same click writes, at once.
    messages.clear();
    entry().clear();
    type(QStringLiteral("b.com"));
    click("add_button");
    // Checked without running the event loop in between: with the lock free, the write completes
    // within the click itself.
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "b.com"])"));
    EXPECT_EQ(messages, std::vector<Message>{information(
                            "Aggiunto", QStringLiteral("Dominio b.com aggiunto alla blacklist."))});

    // A lock that frees itself within the bound lets the waiting write in.
    {
        storage::testing::LockHeldElsewhere other(db_file);
        messages.clear();
        select_row(0);
        click("remove_button");
        // The timer fires inside the qWait below, 100 ms into a bound of 400 ms, so a later retry
        // gets the lock. It refers to the local lock object, so the wait has to stay inside this
        // block and last longer than the timer.
        QTimer::singleShot(100, [&other] { other.release(); });
        QTest::qWait(400);
    }
    // The removal that was waiting took out the row selected at the click, and it reported success
    // only once.
    EXPECT_EQ(document(), Json::parse(R"(["b.com"])"));
    EXPECT_EQ(messages, std::vector<Message>{information(
                            "Rimosso", QStringLiteral("Dominio a.com rimosso dalla blacklist."))});
}

TEST_F(ManagerWindowTest, ASiteRemovedElsewhereCanBeAddedAgain) {
    write_bytes(db_file, R"(["a.com", "b.com"])");
    open_window();
    // Changes the document behind the open window, whose list still shows "b.com". Duplicates must
    // be judged by the document as it is now, not by the list, or this add would be refused.
    write_bytes(db_file, R"(["a.com"])");
    type(QStringLiteral("b.com"));
    click("add_button");
    EXPECT_EQ(messages, (std::vector{information("Aggiunto", QStringLiteral("Dominio b.com "
                                                                            "aggiunto alla "
                                                                            "blacklist."))}));
    EXPECT_EQ(document(), Json::parse(R"(["a.com", "b.com"])"));
}

}  // namespace
}  // namespace tavrion::manager
