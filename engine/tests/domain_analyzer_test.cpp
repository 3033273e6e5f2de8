#include "engine/domain_analyzer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrion::engine {
namespace {

FeatureRecord domain_record(FeatureRecord address, bool is_private) {
    FeatureRecord record;
    record["resolved_ip"] = std::move(address);
    record["is_loopback"] = is_private;
    record["spf_dmarc_present"] = true;
    record["domain_freshness_score"] = 50;
    return record;
}

// Dotted addresses resolve to themselves, so none of these asks a name server.
TEST(DomainAnalyzer, PrivateAddressesByTheirPrefixes) {
    struct Case {
        const char* domain;
        bool is_private;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", true},   {"127.8.9.10", true}, {"10.20.30.40", true}, {"192.168.1.1", true},
        {"172.16.0.1", false}, {"8.8.8.8", false},   {"100.10.0.1", false}, {"192.169.0.1", false},
    };
    const DomainAnalyzer analyzer;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.domain);
        EXPECT_EQ(analyzer.analyze(row.domain), domain_record(row.domain, row.is_private));
    }
}

TEST(DomainAnalyzer, NamesThatDoNotResolveGiveNoAddress) {
    const DomainAnalyzer analyzer;
    // Texts that cannot name a host fail without a query to a name server;
    // the resolver would read the last one only up to its NUL.
    using namespace std::string_literals;
    for (const auto& domain : {"127.0.0.1:8080"s, "localhost/admin"s, "user@localhost"s, ""s,
                               "127.0.0.1\0.phish.example"s}) {
        SCOPED_TRACE(domain);
        EXPECT_EQ(analyzer.analyze(domain), domain_record(nullptr, false));
    }
}

}  // namespace
}  // namespace tavrion::engine
