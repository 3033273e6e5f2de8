/*
 * Runs a scripted HTTP or HTTPS server for tests of the reputation look-ups. One handler picks the
 * service by request path, records the request and fetches the chosen answer under a mutex, then
 * replies after releasing it. Replies come in two stages: failures that look the same for the
 * three services first, then bodies in each service's own format. Construction already starts the
 * server, and a test may change answers or read the records while requests are being served.
 */
#pragma once

#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/testing/test_http_server.h"
#include "scanner/reputation/online_reputation.h"
#include "scanner/reputation/reputation_cache.h"

// The three online reputation services on one local server, each speaking
// its API's documented request and answer shapes at its own path, and
// answering in the way a test asks. Every request is recorded.
//
//     FakeReputationServices services;
//     services.answer(ReputationService::virus_total, FakeAnswer::listed);
//     environment.reputation = services.endpoints();
namespace tavrion::scanner::testing {

// respond handles forbidden, quota, server_error, malformed, slow and endless itself; the other
// four go on to the service's own function. A new value without a case there ends in the `default`
// branches and reads as not_listed.
enum class FakeAnswer {
    listed,        // the service lists the URL
    not_listed,    // it answers and does not
    unknown,       // Safe Browsing: a threat type not asked for; VirusTotal: no report (404);
                   // URLhaus: the URL refused as invalid
    bad_key,       // Safe Browsing: 400 INVALID_ARGUMENT; VirusTotal and URLhaus: 401
    forbidden,     // 403
    quota,         // 429
    server_error,  // 500
    malformed,     // 200 with a body that is not JSON
    slow,          // the answer comes long after any time-out
    endless,       // 200 with a body that never ends
};

// A copy of the parts of a request that tests look at, so it stays valid after the exchange is
// over.
struct SeenRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    httplib::Headers headers;
    httplib::Params params;  // a form body, parsed

    // A missing header and one sent empty both give an empty string; search `headers` to tell them
    // apart.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);  // httplib compares names without case
        return found == headers.end() ? std::string() : found->second;
    }
};

// The Safe Browsing and URLhaus paths must match whole. The VirusTotal one is a prefix, with the
// URL's id after it.
inline constexpr const char* kFakeSafeBrowsingPath = "/v4/threatMatches:find";
inline constexpr const char* kFakeVirusTotalPath = "/api/v3/urls/";
inline constexpr const char* kFakeUrlhausPath = "/v1/url/";

class FakeReputationServices {
  public:
    // How long a slow answer takes; far beyond the time-outs tests set.
    static constexpr std::chrono::seconds kSlowAnswer{20};
    // The engine count in a `listed` VirusTotal report, public so that a test can compare it with
    // what a scan says.
    static constexpr int kMaliciousEngines = 5;

    FakeReputationServices() { start(); }
    // Over HTTPS with this certificate.
    explicit FakeReputationServices(const net::testing::CertificateFiles& certificate)
        : server_(certificate) {
        start();
    }

    // The values are filled in by position, so their order must follow the members of
    // ReputationEndpoints.
    ReputationEndpoints endpoints() const {
        return {server_.url(kFakeSafeBrowsingPath), server_.url(kFakeVirusTotalPath),
                server_.url(kFakeUrlhausPath)};
    }

    // Holds for later requests until it is replaced. A request that has already fetched its answer
    // keeps the old one.
    void answer(ReputationService service, FakeAnswer answer) {
        const std::lock_guard guard(lock_);
        answers_[service] = answer;
    }

    // Takes the lock once per service through answer(). Holding it here as well would deadlock,
    // because std::mutex is not recursive. A request arriving midway may therefore still get an
    // old answer.
    void answer_all(FakeAnswer answer) {
        for (const ReputationService service :
             {ReputationService::safe_browsing, ReputationService::virus_total,
              ReputationService::urlhaus}) {
            // The parameter hides the method of the same name, hence `this->`.
            this->answer(service, answer);
        }
    }

    // Returns a copy in the order of recording, so the caller can go through it while handlers add
    // more. A service that was not asked gives an empty list.
    std::vector<SeenRequest> requests(ReputationService service) const {
        const std::lock_guard guard(lock_);
        const auto found = requests_.find(service);
        return found == requests_.end() ? std::vector<SeenRequest>() : found->second;
    }

    // Counts requests to unknown paths too: two to Safe Browsing and one to a wrong path make 3. A
    // test that expects 0 thus also notices a misdirected request.
    std::size_t request_count() const {
        const std::lock_guard guard(lock_);
        std::size_t count = unknown_paths_;
        for (const auto& [service, seen] : requests_) {
            count += seen.size();
        }
        return count;
    }

    net::testing::TestHttpServer& server() { return server_; }

  private:
    // Routes are registered before the server starts, so no request can arrive ahead of its
    // handler. The captured `this` stays valid because the mutex member makes the object neither
    // copyable nor movable.
    void start() {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        };
        server_.routes().Post(".*", handler);
        server_.routes().Get(".*", handler);
        server_.start();
    }

    void serve(const httplib::Request& request, httplib::Response& response) {
        // What a service answers when the test has chosen nothing for it.
        FakeAnswer answer = FakeAnswer::not_listed;
        ReputationService service;
        if (request.path == kFakeSafeBrowsingPath) {
            service = ReputationService::safe_browsing;
        } else if (request.path.starts_with(kFakeVirusTotalPath)) {
            service = ReputationService::virus_total;
        } else if (request.path == kFakeUrlhausPath) {
            service = ReputationService::urlhaus;
        } else {
            // An unknown path has no service to be filed under, so it is only counted and gets a
            // 404.
            const std::lock_guard guard(lock_);
            ++unknown_paths_;
            response.status = 404;
            return;
        }
        {
            // The lock ends with this block because respond may pause for kSlowAnswer, and holding
            // it would block answer() and requests() that long. Recording before replying means
            // that a client holding its answer can already find its request in the list.
            const std::lock_guard guard(lock_);
            requests_[service].push_back(
                {request.method, request.target, request.body, request.headers, request.params});
            // Uses find because operator[] would insert a zero value for a service without an
            // entry, and zero is `listed`.
            if (const auto found = answers_.find(service); found != answers_.end()) {
                answer = found->second;
            }
        }
        respond(service, answer, request, response);
    }

    void respond(ReputationService service, FakeAnswer answer, const httplib::Request& request,
                 httplib::Response& response) {
        switch (answer) {
            case FakeAnswer::slow:
                server_.pause(kSlowAnswer);
                json(response, 200, "{}");
                return;
            case FakeAnswer::endless:
                // httplib keeps calling the provider until it fails or reports the end. This one
                // does not call sink.done(), so the body goes on until a write fails, for instance
                // once the client has hung up.
                response.set_chunked_content_provider(
                    "application/json", [](std::size_t, httplib::DataSink& sink) {
                        static const std::string block =
                            "{\"padding\": \"" + std::string(64 * 1024, 'x');
                        return sink.write(block.data(), block.size());
                    });
                return;
            case FakeAnswer::malformed:
                // Breaks off inside an object under status 200, so the client can notice the
                // failure only by parsing the body.
                json(response, 200, "{\"matches\": [{\"threatType\": ");
                return;
            case FakeAnswer::server_error:
                json(response, 500, R"({"error": {"code": 500, "message": "Internal error"}})");
                return;
            case FakeAnswer::quota:
                json(response, 429,
                     R"({"error": {"code": "QuotaExceededError", "message": "Quota exceeded"}})");
                return;
            case FakeAnswer::forbidden:
                json(
                    response, 403,
                    R"({"error": {"code": 403, "message": "Forbidden", "status": "PERMISSION_DENIED"}})");
                return;
            // The remaining answers look different for each service.
            default:
                break;
        }
        switch (service) {
            case ReputationService::safe_browsing:
                return safe_browsing(answer, response);
            case ReputationService::virus_total:
                return virus_total(answer, request, response);
            case ReputationService::urlhaus:
                return urlhaus(answer, request, response);
        }
    }

    static void json(httplib::Response& response, int status, const std::string& body) {
        response.status = status;
        response.set_content(body, "application/json");
    }

    static void safe_browsing(FakeAnswer answer, httplib::Response& response) {
        // The two replies differ only in threatType, so a client that merely looks for "matches"
        // would take `unknown` for a listing.
        const auto match = [](const std::string& type) {
            return R"({"matches": [{"threatType": ")" + type +
                   R"(", "platformType": "ANY_PLATFORM", "threat": {"url": "listed"},)"
                   R"( "cacheDuration": "300s", "threatEntryType": "URL"}]})";
        };
        switch (answer) {
            case FakeAnswer::listed:
                return json(response, 200, match("SOCIAL_ENGINEERING"));
            case FakeAnswer::unknown:
                return json(response, 200, match("THREAT_TYPE_UNSPECIFIED"));
            case FakeAnswer::bad_key:
                return json(response, 400,
                            R"({"error": {"code": 400, "message": "API key not valid. Please )"
                            R"(pass a valid API key.", "status": "INVALID_ARGUMENT"}})");
            // An empty object is this API's way of saying that nothing matched.
            default:
                return json(response, 200, "{}");
        }
    }

    static void virus_total(FakeAnswer answer, const httplib::Request& request,
                            httplib::Response& response) {
        // Only the malicious count varies. The id is the path after the fixed prefix:
        // "/api/v3/urls/abc" is answered with the id "abc".
        const auto report = [&request](int malicious) {
            const std::string id = request.path.substr(std::string(kFakeVirusTotalPath).size());
            return R"({"data": {"type": "url", "id": ")" + id +
                   R"(", "attributes": {"last_analysis_stats": {"harmless": 60, "malicious": )" +
                   std::to_string(malicious) +
                   R"(, "suspicious": 1, "undetected": 20, "timeout": 0}, "reputation": -3}}})";
        };
        switch (answer) {
            case FakeAnswer::listed:
                return json(response, 200, report(kMaliciousEngines));
            case FakeAnswer::unknown:
                return json(response, 404,
                            R"({"error": {"code": "NotFoundError", "message": "URL not found"}})");
            case FakeAnswer::bad_key:
                return json(
                    response, 401,
                    R"({"error": {"code": "WrongCredentialsError", "message": "Wrong API key"}})");
            default:
                return json(response, 200, report(1));  // one engine alone is no finding
        }
    }

    // Apart from bad_key these replies have status 200, so the client has to read query_status to
    // tell them apart. A listing repeats the `url` parameter of the request.
    static void urlhaus(FakeAnswer answer, const httplib::Request& request,
                        httplib::Response& response) {
        switch (answer) {
            case FakeAnswer::listed:
                return json(response, 200,
                            R"({"query_status": "ok", "id": "2784145", "url_status": "online",)"
                            R"( "threat": "malware_download", "url": ")" +
                                request.get_param_value("url") + R"(", "tags": ["elf"]})");
            case FakeAnswer::unknown:
                return json(response, 200, R"({"query_status": "invalid_url"})");
            case FakeAnswer::bad_key:
                return json(response, 401, R"({"query_status": "unknown_auth_key"})");
            default:
                return json(response, 200, R"({"query_status": "no_results"})");
        }
    }

    // Guards the three members below, which handler threads and the test's thread share; mutable
    // so that the const readers can lock it.
    mutable std::mutex lock_;
    std::map<ReputationService, FakeAnswer> answers_;
    std::map<ReputationService, std::vector<SeenRequest>> requests_;
    std::size_t unknown_paths_ = 0;
    // Last, so that it stops before the state its handlers use goes.
    net::testing::TestHttpServer server_;
};

}  // namespace tavrion::scanner::testing
