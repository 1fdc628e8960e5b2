#pragma once
// The services' HTTP client: asynchronous GET and POST over libcurl's multi interface, driven
// from the main loop, and one blocking GET.
//
// Asynchronous requests never block: Get and Post queue the exchange and return at once; Pump
// moves every exchange as far as it can go without waiting and finishes the ones that ended.
// The main loop pumps once per frame: a step task waiting on a request pumps its client
// (WaitForRequest), and the first wait polled in a frame does it for all. Every exchange has a
// time-out for the whole of it (a server that never answers ends as "Request timeout"), HTTPS peers
// and host names are verified, only http and https are spoken, redirects are not followed (a 3xx is
// an error, so request headers never travel to another host) and reply bodies are limited in size.
// Proxies come from the usual environment variables, but the loopback is always reached directly.
//
// Request headers: a name must be an HTTP token and a value must hold no control character;
// a request with another header ends at once with "Invalid request header", sending nothing.
// An empty value is sent as an empty header.
//
// Threads: one client belongs to one thread (the main loop); its requests are read there.
// Destroying the client aborts what is still running ("Request aborted").

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/services/HttpRequest.h"

class HttpClient {
  public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Options {
        // The longest an exchange may take, from start to the last byte of the reply.
        std::chrono::milliseconds timeout{30000};
        // Reply bodies above this size end the exchange with an error.
        std::size_t maxReplyBytes = 1 << 20;
    };

    // What a blocking GET gives: the body of a 2xx answer, or the error (texts as HttpRequest).
    struct BlockingResult {
        bool ok = false;
        // True when no server could be reached at all (the name did not resolve or nothing
        // answered the connection): what an offline machine meets.
        bool unreachable = false;
        long responseCode = 0;
        std::string text;
        std::string error;
    };

    explicit HttpClient(Options options);
    HttpClient() : HttpClient(Options{}) {}
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET of `url`.
    [[nodiscard]] std::shared_ptr<HttpRequest> Get(const std::string& url,
                                                   const Headers& headers = {});
    // Starts a POST of `body` (sent unchanged) to `url`.
    [[nodiscard]] std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body,
                                                    const Headers& headers = {});
    // Moves every exchange on without waiting; finishes those that ended.
    void Pump();
    // Pump, but at most once for each value of `frame` (the main loop's frame number), however
    // many waits poll the client in that frame.
    void PumpInFrame(std::int64_t frame);
    // Exchanges started and not yet finished.
    [[nodiscard]] std::size_t activeCount() const noexcept { return transfers_.size(); }
    [[nodiscard]] const Options& options() const noexcept { return options_; }
    // The time-out of the exchanges started afterwards.
    void SetTimeout(std::chrono::milliseconds timeout) noexcept { options_.timeout = timeout; }

    // A GET that blocks its caller until the exchange ends (at most `timeout`). Redirects are
    // followed (up to 3, http and https only).
    [[nodiscard]] static BlockingResult BlockingGet(const std::string& url,
                                                    std::chrono::milliseconds timeout,
                                                    std::size_t maxReplyBytes = 64 * 1024);
    // `value` percent-encoded for a URL query: everything but A-Z a-z 0-9 - . _ ~ becomes %XX.
    [[nodiscard]] static std::string EscapeQueryValue(std::string_view value);

  private:
    struct Transfer;

    std::shared_ptr<HttpRequest> Start(const std::string& url, const std::string* body,
                                       const Headers& headers);
    void Finish(Transfer& transfer, int code);
    void Release(Transfer& transfer);

    Options options_;
    void* multi_ = nullptr;  // CURLM*
    std::int64_t pumpedFrame_ = -1;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};
