#include "net/trust_store.h"

#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tavrion::net {
namespace {

struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using Store = std::unique_ptr<X509_STORE, StoreDeleter>;

Store load_system_roots() {
    Store store(X509_STORE_new());
    if (store && X509_STORE_set_default_paths(store.get()) != 1) {
        store.reset();
    }
    ERR_clear_error();  // a missing default file or folder is no error of the caller's
    return store;
}

// libcurl calls this with each connection's fresh SSL_CTX; the context takes
// a reference to the shared store and drops it when it is freed.
CURLcode share_store(CURL*, void* context, void*) {
    X509_STORE* store = system_trust_store();
    if (store == nullptr) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), store);
    return CURLE_OK;
}

}  // namespace

X509_STORE* system_trust_store() {
    static const Store store = load_system_roots();
    return store.get();
}

void use_system_trust_store(CURL* easy) {
    if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &share_store) != CURLE_OK) {
        return;
    }
    // Nothing for libcurl to read itself: the callback brings the roots.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

}  // namespace tavrion::net
