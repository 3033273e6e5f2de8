#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "net/pinned_host.h"
#include "net/stop_signal.h"

// A TLS client handshake with OpenSSL that reports the peer certificate.
namespace tavrion::net {

struct NameAttribute {
    std::string type;   // short name, e.g. "O", "CN", "C"
    std::string value;  // UTF-8
};

struct TlsCertificate {
    std::vector<NameAttribute> issuer;  // every attribute of the issuer name, in order
    // The validity start (notBefore) as a UTC instant, when it can be read.
    std::optional<std::chrono::system_clock::time_point> not_before;
};

struct TlsProbeResult {
    std::optional<TlsCertificate> certificate;  // set after a verified handshake
    std::string error;     // OpenSSL's or the verification's own text otherwise
    bool stopped = false;  // the stop signal ended the probe: nothing is known
};

struct TlsProbeOptions {
    std::optional<std::filesystem::path> ca_bundle{};  // the system's roots when not given
    // When the inspected host is the pinned one, the connection goes to its
    // pinned addresses; the host name still goes out as server name and is
    // checked against the certificate.
    std::optional<PinnedHost> pinned_host{};
    // Ends the look-up, the connection and the handshake early when raised.
    StopSignal stop{};
};

class TlsProbe {
  public:
    explicit TlsProbe(TlsProbeOptions options = {});

    // Connects to host:port, sends the host as server name, verifies the chain
    // and the host name. `timeout` bounds the connection (to each address of
    // the host) and each read and write of the handshake; the whole handshake
    // takes at most four times `timeout`; the host name's look-up at most
    // `timeout`. An IP address as host is checked against the certificate's
    // addresses and sent without SNI.
    TlsProbeResult inspect(const std::string& host, unsigned short port,
                           std::chrono::milliseconds timeout) const;

  private:
    TlsProbeOptions options_;
};

}  // namespace tavrion::net
