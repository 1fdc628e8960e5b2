/*
 * Runs a real ReportServer for each test, on a loopback port and a SQLite file in a temporary
 * folder. SetUp() fixes the clock and calls StartServer(), which opens the store, binds the port
 * and then serves on a thread. Post(), Get() and Summary() go through HTTP, while QueryRows() and
 * RowCount() read the file directly. StopServer() takes it all down in reverse, and a test may
 * call it and then StartServer() to restart on the same data.
 */
#include "tests/report_server/ReportServerFixture.h"

#include <cstdlib>

namespace ReportServerTest {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "report-server-XXXXXX").string();
    // mkdtemp() writes the new name over the six X's, hence the writable string. It also creates
    // the folder, so no two tests share one.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Uses the error_code overload, since an exception leaving a destructor would end the program.
    std::filesystem::remove_all(path_, ec);
}

nlohmann::ordered_json ValidReport(const std::string& deviceId, const std::string& adId) {
    return {{"ecpm", "12.34"},          {"status", "success"},
            {"deviceId", deviceId},     {"adId", adId},
            {"userId", "user-7"},       {"channel", "Main"},
            {"sonChannel", "pelworth"}, {"appName", "宝石消消乐"},
            {"appPlatform", "pangle"},  {"adType", "instenctive_ad"},
            {"phoneBrand", "Pixel 7"},  {"phoneType", "panther"},
            {"ip", "203.0.113.9"},      {"startTime", "2024-03-15 12:00:00"}};
}

std::vector<std::vector<std::string>> QueryRows(const std::filesystem::path& db,
                                                const std::string& sql) {
    sqlite3* raw = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        // SQLite usually hands out a handle even when opening fails, and that one has to be closed
        // too.
        sqlite3_close(raw);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(raw);
    }
    // The statement is null after a failed prepare. The loop is then skipped and finalizing null
    // does nothing, so the caller gets no rows and the test a recorded failure.
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            // A NULL column comes back as an empty string.
            row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return rows;
}

void ReportServerFixture::SetUp() {
    Engine::Log::SetStderrEnabled(false);
    dbPath_ = dir_.Path() / "reports.db";
    SetNow(Reporting::LocalCalendar::FromLocal(2024, 3, 15, 12, 0, 0));
    StartServer();
}

void ReportServerFixture::TearDown() {
    StopServer();
    Engine::Log::SetStderrEnabled(true);
}

void ReportServerFixture::StartServer(std::size_t maxBodyBytes, int busyTimeoutMs) {
    std::string error;
    store_ = Reporting::ReportStore::Open({.path = dbPath_, .busyTimeoutMs = busyTimeoutMs}, error);
    ASSERT_TRUE(store_) << error;
    std::optional<Reporting::AccessToken> token = Reporting::AccessToken::FromText(kToken, error);
    ASSERT_TRUE(token) << error;
    ReportServer::Config config;
    config.limits.maxBodyBytes = maxBodyBytes;
    // Both clocks return times held by the fixture, so no test has to wait for real time to pass.
    config.clock = [this] {
        return ReportServer::TimePoint(std::chrono::milliseconds(nowMs_.load()));
    };
    config.deadlineClock = [this] {
        return Reporting::Http::HttpServer::MonotonicTime(
            std::chrono::milliseconds(deadlineMs_.load()));
    };
    server_ = std::make_unique<ReportServer>(*store_, std::move(*token), std::move(config));
    // Port 0 lets the system pick a free port, so test programs can run side by side.
    const std::optional<int> port = server_->Bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    port_ = *port;
    serving_ = std::thread([this] { EXPECT_TRUE(server_->Run()); });
}

void ReportServerFixture::StopServer() {
    // TearDown() also comes here after a test has stopped the server itself.
    if (!server_) return;
    // Run() must have returned before the server is destroyed, and the server was built on
    // *store_, so the store goes last. The thread is not joinable when StartServer() failed at
    // binding the port.
    server_->Stop();
    if (serving_.joinable()) serving_.join();
    server_.reset();
    store_->Close();
    store_.reset();
}

httplib::Client ReportServerFixture::Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::milliseconds(500));
    client.set_read_timeout(std::chrono::milliseconds(2000));
    return client;
}

namespace {
httplib::Headers TokenHeaders(const std::optional<std::string>& token) {
    httplib::Headers headers;
    if (token) headers.emplace(ReportServer::kTokenHeader, *token);
    return headers;
}
}  // namespace

httplib::Result ReportServerFixture::Post(const std::string& body,
                                          const std::optional<std::string>& token) const {
    return Client().Post(ReportServer::kAddPath, TokenHeaders(token), body, "application/json");
}

httplib::Result ReportServerFixture::Get(const std::string& query,
                                         const std::optional<std::string>& token) const {
    // The query is appended as given, so it must bring its own question mark and percent-encoding.
    return Client().Get(std::string(ReportServer::kReportPath) + query, TokenHeaders(token));
}

nlohmann::json ReportServerFixture::Summary(const std::string& deviceId) const {
    httplib::Result reply = Get("?deviceId=" + deviceId);
    if (!reply || reply->status != 200) {
        ADD_FAILURE() << "query for " << deviceId << " failed";
        // This is a null JSON value, on which a caller's at() throws.
        return {};
    }
    const nlohmann::json body = nlohmann::json::parse(reply->body);
    return body.at("result");
}

long long ReportServerFixture::RowCount() const {
    const auto rows = QueryRows(dbPath_, "SELECT COUNT(*) FROM reports");
    // A failed query gives -1, which cannot be taken for a count of rows.
    return rows.empty() ? -1 : std::stoll(rows.front().front());
}

}  // namespace ReportServerTest
