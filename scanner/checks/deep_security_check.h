#pragma once

#include <array>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/http_client.h"
#include "net/tls_probe.h"
#include "scanner/finding.h"
#include "scanner/scan_sink.h"

// The deep infrastructure checks at the end of a scan: the DNS answer, the
// administrative ports, the redirect trace and the certificate's age.

namespace tavrion::scanner {

// Where the deep checks reach the target. The defaults are the real ports;
// tests point them at servers of their own.
struct DeepCheckOptions {
    std::vector<unsigned short> target_ports{21, 22, 23, 3389, 445};
    // The certificate probe's port when the scanned https URL names none.
    unsigned short tls_port = 443;
    net::TlsProbeOptions tls;
    // Its pinned host serves the port probes too, and its abort flag ends
    // the port probes and the look-up as well as the redirect trace; the
    // certificate probe has its own in `tls`.
    net::HttpClientOptions http;
};

// True when a dotted IPv4 address lies in the loopback range, 10.0.0.0/8 or
// 192.168.0.0/16, the ranges that a public name should never lead to.
bool is_private_address(std::string_view ipv4);

// True when the domain is a well-known shortener or redirecting service, or
// a sub-domain of one: for those, leaving the domain is their normal work.
bool is_known_redirector(std::string_view domain);

// The last analysis stage of a scan: IPv4 look-up with the private-address
// rule, administrative ports, the redirect trace and the certificate age.
// The probes reach the host name inside the domain; the redirect rule and
// the log lines use the domain as written.
// The four probes only wait on the network, so they wait at the same time;
// the log still shows each probe's lines together, in probe order. A scan
// may start them early, so that their waits overlap its own earlier ones.
class DeepSecurityCheck {
  public:
    DeepSecurityCheck(std::string url, std::string domain, LogSink log,
                      DeepCheckOptions options = {});

    // Starts the four probes, each on a thread of its own, without logging
    // anything yet; once only.
    void start();

    // Starts the probes unless start() did, waits for them and reports them
    // in order; returns the penalty sum (negative after the trust bonus) and
    // the Findings of this stage. The log sink is called on the calling
    // thread only.
    std::pair<int, Findings> execute_all_checks();

    // The redirect trace's responses, hop by hop, once execute_all_checks has
    // run; empty when no response arrived.
    const std::vector<net::ResponseHop>& redirect_chain() const { return redirect_chain_; }

  private:
    using Probe = void (DeepSecurityCheck::*)();

    // What one probe logged and found, held back until the probes before it
    // are reported.
    struct ProbeRecord {
        std::vector<std::string> lines;
        int penalties = 0;
        Findings findings;
        std::vector<net::ResponseHop> redirect_chain;
        std::exception_ptr failure;
    };
    // Shared by the copies the probes run on, which never touch it.
    using RunningProbes = std::shared_ptr<std::vector<std::future<ProbeRecord>>>;

    static ProbeRecord run_recorded(DeepSecurityCheck isolated, Probe probe);
    void report(ProbeRecord record);

    // Adds `points` to this stage's total and the Finding after the others.
    void raise(int points, Finding finding);

    void check_dns_infrastructure();
    void check_critical_ports();
    void trace_and_analyze_redirects();
    void report_internal_redirect(const std::string& location);
    void analyze_ssl_lifecycle();

    std::string url_;
    std::string domain_;
    std::string host_;
    LogSink log_;
    DeepCheckOptions options_;
    int penalties_ = 0;
    Findings findings_;
    RunningProbes running_;
    std::vector<net::ResponseHop> redirect_chain_;
};

// The hops of a redirect chain as a Finding's evidence, one text each:
// "Salto 1: http://a.example/ → 302, Location: https://b.example/, indirizzo
// 192.0.2.1".
std::vector<std::string> redirect_chain_evidence(const std::vector<net::ResponseHop>& hops);

}  // namespace tavrion::scanner
