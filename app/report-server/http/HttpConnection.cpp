/*
 * Drives one client connection as a state machine on asio callbacks. WaitReadable leads to
 * OnReadable and Parse, which has AcceptHead judge the head before the body is taken in and then
 * calls Dispatch. The handler runs on a worker and its response is posted back to the network
 * thread, where Reply writes it; OnWritten then goes on to NextRequest or Linger. Pending
 * callbacks hold a shared_ptr to the connection, so it outlives them, and they test for Closed
 * because Close may have come first.
 */
#include "app/report-server/http/HttpConnection.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>

#include "app/report-server/http/HttpServer.h"
#include "engine/log/Log.h"

namespace Reporting::Http {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

// Bytes asked of the socket at a time.
constexpr std::size_t kReadChunk = 4096;
// A buffer that grew past this while reading one request is given back when the connection
// falls idle, so idle connections hold almost nothing.
constexpr std::size_t kIdleBufferBytes = 2048;
// What a closing connection still reads and drops, at most, and for how long.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr std::chrono::milliseconds kLingerTime{1000};
constexpr std::size_t kMaxLoggedChars = 200;

// Text from a request as it may appear in the log: visible ASCII only, bounded, so no request
// can forge or flood log lines.
std::string Loggable(const std::string& text) {
    // A request refused before its request line was taken in has no method or path; the dash keeps
    // the columns of the log line in place.
    if (text.empty()) return "-";
    std::string shown = text.substr(0, kMaxLoggedChars);
    for (char& c : shown) {
        // The space is replaced too, since it separates the fields of the log line. Bytes above
        // 0x7f are caught whether char is signed (negative, so below the space) or unsigned.
        if (c <= ' ' || c >= '\x7f') c = '?';
    }
    if (text.size() > kMaxLoggedChars) shown += "...";
    return shown;
}

// True when the body is sent as it is: no Content-Encoding, or only "identity".
bool IdentityEncoded(const HttpHeaders& headers) {
    // Without such a field the loop does not run and the body counts as plain. A value is compared
    // whole, so a list such as "gzip, identity" is refused.
    for (const std::string_view value : headers.FindAll("Content-Encoding")) {
        if (!EqualsIgnoringCase(value, "identity")) return false;
    }
    return true;
}

// Puts head and body into one string, so a single write sends both. The length is taken from the
// body itself, which is why a handler must not add Content-Length or Connection of its own.
std::string Serialise(const HttpResponse& response, bool close) {
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      std::string(ReasonPhrase(response.status)) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    out += response.body;
    return out;
}

}  // namespace

HttpConnection::HttpConnection(HttpServer& server, asio::ip::tcp::socket socket,
                               std::string address)
    : server_(server),
      socket_(std::move(socket)),
      address_(std::move(address)),
      // Room for a whole head and one read more: what a connection may hold however it sends.
      buffer_(server.config_.limits.maxHeadBytes + kReadChunk) {}

// Kept apart from the constructor because WaitReadable calls shared_from_this, which works only
// once a shared_ptr owns the object.
void HttpConnection::Start() {
    parser_.emplace(server_.config_.limits);
    SetDeadline(server_.config_.limits.idleTimeout);
    WaitReadable();
}

// Only notes the time; no timer is started, and the connection ends when Expire is next called
// past it. The clock is the configured one, so Expire must be given times from the same clock.
void HttpConnection::SetDeadline(std::chrono::milliseconds after) {
    deadline_ = server_.config_.clock() + after;
}

// While a handler runs, deadline_ still holds the value set for reading, so Handling has to be
// left out or a slow handler would cost the client its answer.
void HttpConnection::Expire(MonotonicTime now) {
    if (state_ == State::Handling || state_ == State::Closed) return;
    if (now >= deadline_) Close();
}

// Lingering counts as idle here because its answer is already out. Connections in other states
// finish their request, and Reply closes them afterwards once it sees stopping_.
void HttpConnection::CloseIfIdle() {
    if (state_ == State::Idle || state_ == State::Lingering) Close();
}

void HttpConnection::CountIn(HttpServer::Census& census) const {
    switch (state_) {
        case State::Idle:
            ++census.idle;
            break;
        case State::Head:
        case State::Body:
            ++census.reading;
            break;
        case State::Closed:
            break;
        default:
            ++census.busy;
            break;
    }
}

// Can be called repeatedly. The state is set first, so a wait cancelled by closing the socket
// finds Closed when its callback runs and does nothing more.
void HttpConnection::Close() {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // Forget may drop the last other reference; this one keeps the object and its address_ alive
    // until the call returns.
    const std::shared_ptr<HttpConnection> keep = shared_from_this();
    server_.Forget(this, address_);
}

void HttpConnection::WaitReadable() {
    // At most one wait is outstanding, so OnReadable is not entered twice for the same bytes.
    if (waiting_ || state_ == State::Closed) return;
    waiting_ = true;
    // Waits for readiness instead of starting a read, so no buffer space has to be set aside while
    // the client is silent.
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
                       [self = shared_from_this()](const error_code& ec) {
                           self->waiting_ = false;
                           if (ec || self->state_ == State::Closed) return self->Close();
                           self->OnReadable();
                       });
}

void HttpConnection::OnReadable() {
    error_code ec;
    if (state_ == State::Lingering) {
        char sink[kReadChunk];
        const std::size_t n = socket_.read_some(asio::buffer(sink), ec);
        lingered_ += n;
        if (ec == asio::error::would_block || ec == asio::error::try_again) return WaitReadable();
        // With 4096 bytes a read, sixteen full reads reach 65536 and are still allowed; one byte
        // more closes. The deadline is not renewed by reads, so a steady sender cannot stretch the
        // lingering.
        if (ec || lingered_ > kLingerBytes) return Close();
        return WaitReadable();
    }
    // Capped by the space left, since prepare throws when asked to pass max_size. By default that
    // is 16384 + 4096 = 20480 bytes: with 18000 held, 2480 are read.
    const std::size_t room = std::min(kReadChunk, buffer_.max_size() - buffer_.size());
    if (room == 0) return Refuse(431, "the request head is larger than the server accepts");
    const std::size_t n = socket_.read_some(buffer_.prepare(room), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) return WaitReadable();
    if (ec) return Close();  // the client closed or the connection broke
    buffer_.commit(n);
    // The first bytes swap the idle deadline for the head deadline. Later reads do not renew it,
    // so sending a head byte by byte gains no time.
    if (state_ == State::Idle) {
        state_ = State::Head;
        requestStart_ = std::chrono::steady_clock::now();
        SetDeadline(server_.config_.limits.headTimeout);
    }
    Parse();
}

// Feeds the buffer to the parser until it needs more bytes or the request is complete or refused.
// The parser pauses at the end of the head, so a refused head costs no storage for its body.
void HttpConnection::Parse() {
    for (;;) {
        const auto* data = static_cast<const char*>(buffer_.data().data());
        std::size_t used = 0;
        const HttpRequestParser::Progress progress =
            parser_->Put(std::string_view(data, buffer_.size()), used);
        buffer_.consume(used);
        if (progress == HttpRequestParser::Progress::Refused) {
            return Refuse(parser_->Refused().status, parser_->Refused().message);
        }
        // Must come before the test for Done: a request without a body reports Done together with
        // its head and would otherwise reach its handler without route and token being checked.
        if (state_ == State::Head && parser_->HeadDone()) {
            if (!AcceptHead()) return;
            state_ = State::Body;
            SetDeadline(server_.config_.limits.bodyTimeout);
        }
        if (progress == HttpRequestParser::Progress::Done) return Dispatch();
        if (used == 0 || buffer_.size() == 0) return WaitReadable();
    }
}

// The checks run in order and the first failure answers, so an unknown path gives 404 even without
// a token. Refuse has already begun the reply when this returns false, so the caller must stop
// there. The route found is kept for Dispatch.
bool HttpConnection::AcceptHead() {
    const HttpRequest& request = parser_->Request();
    route_ = server_.router_.Find(request.method, request.path);
    if (route_ == nullptr) {
        Refuse(404, "no such path");
        return false;
    }
    if (route_->access == Access::Token && !server_.config_.authorised(request.headers)) {
        Refuse(401, "missing or wrong access token");
        return false;
    }
    if (!IdentityEncoded(request.headers)) {
        Refuse(415, "the body must be sent without a content coding");
        return false;
    }
    const std::size_t codings = request.headers.Count("Transfer-Encoding");
    // Two fields are refused even if both say chunked; a single one passes only if the parser took
    // the body as chunked.
    if (codings > 1 || (codings == 1 && !parser_->Chunked())) {
        Refuse(501, "the only transfer coding accepted is chunked");
        return false;
    }
    // The two could disagree on where the body ends, and so on where the next request begins.
    if (codings == 1 && request.headers.Count("Content-Length") > 0) {
        Refuse(400, "a request may not carry both Content-Length and Transfer-Encoding");
        return false;
    }
    const std::optional<std::uint64_t> length = parser_->ContentLength();
    // A chunked body has no length to test here; the parser counts it as it arrives.
    if (length && *length > server_.config_.limits.maxBodyBytes) {
        Refuse(413, "the body is larger than the server accepts");
        return false;
    }
    // Body bytes already in the buffer show that the client did not wait, so the interim answer is
    // then left out.
    const std::optional<std::string_view> expect = request.headers.Find("Expect");
    if (expect && EqualsIgnoringCase(*expect, "100-continue") && parser_->HasBody() &&
        buffer_.size() == 0) {
        // The client waits for this before sending its body; a short write of a fresh
        // connection's first bytes does not block, and a lost one only makes it wait longer.
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        error_code ignored;
        socket_.write_some(asio::buffer(kContinue.data(), kContinue.size()), ignored);
    }
    return true;
}

// Moves the request out of the parser, so method and path are copied first for the log. No read is
// started while the handler runs; a request sent early stays unread or in the buffer, which keeps
// answers in order.
void HttpConnection::Dispatch() {
    state_ = State::Handling;
    HttpRequest request = std::move(parser_->Request());
    request.remoteAddress = address_;
    method_ = request.method;
    path_ = request.path;
    asio::post(server_.workers_, [self = shared_from_this(), route = route_,
                                  request = std::move(request)]() mutable {
        HttpResponse response;
        // Nothing thrown by a handler may leave the worker's task. The client gets a plain 500,
        // while the details go to the log.
        try {
            response = route->handler(request);
        } catch (const std::exception& error) {
            Engine::Log::Error(std::string("http server: a handler failed: ") + error.what());
            response = self->server_.config_.refusal(500, "internal error");
        } catch (...) {
            Engine::Log::Error("http server: a handler failed");
            response = self->server_.config_.refusal(500, "internal error");
        }
        // Back to the network thread, since state_, the socket and the parser are touched only
        // there.
        asio::post(self->server_.io_, [self, response = std::move(response)]() mutable {
            self->Reply(std::move(response), false);
        });
    });
}

// Closes after the answer, because unread body bytes could otherwise be taken for the next
// request.
void HttpConnection::Refuse(int status, const std::string& message) {
    Reply(server_.config_.refusal(status, message), true);
}

// Does nothing if the connection was closed while the handler ran. HeadDone is asked before
// KeepAlive, which has no settled answer until the head is complete. With a limit of 100, the
// hundredth answer is the one that says "Connection: close".
void HttpConnection::Reply(HttpResponse response, bool close) {
    if (state_ == State::Closed) return;
    ++served_;
    closeAfterReply_ = close || !parser_->HeadDone() || !parser_->KeepAlive() ||
                       served_ >= server_.config_.limits.maxRequestsPerConnection ||
                       server_.stopping_;
    // Held in a member because async_write does not copy the bytes; they must stay in place until
    // OnWritten.
    out_ = Serialise(response, closeAfterReply_);
    // Must precede the change of state: Log looks for Handling to know where method and path are.
    Log(response.status);
    state_ = State::Writing;
    SetDeadline(server_.config_.limits.writeTimeout);
    asio::async_write(
        socket_, asio::buffer(out_),
        [self = shared_from_this()](const error_code& ec, std::size_t) { self->OnWritten(!ec); });
}

void HttpConnection::OnWritten(bool ok) {
    if (state_ == State::Closed) return;
    if (!ok) return Close();
    out_.clear();
    // clear alone would keep the memory of a large reply for as long as the connection stays open.
    out_.shrink_to_fit();
    if (closeAfterReply_) return Linger();
    NextRequest();
}

// A parser serves one message, so a new one is made, and what belonged to the old request is
// reset.
void HttpConnection::NextRequest() {
    parser_.emplace(server_.config_.limits);
    route_ = nullptr;
    method_.clear();
    path_.clear();
    requestStart_ = {};
    // Bytes already in the buffer raise no new readable event, so they have to be parsed now or
    // the request would sit until the deadline.
    if (buffer_.size() > 0) {  // the client sent its next request already
        state_ = State::Head;
        requestStart_ = std::chrono::steady_clock::now();
        SetDeadline(server_.config_.limits.headTimeout);
        return Parse();
    }
    if (buffer_.capacity() > kIdleBufferBytes) buffer_.shrink_to_fit();
    state_ = State::Idle;
    SetDeadline(server_.config_.limits.idleTimeout);
    WaitReadable();
}

// Ends the sending side only, so the client sees the end of the answer while OnReadable goes on
// draining its input. Buffer and parser are released first, as nothing more is parsed. A stopping
// server skips the wait.
void HttpConnection::Linger() {
    if (server_.stopping_) return Close();
    state_ = State::Lingering;
    buffer_.clear();
    buffer_.shrink_to_fit();
    parser_.reset();
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    SetDeadline(std::chrono::duration_cast<std::chrono::milliseconds>(kLingerTime));
    WaitReadable();
}

// The time runs from the first byte of the request to the moment the answer is ready, not until it
// is written.
void HttpConnection::Log(int status) const {
    std::string duration = "-";
    if (requestStart_ != std::chrono::steady_clock::time_point{}) {
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - requestStart_;
        char text[32];
        std::snprintf(text, sizeof text, "%.2fms", elapsed.count());
        duration = text;
    }
    // In Handling the parser's request has been moved from, so the saved copies are used; a
    // refusal comes earlier and still finds the text in the parser.
    const bool handed = state_ == State::Handling;
    const HttpRequest* request = parser_ ? &parser_->Request() : nullptr;
    const std::string& method = handed || !request ? method_ : request->method;
    const std::string& path = handed || !request ? path_ : request->path;
    Engine::Log::Info(address_ + " " + Loggable(method) + " " + Loggable(path) + " " +
                      std::to_string(status) + " " + duration);
}

}  // namespace Reporting::Http
