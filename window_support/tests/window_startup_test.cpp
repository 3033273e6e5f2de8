#include "window_support/window_startup.h"

#include <gtest/gtest.h>
#include <vector>

#include <QIcon>
#include <QSize>
#include <QWidget>

#include "storage/testing/temporary_folder.h"

namespace tavrion::window_support {
namespace {

using storage::testing::TemporaryFolder;

// The build packages the icon beside its programs, this test program among
// them, so the real lookup finds it.
TEST(WindowIcon, ThePackagedIconLoadsWithItsSizes) {
    QWidget window;
    set_window_icon(window);

    ASSERT_TRUE(window.testAttribute(Qt::WA_SetWindowIcon))
        << "no usable icon at " << storage::resource_path(storage::kIconFileName);
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
}

TEST(WindowIcon, AMissingOrUnusableFileKeepsTheDefault) {
    TemporaryFolder folder;
    storage::testing::write_bytes(folder / "broken.ico", "not an icon");
    for (const char* name : {"missing.ico", "broken.ico"}) {
        SCOPED_TRACE(name);
        QWidget window;
        set_window_icon(window, folder / name);
        EXPECT_FALSE(window.testAttribute(Qt::WA_SetWindowIcon));
    }
}

TEST(DataFolderStartup, ErrorTextNamesTheFolderAndTheReason) {
    const std::filesystem::path folder = std::filesystem::path(u8"/dati/Città/Tavrion");
    const QString text = data_folder_error_text(folder, "Permission denied");

    EXPECT_TRUE(text.contains(QStringLiteral("/dati/Citt\u00e0/Tavrion"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Permission denied"))) << text.toStdString();
}

TEST(DataFolderStartup, AFolderThatCannotBeMadeShowsTheErrorAndGivesNothing) {
    TemporaryFolder folder;
    storage::testing::write_bytes(folder / "file", "");
    const std::filesystem::path impossible = folder / "file" / "Tavrion";
    std::vector<Message> shown;

    const auto paths = prepare_data_folder(impossible, [&](QWidget* owner, const Message& message) {
        EXPECT_EQ(owner, nullptr) << "no window is up yet";
        shown.push_back(message);
    });

    EXPECT_FALSE(paths.has_value());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().kind, MessageKind::error);
    EXPECT_EQ(shown.front().title, QStringLiteral("Errore"));
    EXPECT_TRUE(shown.front().text.contains(QString::fromStdString(impossible.string())))
        << shown.front().text.toStdString();
}

TEST(DataFolderStartup, AMissingFolderIsMadeWithItsParentsSilently) {
    TemporaryFolder folder;
    const std::filesystem::path nested = folder / "a" / "b" / "Tavrion";

    const auto paths = prepare_data_folder(nested, [](QWidget*, const Message& message) {
        ADD_FAILURE() << "error shown: " << message.text.toStdString();
    });

    ASSERT_TRUE(paths.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(paths->settings_file, nested / storage::kSettingsFileName);
}

}  // namespace
}  // namespace tavrion::window_support
