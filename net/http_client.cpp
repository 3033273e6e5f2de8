#include "net/http_client.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <curl/curl.h>
#include <memory>

#include "net/curl_global.h"
#include "net/host_lookup.h"
#include "net/platform/socket.h"
#include "net/trust_store.h"
#include "net/url_parts.h"
#include "text/ascii_text.h"
#include "text/secret_text.h"

namespace tavrion::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The statuses libcurl follows when they carry a Location; other 3xx answers
// are final.
constexpr std::array followed_redirect_statuses{301L, 302L, 303L, 307L, 308L};
constexpr char allowed_protocols[] = "http,https";
constexpr std::array<std::string_view, 2> allowed_schemes{"http", "https"};
constexpr unsigned short http_default_port = 80;
constexpr unsigned short https_default_port = 443;
constexpr std::size_t status_code_digits = 3;
// Without a deadline of its own, a request may take this many per-wait
// time-outs in all, so that a server trickling one byte at a time is cut off.
constexpr int default_deadline_factor = 4;

std::string_view trim_blanks(std::string_view line) {
    return text::trim_ascii(line, " \t\r\n");
}

bool is_followed_redirect(long status) {
    return std::find(followed_redirect_statuses.begin(), followed_redirect_statuses.end(),
                     status) != followed_redirect_statuses.end();
}

bool is_redirect_status(long status) {
    return status >= 300 && status < 400;
}

// libcurl follows the first Location that is not empty.
const std::string* location_of(const std::vector<Header>& headers) {
    const auto location = std::find_if(headers.begin(), headers.end(), [](const Header& header) {
        return text::to_lower_ascii(header.name) == "location" && !header.value.empty();
    });
    return location == headers.end() ? nullptr : &location->value;
}

bool has_allowed_scheme(std::string_view url) {
    const auto parts = split_generic_url(url);
    return parts && std::find(allowed_schemes.begin(), allowed_schemes.end(), parts->scheme) !=
                        allowed_schemes.end();
}

bool is_valid_request_header(const Header& header) {
    constexpr std::string_view forbidden_in_name(":\r\n\0 \t", 6);
    constexpr std::string_view forbidden_in_value("\r\n\0", 3);
    return !header.name.empty() &&
           header.name.find_first_of(forbidden_in_name) == std::string::npos &&
           header.value.find_first_of(forbidden_in_value) == std::string::npos;
}

long clamp_milliseconds(milliseconds duration) {
    return static_cast<long>(std::max<milliseconds::rep>(1, duration.count()));
}

// The status line and header lines of one response of a chain.
struct ResponseHead {
    long status = 0;
    std::string reason;
    std::vector<Header> headers;
};

// "HTTP/1.1 404 Not Found": the code and the reason phrase.
ResponseHead parse_status_line(std::string_view line) {
    ResponseHead head;
    line = trim_blanks(line);
    const auto code_start = line.find(' ');
    if (code_start == std::string_view::npos) {
        return head;
    }
    std::string_view rest = line.substr(code_start + 1);
    const auto code_end = rest.find(' ');
    const std::string_view code = rest.substr(0, code_end);
    if (code.size() != status_code_digits) {
        return head;
    }
    for (const char digit : code) {
        if (digit < '0' || digit > '9') {
            return head;
        }
        head.status = head.status * 10 + (digit - '0');
    }
    if (code_end != std::string_view::npos) {
        head.reason = std::string(trim_blanks(rest.substr(code_end + 1)));
    }
    return head;
}

// Why a transfer ended before libcurl finished it.
enum class Stop {
    none,
    final_headers_in,  // BodyMode::none, or a final 3xx that libcurl would follow
    body_cap_reached,  // BodyMode::whole read past the cap
    too_many_redirects,
    wait_timed_out,
    aborted,
    redirect_not_checked,  // the redirect rule's look-up did not answer in time
};

// libcurl's words for a redirect target it does not request.
bool is_refusal_to_follow(CURLcode code) {
    return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL;
}

bool stop_keeps_response(Stop stop) {
    return stop == Stop::final_headers_in || stop == Stop::body_cap_reached ||
           stop == Stop::too_many_redirects;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
// A header line may hold a key: libcurl's copy of it is overwritten before
// libcurl frees it.
struct HeaderListDeleter {
    void operator()(curl_slist* list) const {
        for (curl_slist* node = list; node != nullptr; node = node->next) {
            text::wipe_bytes(node->data, std::char_traits<char>::length(node->data));
        }
        curl_slist_free_all(list);
    }
};

void wipe_head(ResponseHead& head) {
    text::wipe(head.reason);
    for (Header& header : head.headers) {
        text::wipe(header.name);
        text::wipe(header.value);
    }
}

// One request: its libcurl handles and what the callbacks have seen so far.
class Transfer {
  public:
    Transfer(const HttpRequest& request, const HttpClientOptions& options)
        : request_(request), options_(options), easy_(curl_easy_init()) {}
    // The addresses and answers may quote a key (the feed's Auth-Key in its
    // location, a server echoing a header).
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HttpResult run();

  private:
    bool configure();
    bool add_request_headers();
    bool append_header_line(const Header& header);
    bool pin_host();
    std::optional<std::vector<IpAddress>> addresses_of(const std::string& ascii_host);
    CURLcode drive(CURLM* multi);
    HttpResult result(CURLcode code);
    // Hands the response over; called once, at the end of the transfer.
    HttpResponse response();

    bool end_of_head();
    bool follow(const std::string& location);
    bool refuse_to_follow(RedirectRefusal reason, std::string target);
    std::optional<bool> has_internal_address(const std::string& url);
    bool give_up_unchecked_redirect();
    bool refuses_hop_to(const std::optional<IpAddress>& address) const;
    void refuse_hop() {
        refusal_ = RedirectRefusal::internal_address;
        refused_location_ = next_url_;
    }
    bool is_internal(const std::optional<IpAddress>& address) const {
        return address && options_.is_internal && options_.is_internal(*address);
    }
    std::size_t take_header_line(std::string_view line);
    std::size_t take_body(std::string_view bytes);
    void note_data() { last_data_ = Clock::now(); }
    bool received_since_last_look();
    bool abort_requested() const { return options_.abort.raised(); }
    milliseconds deadline() const {
        return request_.deadline.value_or(default_deadline_factor * request_.wait_timeout);
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int on_request_ready(void* self, char* primary_ip, char*, int, int);
    static curl_socket_t on_open_socket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int on_socket_opened(void* self, curl_socket_t, curlsocktype);

    const HttpRequest& request_;
    const HttpClientOptions& options_;
    // libcurl converts an international host name only under a UTF-8
    // locale; converted here, by the rule of the scanner's domain, it reaches
    // the same host whatever the locale. The record keeps it as written.
    std::string request_url_ = with_ascii_host_url(request_.url);
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::unique_ptr<curl_slist, HeaderListDeleter> header_list_;
    std::unique_ptr<curl_slist, HeaderListDeleter> resolve_list_;
    std::array<char, CURL_ERROR_SIZE> error_buffer_{};
    std::string setup_error_;

    ResponseHead head_;        // the response whose headers are coming in
    long first_status_ = 0;    // of the first status line received
    bool final_head_ = false;  // head_ is the final response and complete
    long redirects_ = 0;
    // The URL of head_'s response as written, and the redirect target that
    // the next response will answer.
    std::string url_ = request_.url;
    std::string next_url_;
    // Whether the connection of head_'s response, and the one of the
    // redirect being followed, lead to an internal address.
    bool connection_internal_ = false;
    bool redirected_from_outside_ = false;
    // Whether the host of head_'s response has an internal address, by the
    // client's own look-up; looked up at the first redirect.
    std::optional<bool> host_internal_;
    // Why the redirect rule's look-up gave no answer.
    std::string unchecked_error_;
    // The numeric address of the connection the next response comes on.
    std::string connection_address_;
    std::vector<ResponseHop> hops_;
    RedirectRefusal refusal_ = RedirectRefusal::none;
    std::string refused_location_;
    std::string body_;
    bool body_truncated_ = false;
    Stop stop_ = Stop::none;

    // The per-wait clock runs from the moment a request goes out until the
    // next connection is opened; every response byte restarts it.
    bool awaiting_response_ = false;
    Clock::time_point last_data_ = Clock::now();
    // The newest connection (libcurl tells its socket only once a transfer
    // has ended), and what the system had received on it at the last look.
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    std::optional<std::uint64_t> counted_bytes_;
};

// libcurl would guess a scheme for an address without one, and would read an
// address only up to a NUL and request what stands before it; a request goes
// only to a whole address that names its scheme.
std::string url_error(const std::string& url) {
    if (url.find('\0') != std::string::npos) {
        return std::string(curl_easy_strerror(CURLE_URL_MALFORMAT)) + ": holds a NUL character";
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    const CURLUcode outcome = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (outcome == CURLUE_OK) {
        return {};
    }
    return std::string(curl_easy_strerror(CURLE_URL_MALFORMAT)) + ": " + curl_url_strerror(outcome);
}

Transfer::~Transfer() {
    for (std::string* text : {&request_url_, &url_, &next_url_, &refused_location_, &body_}) {
        text::wipe(*text);
    }
    wipe_head(head_);
}

HttpResult Transfer::run() {
    if (std::string error = url_error(request_url_); !error.empty()) {
        return {std::nullopt, error};
    }
    if (!easy_ || !configure()) {
        return {std::nullopt, setup_error_.empty() ? "cannot start a transfer" : setup_error_};
    }
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy_.get()) != CURLM_OK) {
        return {std::nullopt, "cannot start a transfer"};
    }
    const CURLcode code = drive(multi.get());
    curl_multi_remove_handle(multi.get(), easy_.get());
    HttpResult outcome = result(code);
    outcome.first_status = first_status_;
    return outcome;
}

bool Transfer::configure() {
    CURL* easy = easy_.get();
    curl_easy_setopt(easy, CURLOPT_URL, request_url_.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer_.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, allowed_protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, allowed_protocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, request_.max_redirects);
    // HTTP/1.1 keeps header names as the server wrote them and carries the
    // reason phrase; HTTP/2 has neither.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Through a proxy, the tunnel's own answer is not the server's.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.ca_bundle) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_bundle->string().c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    } else {
        use_system_trust_store(easy);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, clamp_milliseconds(request_.connect_timeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, clamp_milliseconds(deadline()));
    if (request_.method == Method::head) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }
    if (request_.method == Method::post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.post_body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request_.post_body.size()));
    }
    if (!request_.identity_encoding) {
        // Every encoding libcurl can decode is offered, and the body arrives decoded.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::on_request_ready);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::on_open_socket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Transfer::on_socket_opened);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    return pin_host() && add_request_headers();
}

// The request's own host and port, when pinned, connect to the pinned
// addresses only; a redirect to another port or host is looked up as usual.
bool Transfer::pin_host() {
    const std::optional<GenericUrlParts> parts = split_generic_url(request_url_);
    if (!parts || !options_.pinned_host ||
        pinned_addresses(options_.pinned_host, host_name(parts->network_location)) == nullptr ||
        options_.pinned_host->addresses.empty()) {
        return true;
    }
    const unsigned short default_port =
        parts->scheme == "https" ? https_default_port : http_default_port;
    const unsigned short port =
        port_number(split_authority(parts->network_location).port).value_or(default_port);
    curl_slist* list =
        curl_slist_append(nullptr, resolve_entry(*options_.pinned_host, port).c_str());
    if (list == nullptr) {
        return false;
    }
    resolve_list_.reset(list);
    curl_easy_setopt(easy_.get(), CURLOPT_RESOLVE, list);
    return true;
}

bool Transfer::add_request_headers() {
    static const Header identity{"Accept-Encoding", "identity"};
    std::vector<const Header*> headers;
    for (const Header& header : request_.headers) {
        headers.push_back(&header);
    }
    if (request_.identity_encoding) {
        headers.push_back(&identity);
    }
    for (const Header* header : headers) {
        if (!is_valid_request_header(*header)) {
            setup_error_ = "invalid request header: " + header->name;
            return false;
        }
        if (!append_header_line(*header)) {
            return false;
        }
    }
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPHEADER, header_list_.get());
    return true;
}

bool Transfer::append_header_line(const Header& header) {
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    curl_slist* longer = curl_slist_append(header_list_.get(), line.c_str());
    text::wipe(line);
    if (longer == nullptr) {
        return false;
    }
    static_cast<void>(header_list_.release());
    header_list_.reset(longer);
    return true;
}

// Runs the transfer to its end. libcurl keeps the connect time-out and the
// deadline; this loop keeps the per-wait time-out to the millisecond and
// looks at the abort flag while the transfer is idle.
CURLcode Transfer::drive(CURLM* multi) {
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            return CURLE_FAILED_INIT;
        }
        if (running == 0) {
            int queued = 0;
            for (CURLMsg* message = curl_multi_info_read(multi, &queued); message != nullptr;
                 message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    return message->data.result;
                }
            }
            return CURLE_FAILED_INIT;
        }
        if (abort_requested()) {
            stop_ = Stop::aborted;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (received_since_last_look()) {
            note_data();
        }
        milliseconds sleep = kStopCheckInterval;
        if (awaiting_response_) {
            const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - last_data_);
            if (waited >= request_.wait_timeout) {
                stop_ = Stop::wait_timed_out;
                return CURLE_OPERATION_TIMEDOUT;
            }
            sleep = std::min(sleep, request_.wait_timeout - waited);
        }
        // An event on the connection is data arriving, even a part of a header
        // line or of a TLS record that no callback sees yet. Data arriving
        // after a poll has timed out is read by the next perform without any
        // event; the system's count of received bytes sees it all the same.
        int events = 0;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(sleep.count()), &events);
        if (events > 0) {
            note_data();
        }
    }
}

bool Transfer::received_since_last_look() {
    if (socket_ == CURL_SOCKET_BAD) {
        return false;
    }
    const std::optional<std::uint64_t> bytes = platform::bytes_received(socket_);
    const bool grew = bytes && counted_bytes_ && *bytes > *counted_bytes_;
    counted_bytes_ = bytes;
    return grew;
}

HttpResult Transfer::result(CURLcode code) {
    if (stop_keeps_response(stop_) || (code == CURLE_OK && final_head_)) {
        return {response(), {}};
    }
    if (!final_head_ && !next_url_.empty() && is_refusal_to_follow(code)) {
        // libcurl would not request the target it was sent to (a Unicode
        // host outside a UTF-8 locale, say): the redirect is the answer.
        refusal_ = RedirectRefusal::unsupported_target;
        refused_location_ = next_url_;
    }
    if (refusal_ != RedirectRefusal::none && !final_head_) {
        // The redirect that asked for the refused hop is the answer.
        return {response(), {}};
    }
    if (code == CURLE_OPERATION_TIMEDOUT && stop_ == Stop::none && final_head_ &&
        request_.body == BodyMode::whole && request_.keep_body_at_deadline) {
        HttpResponse cut = response();
        cut.cut_at_deadline = true;
        return {std::move(cut), {}};
    }
    if (stop_ == Stop::wait_timed_out) {
        return {std::nullopt, std::string(curl_easy_strerror(code)) + ": no data received for " +
                                  std::to_string(request_.wait_timeout.count()) + " milliseconds"};
    }
    if (stop_ == Stop::aborted) {
        return {std::nullopt,
                std::string(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)) + ": cancelled"};
    }
    if (stop_ == Stop::redirect_not_checked) {
        return {std::nullopt, "cannot check where the redirect leads: " + unchecked_error_};
    }
    if (code == CURLE_OK) {
        return {std::nullopt, "the server sent no response"};
    }
    std::string error = curl_easy_strerror(code);
    if (error_buffer_[0] != '\0') {
        error += ": ";
        error += trim_blanks(error_buffer_.data());
    }
    return {std::nullopt, error};
}

HttpResponse Transfer::response() {
    HttpResponse response;
    response.final_url = std::move(url_);
    // A refused hop was counted when it was taken up.
    response.redirects = next_url_.empty() ? redirects_ : redirects_ - 1;
    response.status = head_.status;
    response.reason = std::move(head_.reason);
    response.headers = std::move(head_.headers);
    response.body = std::move(body_);
    response.body_truncated = body_truncated_;
    response.too_many_redirects = stop_ == Stop::too_many_redirects;
    response.refused_redirect = refusal_;
    char* address = nullptr;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_PRIMARY_IP, &address) == CURLE_OK &&
        address != nullptr) {
        response.address = address;
    }
    if (refusal_ != RedirectRefusal::none) {
        response.refused_location = std::move(refused_location_);
    }
    response.hops = std::move(hops_);
    return response;
}

// At the blank line after a response's headers: decides whether that response
// is the final one, and whether the transfer goes on. False ends it.
bool Transfer::end_of_head() {
    if (head_.status >= 100 && head_.status < 200) {
        return true;  // an interim answer; the real one follows
    }
    const std::string* location = location_of(head_.headers);
    hops_.push_back({url_, head_.status,
                     location != nullptr ? std::optional<std::string>(*location) : std::nullopt,
                     connection_address_});
    if (is_redirect_status(head_.status) && location != nullptr) {
        if (is_followed_redirect(head_.status)) {
            if (redirects_ < request_.max_redirects) {
                return follow(*location);
            }
            stop_ = Stop::too_many_redirects;
            return false;
        }
        // libcurl would follow this one too, but it is a final answer here.
        final_head_ = true;
        stop_ = Stop::final_headers_in;
        return false;
    }
    final_head_ = true;
    if (request_.body == BodyMode::none && request_.method != Method::head) {
        stop_ = Stop::final_headers_in;
        return false;
    }
    return true;
}

// libcurl follows the redirect unless it is refused here; its body is never
// delivered.
bool Transfer::follow(const std::string& location) {
    std::string target = resolve_reference(url_, location);
    if (!has_allowed_scheme(target) || !url_error(target).empty()) {
        return refuse_to_follow(RedirectRefusal::unsupported_target, std::move(target));
    }
    // Whatever carries the connection, a hop from a host outside the
    // internal networks to one with an internal address goes nowhere: not
    // even to a proxy, which would fetch it from there.
    if (!host_internal_) {
        host_internal_ = has_internal_address(url_);
        if (!host_internal_) {
            return give_up_unchecked_redirect();
        }
    }
    const std::optional<bool> target_internal = has_internal_address(target);
    if (!target_internal) {
        return give_up_unchecked_redirect();
    }
    if (!*host_internal_ && *target_internal) {
        return refuse_to_follow(RedirectRefusal::internal_address, std::move(target));
    }
    host_internal_ = target_internal;
    ++redirects_;
    next_url_ = std::move(target);
    redirected_from_outside_ = !connection_internal_;
    return true;
}

// The redirect is the final answer, with the reason it is not followed.
bool Transfer::refuse_to_follow(RedirectRefusal reason, std::string target) {
    refusal_ = reason;
    refused_location_ = std::move(target);
    final_head_ = true;
    stop_ = Stop::final_headers_in;
    return false;
}

// A redirect that the rule could not check is neither followed nor refused:
// the transfer fails, as it would when libcurl's own look-up of the host ran
// past the connect time-out.
bool Transfer::give_up_unchecked_redirect() {
    stop_ = abort_requested() ? Stop::aborted : Stop::redirect_not_checked;
    return false;
}

// Whether any address of the URL's host, by the client's own look-up (an
// address written literally is not looked up), is internal; nothing when the
// look-up ran past the connect time-out or the abort flag ended it.
std::optional<bool> Transfer::has_internal_address(const std::string& url) {
    const std::optional<GenericUrlParts> parts = split_generic_url(url);
    if (!parts || !options_.is_internal || !options_.resolve) {
        return false;
    }
    const std::optional<std::vector<IpAddress>> addresses =
        addresses_of(host_name(parts->network_location));
    if (!addresses) {
        return std::nullopt;
    }
    return std::ranges::any_of(*addresses, options_.is_internal);
}

// The pinned host's addresses are not looked up again: a second answer could
// differ from the one the connections use. Others are looked up within the
// connect time-out, on a thread of their own.
std::optional<std::vector<IpAddress>> Transfer::addresses_of(const std::string& ascii_host) {
    if (const std::vector<IpAddress>* pinned = pinned_addresses(options_.pinned_host, ascii_host)) {
        return *pinned;
    }
    HostLookup lookup =
        resolve_within(options_.resolve, ascii_host, request_.connect_timeout, options_.abort);
    if (!lookup.answered()) {
        unchecked_error_ = std::move(lookup.error);
        return std::nullopt;
    }
    return std::move(lookup.addresses);
}

// Only a hop of a redirect from outside the internal networks is held back;
// an address that cannot be read counts as internal then.
bool Transfer::refuses_hop_to(const std::optional<IpAddress>& address) const {
    return redirects_ > 0 && redirected_from_outside_ && (!address || is_internal(address));
}

std::size_t Transfer::take_header_line(std::string_view line) {
    note_data();
    if (final_head_) {
        return line.size();  // trailers after the body
    }
    if (line.starts_with("HTTP/")) {
        if (!next_url_.empty()) {
            // The first answer of a redirect's target: that hop connected.
            text::wipe(url_);
            url_ = std::move(next_url_);
            next_url_.clear();
            refusal_ = RedirectRefusal::none;
        }
        wipe_head(head_);
        head_ = parse_status_line(line);
        if (first_status_ == 0) {
            first_status_ = head_.status;
        }
        return line.size();
    }
    if (trim_blanks(line).empty()) {
        return end_of_head() ? line.size() : 0;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !head_.headers.empty()) {
        // An obsolete folded line continues the previous value.
        head_.headers.back().value += ' ';
        head_.headers.back().value += trim_blanks(line);
        return line.size();
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        head_.headers.push_back(
            {std::string(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1)))});
    }
    return line.size();
}

std::size_t Transfer::take_body(std::string_view bytes) {
    note_data();
    if (!final_head_ || request_.body != BodyMode::whole) {
        return bytes.size();
    }
    const std::size_t room = request_.body_cap - std::min(request_.body_cap, body_.size());
    if (bytes.size() <= room) {
        text::append_wiping(body_, bytes);
        return bytes.size();
    }
    text::append_wiping(body_, bytes.substr(0, room));
    body_truncated_ = true;
    stop_ = Stop::body_cap_reached;
    return 0;
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->take_header_line({data, size * count});
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Transfer*>(self)->take_body({data, size * count});
}

int Transfer::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(self);
    if (transfer.abort_requested()) {
        transfer.stop_ = Stop::aborted;
        return 1;
    }
    return 0;
}

// Before every request, on a new connection or one kept from an earlier hop.
int Transfer::on_request_ready(void* self, char* primary_ip, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::optional<IpAddress> address =
        primary_ip == nullptr ? std::nullopt : parse_ip_address(primary_ip);
    if (transfer.refuses_hop_to(address)) {
        transfer.refuse_hop();
        return CURL_PREREQFUNC_ABORT;
    }
    transfer.connection_internal_ = transfer.is_internal(address);
    transfer.connection_address_ = primary_ip == nullptr ? std::string() : std::string(primary_ip);
    transfer.awaiting_response_ = true;
    transfer.note_data();
    return CURL_PREREQFUNC_OK;
}

// Before every connection attempt, with the resolved address: a refused hop
// never connects.
curl_socket_t Transfer::on_open_socket(void* self, curlsocktype purpose, curl_sockaddr* address) {
    auto& transfer = *static_cast<Transfer*>(self);
    if (purpose == CURLSOCKTYPE_IPCXN &&
        transfer.refuses_hop_to(platform::address_of(address->addr))) {
        transfer.refuse_hop();
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype, address->protocol);
}

int Transfer::on_socket_opened(void* self, curl_socket_t socket, curlsocktype) {
    auto& transfer = *static_cast<Transfer*>(self);
    // A new connection: the connect time-out rules until the request goes out.
    transfer.awaiting_response_ = false;
    transfer.socket_ = socket;
    transfer.counted_bytes_.reset();
    return CURL_SOCKOPT_OK;
}

}  // namespace

std::unordered_map<std::string, std::string> last_values_by_lower_name(
    const std::vector<Header>& headers) {
    std::unordered_map<std::string, std::string> values;
    for (const Header& header : headers) {
        values[text::to_lower_ascii(header.name)] = header.value;
    }
    return values;
}

bool HttpResult::succeeded() const {
    return response && !response->too_many_redirects && response->status >= 200 &&
           response->status <= 299;
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {
    initialise_curl_once();
}

void wipe(HttpResult& result) {
    text::wipe(result.error);
    if (!result.response) {
        return;
    }
    HttpResponse& response = *result.response;
    for (std::string* text :
         {&response.final_url, &response.reason, &response.body, &response.refused_location}) {
        text::wipe(*text);
    }
    for (Header& header : response.headers) {
        text::wipe(header.name);
        text::wipe(header.value);
    }
}

HttpResult HttpClient::perform(const HttpRequest& request) const {
    initialise_curl_once();
    return Transfer(request, options_).run();
}

}  // namespace tavrion::net
