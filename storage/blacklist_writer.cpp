#include "storage/blacklist_writer.h"

#include <span>
#include <utility>

namespace tavrion::storage {

BlacklistWriter::BlacklistWriter(std::filesystem::path file, Json entries)
    : file_(std::move(file)), entries_(entries.is_array() ? std::move(entries) : Json::array()) {}

Json BlacklistWriter::entries_now() const {
    return read_blacklist(file_).value_or(entries_);
}

void BlacklistWriter::refresh() {
    entries_ = entries_now();
}

DocumentUpdate BlacklistWriter::append(const Json& entry) {
    const BlacklistEdit edit{BlacklistEdit::Kind::append, entry};
    return write_change(&edit);
}

DocumentUpdate BlacklistWriter::remove_first_equal(const Json& entry) {
    const BlacklistEdit edit{BlacklistEdit::Kind::remove_first_equal, entry};
    return write_change(&edit);
}

DocumentUpdate BlacklistWriter::rewrite() {
    return write_change(nullptr);
}

DocumentUpdate BlacklistWriter::write_change(const BlacklistEdit* edit) {
    Json written;
    DocumentUpdate update = update_document(
        file_, kBlacklistDocument, [this, edit, &written](DocumentRead& now) -> const Json& {
            written = now.state == DocumentState::usable ? std::move(now.value) : entries_;
            if (edit != nullptr) {
                written = apply_blacklist_edits(std::move(written), std::span(edit, 1));
            }
            return written;
        });
    if (update.written) {
        entries_ = std::move(written);
    } else {
        refresh();
    }
    return update;
}

}  // namespace tavrion::storage
