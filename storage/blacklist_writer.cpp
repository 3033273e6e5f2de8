#include "storage/blacklist_writer.h"

#include <span>
#include <utility>

namespace tavrion::storage {

BlacklistWriter::BlacklistWriter(std::filesystem::path file, Json entries)
    : file_(std::move(file)), entries_(entries.is_array() ? std::move(entries) : Json::array()) {}

Json BlacklistWriter::entries_now() const {
    std::optional<Json> document = read_blacklist(file_);
    if (!document) {
        return entries_;
    }
    return apply_blacklist_edits(std::move(*document), unwritten_edits_);
}

void BlacklistWriter::adopt(Json entries) {
    entries_ = std::move(entries);
}

WriteOutcome BlacklistWriter::append(const Json& entry) {
    return write_change({BlacklistEdit::Kind::append, entry});
}

WriteOutcome BlacklistWriter::remove_first_equal(const Json& entry) {
    return write_change({BlacklistEdit::Kind::remove_first_equal, entry});
}

WriteOutcome BlacklistWriter::write_list(Json entries) {
    WriteOutcome outcome = write_document(file_, entries);
    if (outcome.written) {
        unwritten_edits_.clear();
    }
    entries_ = std::move(entries);
    return outcome;
}

WriteOutcome BlacklistWriter::write_change(BlacklistEdit edit) {
    WriteOutcome outcome = write_list(apply_blacklist_edits(entries_now(), std::span(&edit, 1)));
    if (!outcome.written) {
        unwritten_edits_.push_back(std::move(edit));
    }
    return outcome;
}

}  // namespace tavrion::storage
