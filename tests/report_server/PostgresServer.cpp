/*
 * Runs a private PostgreSQL server for the tests, with its data, logs and socket in one temporary
 * folder. The constructor creates the cluster and starts it; a failure there does not throw but
 * leaves its text in `error_`. Tests then ask for a database of their own and reach it through the
 * returned URI. Stop and Start can be used in turn on the same data. The server commands go
 * through Run, which waits for them and collects their output for LogTail.
 */
#include "tests/report_server/PostgresServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace ReportServerTest {
namespace {

// Full paths are needed, because posix_spawn does not search PATH.
constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";

std::string Program(const char* name) {
    return std::string(kBinDir) + "/" + name;
}

}  // namespace

// PostgreSQL refuses to run as root, so under root the folder is handed to the postgres user
// before initdb writes into it.
PostgresServer::PostgresServer()
    : data_(dir_.Path() / "data"), log_(dir_.Path() / "server.log"), asRoot_(geteuid() == 0) {
    if (asRoot_) {
        const passwd* user = getpwnam("postgres");
        if (user == nullptr) {
            error_ = "running as root, and there is no postgres user to run PostgreSQL as";
            return;
        }
        std::error_code ec;
        std::filesystem::permissions(dir_.Path(), std::filesystem::perms::owner_all, ec);
        if (chown(dir_.Path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            error_ = "cannot give " + dir_.Path().string() + " to the postgres user";
            return;
        }
    }
    // "trust" asks for no password, and --no-sync skips flushing to disk, which throwaway data
    // does not need.
    if (!Run({Program("initdb"), "-D", data_.string(), "-U", "postgres", "-A", "trust", "-E",
              "UTF8", "--locale=C.UTF-8", "--no-sync"})) {
        error_ = "initdb failed: " + LogTail();
        return;
    }
    if (!Start()) error_ = "the server did not start: " + LogTail();
}

PostgresServer::~PostgresServer() {
    // "immediate" skips the orderly shutdown, as the data is not used again.
    if (running_) (void)Run({Program("pg_ctl"), "-D", data_.string(), "-m", "immediate", "stop"});
}

// Built on the first call and stopped at program exit, so its callers share one initdb run.
PostgresServer& PostgresServer::Shared() {
    static PostgresServer server;
    return server;
}

// -w waits up to 60 s until the server accepts connections, so true means it is ready. Mode 0777
// lets a test under another user reach the socket.
bool PostgresServer::Start() {
    // Only the socket in the test's folder: no TCP address is opened.
    const std::string options = "-c listen_addresses='' -k " + dir_.Path().string() +
                                " -c unix_socket_permissions=0777 -c max_connections=200";
    running_ = Run({Program("pg_ctl"), "-D", data_.string(), "-l", log_.string(), "-w", "-t", "60",
                    "-o", options, "start"});
    if (running_) error_.clear();
    return running_;
}

bool PostgresServer::Stop() {
    // "fast" disconnects clients instead of waiting for them. After a failure `running_` stays
    // true, so the destructor tries again.
    const bool stopped = Run({Program("pg_ctl"), "-D", data_.string(), "-m", "fast", "-w", "stop"});
    if (stopped) running_ = false;
    return stopped;
}

// A host that starts with "/" is a socket folder to libpq; the port then only picks the socket's
// file name.
std::string PostgresServer::Uri(const std::string& name) const {
    return "postgresql://postgres@/" + name + "?host=" + dir_.Path().string() + "&port=5432";
}

// Returns an empty string when the server is down. The counter gives reports_1, reports_2 and so
// on.
std::string PostgresServer::CreateDatabase() {
    if (!running_) return {};
    const std::string name = "reports_" + std::to_string(++databases_);
    // The name is made here, not taken from outside: safe as SQL text.
    (void)Query(Uri("postgres"), "CREATE DATABASE " + name + " ENCODING 'UTF8' TEMPLATE template0");
    return Uri(name);
}

// An error marks the current test as failed and gives no rows. A NULL column reads as an empty
// string.
std::vector<std::vector<std::string>> PostgresServer::Query(const std::string& uri,
                                                            const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot connect: " << PQerrorMessage(conn);
        PQfinish(conn);
        return rows;
    }
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
    }
    for (int row = 0; status == PGRES_TUPLES_OK && row < PQntuples(result); ++row) {
        std::vector<std::string> columns;
        for (int column = 0; column < PQnfields(result); ++column)
            columns.emplace_back(PQgetvalue(result, row, column));
        rows.push_back(std::move(columns));
    }
    PQclear(result);
    PQfinish(conn);
    return rows;
}

bool PostgresServer::Run(std::vector<std::string> args) {
    // Must come before `argv` is filled, since that holds pointers into these strings.
    if (asRoot_) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (dir_.Path() / "commands.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Has to follow the open above, so that stderr joins stdout in the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A command ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string PostgresServer::LogTail() const {
    std::string text;
    for (const char* name : {"commands.log", "server.log"}) {
        std::ifstream in(dir_.Path() / name);
        std::stringstream content;
        content << in.rdbuf();
        text += content.str();
    }
    // Cuts from the front: of 2400 bytes the first 400 go, so the end of the server log is kept.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace ReportServerTest
