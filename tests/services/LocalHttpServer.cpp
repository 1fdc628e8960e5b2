/*
 * Serves scripted answers over HTTP or HTTPS from a background thread. Routes go in first, then
 * Start binds a port and launches the loop; each request is recorded before its handler runs.
 * Handlers run on the server's threads, so the request list and the release flag share one mutex,
 * and the destructor raises that flag before it stops the server.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace {

// A self-signed certificate for 127.0.0.1 and its key, valid for an hour.
std::unique_ptr<httplib::Server> SelfSignedServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    const unsigned char cn[] = "127.0.0.1";
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above; a later change would
    // invalidate it.
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's TLS context holds its own references to both, so ours can go.
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

}  // namespace

LocalHttpServer::LocalHttpServer(bool tls)
    : http_(tls ? SelfSignedServer() : std::make_unique<httplib::Server>()), tls_(tls) {
    // One request per connection, so that stopping never waits for an idle kept-alive one.
    http_->set_keep_alive_max_count(1);
    http_->set_keep_alive_timeout(1);
}

LocalHttpServer::~LocalHttpServer() {
    {
        // Set under the mutex so that a handler about to wait cannot miss it; released before the
        // stop, since the join would otherwise wait for held requests for up to ten seconds.
        std::lock_guard lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
    http_->stop();
    // Start may never have been called, as when a test uses just ClosedUrl.
    if (serving_.joinable()) serving_.join();
}

void LocalHttpServer::HandleAll(
    std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    auto route = [this, handler](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        handler(request, response);
    };
    http_->Get(".*", route);
    http_->Post(".*", route);
}

void LocalHttpServer::AnswerAll(int status, std::string body) {
    HandleAll([status, body](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, "application/json");
    });
}

void LocalHttpServer::HangAll() {
    HandleAll([this](const httplib::Request&, httplib::Response& response) {
        HoldUntilReleased();
        response.status = 200;
        response.set_content("{}", "application/json");
    });
}

std::string LocalHttpServer::Start() {
    int port = http_->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("no free port on 127.0.0.1");
    serving_ = std::thread([this] { http_->listen_after_bind(); });
    // A stop before the server loop runs would be lost, so wait for the loop.
    while (!http_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

std::vector<LocalHttpServer::Seen> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void LocalHttpServer::Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    seen_.push_back({request.method, request.target, request.body, request.headers});
}

void LocalHttpServer::HoldUntilReleased() {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex, so other requests are still recorded; after ten seconds the
    // handler answers even without a release.
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return releasing_; });
}

std::string LocalHttpServer::ClosedUrl() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system pick a free port, which getsockname then reads back into address;
    // without listen, connections are refused.
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}
