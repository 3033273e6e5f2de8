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
        // A server's reason phrase quoting the key in another letter case,
        // base64-encoded or HTML-escaped.
        {"upper and lower case", "key S3CR/ET and s3cr/et", "s3Cr/eT", "key *** and ***"},
        {"base64, padded or not, both alphabets",
         "Basic czNjci9ldA== and czNjci9ldA and czNjci9ldA", "s3cr/et",
         "Basic *** and *** and ***"},
        {"URL-safe base64", "t=a2V5Pz8-Pw and a2V5Pz8+Pw==", "key??>?", "t=*** and ***"},
        {"base64, percent-encoded", "a=czNjci9ldA%3D%3D", "s3cr/et", "a=***"},
        {"HTML character references", "&#115;3cr&#x2F;et, &#X73;&#51;cr/et, a&amp;b&lt;", "s3cr/et",
         "***, ***, a&amp;b&lt;"},
        {"named references", "for a&amp;b&lt;c", "a&b<c", "for ***"},
        {"a reference past a byte or cut is no match", "&#256;3cr/et &#115", "s3cr/et",
         "&#256;3cr/et &#115"},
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
    EXPECT_TRUE(quotes_secret("Forbidden for KEY-1", "key-1"));
    EXPECT_TRUE(quotes_secret("token a2V5LTE=", "key-1"));
    EXPECT_TRUE(quotes_secret("&#107;ey-1", "key-1"));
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
