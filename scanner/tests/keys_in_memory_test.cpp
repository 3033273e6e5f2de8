// After the three reputation requests and a feed sync, against well-behaved
// local servers and against servers that echo everything they are sent, the
// process's own memory is searched for every key: none may be left.
//
// The requests run in a child process forked before any key exists, so that
// the servers (which stay in the parent) keep their copies out of the memory
// searched. The test holds each key only as two halves; the whole key is put
// together in a mapping of its own, which the search skips.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <array>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <httplib.h>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "net/testing/test_certificates.h"
#include "net/testing/test_http_server.h"
#include "scanner/feeds/osint_intelligence_db.h"
#include "scanner/reputation/api_key.h"
#include "scanner/reputation/safe_browsing_lookup.h"
#include "scanner/reputation/urlhaus_lookup.h"
#include "scanner/reputation/virus_total_lookup.h"
#include "scanner/testing/fake_reputation_services.h"
#endif

namespace tavrion::scanner {
namespace {

#if defined(__linux__)

using net::testing::CertificateFiles;
using net::testing::TemporaryFolder;
using net::testing::TestCertificateAuthority;
using net::testing::TestHttpServer;
using testing::FakeAnswer;
using testing::FakeReputationServices;

// Each key as two halves: no whole copy of it is in the test's own data.
// Only unreserved characters, so that the Auth-Key in a feed's location is
// the key as it is. URLhaus's key serves both the look-up and the feed.
struct SplitKey {
    const char* name;
    const char* first;
    const char* second;
};
constexpr std::array<SplitKey, 3> kKeys{{
    {"Safe Browsing", "AIzaSyTavrionTestSafeBrow", "singKey0123456789abcdefg"},
    {"VirusTotal", "vt5f1e2d3c4b5a69788776655", "443322110ffeeddccbbaa9988"},
    {"URLhaus", "uh9a8b7c6d5e4f3a2b1c0d1e2f", "3a4b5c6d7e8f90abcdef1234"},
}};
constexpr const SplitKey& kSafeBrowsingKey = kKeys[0];
constexpr const SplitKey& kVirusTotalKey = kKeys[1];
constexpr const SplitKey& kUrlhausKey = kKeys[2];

constexpr const char* kScannedUrl = "http://malware.example/payload.exe";
constexpr std::chrono::milliseconds kTimeout{10'000};
constexpr const char* kFeedPaths[] = {"/phishing.txt", "/piracy1.txt", "/piracy2.txt",
                                      "/piracy3.txt"};
constexpr std::size_t kScratchSize = 1 << 20;

// Each case has keys of its own (a tag of the case ends them), since the
// servers of an earlier case have left their copies in the parent.
const char* g_case_tag = "";

std::string joined(const SplitKey& key) {
    return std::string(key.first) + key.second + g_case_tag;
}

// A server that answers every request with everything the request carried:
// in its body (as a JSON document, and the raw request body) and in its
// headers, validators included.
void echo_everything(TestHttpServer& server) {
    const auto handler = [](const httplib::Request& request, httplib::Response& response) {
        std::string echoed = request.method + " " + request.target + " " + request.body;
        for (const auto& [name, value] : request.headers) {
            echoed += " " + name + ": " + value;
            response.set_header("X-Echo-" + name, value);
        }
        response.set_header("ETag", "\"" + request.target + "\"");
        response.set_header("Last-Modified", request.target);
        response.set_header("X-Echo-Target", request.target);
        response.set_content(storage::Json{{"echo", echoed}, {"matches", echoed}}.dump(),
                             "application/json");
    };
    server.routes().Get(".*", handler);
    server.routes().Post(".*", handler);
}

struct Servers {
    TestHttpServer& reputation_echo;
    FakeReputationServices& reputation;
    TestHttpServer& feeds;
    TestHttpServer& feeds_echo;
    net::HttpClientOptions client;
};

ReputationEndpoints echo_endpoints(const TestHttpServer& server) {
    return {server.url(testing::kFakeSafeBrowsingPath), server.url(testing::kFakeVirusTotalPath),
            server.url(testing::kFakeUrlhausPath)};
}

void look_up_everywhere(const ReputationEndpoints& endpoints, const net::HttpClient& client) {
    SafeBrowsingLookup(client, endpoints.safe_browsing)
        .look_up(kScannedUrl, ApiKey(joined(kSafeBrowsingKey)), kTimeout);
    VirusTotalLookup(client, endpoints.virus_total)
        .look_up(kScannedUrl, ApiKey(joined(kVirusTotalKey)), kTimeout);
    UrlhausLookup(client, endpoints.urlhaus)
        .look_up(kScannedUrl, ApiKey(joined(kUrlhausKey)), kTimeout);
}

void sync_feeds(const TestHttpServer& server, const net::HttpClientOptions& client,
                const std::optional<std::filesystem::path>& cache) {
    OsintFeedOptions options;
    options.http = client;
    options.feeds.malware_urls.location =
        server.url("/exports/" + std::string(kAuthKeyPlaceholder) + "/recent.txt");
    options.feeds.malware_urls.format = FeedFormat::listed_lines;
    options.feeds.phishing_domains.location = server.url(kFeedPaths[0]);
    options.feeds.first_piracy.location = server.url(kFeedPaths[1]);
    options.feeds.second_piracy.location = server.url(kFeedPaths[2]);
    options.feeds.third_piracy.location = server.url(kFeedPaths[3]);
    options.urlhaus_auth_key = [] { return joined(kUrlhausKey); };
    options.cache_folder = cache;
    OSINTIntelligenceDB db(storage::Json::object(), options);
    db.sync_databases([](const std::string&) {});
}

// Everything that carries a key, against each server; every object involved
// is gone when this returns.
void use_every_key(const Servers& servers, const std::filesystem::path& cache) {
    const net::HttpClient client(servers.client);
    look_up_everywhere(servers.reputation.endpoints(), client);
    look_up_everywhere(echo_endpoints(servers.reputation_echo), client);
    sync_feeds(servers.feeds, servers.client, std::nullopt);
    sync_feeds(servers.feeds_echo, servers.client, std::nullopt);
    sync_feeds(servers.feeds_echo, servers.client, cache);
}

struct Mapping {
    std::uintptr_t start;
    std::uintptr_t end;
};

// The readable private mappings of this process, from /proc/self/maps.
std::vector<Mapping> readable_private_mappings() {
    std::vector<Mapping> mappings;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range;
        std::string permissions;
        fields >> range >> permissions;
        if (permissions.size() < 4 || permissions[0] != 'r' || permissions[3] != 'p') {
            continue;
        }
        const std::size_t dash = range.find('-');
        mappings.push_back({std::stoull(range.substr(0, dash), nullptr, 16),
                            std::stoull(range.substr(dash + 1), nullptr, 16)});
    }
    return mappings;
}

// How many copies of `needle` the readable private memory of this process
// holds, the `scratch` mapping (which holds the needle and the read buffer)
// left out. Read through /proc/self/mem, which also reads pages mapped
// without read permission for the process's own code paths.
std::size_t copies_in_memory(std::string_view needle, std::span<char> scratch,
                             std::span<char> buffer) {
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) {
        return static_cast<std::size_t>(-1);
    }
    const auto scratch_start = reinterpret_cast<std::uintptr_t>(scratch.data());
    std::size_t copies = 0;
    for (const Mapping& mapping : readable_private_mappings()) {
        if (mapping.start <= scratch_start && scratch_start < mapping.end) {
            continue;
        }
        // Overlapping reads, so that a copy across two reads is seen once.
        const std::size_t step = buffer.size() - needle.size();
        for (std::uintptr_t at = mapping.start; at < mapping.end; at += step) {
            const std::size_t wanted = std::min<std::size_t>(buffer.size(), mapping.end - at);
            const ssize_t got = pread(memory, buffer.data(), wanted, static_cast<off_t>(at));
            if (got < static_cast<ssize_t>(needle.size())) {
                break;  // a guard page or a mapping that went away
            }
            const std::string_view read(buffer.data(), static_cast<std::size_t>(got));
            for (std::size_t found = read.find(needle);
                 found != std::string_view::npos && found < step;
                 found = read.find(needle, found + 1)) {
                ++copies;
            }
            if (static_cast<std::size_t>(got) < wanted) {
                break;
            }
        }
    }
    close(memory);
    return copies;
}

// In the child: uses every key, then counts each key's copies; the counts
// go to `out`, one per key.
[[noreturn]] void count_copies_in_child(const Servers& servers, const std::filesystem::path& cache,
                                        int out) {
    use_every_key(servers, cache);
    void* mapped =
        mmap(nullptr, kScratchSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        _exit(2);
    }
    const std::span<char> scratch(static_cast<char*>(mapped), kScratchSize);
    std::array<std::size_t, kKeys.size()> counts{};
    for (std::size_t index = 0; index < kKeys.size(); ++index) {
        const SplitKey& key = kKeys[index];
        std::size_t length = 0;
        for (const char* part : {key.first, key.second, g_case_tag}) {
            std::memcpy(scratch.data() + length, part, std::strlen(part));
            length += std::strlen(part);
        }
        const std::string_view needle(scratch.data(), length);
        counts[index] = copies_in_memory(needle, scratch, scratch.subspan(length));
        std::memset(scratch.data(), 0, length);
    }
    const bool written = write(out, counts.data(), sizeof counts) == sizeof counts;
    _exit(written ? 0 : 3);
}

struct Transport {
    const char* name;
    bool https;
    const char* key_tag;
};

class KeysInMemory : public ::testing::TestWithParam<Transport> {};

TEST_P(KeysInMemory, NoCopyOfAnyKeyIsLeftAfterItsRequests) {
#if defined(__SANITIZE_ADDRESS__)
    // The search runs in a child forked while the servers' threads run; the
    // sanitizer's allocator may be locked by one of them at that moment and
    // stays locked in the child. The default build runs the search.
    GTEST_SKIP() << "a forked child of a threaded process cannot allocate under AddressSanitizer";
#endif
    TemporaryFolder folder;
    const TestCertificateAuthority authority(folder.path(), "ca", {{"CN", "Tavrion Test CA"}});
    const CertificateFiles certificate = authority.issue("server", {});
    const bool https = GetParam().https;
    g_case_tag = GetParam().key_tag;
    auto server = [&] {
        return https ? std::make_unique<TestHttpServer>(certificate)
                     : std::make_unique<TestHttpServer>();
    };
    auto reputation = https ? std::make_unique<FakeReputationServices>(certificate)
                            : std::make_unique<FakeReputationServices>();
    reputation->answer_all(FakeAnswer::listed);
    const auto reputation_echo = server();
    echo_everything(*reputation_echo);
    reputation_echo->start();
    const auto feeds = server();
    feeds->routes().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("evil.example\n", "text/plain");
    });
    feeds->start();
    const auto feeds_echo = server();
    echo_everything(*feeds_echo);
    feeds_echo->start();
    const Servers servers{*reputation_echo,
                          *reputation,
                          *feeds,
                          *feeds_echo,
                          {.ca_bundle = authority.certificate_file()}};

    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(pipe(pipe_ends.data()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_ends[0]);
        count_copies_in_child(servers, folder.path() / "feed_cache", pipe_ends[1]);
    }
    close(pipe_ends[1]);
    std::array<std::size_t, kKeys.size()> counts{};
    const ssize_t got = read(pipe_ends[0], counts.data(), sizeof counts);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof counts));
    // Every request reached its server.
    EXPECT_EQ(reputation->request_count(), 3u);
    EXPECT_EQ(reputation_echo->request_count(), 3u);
    EXPECT_EQ(feeds->request_count(), 5u);
    EXPECT_EQ(feeds_echo->request_count(), 10u);
    for (std::size_t index = 0; index < kKeys.size(); ++index) {
        EXPECT_EQ(counts[index], 0u) << kKeys[index].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, KeysInMemory,
                         ::testing::Values(Transport{"http", false, "Plain"},
                                           Transport{"https", true, "Tls"}),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return std::string(info.param.name);
                         });

#else

TEST(KeysInMemory, NeedsTheProcessMemoryOfLinux) {
    GTEST_SKIP() << "the search reads /proc/self/mem";
}

#endif

}  // namespace
}  // namespace tavrion::scanner
