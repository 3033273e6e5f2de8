#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>
#include <string_view>
#include <vector>

#include "net/tls_probe.h"
#include "storage/testing/temporary_folder.h"

// Certificates for tests, made with OpenSSL and written as PEM files: a test
// certificate authority with a chosen name, server certificates it signs
// (chosen host names, validity period) and self-signed ones.
//
//     TemporaryFolder folder;
//     TestCertificateAuthority authority(folder.path(), "issuer",
//                                        {{"O", "Let's Encrypt"}, {"CN", "R3"}});
//     CertificateFiles files = authority.issue("server", {.not_before = days_ago(10)});
//     TestHttpServer server(files);                         // net/testing/test_http_server.h
//     HttpClient client({.ca_bundle = authority.certificate_file()});
//
// Tests only: nothing here belongs in a program.
namespace tavrion::net::testing {

using storage::testing::TemporaryFolder;

// The instant `days` whole days before now.
std::chrono::system_clock::time_point days_ago(int days);

// What a server certificate says about itself.
struct CertificateRequest {
    std::vector<NameAttribute> subject = {{"CN", "localhost"}};
    // Subject alternative names; the host names and addresses it is valid for.
    std::vector<std::string> dns_names = {"localhost"};
    std::vector<std::string> ip_addresses = {"127.0.0.1"};
    std::chrono::system_clock::time_point not_before = days_ago(1);
    std::chrono::system_clock::time_point not_after = not_before + std::chrono::days(90);
};

// The PEM files of one certificate and its private key, e.g. for
// TestHttpServer or httplib::SSLServer.
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path private_key;
};

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A certificate authority for tests. Its name is the issuer name of every
// certificate it signs; its own certificate file is a CA bundle for
// HttpClientOptions::ca_bundle and TlsProbeOptions::ca_bundle.
class TestCertificateAuthority {
  public:
    // Creates the key and the self-signed authority certificate (valid from a
    // year ago for ten years) and writes it to `folder`/`name_stem`-ca.pem.
    TestCertificateAuthority(std::filesystem::path folder, std::string_view name_stem,
                             std::vector<NameAttribute> name);

    const std::filesystem::path& certificate_file() const { return certificate_file_; }
    const std::vector<NameAttribute>& name() const { return name_; }

    // Signs a server certificate for `request` and writes it and its key to
    // `folder`/`file_stem`.pem and `folder`/`file_stem`-key.pem.
    CertificateFiles issue(std::string_view file_stem, const CertificateRequest& request) const;

  private:
    std::filesystem::path folder_;
    std::vector<NameAttribute> name_;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
    std::unique_ptr<X509, CertificateDeleter> certificate_;
    std::filesystem::path certificate_file_;
};

// A server certificate signed by its own key: its issuer is its subject.
CertificateFiles make_self_signed(const std::filesystem::path& folder, std::string_view file_stem,
                                  const CertificateRequest& request);

// One CA bundle file holding the certificates of several authorities.
std::filesystem::path write_ca_bundle(
    const std::filesystem::path& file,
    std::initializer_list<const TestCertificateAuthority*> authorities);

}  // namespace tavrion::net::testing
