#pragma once
// A PostgreSQL 15 server of the test's own: a new cluster in a temporary folder, listening
// only on a Unix socket in that folder (no TCP address at all), stopped and removed with the
// object. The server refuses to run as root, so under root its programs run as the
// `postgres` user. A server that cannot be started is a test failure, never a skip: Error()
// says why and every database URI it hands out is empty.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {

class PostgresServer {
  public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The one server of this test program, started on first use and stopped at exit.
    [[nodiscard]] static PostgresServer& Shared();

    [[nodiscard]] bool Running() const noexcept { return running_; }
    // Why the server is not running; empty while it runs.
    [[nodiscard]] const std::string& Error() const noexcept { return error_; }

    // A new, empty database (UTF-8), as a libpq URI over the socket; empty on failure.
    [[nodiscard]] std::string CreateDatabase();
    // The URI of the database `name` over the socket.
    [[nodiscard]] std::string Uri(const std::string& name) const;

    // Stops the server (fast shutdown: sessions are ended) and starts it again on the same
    // data, for tests of a database that goes away; true on success.
    bool Stop();
    bool Start();

    // The rows of `sql` on the database of `uri`, each column as text; a failure fails the test.
    [[nodiscard]] static std::vector<std::vector<std::string>> Query(const std::string& uri,
                                                                     const std::string& sql);

  private:
    [[nodiscard]] bool Run(std::vector<std::string> args);
    [[nodiscard]] std::string LogTail() const;

    TempDir dir_;
    std::filesystem::path data_;
    std::filesystem::path log_;
    bool asRoot_ = false;
    bool running_ = false;
    int databases_ = 0;
    std::string error_;
};

}  // namespace ReportServerTest
