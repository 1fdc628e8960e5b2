/*
 * Runs HTTP exchanges through libcurl functions looked up at run time, either queued on a multi
 * handle or blocking on one easy handle. A queued exchange lives in a Transfer from Start until
 * Finish; Pump drives the multi handle and finds the Transfer of an ended exchange through the
 * pointer stored on its easy handle. Meanwhile libcurl's callbacks write the body and status line
 * into storage the Transfer owns or keeps alive. Both routes share the common options, the body
 * limit and the error texts. An easy handle must leave the multi handle before it is cleaned up,
 * and the multi handle goes last.
 */
#include "src/services/HttpClient.h"

// The type-checking wrappers expect the library's own functions; here they are reached
// through the table below.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/platform/SharedLibrary.h"

namespace {

// libcurl's functions, from the library loaded when the first client is made: a program that
// never speaks HTTP (a headless game) does not load libcurl and the libraries it brings.
struct CurlFunctions {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    // Variadic, so the compiler converts nothing to the type libcurl reads: numeric options must
    // be passed as long (1L, not 1) and the _LARGE ones as curl_off_t.
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    CURLcode (*easy_perform)(CURL* easy);
    void (*easy_cleanup)(CURL* easy);
    const char* (*easy_strerror)(CURLcode code);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_cleanup)(CURLM* multi);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// The soname of the libcurl ABI this code is built against.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// F is deduced from the table field, so the looked-up symbol takes that field's signature. A
// missing symbol throws with both names, as in "libcurl.so.4 has no curl_easy_init", so a partly
// filled table is never returned.
template <class F>
void Resolve(void* library, F& function, const char* name) {
    if (!Engine::SharedLibrary::Resolve(library, function, name))
        throw std::runtime_error(std::string(kCurlLibrary) + " has no " + name);
}

CurlFunctions LoadCurl() {
    std::string why;
    // RTLD_NOW binds the library's own symbols here, so an unusable library fails at load and not
    // in the middle of an exchange; RTLD_LOCAL keeps its symbols out of later lookups by other
    // libraries.
    void* library = Engine::SharedLibrary::Open(kCurlLibrary, RTLD_NOW | RTLD_LOCAL, why);
    if (!library) throw std::runtime_error("libcurl could not be loaded: " + why);
    CurlFunctions f{};
    Resolve(library, f.global_init, "curl_global_init");
    Resolve(library, f.easy_init, "curl_easy_init");
    Resolve(library, f.easy_setopt, "curl_easy_setopt");
    Resolve(library, f.easy_getinfo, "curl_easy_getinfo");
    Resolve(library, f.easy_perform, "curl_easy_perform");
    Resolve(library, f.easy_cleanup, "curl_easy_cleanup");
    Resolve(library, f.easy_strerror, "curl_easy_strerror");
    Resolve(library, f.multi_init, "curl_multi_init");
    Resolve(library, f.multi_add_handle, "curl_multi_add_handle");
    Resolve(library, f.multi_remove_handle, "curl_multi_remove_handle");
    Resolve(library, f.multi_perform, "curl_multi_perform");
    Resolve(library, f.multi_info_read, "curl_multi_info_read");
    Resolve(library, f.multi_cleanup, "curl_multi_cleanup");
    Resolve(library, f.slist_append, "curl_slist_append");
    Resolve(library, f.slist_free_all, "curl_slist_free_all");
    // Runs once for the process, before any handle exists, because LoadCurl is called only to
    // initialise the static in Curl().
    if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw std::runtime_error("libcurl could not be initialised");
    return f;
}

// The loaded functions; the first call loads and initialises the library (thread-safe, and
// libcurl's set-up is itself thread-safe since 7.84). Throws std::runtime_error when it cannot.
const CurlFunctions& Curl() {
    // If LoadCurl throws, the static stays uninitialised and the next call tries again; after a
    // success the table never changes.
    static const CurlFunctions functions = LoadCurl();
    return functions;
}

void EnsureCurl() {
    (void)Curl();
}

bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Start checks each header with this before it creates any handle. An empty name fails, while an
// empty value passes.
bool HeaderFits(const std::string& name, const std::string& value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(),
                                     [](unsigned char c) { return c < 0x80 && IsTokenChar(c); })) {
        return false;
    }
    // A CR or LF in a value would end the header line early. Tab is the one control character let
    // through, and bytes from 0x80 up pass, so UTF-8 values are accepted.
    return std::none_of(value.begin(), value.end(),
                        [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

// The client's text for a failed exchange.
std::string ErrorText(CURLcode code, bool tooLarge, std::size_t limit) {
    // Tested before the code: a body cut off by the limit reaches here as a write error, whose
    // libcurl text would not tell the reader about the size.
    if (tooLarge) return "Reply larger than " + std::to_string(limit) + " bytes";
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT:
            return "Request timeout";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return "Unable to complete SSL connection";
        default:
            return Curl().easy_strerror(code);
    }
}

// The status line with anything unprintable replaced, so it can go into a log line.
std::string CleanStatusLine(std::string_view line) {
    // The header callback gets the line with its ending, and HTTP/2 lines have no reason phrase:
    // "HTTP/2 404 \r\n" becomes "HTTP/2 404".
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    std::string out;
    for (unsigned char c : line)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

// Receives the reply body into a string, refusing to grow it past a limit.
struct BodySink {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* sink = static_cast<BodySink*>(self);
        std::size_t bytes = size * count;
        // A chunk that would pass the limit is dropped whole, and what came before stays. With a
        // limit of 65536 and 65000 bytes held, a chunk of 536 fits exactly, while one of 537 ends
        // the exchange.
        if (sink->body->size() + bytes > sink->limit) {
            sink->tooLarge = true;
            return 0;  // libcurl ends the exchange with CURLE_WRITE_ERROR
        }
        sink->body->append(data, bytes);
        return bytes;
    }
};

// Keeps the last status line of the reply.
std::size_t KeepStatusLine(char* data, std::size_t size, std::size_t count, void* self) {
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    // libcurl calls this for every header line, and one exchange can bring several status lines
    // (an interim 1xx, a redirect, a proxy's answer). Overwriting leaves the final one. The full
    // byte count is returned for the ignored lines too, since any other value makes libcurl abort.
    if (line.starts_with("HTTP/")) *static_cast<std::string*>(self) = CleanStatusLine(line);
    return bytes;
}

// The hosts reached without a proxy: the user's own list, and always the loopback.
const std::string& NoProxyList() {
    static const std::string list = [] {
        std::string hosts = "localhost,127.0.0.1,::1";
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            const char* value = std::getenv(name);
            if (value != nullptr && *value != '\0') return hosts + "," + value;
        }
        return hosts;
    }();
    return list;
}

// The options every exchange shares.
void SetCommonOptions(CURL* easy, const std::string& url, std::chrono::milliseconds timeout) {
    // libcurl reads a time-out of 0 as no limit at all, so zero and negative values become 1 ms to
    // keep every exchange bounded.
    long ms = static_cast<long>(std::max<std::int64_t>(1, timeout.count()));
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would act on the whole process and
    // not just on this exchange.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    // Connecting gets at most 10 seconds of the total: 30000 ms allows 10000 for it, while 5000 ms
    // allows the full 5000.
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(ms, 10000L));
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(easy, CURLOPT_NOPROXY, NoProxyList().c_str());
}

}  // namespace

// What one queued exchange needs until it ends. libcurl keeps raw pointers to the header list,
// body, status line, sink and the Transfer itself, so it must not move; transfers_ holds it by
// unique_ptr, and growing that vector moves only the pointers.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<HttpRequest> request;
    std::string body;
    std::string statusLine;
    BodySink sink{nullptr, 0};
};

HttpClient::HttpClient(Options options) : options_(options) {
    EnsureCurl();
    multi_ = Curl().multi_init();
    if (multi_ == nullptr) throw std::runtime_error("libcurl: no multi handle");
}

// Callers may still hold their requests, so each one is marked done before its handle goes;
// otherwise a wait on it would never see an end. The multi handle is cleaned up only once no easy
// handle is attached.
HttpClient::~HttpClient() {
    for (auto& transfer : transfers_) {
        transfer->request->error_ = "Request aborted";
        transfer->request->done_ = true;
        Release(*transfer);
    }
    transfers_.clear();
    Curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const Headers& headers) {
    return Start(url, nullptr, headers);
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body,
                                              const Headers& headers) {
    return Start(url, &body, headers);
}

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, const std::string* body,
                                               const Headers& headers) {
    auto request = std::make_shared<HttpRequest>();
    // All headers are checked before anything is allocated, so a refusal has nothing to undo. The
    // request comes back already done and never enters transfers_, and callers handle it like any
    // failed exchange.
    for (const auto& [name, value] : headers) {
        if (!HeaderFits(name, value)) {
            request->error_ = "Invalid request header";
            request->done_ = true;
            return request;
        }
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->easy = Curl().easy_init();
    if (transfer->easy == nullptr) throw std::runtime_error("libcurl: no easy handle");
    SetCommonOptions(transfer->easy, url, options_.timeout);
    Curl().easy_setopt(transfer->easy, CURLOPT_FOLLOWLOCATION, 0L);
    for (const auto& [name, value] : headers) {
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = Curl().slist_append(transfer->headers, line.c_str());
    }
    // A name with nothing after the colon removes a header libcurl would add itself. Without this,
    // larger POST bodies could send "Expect: 100-continue" and be held back waiting for the
    // server's go-ahead.
    transfer->headers = Curl().slist_append(transfer->headers, "Expect:");
    Curl().easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers);
    if (body != nullptr) {
        // CURLOPT_POSTFIELDS stores the pointer without copying, so the body is first copied into
        // the Transfer; the caller's string is gone once Post returns. The explicit size lets the
        // body contain NUL bytes.
        transfer->body = *body;
        Curl().easy_setopt(transfer->easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(transfer->easy, CURLOPT_POSTFIELDS, transfer->body.data());
        Curl().easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(transfer->body.size()));
    }
    // Reply bytes go straight into the request's text, which therefore grows while the exchange
    // runs. The Transfer's shared_ptr keeps that string alive even if the caller drops the
    // request.
    transfer->sink = BodySink{&request->text_, options_.maxReplyBytes};
    Curl().easy_setopt(transfer->easy, CURLOPT_WRITEFUNCTION, &BodySink::Write);
    Curl().easy_setopt(transfer->easy, CURLOPT_WRITEDATA, &transfer->sink);
    Curl().easy_setopt(transfer->easy, CURLOPT_HEADERFUNCTION, &KeepStatusLine);
    Curl().easy_setopt(transfer->easy, CURLOPT_HEADERDATA, &transfer->statusLine);
    // Pump reads this pointer back to find the Transfer from a bare easy handle.
    Curl().easy_setopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
    Curl().multi_add_handle(static_cast<CURLM*>(multi_), transfer->easy);
    transfers_.push_back(std::move(transfer));
    return request;
}

void HttpClient::Pump() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    Curl().multi_perform(multi, &running);
    int queued = 0;
    // Several exchanges can end in one multi_perform, so the queue is drained completely.
    while (CURLMsg* message = Curl().multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        // The result is read from the message before Finish runs; removing the easy handle there
        // makes the message invalid, so it must not be used after this call.
        Finish(*reinterpret_cast<Transfer*>(owner), message->data.result);
    }
}

void HttpClient::PumpInFrame(std::int64_t frame) {
    // pumpedFrame_ starts at -1, so frame 0 still pumps. Only equality is tested: a smaller frame
    // number than the last one pumps as well.
    if (frame == pumpedFrame_) return;
    pumpedFrame_ = frame;
    Pump();
}

// Publishes the outcome, then frees the exchange. The status is read first because Release
// destroys the handle that holds it.
void HttpClient::Finish(Transfer& transfer, int code) {
    HttpRequest& request = *transfer.request;
    long status = 0;
    Curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    request.responseCode_ = status;
    // An HTTP error status is still CURLE_OK to libcurl, hence the separate range test. A failed
    // exchange can also carry a status: a 200 reply that outgrows the limit ends with responseCode
    // 200 and an error.
    if (code != CURLE_OK) {
        request.error_ =
            ErrorText(static_cast<CURLcode>(code), transfer.sink.tooLarge, options_.maxReplyBytes);
    } else if (status < 200 || status > 299) {
        request.error_ =
            transfer.statusLine.empty() ? "HTTP " + std::to_string(status) : transfer.statusLine;
    }
    request.done_ = true;
    Release(transfer);
    // Destroys the Transfer and its share of the request, so neither reference may be used after
    // this line.
    std::erase_if(transfers_, [&](const auto& t) { return t.get() == &transfer; });
}

void HttpClient::Release(Transfer& transfer) {
    // The order matters: the easy handle is detached from the multi handle, then cleaned up, and
    // only then is the header list it pointed to freed. Freeing a null list is harmless.
    Curl().multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    Curl().easy_cleanup(transfer.easy);
    Curl().slist_free_all(transfer.headers);
    transfer.easy = nullptr;
    transfer.headers = nullptr;
}

HttpClient::BlockingResult HttpClient::BlockingGet(const std::string& url,
                                                   std::chrono::milliseconds timeout,
                                                   std::size_t maxReplyBytes) {
    EnsureCurl();
    BlockingResult result;
    CURL* easy = Curl().easy_init();
    if (easy == nullptr) {
        result.error = "libcurl: no easy handle";
        return result;
    }
    std::string statusLine;
    // The sink and the status line can live on the stack because easy_perform returns only when
    // the exchange is over, after the last callback.
    BodySink sink{&result.text, maxReplyBytes};
    SetCommonOptions(easy, url, timeout);
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // A fourth redirect ends the exchange with an error, reported in libcurl's own words through
    // ErrorText.
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &BodySink::Write);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &KeepStatusLine);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &statusLine);
    CURLcode code = Curl().easy_perform(easy);
    // Must come before the cleanup. The field has to be a long, since libcurl writes through a
    // long pointer here.
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    Curl().easy_cleanup(easy);
    if (code != CURLE_OK) {
        result.error = ErrorText(code, sink.tooLarge, maxReplyBytes);
        result.unreachable = code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT;
    } else if (result.responseCode < 200 || result.responseCode > 299) {
        result.error =
            statusLine.empty() ? "HTTP " + std::to_string(result.responseCode) : statusLine;
    } else {
        result.ok = true;
    }
    return result;
}

std::string HttpClient::EscapeQueryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // Works byte by byte, so a UTF-8 character becomes several escapes: "a é" gives "a%20%C3%A9".
    // The unsigned type keeps bytes from 0x80 up positive for isalnum and the two-digit format.
    for (unsigned char c : value) {
        bool unreserved =
            (c < 0x80 && std::isalnum(c) != 0) || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}
