#include "app/report-server/ReportServer.h"

#include <sys/socket.h>

#include <cstdio>
#include <thread>

#include "app/report-server/AdReportParser.h"
#include "app/report-server/LocalCalendar.h"
#include "app/report-server/ReportReply.h"
#include "engine/log/Log.h"

namespace Reporting {
namespace {

constexpr const char* kJson = "application/json";
constexpr std::size_t kMaxLoggedPathChars = 200;

// When the request this worker thread is serving began; set before routing, read by the logger.
thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;

// The path as it may appear in the log: visible ASCII only, bounded, so no request can forge
// or flood log lines.
std::string LoggablePath(const std::string& path) {
    std::string shown = path.substr(0, kMaxLoggedPathChars);
    for (char& c : shown) {
        if (c <= ' ' || c >= '\x7f') c = '?';
    }
    if (path.size() > kMaxLoggedPathChars) shown += "...";
    return shown;
}

void LogRequest(const httplib::Request& request, const httplib::Response& response) {
    std::string duration = "-";
    if (requestStart) {
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - *requestStart;
        char text[32];
        std::snprintf(text, sizeof text, "%.2fms", elapsed.count());
        duration = text;
        requestStart.reset();
    }
    Engine::Log::Info(request.remote_addr + " " + LoggablePath(request.method) + " " +
                      LoggablePath(request.path) + " " + std::to_string(response.status) + " " +
                      duration);
}

// The message of a refusal the HTTP layer made before any route ran.
std::string RefusalMessage(int status) {
    switch (status) {
        case 400:
            return "malformed request";
        case 404:
            return "no such path";
        case 413:
            return "the body is larger than the server accepts";
        case 414:
            return "the request target is too long";
        default:
            return "request refused";
    }
}

}  // namespace

ReportServer::ReportServer(ReportStore& store, AccessToken token, Config config)
    : store_(store), token_(std::move(token)), config_(std::move(config)) {
    Route();
}

void ReportServer::Route() {
    const std::size_t threads = config_.threads > 0 ? config_.threads : 1;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_payload_max_length(config_.maxBodyBytes);
    http_.set_keep_alive_timeout(config_.keepAliveSeconds);
    http_.set_keep_alive_max_count(config_.keepAliveMaxCount > 0 ? config_.keepAliveMaxCount : 1);
    http_.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the HTTP library's default adds SO_REUSEPORT, which would let a second
    // server start on a port already in use and silently take half of its reports.
    http_.set_socket_options([this](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.Post(kAddPath, [this](const httplib::Request& request, httplib::Response& response) {
        HandleAdd(request, response);
    });
    http_.Get(kReportPath, [this](const httplib::Request& request, httplib::Response& response) {
        HandleReport(request, response);
    });
    http_.set_error_handler(
        httplib::Server::Handler([this](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                Fail(response, response.status, RefusalMessage(response.status));
            }
        }));
    http_.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            Engine::Log::Error("report server: a request failed with an exception");
            Fail(response, 500, "internal error");
        });
    http_.set_logger(LogRequest);
}

std::optional<int> ReportServer::Bind(const std::string& address, int port) {
    const int bound = port == 0 ? http_.bind_to_any_port(address)
                                : (http_.bind_to_port(address, port) ? port : -1);
    if (bound <= 0) {
        Engine::Log::Error("report server: cannot listen on " + address + " port " +
                           std::to_string(port));
        return std::nullopt;
    }
    // The library listens with a backlog of 5, which drops connections under a burst of
    // clients; listening again on the bound socket raises it.
    if (::listen(listenSocket_, SOMAXCONN) != 0) {
        Engine::Log::Error("report server: cannot raise the listen backlog");
    }
    bound_ = true;
    return bound;
}

bool ReportServer::Run() {
    runStarted_ = true;
    bool ok = bound_;
    if (ok && !stopRequested_) ok = http_.listen_after_bind();
    runFinished_ = true;
    return ok;
}

void ReportServer::Stop() {
    stopRequested_ = true;
    if (!runStarted_) return;  // Run will see stopRequested_ and not start serving.
    // Run may be between its check and the start of listening: wait until it listens.
    while (!runFinished_ && !http_.is_running())
        std::this_thread::yield();
    if (!runFinished_ && !stopIssued_.exchange(true)) http_.stop();
}

void ReportServer::HandleAdd(const httplib::Request& request, httplib::Response& response) {
    const TimePoint receivedAt = config_.clock();
    if (!Authorised(request, response)) return;
    const ParsedReport parsed = AdReportParser::Parse(request.body);
    if (!parsed.report) return Fail(response, 400, parsed.error);
    if (!store_.Add(*parsed.report, parsed.ecpmValue, receivedAt)) {
        return Fail(response, 503, "the report could not be stored");
    }
    response.set_content(ReportReply::Stored(NowMs()), kJson);
}

void ReportServer::HandleReport(const httplib::Request& request, httplib::Response& response) {
    if (!Authorised(request, response)) return;
    if (request.get_param_value_count("deviceId") != 1) {
        return Fail(response, 400, "the query needs exactly one deviceId");
    }
    const std::string deviceId = request.get_param_value("deviceId");
    if (deviceId.empty()) return Fail(response, 400, "deviceId is empty");
    const std::optional<DeviceSummary> summary = store_.Summarize(deviceId, config_.clock());
    if (!summary) return Fail(response, 503, "the reports could not be read");
    response.set_content(ReportReply::Summary(*summary, NowMs()), kJson);
}

bool ReportServer::Authorised(const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value_count(kTokenHeader) == 1 &&
        token_.Matches(request.get_header_value(kTokenHeader))) {
        return true;
    }
    Fail(response, 401, "missing or wrong access token");
    return false;
}

void ReportServer::Fail(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(ReportReply::Failure(status, message, NowMs()), kJson);
}

std::int64_t ReportServer::NowMs() const {
    return LocalCalendar::ToMilliseconds(config_.clock());
}

}  // namespace Reporting
