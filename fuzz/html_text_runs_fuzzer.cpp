// An HTML text parsed whole and parsed with its prose cut short must give the
// same tree: the same elements at the same depths with the same attributes,
// and the same text in every anchor.
#include <string>

#include "fuzz/fuzz_support.h"
#include "text/html_document.h"
#include "text/testing/html_outline.h"

namespace {

constexpr std::string_view kTextTag = "a";
constexpr std::size_t kMaxText = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrion;
    const std::string_view html = fuzz::as_text(data, size);
    const text::HtmlDocument whole(html);
    const text::HtmlDocument shortened(html, kTextTag, kMaxText);
    fuzz::require(text::testing::html_outline(whole, kTextTag, kMaxText) ==
                      text::testing::html_outline(shortened, kTextTag, kMaxText),
                  "cutting the prose short changes no element, attribute or anchor text");
    return 0;
}
