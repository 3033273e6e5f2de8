#include "scanner/reputation/api_key.h"

#include "text/secret_text.h"
#include "text/unicode_text.h"

namespace tavrion::scanner {

ApiKey::ApiKey(std::string&& typed) : text_(text::trim_white_space(typed)) {
    text::wipe(typed);
}

ApiKey::~ApiKey() {
    text::wipe(text_);
}

}  // namespace tavrion::scanner
