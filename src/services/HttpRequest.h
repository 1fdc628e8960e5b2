#pragma once
// One HTTP exchange started by an HttpClient, as its starter sees it.
//
// The request is done once the exchange has ended one way or the other: it succeeded (the
// server answered with a 2xx status), the server answered with another status (error() is its
// status line, "HTTP/1.1 500 Internal Server Error"), or the exchange failed (error() is one of
// the client's fixed texts: "Cannot resolve destination host", "Cannot connect to destination
// host", "Request timeout", "Unable to complete SSL connection", "Reply larger than N bytes",
// "Invalid request header", "Request aborted", or libcurl's text for anything rarer). The reply
// body is kept whatever the status. Read it on the thread that pumps its client.

#include <string>

class HttpClient;

class HttpRequest {
  public:
    HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    [[nodiscard]] bool done() const noexcept { return done_; }
    // Done, and the server answered with a 2xx status.
    [[nodiscard]] bool succeeded() const noexcept { return done_ && error_.empty(); }
    // The HTTP status of the answer; 0 when there was none.
    [[nodiscard]] long responseCode() const noexcept { return responseCode_; }
    // The reply body as the server sent it (UTF-8 is expected, not checked).
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // Why the exchange did not succeed; empty when it did or is still running.
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

  private:
    friend class HttpClient;

    bool done_ = false;
    long responseCode_ = 0;
    std::string text_;
    std::string error_;
};
