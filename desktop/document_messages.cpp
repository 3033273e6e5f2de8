#include "desktop/document_messages.h"

namespace tavrion::desktop {

std::optional<Message> kept_copy_warning(const std::filesystem::path& document,
                                         const storage::DocumentUpdate& update) {
    if (update.kept_copy.empty()) {
        return std::nullopt;
    }
    return Message{
        MessageKind::warning, QStringLiteral("Documento conservato"),
        QStringLiteral("Il documento %1 %2: prima di sostituirlo è stato conservato come %3.")
            .arg(path_text(document), QString::fromStdString(update.problem),
                 path_text(update.kept_copy))};
}

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace tavrion::desktop
