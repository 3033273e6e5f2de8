// The document reader and writer: whatever the reader accepts, the writer
// turns into ASCII text that reads back to the same value and is written
// again unchanged.
#include "fuzz/fuzz_support.h"
#include "storage/json_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const auto document = storage::parse_document(fuzz::as_text(data, size));
    if (!document) {
        return 0;
    }
    const std::string text = storage::document_text(*document);
    fuzz::require(fuzz::is_ascii(text), "the document text is ASCII");
    const auto again = storage::parse_document(text);
    fuzz::require(again.has_value(), "the document text reads back");
    fuzz::require(*again == *document, "the document text reads back to the same value");
    fuzz::require(storage::document_text(*again) == text, "writing again gives the same text");
    return 0;
}
