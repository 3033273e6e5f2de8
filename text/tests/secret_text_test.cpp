#include "text/secret_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::text {
namespace {

TEST(SecretText, MasksASecretInEveryEncoding) {
    struct Case {
        const char* why;
        std::string text;
        std::string secret;
        std::string masked;
    };
    const std::vector<Case> cases{
        {"as it is, upper- and lower-case encoded", "a b/c and a%20b%2Fc and a%20b%2fc", "a b/c",
         "*** and *** and ***"},
        {"mixed-case percent-encoding", "key=k%2b%2F1 and k%2B%2f1", "k+/1", "key=*** and ***"},
        {"unreserved characters encoded as well", "%6B%65%79", "key", "***"},
        {"a blank as plus", "q=a+b", "a b", "q=***"},
        {"a percent sign of the key, raw or encoded", "50% and 50%25", "50%", "*** and ***"},
        {"a short key in every place it occurs", "Denied e, %65", "e", "D***ni***d ***, ***"},
        {"a cut encoding is no match", "k%2", "k+", "k%2"},
        {"no secret", "nothing to hide", "", "nothing to hide"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(without_secret(row.text, row.secret), row.masked);
    }
}

TEST(SecretText, TellsAQuotedSecretInTheSameSpellings) {
    EXPECT_TRUE(quotes_secret("denied for k%2B%2f1", "k+/1"));
    EXPECT_TRUE(quotes_secret("key=a+b", "a b"));
    EXPECT_FALSE(quotes_secret("k%2", "k+"));
    EXPECT_FALSE(quotes_secret("anything", ""));
}

TEST(SecretText, WipesTheWholeBuffer) {
    std::string secret(100, 's');
    const char* buffer = secret.data();
    const std::size_t capacity = secret.capacity();
    wipe(secret);
    EXPECT_TRUE(secret.empty());
    // The string keeps its buffer after clear(); every byte of it is gone.
    ASSERT_EQ(secret.data(), buffer);
    EXPECT_EQ(std::string(buffer, capacity).find('s'), std::string::npos);
}

}  // namespace
}  // namespace tavrion::text
