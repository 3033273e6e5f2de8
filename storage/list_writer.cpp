#include "storage/list_writer.h"

#include <span>
#include <utility>

namespace tavrion::storage {

ListWriter::ListWriter(std::filesystem::path file, const DocumentKind& kind, Json entries)
    : file_(std::move(file)),
      kind_(kind),
      entries_(entries.is_array() ? std::move(entries) : Json::array()) {}

Json ListWriter::entries_now() const {
    return read_list_document(file_, kind_).value_or(entries_);
}

void ListWriter::refresh() {
    entries_ = entries_now();
}

DocumentUpdate ListWriter::append(const Json& entry) {
    const ListEdit edit{ListEdit::Kind::append, entry};
    return write_change(&edit);
}

DocumentUpdate ListWriter::remove_first_equal(const Json& entry) {
    const ListEdit edit{ListEdit::Kind::remove_first_equal, entry};
    return write_change(&edit);
}

DocumentUpdate ListWriter::rewrite() {
    return write_change(nullptr);
}

DocumentUpdate ListWriter::write_change(const ListEdit* edit) {
    Json written;
    DocumentUpdate update =
        update_document(file_, kind_, [this, edit, &written](DocumentRead& now) -> const Json& {
            written = now.state == DocumentState::usable ? std::move(now.value) : entries_;
            if (edit != nullptr) {
                written = apply_list_edits(std::move(written), std::span(edit, 1));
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
