#include "net/tls_probe.h"

#include <array>
#include <ctime>
#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "net/platform/socket.h"
#include "net/trust_store.h"

namespace tavrion::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each read and write of the handshake has the caller's time-out; the whole
// handshake at most this many of them, against a server that trickles.
constexpr int handshake_deadline_factor = 4;

struct ContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SessionDeleter {
    void operator()(SSL* session) const { SSL_free(session); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Context = std::unique_ptr<SSL_CTX, ContextDeleter>;
using Session = std::unique_ptr<SSL, SessionDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// The newest error OpenSSL queued on this thread, in its own words; the
// queue is left empty for the next probe.
std::string openssl_error(std::string_view fallback) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) {
        return std::string(fallback);
    }
    if (const char* reason = ERR_reason_error_string(code)) {
        return reason;
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

struct ContextResult {
    std::shared_ptr<SSL_CTX> context;
    std::string error;
};

// A verifying TLS 1.2+ client context, without its roots.
Context new_client_context() {
    Context context(SSL_CTX_new(TLS_client_method()));
    if (context) {
        SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    }
    return context;
}

ContextResult bundle_context(const std::filesystem::path& ca_bundle) {
    Context context = new_client_context();
    if (!context) {
        return {nullptr, openssl_error("cannot create a TLS context")};
    }
    if (SSL_CTX_load_verify_locations(context.get(), ca_bundle.string().c_str(), nullptr) != 1) {
        return {nullptr, openssl_error("cannot load the trusted certificates")};
    }
    return {std::move(context), {}};
}

// One context over the system's roots serves every probe of the process: a
// configured SSL_CTX may be shared by concurrent handshakes.
ContextResult make_system_context() {
    Context context = new_client_context();
    if (!context) {
        return {nullptr, openssl_error("cannot create a TLS context")};
    }
    X509_STORE* roots = system_trust_store();
    if (roots == nullptr) {
        return {nullptr, openssl_error("cannot load the trusted certificates")};
    }
    SSL_CTX_set1_cert_store(context.get(), roots);
    return {std::move(context), {}};
}

ContextResult context_for(const TlsProbeOptions& options) {
    if (options.ca_bundle) {
        return bundle_context(*options.ca_bundle);
    }
    static const ContextResult system = make_system_context();
    return system;
}

// Sends the server name and asks for the certificate to match the host:
// a DNS name through SNI and the name check, an address through the address
// check (SNI carries names only).
bool expect_host(SSL* session, const std::string& host) {
    if (platform::is_ipv4_literal(host) || platform::is_ipv6_literal(host)) {
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), host.c_str()) == 1;
    }
    // SSL_set_tlsext_host_name, without the macro's C cast.
    return SSL_ctrl(session, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(host.c_str())) == 1 &&
           SSL_set1_host(session, host.c_str()) == 1;
}

// The failure text of a handshake: the verification's when the chain or the
// name did not verify, OpenSSL's otherwise.
std::string handshake_error(SSL* session, int outcome) {
    const long verification = SSL_get_verify_result(session);
    if (verification != X509_V_OK) {
        ERR_clear_error();
        return X509_verify_cert_error_string(verification);
    }
    if (SSL_get_error(session, outcome) == SSL_ERROR_SYSCALL && ERR_peek_last_error() == 0) {
        // The peer closed the connection; OpenSSL names this case itself only
        // when the close comes in the middle of a record.
        return ERR_reason_error_string(
            ERR_PACK(ERR_LIB_SSL, 0, SSL_R_UNEXPECTED_EOF_WHILE_READING));
    }
    return openssl_error("the TLS handshake failed");
}

// Runs the handshake on the non-blocking socket; empty on success.
std::string handshake(SSL* session, const platform::Socket& socket, milliseconds timeout,
                      StopSignal stop) {
    const auto deadline = Clock::now() + handshake_deadline_factor * timeout;
    while (true) {
        const int outcome = SSL_connect(session);
        if (outcome == 1) {
            return {};
        }
        const int reason = SSL_get_error(session, outcome);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
            return handshake_error(session, outcome);
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        const auto direction =
            reason == SSL_ERROR_WANT_READ ? platform::Direction::read : platform::Direction::write;
        switch (platform::wait_until_ready(socket, direction, std::min(timeout, left), stop)) {
            case platform::Readiness::ready:
                break;
            case platform::Readiness::timed_out:
                return "the TLS handshake timed out";
            case platform::Readiness::failed:
                return "the connection failed during the TLS handshake";
            case platform::Readiness::stopped:
                return std::string(kStoppedError);
        }
    }
}

std::string utf8_value(const ASN1_STRING* value) {
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

std::string attribute_type(const ASN1_OBJECT* object) {
    const int nid = OBJ_obj2nid(object);
    if (nid != NID_undef) {
        return OBJ_nid2sn(nid);
    }
    std::array<char, 128> dotted{};
    OBJ_obj2txt(dotted.data(), static_cast<int>(dotted.size()), object, 1);
    return dotted.data();
}

std::vector<NameAttribute> name_attributes(const X509_NAME* name) {
    std::vector<NameAttribute> attributes;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        attributes.push_back({attribute_type(X509_NAME_ENTRY_get_object(entry)),
                              utf8_value(X509_NAME_ENTRY_get_data(entry))});
    }
    return attributes;
}

std::optional<std::chrono::system_clock::time_point> utc_instant(const ASN1_TIME* time) {
    std::tm fields{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &fields) != 1) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year(fields.tm_year + 1900),
                              month(static_cast<unsigned>(fields.tm_mon + 1)),
                              day(static_cast<unsigned>(fields.tm_mday))};
    return sys_days(date) + hours(fields.tm_hour) + minutes(fields.tm_min) + seconds(fields.tm_sec);
}

TlsCertificate describe(const X509* certificate) {
    return {name_attributes(X509_get_issuer_name(certificate)),
            utc_instant(X509_get0_notBefore(certificate))};
}

// The handshake and the certificate it verified.
TlsProbeResult finish_handshake(SSL* session, const platform::Socket& socket, milliseconds timeout,
                                StopSignal stop) {
    if (std::string error = handshake(session, socket, timeout, stop); !error.empty()) {
        return {std::nullopt, error};
    }
    const Certificate peer(SSL_get1_peer_certificate(session));
    if (!peer) {
        return {std::nullopt, "the server sent no certificate"};
    }
    SSL_shutdown(session);  // one close_notify, without waiting for the answer
    return {describe(peer.get()), {}};
}

// A failed probe, or the stop that cut it short.
TlsProbeResult stoppable_failure(StopSignal stop, std::string error) {
    if (stop.raised()) {
        return {std::nullopt, std::string(kStoppedError), true};
    }
    return {std::nullopt, std::move(error)};
}

}  // namespace

TlsProbe::TlsProbe(TlsProbeOptions options) : options_(std::move(options)) {}

TlsProbeResult TlsProbe::inspect(const std::string& host, unsigned short port,
                                 std::chrono::milliseconds timeout) const {
    ERR_clear_error();
    const ContextResult context = context_for(options_);
    if (!context.context) {
        return {std::nullopt, context.error};
    }
    platform::Connection connection =
        connect_to_host(host, port, timeout, options_.pinned_host, options_.stop);
    if (!connection.socket.is_open()) {
        return stoppable_failure(options_.stop, std::move(connection.error));
    }
    Session session(SSL_new(context.context.get()));
    if (!session || !expect_host(session.get(), host) ||
        SSL_set_fd(session.get(), static_cast<int>(connection.socket.handle())) != 1) {
        return {std::nullopt, openssl_error("cannot prepare the TLS handshake")};
    }
    // OpenSSL writes to the socket with plain write calls.
    TlsProbeResult result;
    platform::run_without_broken_pipe_signal([&] {
        result = finish_handshake(session.get(), connection.socket, timeout, options_.stop);
    });
    ERR_clear_error();
    return result.certificate ? result : stoppable_failure(options_.stop, std::move(result.error));
}

}  // namespace tavrion::net
