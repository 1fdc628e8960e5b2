// Hostile clients against the real program: each case one request no honest client sends, the
// answer it must get, and that nothing of it is stored.

#include <signal.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "tests/report_server/RawClient.h"
#include "tests/report_server/ReportServerFixture.h"
#include "tests/report_server/ServerProcess.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;

// A std::string, so that literals can be joined to it with +.
const std::string kAdd = ReportServer::kAddPath;

// Takes each field without its line end and puts in Host itself, so a case is not refused for want
// of one. The blank line that ends the head is added last.
std::string Head(const std::string& requestLine, const std::vector<std::string>& fields) {
    std::string head = requestLine + "\r\nHost: 127.0.0.1\r\n";
    for (const std::string& field : fields)
        head += field + "\r\n";
    return head + "\r\n";
}

// The default is the right token; cases that must fail the token check pass another.
std::string TokenField(const std::string& token = kToken) {
    return "X-Access-Token: " + token;
}

// A POST of `body` with Content-Length and the given extra fields.
std::string PostWith(const std::string& body, std::vector<std::string> fields) {
    // The caller's fields stay in front and none is replaced, so a case that passes its own
    // Content-Length sends two of them.
    fields.push_back("Content-Type: application/json");
    fields.push_back("Content-Length: " + std::to_string(body.size()));
    return Head("POST " + kAdd + " HTTP/1.1", fields) + body;
}

// `body` in chunks of `chunk` bytes, with its last chunk.
std::string Chunked(const std::string& body, std::size_t chunk) {
    // Sizes are written in hex: 5000 bytes in chunks of 4096 go out as "1000" and then "388"
    // (904). An empty body gives only the closing "0" chunk. `chunk` must be above zero, or the
    // loop does not advance.
    std::ostringstream out;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string piece = body.substr(at, chunk);
        out << std::hex << piece.size() << "\r\n" << piece << "\r\n";
    }
    out << "0\r\n\r\n";
    return out.str();
}

// Adds no Content-Length of its own, so a case that wants both framings passes one in `fields`.
std::string ChunkedPost(const std::string& body, std::vector<std::string> fields) {
    fields.push_back("Transfer-Encoding: chunked");
    return Head("POST " + kAdd + " HTTP/1.1", fields) + Chunked(body, 4096);
}

// The running number gives each field its own name, so none is a repeat of another.
std::vector<std::string> ManyFields(int count, std::size_t valueBytes) {
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back("X-Pad-" + std::to_string(i) + ": " + std::string(valueBytes, 'p'));
    return fields;
}

// A valid report, so a refusal has to come from the request around it and not from its content.
std::string Report() {
    return ValidReport("hostile", "hostile-ad").dump();
}

// The request is a function, so its bytes are built when the test runs and not when the table is.
// `name` becomes part of the gtest name and must be unique, with letters, digits or underscores
// only.
struct HostileCase {
    const char* name;
    std::function<std::string()> request;
    int status;
    bool closes;  // the server closes the connection after its answer
};

// The bodies made with `big` pass 16 KiB. The lambdas copy it, because they are called after this
// function has returned.
std::vector<HostileCase> Cases() {
    const std::string big(20 * 1024, ' ');
    return {
        {"RequestLineOver8KiB",
         [] {
             return Head(
                 "GET /jeecg-boot/ad/zhAd/report?deviceId=" + std::string(9000, 'd') + " HTTP/1.1",
                 {TokenField()});
         },
         431, true},
        {"HeaderLineOver8KiB",
         [] {
             // One line of over 9000 bytes passes 8 KiB while the whole head stays under 16 KiB,
             // so only the line limit can be what refuses it.
             return PostWith(Report(), {TokenField(), "X-Pad: " + std::string(9000, 'p')});
         },
         431, true},
        {"MoreThan100Fields",
         [] {
             // With the token, Host and the two content fields this makes 105 fields, yet only
             // about 2 KiB, so the count alone is too high.
             auto f = ManyFields(101, 4);
             f.push_back(TokenField());
             return PostWith(Report(), f);
         },
         431, true},
        {"HeadOver16KiB",
         [] {
             // 30 values of 700 bytes are 21000 bytes, over 16 KiB, while each line stays short
             // and the count is far below 100.
             auto f = ManyFields(30, 700);
             f.push_back(TokenField());
             return PostWith(Report(), f);
         },
         431, true},
        {"EndlessHeaderLinesWithoutToken",
         [] { return "POST " + kAdd + " HTTP/1.1\r\n" + std::string(64 * 1024, 'a'); }, 431, true},
        {"TokenCutByNul",
         [] { return PostWith(Report(), {TokenField(kToken + std::string("\0anything", 9))}); },
         400, true},
        {"ControlCharacterInAValue",
         [] {
             return PostWith(Report(), {TokenField(), "User-Agent: a\x01z"});
         },
         400, true},
        {"TokenInTheQuery",
         [] {
             // The token is the right one but stands only in the query, which must not count as
             // the header.
             return Head("GET /jeecg-boot/ad/zhAd/report?deviceId=d&X-Access-Token=" +
                             std::string(kToken) + " HTTP/1.1",
                         {});
         },
         401, true},
        {"WrongTokenWithAChunkedBody", [big] { return ChunkedPost(big, {TokenField("wrong")}); },
         401, true},
        {"WrongTokenWithALargeDeclaredBody",
         [] {
             // Declares 256 MiB and sends 8 KiB. A server that waited for the rest before checking
             // the token would not answer at all.
             return Head("POST " + kAdd + " HTTP/1.1",
                         {TokenField("wrong"), "Content-Length: 268435456"}) +
                    std::string(8192, 'x');
         },
         401, true},
        {"ChunkedBodyOverTheLimit", [big] { return ChunkedPost(Report() + big, {TokenField()}); },
         413, true},
        {"DeclaredBodyOverTheLimit",
         [] {
             // 16385 is 16 KiB plus one. No body follows, so the answer has to come from the head
             // alone.
             return Head("POST " + kAdd + " HTTP/1.1", {TokenField(), "Content-Length: 16385"});
         },
         413, true},
        {"GzipBody",
         [] {
             // The body is plain JSON; the Content-Encoding field alone must bring the refusal.
             return PostWith(Report(), {TokenField(), "Content-Encoding: gzip"});
         },
         415, true},
        {"DeflateBody",
         [] {
             return PostWith(Report(), {TokenField(), "Content-Encoding: deflate"});
         },
         415, true},
        {"UnknownTransferCoding",
         [] {
             return Head("POST " + kAdd + " HTTP/1.1", {TokenField(), "Transfer-Encoding: gzip"});
         },
         501, true},
        {"LengthAndChunkedTogether",
         [] {
             // ChunkedPost adds Transfer-Encoding, so the head gives two ways to find the end of
             // the body.
             return ChunkedPost(Report(), {TokenField(), "Content-Length: 5"});
         },
         400, true},
        {"TwoDifferentLengths",
         [] {
             // PostWith adds the true length after this one, so the two disagree.
             return PostWith(Report(), {TokenField(), "Content-Length: 3"});
         },
         400, true},
        {"NotHttp",
         [] { return std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"); }, 400,
         true},
    };
}

// One real server for the whole table, on a fresh database.
class HostileClient : public ::testing::TestWithParam<HostileCase> {
  protected:
    // gtest runs this once for the table and once more for the TEST_F tests, which form a suite of
    // their own. `dir_` must be set first, as Db() reads it. Port 0 lets the system choose a port;
    // `port_` stays 0 if none is reported, and the tests check for that.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        server_ = new ServerProcess({"--port", "0", "--db", Db().string()}, std::string(kToken),
                                    dir_->Path() / "stderr.txt");
        const std::optional<int> port = server_->ListeningPort(10s);
        port_ = port.value_or(0);
    }
    // Exit code 0 after SIGTERM is part of the test. The server goes before the folder that holds
    // its database.
    static void TearDownTestSuite() {
        server_->Signal(SIGTERM);
        EXPECT_EQ(server_->Wait(10s), 0);
        delete server_;
        delete dir_;
    }
    static std::filesystem::path Db() { return dir_->Path() / "reports.db"; }
    // -1 stands for a query without a result, so a failed read does not pass for an empty table.
    static long long Rows() {
        const auto rows = QueryRows(Db(), "SELECT COUNT(*) FROM reports");
        return rows.empty() ? -1 : std::stoll(rows.front().front());
    }

    static inline TempDir* dir_ = nullptr;
    static inline ServerProcess* server_ = nullptr;
    static inline int port_ = 0;
};

TEST_P(HostileClient, IsRefusedAndNothingIsStored) {
    ASSERT_NE(port_, 0) << "the server did not start";
    RawClient client(port_);
    ASSERT_TRUE(client.Connected());
    // The result of Send is not checked: the server may answer and close before it has taken all
    // the bytes.
    client.Send(GetParam().request());
    const std::optional<RawClient::Reply> reply = client.ReadReply();
    ASSERT_TRUE(reply) << "no answer";
    EXPECT_EQ(reply->status, GetParam().status) << reply->head << reply->body;
    // The JSON body has to repeat the HTTP status, as in "code":413.
    EXPECT_NE(reply->body.find("\"code\":" + std::to_string(GetParam().status)), std::string::npos)
        << reply->body;
    // Both are needed: the reply must announce the close, and the connection must then really end.
    if (GetParam().closes) {
        EXPECT_TRUE(reply->Closes()) << reply->head;
        EXPECT_TRUE(client.ClosedWithin(3s)) << "the connection was left open";
    }
    EXPECT_EQ(Rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileClient, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same server still serves an honest client, sized or chunked, after the table ran.
TEST_F(HostileClient, HonestReportsAreStoredSizedOrChunked) {
    ASSERT_NE(port_, 0);
    // The tests of a suite share one database, so rows are counted from what is already there.
    const long long before = Rows();
    for (const std::string& request :
         {PostWith(Report(), {TokenField()}), ChunkedPost(Report(), {TokenField()})}) {
        RawClient client(port_);
        client.Send(request);
        const std::optional<RawClient::Reply> reply = client.ReadReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << reply->body;
    }
    EXPECT_EQ(Rows(), before + 2);
}

// Connections that hold the server without finishing a request take nothing from others.
TEST_F(HostileClient, HonestClientIsServedWhileIdleAndTricklingConnectionsAreHeld) {
    ASSERT_NE(port_, 0);
    std::vector<std::unique_ptr<RawClient>> held;
    // The 100 even connections send half a head and the 100 odd ones send nothing.
    for (int i = 0; i < 200; ++i) {
        held.push_back(std::make_unique<RawClient>(port_));
        if (i % 2 == 0) held.back()->Send("POST " + kAdd + " HTTP/1.1\r\nX-Acc");
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < held.size(); i += 2)
            held[i]->Send("e");  // one more byte of each trickling head
        httplib::Client client("127.0.0.1", port_);
        // The short timeouts turn a stalled server into a failed test instead of a long wait.
        client.set_connection_timeout(1s);
        client.set_read_timeout(1s);
        const httplib::Result reply = client.Post(
            kAdd, {{ReportServer::kTokenHeader, kToken}},
            ValidReport("honest", "honest-" + std::to_string(round)).dump(), "application/json");
        ASSERT_TRUE(reply) << "no answer within 1 s";
        EXPECT_EQ(reply->status, 200);
    }
}

}  // namespace
}  // namespace ReportServerTest
