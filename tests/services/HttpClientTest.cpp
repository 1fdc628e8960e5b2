// The services' HTTP client against scripted servers on 127.0.0.1: what is sent, how answers
// and failures end a request, the time-out, and the safety rules (no redirects, no header
// injection, bounded replies, http and https only).

#include "src/services/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "LocalHttpServer.h"

using namespace std::chrono_literals;

namespace {

// Pumps `client` until `request` is done or `limit` of wall time has passed.
bool PumpUntilDone(HttpClient& client, const HttpRequest& request,
                   std::chrono::milliseconds limit = 5s) {
    // The steady clock does not jump when the system time is changed, so the limit holds.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.done() && std::chrono::steady_clock::now() < deadline) {
        client.Pump();
        // A short pause keeps the loop from using a full core while the server thread works.
        std::this_thread::sleep_for(1ms);
    }
    // The state is read again after the loop, so a request that finished in the last pump before
    // the deadline still counts as done.
    return request.done();
}

// The placeholder keeps a header that was not sent apart from one sent with an empty value.
std::string HeaderOf(const LocalHttpServer::Seen& seen, const std::string& name) {
    auto found = seen.headers.find(name);
    return found == seen.headers.end() ? "<absent>" : found->second;
}

TEST(HttpClient, PostSendsBodyAndHeadersUnchangedAndKeepsTheReply) {
    LocalHttpServer server;
    server.AnswerAll(200, R"({"ok":true})");
    std::string base = server.Start();
    HttpClient client;
    // The body contains non-ASCII text, so a change of encoding or a length counted in characters
    // instead of bytes would show in the comparison on the server side.
    std::string body = R"({"appName":"宝石消消乐","ecpm":"1.50"})";
    auto request = client.Post(base + "/add", body,
                               {{"Content-Type", "application/json"}, {"X-Access-Token", "t0k"}});
    EXPECT_FALSE(request->done());  // starting never waits for the network

    ASSERT_TRUE(PumpUntilDone(client, *request));
    EXPECT_TRUE(request->succeeded());
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), R"({"ok":true})");
    auto requests = server.Requests();
    // This has to stop the test on failure, because the next line takes the first element.
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/add");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(HeaderOf(seen, "Content-Type"), "application/json");
    EXPECT_EQ(HeaderOf(seen, "X-Access-Token"), "t0k");
    // The client lets go of a finished request even though the test still holds its shared
    // pointer.
    EXPECT_EQ(client.activeCount(), 0u);
}

// Accepts one connection on 127.0.0.1, keeps the request's head as sent and answers 200.
class RawCapture {
  public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    // Listening starts before the thread does, which means a client may connect as soon as the
    // constructor returns.
    RawCapture() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // If no client ever connected, Serve is still blocked in accept. Shutting the listener down
    // wakes it so that join can return. The descriptor is closed after the join, so the thread
    // cannot be left using a number that has been handed out again.
    ~RawCapture() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    // The object owns a socket and a thread that refers to it through this, so a copy would close
    // the socket twice and leave the thread tied to the wrong object.
    RawCapture(const RawCapture&) = delete;
    RawCapture& operator=(const RawCapture&) = delete;

    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request head; read after the exchange ended.
    [[nodiscard]] std::string Head() const { return head_; }

  private:
    void Serve() {
        int connection = ::accept(listener_, nullptr, nullptr);
        // This is the way out when the destructor shuts the listener down before a client came.
        if (connection < 0) return;
        char buffer[4096];
        // TCP may deliver the head in several pieces, so reading goes on until the blank line that
        // ends it. A closed connection or an error ends the loop early with whatever has arrived.
        while (head_.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head_.append(buffer, static_cast<std::size_t>(got));
        }
        // The zero length tells the client that the reply is complete without a body, so the
        // request can finish.
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(connection, answer.data(), answer.size(), 0);
        ::close(connection);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string head_;
};

// The raw bytes are checked because a parsed header map would not show how the line was written.
// The expected form has the colon directly followed by the line break.
TEST(HttpClient, AnEmptyHeaderValueIsStillSent) {
    std::string head;
    {
        // The inner block destroys the client first and then the capture, whose destructor joins
        // the serving thread. The head is copied out before that so it can be checked afterwards.
        RawCapture capture;
        HttpClient client;
        auto request = client.Get(capture.Url() + "/q", {{"X-Access-Token", ""}});
        ASSERT_TRUE(PumpUntilDone(client, *request));
        EXPECT_TRUE(request->succeeded()) << request->error();
        head = capture.Head();
    }
    EXPECT_NE(head.find("\r\nX-Access-Token:\r\n"), std::string::npos) << head;
}

// A status outside the 200s is a failure, but the reply is not thrown away: the code and the body
// stay readable, and the error text is the status line.
TEST(HttpClient, AnswersOutsideTwoHundredsFailWithTheirStatusLine) {
    struct Case {
        int status;
        std::string error;
    };
    const Case cases[] = {
        {500, "HTTP/1.1 500 Internal Server Error"},
        {404, "HTTP/1.1 404 Not Found"},
        {401, "HTTP/1.1 401 Unauthorized"},
        {302, "HTTP/1.1 302 Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        LocalHttpServer server;
        server.HandleAll([&](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            // The Location header is sent with every status here, though it matters for the 302.
            // Following it would leave the server and carry the token header to another address,
            // and the request would no longer end with code 302.
            response.set_header("Location", "http://127.0.0.1:9/elsewhere");
            response.set_content(R"({"success":false})", "application/json");
        });
        std::string base = server.Start();
        HttpClient client;
        auto request = client.Get(base + "/q", {{"X-Access-Token", "secret"}});
        ASSERT_TRUE(PumpUntilDone(client, *request));
        EXPECT_FALSE(request->succeeded());
        EXPECT_EQ(request->responseCode(), c.status);
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->text(), R"({"success":false})");
        EXPECT_EQ(server.Requests().size(), 1u);  // a redirect is never followed
    }
}

TEST(HttpClient, AServerThatNeverAnswersEndsAsATimeOut) {
    LocalHttpServer server;
    server.HangAll();
    std::string base = server.Start();
    // The time-out is shortened so that the test ends quickly, while the 5 s pumping limit stays
    // well above it. The request must therefore end by its own time-out and not by the helper
    // giving up.
    HttpClient client(HttpClient::Options{.timeout = 300ms});
    auto started = std::chrono::steady_clock::now();
    auto request = client.Get(base + "/q");
    ASSERT_TRUE(PumpUntilDone(client, *request, 5s));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(request->error(), "Request timeout");
    // No status line arrived, so the response code stays 0.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 3s);
}

TEST(HttpClient, NoListenerFailsToConnect) {
    HttpClient client;
    auto request = client.Get(LocalHttpServer::ClosedUrl() + "/q");
    ASSERT_TRUE(PumpUntilDone(client, *request));
    EXPECT_EQ(request->error(), "Cannot connect to destination host");
}

// A value containing CR LF would end its header line and start another, here X-Admin. Such headers
// are refused when the request is created: it is already done before a single Pump.
TEST(HttpClient, AHeaderThatCouldSplitTheRequestIsRefusedUnsent) {
    LocalHttpServer server;
    server.AnswerAll(200, "{}");
    std::string base = server.Start();
    HttpClient client;
    const HttpClient::Headers bad[] = {
        {{"X-Access-Token", "abc\r\nX-Admin: 1"}},
        {{"X-Access-Token", std::string("ab\0c", 4)}},
        {{"X Bad", "v"}},
        {{"", "v"}},
    };
    for (const auto& headers : bad) {
        auto request = client.Post(base + "/add", "{}", headers);
        EXPECT_TRUE(request->done());
        EXPECT_EQ(request->error(), "Invalid request header");
    }
    // One pump gives a request that had been queued by mistake the chance to start before the
    // server's list is checked.
    client.Pump();
    EXPECT_TRUE(server.Requests().empty());
}

// The 5000-byte reply has status 200, so the limit of 1000 bytes is the one reason it can fail.
TEST(HttpClient, AReplyOverTheLimitFails) {
    LocalHttpServer server;
    server.AnswerAll(200, std::string(5000, 'x'));
    std::string base = server.Start();
    HttpClient client(HttpClient::Options{.maxReplyBytes = 1000});
    auto request = client.Get(base + "/q");
    ASSERT_TRUE(PumpUntilDone(client, *request));
    EXPECT_EQ(request->error(), "Reply larger than 1000 bytes");
}

// The certificate is checked during the TLS handshake, before the request is written, which is why
// the token header does not leave the client.
TEST(HttpClient, AnHttpsPeerWhoseCertificateIsNotTrustedIsRefused) {
    LocalHttpServer server(true);
    server.AnswerAll(200, "{}");
    std::string base = server.Start();
    HttpClient client;
    auto request = client.Post(base + "/add", "{}", {{"X-Access-Token", "secret"}});
    ASSERT_TRUE(PumpUntilDone(client, *request));
    EXPECT_EQ(request->error(), "Unable to complete SSL connection");
    EXPECT_TRUE(server.Requests().empty());  // nothing, token included, reached the peer

    // The blocking call is a separate entry point and has to apply the same certificate check.
    auto blocking = HttpClient::BlockingGet(base + "/ip", 2s);
    EXPECT_FALSE(blocking.ok);
    EXPECT_EQ(blocking.error, "Unable to complete SSL connection");
}

// Without the scheme check, a file URL could return the contents of a local file as if it were a
// server's reply. The empty text shows that nothing was read.
TEST(HttpClient, OnlyHttpAndHttpsAreSpoken) {
    HttpClient client;
    for (std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        auto request = client.Get(url);
        ASSERT_TRUE(PumpUntilDone(client, *request));
        EXPECT_FALSE(request->succeeded());
        EXPECT_TRUE(request->text().empty());
    }
}

TEST(HttpClient, DestroyingTheClientAbortsWhatIsRunning) {
    LocalHttpServer server;
    server.HangAll();
    std::string base = server.Start();
    // The request is declared outside the block so that it outlives the client that runs it.
    std::shared_ptr<HttpRequest> request;
    {
        HttpClient client;
        request = client.Get(base + "/q");
        // One pump gets the exchange under way, so the destructor meets a running request. It must
        // mark it as done, or code waiting on done() would wait for a client that no longer
        // exists.
        client.Pump();
    }
    EXPECT_TRUE(request->done());
    EXPECT_EQ(request->error(), "Request aborted");
}

TEST(HttpClient, SeveralExchangesRunSideBySide) {
    LocalHttpServer server;
    server.HandleAll([](const httplib::Request& request, httplib::Response& response) {
        // Replying with the request's own target makes a mix-up between the two exchanges visible
        // in the text.
        response.set_content(request.target, "text/plain");
    });
    std::string base = server.Start();
    HttpClient client;
    auto first = client.Get(base + "/one");
    auto second = client.Post(base + "/two", "x");
    // Both requests count as active from the moment they are created, before the first pump.
    EXPECT_EQ(client.activeCount(), 2u);
    // Pump takes no request and works for the client as a whole, so waiting for the first also
    // moves the second forward.
    ASSERT_TRUE(PumpUntilDone(client, *first));
    ASSERT_TRUE(PumpUntilDone(client, *second));
    EXPECT_EQ(first->text(), "/one");
    EXPECT_EQ(second->text(), "/two");
}

// Letters, digits and - _ . ~ pass through; other characters are encoded byte by byte in UTF-8, so
// a Chinese character becomes three groups. Encoding & and = keeps a value from adding a parameter
// of its own. The input is taken as plain text, so "%41" becomes "%2541" and is not treated as
// already encoded.
TEST(HttpClient, QueryValuesArePercentEncoded) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    const Case cases[] = {
        {"0f3a9c", "0f3a9c"},
        {"A-Z_a.z~9", "A-Z_a.z~9"},
        {"dev 1", "dev%201"},
        {"a&deviceId=b", "a%26deviceId%3Db"},
        {"../x?y#z", "..%2Fx%3Fy%23z"},
        {"设备", "%E8%AE%BE%E5%A4%87"},
        {"%41", "%2541"},
        {std::string("\r\n", 2), "%0D%0A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HttpClient::EscapeQueryValue(c.value), c.encoded) << c.value;
    }
}

TEST(HttpClient, BlockingGetReadsABodyAndReportsFailures) {
    LocalHttpServer server;
    server.HandleAll([](const httplib::Request& request, httplib::Response& response) {
        // The body is the same for both paths, so the 404 case shows that the status decides, not
        // the presence of a reply.
        if (request.path == "/missing") response.status = 404;
        response.set_content("203.0.113.7\r\n", "text/plain");
    });
    std::string base = server.Start();

    auto ok = HttpClient::BlockingGet(base + "/ip", 2s);
    EXPECT_TRUE(ok.ok);
    // The line break is still there: this call returns the body as received, and trimming is left
    // to the caller, as the address lookup does.
    EXPECT_EQ(ok.text, "203.0.113.7\r\n");

    auto missing = HttpClient::BlockingGet(base + "/missing", 2s);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");

    auto refused = HttpClient::BlockingGet(LocalHttpServer::ClosedUrl(), 2s);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Cannot connect to destination host");
}

}  // namespace
