#pragma once

#include <filesystem>
#include <optional>

#include "desktop/message_presenter.h"
#include "storage/document_update.h"

// The messages the window programs show about their documents.
namespace tavrion::desktop {

// The warning that a document which could not be read was moved aside
// before it was replaced, naming the kept copy; nothing when none was kept.
std::optional<Message> kept_copy_warning(const std::filesystem::path& document,
                                         const storage::DocumentUpdate& update);

}  // namespace tavrion::desktop
