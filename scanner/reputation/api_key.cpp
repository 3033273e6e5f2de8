#include "scanner/reputation/api_key.h"

#include <openssl/crypto.h>

#include "text/unicode_text.h"

namespace tavrion::scanner {

void wipe(std::string& text) {
    // The whole buffer, so that a short key kept inside the string object
    // goes as well as a long one on the heap.
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

ApiKey::ApiKey(std::string&& typed) : text_(text::trim_white_space(typed)) {
    wipe(typed);
}

ApiKey::~ApiKey() {
    wipe(text_);
}

}  // namespace tavrion::scanner
