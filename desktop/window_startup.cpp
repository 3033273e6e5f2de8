#include "desktop/window_startup.h"

#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QWidget>

#include "storage/resource_path.h"

namespace tavrion::desktop {
namespace {

QString to_qstring(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

}  // namespace

QString data_folder_error_text(const std::filesystem::path& folder, const std::string& reason) {
    return QStringLiteral("Impossibile creare la cartella dei dati %1: %2")
        .arg(to_qstring(folder), QString::fromStdString(reason));
}

std::optional<storage::DataPaths> prepare_data_folder(const std::filesystem::path& folder) {
    const auto outcome = storage::ensure_folder(folder);
    if (!outcome.created) {
        QMessageBox::critical(nullptr, QStringLiteral("Errore"),
                              data_folder_error_text(folder, outcome.error));
        return std::nullopt;
    }
    return storage::data_paths_in(folder);
}

void set_window_icon(QWidget& window) {
    const QString path = to_qstring(storage::resource_path(storage::kIconFileName));
    if (!QFile::exists(path)) {
        return;
    }
    const QIcon icon(path);
    if (!icon.isNull()) {
        window.setWindowIcon(icon);
    }
}

}  // namespace tavrion::desktop
