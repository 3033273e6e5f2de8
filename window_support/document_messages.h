#pragma once

#include <filesystem>
#include <optional>

#include "storage/document_update.h"
#include "window_support/message_presenter.h"

// The messages the window programs show about their documents.
namespace tavrion::window_support {

// The warning that a document which could not be read was moved aside
// before it was replaced, naming the kept copy; nothing when none was kept.
std::optional<Message> kept_copy_warning(const std::filesystem::path& document,
                                         const storage::DocumentUpdate& update);

// The error that another program was writing the document all the while a
// change waited for it, so nothing was written.
Message busy_document_error(const std::filesystem::path& document);

}  // namespace tavrion::window_support
