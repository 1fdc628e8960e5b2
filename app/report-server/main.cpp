// report-server: the reference reporting server for ad-view reports.
//
// Reads its options (ServerOptions) and its token (AccessToken), opens the store, serves until
// SIGTERM or SIGINT, then answers the requests in flight, stores what is queued and closes the
// database. Exit codes: 0 after a clean stop, 1 when the store or the socket fails, 2 for a
// bad command line or a missing token.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/report-server/AccessToken.h"
#include "app/report-server/ReportServer.h"
#include "app/report-server/ReportStore.h"
#include "app/report-server/ServerOptions.h"
#include "engine/log/Log.h"

namespace {

using namespace Reporting;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Waits for SIGTERM or SIGINT on its own thread and stops the server when one arrives.
// The signals are blocked in every thread (the mask is inherited), so only sigwait sees them.
class StopOnSignal {
  public:
    explicit StopOnSignal(ReportServer& server) : thread_([this, &server] { Wait(server); }) {}
    ~StopOnSignal() {
        if (!fired_) pthread_kill(thread_.native_handle(), SIGTERM);  // Run ended on its own.
        thread_.join();
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

  private:
    void Wait(ReportServer& server) {
        const sigset_t set = StopSignals();
        int signal = 0;
        sigwait(&set, &signal);
        fired_ = true;
        Engine::Log::Info(std::string("report server: stopping on ") +
                          (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        server.Stop();
    }

    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Each open connection holds a descriptor: raises the soft limit as far as the hard one allows,
// and says so when even that cannot hold the connection limit.
void RaiseDescriptorLimit(std::size_t maxConnections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The database, the log and the listening socket need a few more.
    constexpr rlim_t kSpare = 64;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < maxConnections + kSpare) {
        Engine::Log::Error("report server: the process may open only " +
                           std::to_string(limit.rlim_cur) + " files, fewer than " +
                           std::to_string(maxConnections) +
                           " connections need; connections past that wait until others close");
    }
}

std::string ShownAddress(const std::string& address, int port) {
    const bool ipv6 = address.find(':') != std::string::npos;
    return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

int Serve(const ServerOptions& options, AccessToken token) {
    std::string error;
    std::unique_ptr<ReportStore> store = ReportStore::Open({.path = options.db}, error);
    if (!store) {
        Engine::Log::Error("report server: cannot open the database " + error);
        return 1;
    }
    ReportServer::Config config;
    config.threads = options.threads;
    config.limits.maxBodyBytes = options.maxBodyBytes;
    config.limits.maxConnections = options.maxConnections;
    config.limits.maxPerAddress = options.maxPerAddress;
    RaiseDescriptorLimit(options.maxConnections);
    ReportServer server(*store, std::move(token), std::move(config));
    const std::optional<int> port = server.Bind(options.bind, options.port);
    if (!port) return 1;
    std::printf("listening on %s\n", ShownAddress(options.bind, *port).c_str());
    std::fflush(stdout);
    bool served = false;
    {
        StopOnSignal stopper(server);
        served = server.Run();
    }
    store->Close();
    Engine::Log::Info("report server: stopped");
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    umask(077);  // the database holds device ids and addresses: owner only

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<ServerOptions> options = ServerOptions::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "report-server: %s\n%s", error.c_str(),
                     ServerOptions::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(ServerOptions::Usage().c_str(), stdout);
        return 0;
    }
    std::optional<AccessToken> token = AccessToken::Load(
        options->tokenFile, std::getenv(AccessToken::kEnvironmentVariable), error);
    if (!token) {
        std::fprintf(stderr, "report-server: refusing to start: %s\n", error.c_str());
        return 2;
    }
    return Serve(*options, std::move(*token));
}
