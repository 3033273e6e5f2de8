#pragma once

#include <string>
#include <string_view>

// An API key for the length of one request: read from the credential store
// right before the request, wiped from memory as soon as the request is done.
namespace tavrion::scanner {

class ApiKey {
  public:
    // Takes the text over and wipes `typed`; white space around it is dropped,
    // as keys hold none.
    explicit ApiKey(std::string&& typed);
    ~ApiKey();
    ApiKey(const ApiKey&) = delete;
    ApiKey& operator=(const ApiKey&) = delete;

    bool empty() const { return text_.empty(); }
    std::string_view text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace tavrion::scanner
