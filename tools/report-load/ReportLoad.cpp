// report-load: sends ad-view reports to a report-server from several threads and measures
// how many it accepts per second.
//
//   report-load --port N [--host 127.0.0.1] [--threads 8] [--requests 20000]
//               [--run-id ID] [--no-keep-alive] [--token-file FILE] [--acked FILE]
//
// The token is read like the server reads it (--token-file, else REPORT_SERVER_TOKEN). Every
// report carries a unique adId "<run-id>-<thread>-<sequence>", so the database can be checked
// afterwards for lost or duplicated reports:
//   sqlite3 DB "SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports WHERE adId LIKE 'ID-%'"
// --acked FILE writes the adId of every report answered 200, one a line, so that a run cut
// short (the server killed) can be checked: every acknowledged report must be stored once.
// Prints one summary line; exits 0 when every report was accepted.

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/report-server/AccessToken.h"
#include "app/report-server/AdReport.h"

namespace {

struct LoadOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    int threads = 8;
    long requests = 20000;
    std::string runId;
    bool keepAlive = true;
    std::optional<std::filesystem::path> tokenFile;
    std::optional<std::filesystem::path> ackedFile;
};

// A thread gives up after this many requests in a row got no answer at all.
constexpr int kMaxFailuresInARow = 20;

struct Tally {
    std::atomic<long> accepted{0};
    std::atomic<long> refused{0};
    std::atomic<long> failed{0};
};

std::optional<long> Number(const char* text) {
    long value = 0;
    const std::string_view view(text);
    const auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc{} || ptr != view.data() + view.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<LoadOptions> ParseArgs(int argc, char** argv) {
    LoadOptions options;
    options.runId = "load" + std::to_string(std::time(nullptr)) + "p" + std::to_string(getpid());
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--no-keep-alive") {
            options.keepAlive = false;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        const std::optional<long> number = Number(value);
        if (name == "--host")
            options.host = value;
        else if (name == "--run-id")
            options.runId = value;
        else if (name == "--token-file")
            options.tokenFile = std::filesystem::path(value);
        else if (name == "--acked")
            options.ackedFile = std::filesystem::path(value);
        else if (name == "--port" && number && *number <= 65535)
            options.port = static_cast<int>(*number);
        else if (name == "--threads" && number && *number > 0)
            options.threads = static_cast<int>(*number);
        else if (name == "--requests" && number && *number > 0)
            options.requests = *number;
        else
            return std::nullopt;
    }
    if (options.port == 0) return std::nullopt;
    return options;
}

// The token text as the server would read it; the load tool has to send it.
std::optional<std::string> TokenText(const LoadOptions& options) {
    if (options.tokenFile) {
        std::FILE* file = std::fopen(options.tokenFile->c_str(), "rb");
        if (file == nullptr) return std::nullopt;
        char buffer[4096];
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        std::string text(buffer, n);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        return text;
    }
    const char* env = std::getenv(Reporting::AccessToken::kEnvironmentVariable);
    if (env == nullptr) return std::nullopt;
    return std::string(env);
}

std::string ReportBody(const std::string& adId, int thread) {
    nlohmann::ordered_json report;
    for (const Reporting::AdReportField& field : Reporting::kAdReportFields) {
        report[std::string(field.name)] = "load";
    }
    report["ecpm"] = "12.34";
    report["status"] = "success";
    report["deviceId"] = "load-device-" + std::to_string(thread % 16);
    report["adId"] = adId;
    report["adType"] = "instenctive_ad";
    report["startTime"] = "2024-01-01 00:00:00";
    return report.dump();
}

void Send(const LoadOptions& options, const std::string& token, int thread, long count,
          Tally& tally, std::vector<std::string>& acked) {
    httplib::Client client(options.host, options.port);
    client.set_keep_alive(options.keepAlive);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(30));
    const httplib::Headers headers{{"X-Access-Token", token}};
    int failedInARow = 0;
    for (long i = 0; i < count; ++i) {
        const std::string adId =
            options.runId + "-" + std::to_string(thread) + "-" + std::to_string(i);
        const httplib::Result reply = client.Post("/jeecg-boot/ad/zhAd/add", headers,
                                                  ReportBody(adId, thread), "application/json");
        if (!reply) {
            ++tally.failed;
            // The server is gone (stopped or killed): the rest would fail the same way.
            if (++failedInARow >= kMaxFailuresInARow) return;
            continue;
        }
        failedInARow = 0;
        if (reply->status == 200) {
            ++tally.accepted;
            acked.push_back(adId);
        } else {
            ++tally.refused;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<LoadOptions> options = ParseArgs(argc, argv);
    if (!options) {
        std::fputs(
            "usage: report-load --port N [--host H] [--threads T] [--requests N] "
            "[--run-id ID] [--no-keep-alive] [--token-file FILE] [--acked FILE]\n",
            stderr);
        return 2;
    }
    const std::optional<std::string> token = TokenText(*options);
    if (!token) {
        std::fputs("report-load: no token (REPORT_SERVER_TOKEN or --token-file)\n", stderr);
        return 2;
    }
    Tally tally;
    std::vector<std::vector<std::string>> acked(static_cast<std::size_t>(options->threads));
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < options->threads; ++t) {
        const long count = options->requests / options->threads +
                           (t < options->requests % options->threads ? 1 : 0);
        threads.emplace_back(Send, std::cref(*options), std::cref(*token), t, count,
                             std::ref(tally), std::ref(acked[static_cast<std::size_t>(t)]));
    }
    for (std::thread& thread : threads)
        thread.join();
    if (options->ackedFile) {
        std::FILE* out = std::fopen(options->ackedFile->c_str(), "w");
        for (const auto& ids : acked) {
            for (const std::string& id : ids)
                if (out != nullptr) std::fprintf(out, "%s\n", id.c_str());
        }
        if (out == nullptr || std::fclose(out) != 0) {
            std::fprintf(stderr, "report-load: cannot write %s\n", options->ackedFile->c_str());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "run %s: %ld sent, %ld accepted, %ld refused, %ld failed in %.3f s: %.0f accepted/s "
        "(%d threads, keep-alive %s)\n",
        options->runId.c_str(), options->requests, tally.accepted.load(), tally.refused.load(),
        tally.failed.load(), seconds, static_cast<double>(tally.accepted) / seconds,
        options->threads, options->keepAlive ? "on" : "off");
    return tally.accepted == options->requests ? 0 : 1;
}
