#pragma once
// A scripted HTTP server on 127.0.0.1 (a free port) for the client tests: routes are set before
// Start, every request is recorded, and a route may hang until the server goes.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
  public:
    // One request as the server saw it.
    struct Seen {
        std::string method;
        std::string target;  // path and query as sent, undecoded
        std::string body;
        httplib::Headers headers;
    };

    // Plain HTTP; with `tls`, HTTPS with a freshly made self-signed certificate for
    // 127.0.0.1 that no client trusts.
    explicit LocalHttpServer(bool tls = false);
    // Releases hanging handlers, stops serving and joins.
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Every route answers `status` with `body` (JSON content type).
    void AnswerAll(int status, std::string body);
    // Every route answers after holding the request until the server goes.
    void HangAll();
    // Every route runs `handler`.
    void HandleAll(std::function<void(const httplib::Request&, httplib::Response&)> handler);

    // Binds and serves; the base URL "http(s)://127.0.0.1:PORT".
    std::string Start();
    [[nodiscard]] std::vector<Seen> Requests() const;

    // A base URL on 127.0.0.1 where nothing listens (a port just bound and released).
    [[nodiscard]] static std::string ClosedUrl();

  private:
    void Record(const httplib::Request& request);
    void HoldUntilReleased();

    std::unique_ptr<httplib::Server> http_;
    bool tls_ = false;
    std::thread serving_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::vector<Seen> seen_;
};
