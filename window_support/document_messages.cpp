#include "window_support/document_messages.h"

#include "window_support/qt_text.h"

namespace tavrion::window_support {

std::optional<Message> kept_copy_warning(const std::filesystem::path& document,
                                         const storage::DocumentUpdate& update) {
    if (update.kept_copy.empty()) {
        return std::nullopt;
    }
    return Message{
        MessageKind::warning, QStringLiteral("Documento conservato"),
        QStringLiteral("Il documento %1 %2: prima di sostituirlo è stato conservato come %3.")
            .arg(to_qstring(document), to_qstring(update.problem), to_qstring(update.kept_copy))};
}

Message busy_document_error(const std::filesystem::path& document) {
    return Message{MessageKind::error, QStringLiteral("Errore"),
                   QStringLiteral("Un altro programma sta scrivendo il documento %1: non è stato "
                                  "scritto nulla. Riprovare tra poco.")
                       .arg(to_qstring(document))};
}

}  // namespace tavrion::window_support
