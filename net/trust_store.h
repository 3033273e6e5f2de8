#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

// The system's trusted root certificates, read and decoded once per process.
//
// OpenSSL decodes certificates under a process-wide lock: loading the roots
// (some 140 certificates) for every connection costs milliseconds of CPU and
// makes concurrent handshakes queue behind one another. Every TLS probe and
// every https request of the process shares this one store instead.
namespace tavrion::net {

// The roots at OpenSSL's default locations (SSL_CERT_FILE and SSL_CERT_DIR
// name others), loaded on first use from any thread. Null when they could
// not be loaded.
X509_STORE* system_trust_store();

// Makes the transfer verify its peers against system_trust_store() instead of
// reading a CA bundle for each connection. A libcurl without OpenSSL keeps
// its own roots.
void use_system_trust_store(CURL* easy);

}  // namespace tavrion::net
