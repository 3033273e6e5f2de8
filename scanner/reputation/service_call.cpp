#include "scanner/reputation/service_call.h"

#include <utility>

#include "text/secret_text.h"

namespace tavrion::scanner {
namespace {

std::string http_code(long status) {
    return " (HTTP " + std::to_string(status) + ")";
}

}  // namespace

ServiceReply call_service(const net::HttpClient& client, net::HttpRequest request,
                          std::chrono::milliseconds timeout, std::size_t body_cap,
                          const ApiKey& key) {
    request.connect_timeout = timeout;
    request.wait_timeout = timeout;
    request.deadline = timeout;
    request.body = net::BodyMode::whole;
    request.body_cap = body_cap;
    request.max_redirects = 0;
    net::HttpResult result = client.perform(request);
    for (net::Header& header : request.headers) {
        text::wipe(header.value);
    }
    text::wipe(request.post_body);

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
    return parsed_reply(response.status, response.body);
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
