#include "net/testing/test_certificates.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace tavrion::net::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

constexpr std::chrono::days authority_age{365};
constexpr std::chrono::days authority_lifetime{3650};

[[noreturn]] void fail(const std::string& what) {
    char detail[256] = {};
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw std::runtime_error("test certificate: " + what + ": " + detail);
}

void check(bool ok, const std::string& what) {
    if (!ok) {
        fail(what);
    }
}

Key make_key() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// Serial numbers only need to differ between the certificates of one run.
long next_serial() {
    static std::atomic<long> serial{1000};
    return ++serial;
}

void set_validity(X509* certificate, std::chrono::system_clock::time_point not_before,
                  std::chrono::system_clock::time_point not_after) {
    check(ASN1_TIME_set(X509_getm_notBefore(certificate),
                        std::chrono::system_clock::to_time_t(not_before)) != nullptr,
          "notBefore");
    check(ASN1_TIME_set(X509_getm_notAfter(certificate),
                        std::chrono::system_clock::to_time_t(not_after)) != nullptr,
          "notAfter");
}

void set_name(X509_NAME* target, const std::vector<NameAttribute>& attributes) {
    for (const NameAttribute& attribute : attributes) {
        check(X509_NAME_add_entry_by_txt(
                  target, attribute.type.c_str(), MBSTRING_UTF8,
                  reinterpret_cast<const unsigned char*>(attribute.value.c_str()), -1, -1, 0) == 1,
              "name attribute " + attribute.type);
    }
}

void add_extension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension " + value);
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "extension " + value);
}

std::string alternative_names(const CertificateRequest& request) {
    std::string names;
    for (const std::string& name : request.dns_names) {
        names += (names.empty() ? "DNS:" : ",DNS:") + name;
    }
    for (const std::string& address : request.ip_addresses) {
        names += (names.empty() ? "IP:" : ",IP:") + address;
    }
    return names;
}

// A certificate with subject, key and validity; its issuer and extensions
// are the caller's.
Certificate new_certificate(const std::vector<NameAttribute>& subject, EVP_PKEY* key,
                            std::chrono::system_clock::time_point not_before,
                            std::chrono::system_clock::time_point not_after) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    check(X509_set_version(certificate.get(), 2) == 1, "version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), next_serial()) == 1, "serial");
    set_validity(certificate.get(), not_before, not_after);
    set_name(X509_get_subject_name(certificate.get()), subject);
    check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    return certificate;
}

void add_server_extensions(X509* certificate, X509* issuer, const CertificateRequest& request) {
    add_extension(certificate, issuer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(certificate, issuer, NID_key_usage, "critical,digitalSignature");
    add_extension(certificate, issuer, NID_ext_key_usage, "serverAuth");
    add_extension(certificate, issuer, NID_subject_key_identifier, "hash");
    add_extension(certificate, issuer, NID_authority_key_identifier, "keyid:always");
    const std::string names = alternative_names(request);
    if (!names.empty()) {
        add_extension(certificate, issuer, NID_subject_alt_name, names);
    }
}

void sign(X509* certificate, EVP_PKEY* key) {
    check(X509_sign(certificate, key, EVP_sha256()) > 0, "signature");
}

template <typename Write>
void write_pem(const std::filesystem::path& file, Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(bio != nullptr && write(bio.get()) == 1, "PEM of " + file.string());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(data, size);
    if (!stream) {
        throw std::runtime_error("test certificate: cannot write " + file.string());
    }
}

void write_certificate(const std::filesystem::path& file, X509* certificate) {
    write_pem(file, [certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

void write_key(const std::filesystem::path& file, EVP_PKEY* key) {
    write_pem(file, [key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

CertificateFiles write_files(const std::filesystem::path& folder, std::string_view file_stem,
                             X509* certificate, EVP_PKEY* key) {
    CertificateFiles files{folder / (std::string(file_stem) + ".pem"),
                           folder / (std::string(file_stem) + "-key.pem")};
    write_certificate(files.certificate, certificate);
    write_key(files.private_key, key);
    return files;
}

}  // namespace

std::chrono::system_clock::time_point days_ago(int days) {
    return std::chrono::system_clock::now() - std::chrono::days(days);
}

TestCertificateAuthority::TestCertificateAuthority(std::filesystem::path folder,
                                                   std::string_view name_stem,
                                                   std::vector<NameAttribute> name)
    : folder_(std::move(folder)), name_(std::move(name)), key_(make_key()) {
    const auto now = std::chrono::system_clock::now();
    certificate_ =
        new_certificate(name_, key_.get(), now - authority_age, now + authority_lifetime);
    X509* certificate = certificate_.get();
    check(X509_set_issuer_name(certificate, X509_get_subject_name(certificate)) == 1, "issuer");
    add_extension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(certificate, certificate, NID_subject_key_identifier, "hash");
    sign(certificate, key_.get());
    certificate_file_ = folder_ / (std::string(name_stem) + "-ca.pem");
    write_certificate(certificate_file_, certificate);
}

CertificateFiles TestCertificateAuthority::issue(std::string_view file_stem,
                                                 const CertificateRequest& request) const {
    Key key = make_key();
    Certificate certificate =
        new_certificate(request.subject, key.get(), request.not_before, request.not_after);
    check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate_.get())) == 1,
          "issuer");
    add_server_extensions(certificate.get(), certificate_.get(), request);
    sign(certificate.get(), key_.get());
    return write_files(folder_, file_stem, certificate.get(), key.get());
}

CertificateFiles make_self_signed(const std::filesystem::path& folder, std::string_view file_stem,
                                  const CertificateRequest& request) {
    Key key = make_key();
    Certificate certificate =
        new_certificate(request.subject, key.get(), request.not_before, request.not_after);
    check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get())) == 1,
          "issuer");
    add_server_extensions(certificate.get(), certificate.get(), request);
    sign(certificate.get(), key.get());
    return write_files(folder, file_stem, certificate.get(), key.get());
}

std::filesystem::path write_ca_bundle(
    const std::filesystem::path& file,
    std::initializer_list<const TestCertificateAuthority*> authorities) {
    std::ofstream bundle(file, std::ios::binary | std::ios::trunc);
    for (const TestCertificateAuthority* authority : authorities) {
        std::ifstream pem(authority->certificate_file(), std::ios::binary);
        bundle << pem.rdbuf();
    }
    if (!bundle) {
        throw std::runtime_error("test certificate: cannot write " + file.string());
    }
    return file;
}

}  // namespace tavrion::net::testing
