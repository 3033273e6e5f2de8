#include "window_support/window_startup.h"

#include <QFile>
#include <QIcon>
#include <QWidget>

#include "window_support/qt_text.h"

namespace tavrion::window_support {

QString data_folder_error_text(const std::filesystem::path& folder, const std::string& reason) {
    return QStringLiteral("Impossibile creare la cartella dei dati %1: %2")
        .arg(to_qstring(folder), to_qstring(reason));
}

std::optional<storage::DataPaths> prepare_data_folder(const std::filesystem::path& folder,
                                                      const MessagePresenter& present_message) {
    const auto outcome = storage::ensure_folder(folder);
    if (!outcome.created) {
        present_message(nullptr, {MessageKind::error, QStringLiteral("Errore"),
                                  data_folder_error_text(folder, outcome.error)});
        return std::nullopt;
    }
    return storage::data_paths_in(folder);
}

void set_window_icon(QWidget& window, const std::filesystem::path& icon_file) {
    const QString path = to_qstring(icon_file);
    if (!QFile::exists(path)) {
        return;
    }
    // A QIcon made from a file is never null, even when the file holds no
    // image; the sizes it found tell whether there is anything to show.
    const QIcon icon(path);
    if (!icon.availableSizes().isEmpty()) {
        window.setWindowIcon(icon);
    }
}

}  // namespace tavrion::window_support
