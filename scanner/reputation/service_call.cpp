#include "scanner/reputation/service_call.h"

#include <utility>

#include "text/secret_text.h"

namespace tavrion::scanner {
namespace {

std::string http_code(long status) {
    return " (HTTP " + std::to_string(status) + ")";
}

// What the service's result amounts to; a server that echoes the key gets
// it masked before its answer is read, so that no reading keeps it.
ServiceReply reply_of(const net::HttpResult& result, std::size_t body_cap, const ApiKey& key) {
    if (!result.answered()) {
        return {0, std::nullopt,
                "richiesta fallita (" + text::without_secret(result.error, key.text()) + ")"};
    }
    const net::HttpResponse& response = *result.response;
    if (response.too_many_redirects) {
        return {response.status, std::nullopt,
                "reindirizzamento inatteso" + http_code(response.status)};
    }
    if (response.body_truncated) {
        return {response.status, std::nullopt,
                "risposta troppo grande (oltre " + std::to_string(body_cap / 1024) + " KiB)"};
    }
    return parsed_reply(response.status, text::without_secret(response.body, key.text()));
}

}  // namespace

ServiceReply call_service(const net::HttpClient& client, net::HttpRequest request,
                          std::chrono::milliseconds timeout, std::size_t body_cap,
                          const ApiKey& key, std::string_view key_header) {
    request.connect_timeout = timeout;
    request.wait_timeout = timeout;
    request.deadline = timeout;
    request.body = net::BodyMode::whole;
    request.body_cap = body_cap;
    request.max_redirects = 0;
    // The decoders keep what they decode in buffers of their own, freed
    // without being overwritten; an answer that may quote the key comes as it is.
    request.identity_encoding = true;
    // Built in its place: a temporary would leave a copy of a short key behind.
    net::Header& key_line = request.headers.emplace_back();
    key_line.name = key_header;
    key_line.value = key.text();
    net::HttpResult result = client.perform(request);
    for (net::Header& header : request.headers) {
        text::wipe(header.value);
    }
    text::wipe(request.post_body);
    ServiceReply reply = reply_of(result, body_cap, key);
    net::wipe(result);
    return reply;
}

ServiceReply parsed_reply(long status, std::string_view body) {
    ServiceReply reply{status, std::nullopt, {}};
    storage::Json parsed = storage::Json::parse(body, nullptr, false);
    if (!parsed.is_discarded()) {
        reply.json = std::move(parsed);
    }
    return reply;
}

std::optional<ReputationAnswer> unusable_reply(const ServiceReply& reply) {
    if (!reply.failure.empty()) {
        return failed_answer(reply.failure);
    }
    if (reply.status != 200) {
        return failed_answer(status_failure(reply.status));
    }
    if (!reply.json || !reply.json->is_object()) {
        return failed_answer(std::string(kMalformedAnswer));
    }
    return std::nullopt;
}

std::string status_failure(long status) {
    if (status == 400) {
        return "richiesta o chiave non valida" + http_code(status);
    }
    if (status == 401 || status == 403) {
        return "chiave rifiutata" + http_code(status);
    }
    if (status == 429) {
        return "troppe richieste" + http_code(status);
    }
    if (status >= 500) {
        return "errore del servizio" + http_code(status);
    }
    return "risposta inattesa" + http_code(status);
}

}  // namespace tavrion::scanner
