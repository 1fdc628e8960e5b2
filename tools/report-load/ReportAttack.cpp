// report-attack: holds hostile connections open against a report-server while an honest client
// posts a report every interval, and prints how the honest client fared.
//
//   report-attack --port N [--idle N] [--trickle N] [--chunked N] [--oversize N]
//                 [--header-flood N]
//                 [--seconds S] [--sources K] [--interval-ms MS] [--token-file FILE]
//
//   --idle N          connections that send nothing (opened again when the server closes them)
//   --trickle N       connections that send one byte of a request head every second
//   --chunked N       connections that stream a chunked body of up to 256 MiB with a wrong token
//   --oversize N      connections that stream a chunked body of 4 MiB with the right token
//   --header-flood N  connections that send header lines without end and without a token
//   --sources K       spread the hostile connections over source addresses 127.0.1.1..K
//                     (loopback), as clients from K machines; 0 uses 127.0.0.1
//
// The honest client posts from 127.0.0.1 over a new connection each time. The token is read as
// the server reads it (--token-file, else REPORT_SERVER_TOKEN). Exits 0 when every honest
// report was answered 200 within one second.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/report-server/AccessToken.h"
#include "app/report-server/AdReport.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Idle, Trickle, Chunked, Oversize, HeaderFlood };

struct Options {
    int port = 0;
    std::map<Kind, int> counts;
    int seconds = 30;
    int sources = 0;
    int intervalMs = 200;
    std::optional<std::string> tokenFile;
};

struct Hostile {
    Kind kind;
    int fd = -1;
    int source = 0;
    std::size_t sent = 0;  // bytes of the current request written
    Clock::time_point nextByte{};
};

struct Tally {
    long opened = 0;
    long closedByServer = 0;
    std::map<int, long> statuses;  // the statuses of the answers hostile connections got
};

const std::string kTricklePrefix = "POST /jeecg-boot/ad/zhAd/add HTTP/1.1\r\nHost: 127.0.0.1\r\n";
constexpr std::size_t kChunkedBytes = 256ull * 1024 * 1024;
constexpr std::size_t kOversizeBytes = 4ull * 1024 * 1024;

std::optional<int> Number(const char* text) {
    int value = 0;
    const std::string_view view(text);
    const auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc{} || ptr != view.data() + view.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    const std::map<std::string_view, Kind> kinds = {{"--idle", Kind::Idle},
                                                    {"--trickle", Kind::Trickle},
                                                    {"--chunked", Kind::Chunked},
                                                    {"--oversize", Kind::Oversize},
                                                    {"--header-flood", Kind::HeaderFlood}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--token-file") {
            options.tokenFile = argv[i + 1];
            continue;
        }
        const std::optional<int> value = Number(argv[i + 1]);
        if (!value) return std::nullopt;
        if (kinds.contains(name))
            options.counts[kinds.at(name)] = *value;
        else if (name == "--port")
            options.port = *value;
        else if (name == "--seconds")
            options.seconds = *value;
        else if (name == "--sources")
            options.sources = *value;
        else if (name == "--interval-ms")
            options.intervalMs = *value;
        else
            return std::nullopt;
    }
    if (argc % 2 == 0 || options.port == 0) return std::nullopt;
    return options;
}

std::optional<std::string> Token(const Options& options) {
    if (options.tokenFile) {
        std::ifstream in(*options.tokenFile);
        std::string token;
        in >> token;
        return in ? std::optional(token) : std::nullopt;
    }
    const char* env = std::getenv(Reporting::AccessToken::kEnvironmentVariable);
    return env ? std::optional<std::string>(env) : std::nullopt;
}

// Opens a non-blocking connection from source address `source` (0: 127.0.0.1).
int Connect(int port, int source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (source > 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl((127u << 24) | (1u << 8) | static_cast<unsigned>(source));
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
    return fd;
}

std::string ChunkedHead(const std::string& token) {
    return "POST /jeecg-boot/ad/zhAd/add HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Access-Token: " + token +
           "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

class Attack {
  public:
    Attack(const Options& options, const std::string& token)
        : options_(options),
          epoll_(::epoll_create1(EPOLL_CLOEXEC)),
          wrongTokenHead_(ChunkedHead("wrong")),
          rightTokenHead_(ChunkedHead(token)) {
        int index = 0;
        for (const auto& [kind, count] : options.counts) {
            for (int i = 0; i < count; ++i, ++index) {
                hostiles_.push_back(
                    {kind, -1, options.sources > 0 ? index % options.sources + 1 : 0});
            }
        }
        for (std::size_t i = 0; i < hostiles_.size(); ++i)
            Open(i);
    }

    void RunUntil(Clock::time_point end) {
        std::vector<epoll_event> events(1024);
        while (Clock::now() < end) {
            const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 50);
            for (int e = 0; e < n; ++e)
                OnEvent(events[e].data.u64, events[e].events);
            Trickle();
        }
    }

    [[nodiscard]] const Tally& Result() const { return tally_; }

  private:
    void Open(std::size_t i) {
        Hostile& h = hostiles_[i];
        h.fd = Connect(options_.port, h.source);
        h.sent = 0;
        h.nextByte = Clock::now();
        if (h.fd < 0) return;
        ++tally_.opened;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | (Writes(h.kind) ? EPOLLOUT : 0u);
        event.data.u64 = i;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, h.fd, &event);
    }

    static bool Writes(Kind kind) { return kind != Kind::Idle && kind != Kind::Trickle; }

    void Reopen(std::size_t i) {
        ::close(hostiles_[i].fd);
        ++tally_.closedByServer;
        Open(i);
    }

    void OnEvent(std::size_t i, std::uint32_t flags) {
        Hostile& h = hostiles_[i];
        if (flags & EPOLLIN) {
            char buffer[4096];
            const ssize_t n = ::recv(h.fd, buffer, sizeof buffer, 0);
            if (n > 12 && std::string_view(buffer, 9) == "HTTP/1.1 ") {
                ++tally_.statuses[std::atoi(buffer + 9)];
            }
            if (n <= 0) return Reopen(i);
        }
        if (flags & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) return Reopen(i);
        if ((flags & EPOLLOUT) && Writes(h.kind)) Write(h);
    }

    void Write(Hostile& h) {
        static const std::string chunk = [] {
            std::string body(64 * 1024, 'x');
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", body.size());
            return size + body + "\r\n";
        }();
        static const std::string lines = [] {
            std::string text;
            while (text.size() < 64 * 1024)
                text += "X-Flood: a\r\n";
            return text;
        }();
        for (int burst = 0; burst < 4; ++burst) {
            std::string_view out;
            if (h.sent == 0) {
                out = h.kind == Kind::Chunked    ? std::string_view(wrongTokenHead_)
                      : h.kind == Kind::Oversize ? std::string_view(rightTokenHead_)
                                                 : std::string_view(kTricklePrefix);
            } else if (h.kind == Kind::Chunked || h.kind == Kind::Oversize) {
                if (h.sent > (h.kind == Kind::Chunked ? kChunkedBytes : kOversizeBytes)) return;
                out = chunk;
            } else {
                out = lines;
            }
            const ssize_t n = ::send(h.fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            h.sent += static_cast<std::size_t>(n);
        }
    }

    void Trickle() {
        const auto now = Clock::now();
        for (Hostile& h : hostiles_) {
            if (h.kind != Kind::Trickle || h.fd < 0 || now < h.nextByte) continue;
            const char byte = kTricklePrefix[h.sent % kTricklePrefix.size()];
            if (::send(h.fd, &byte, 1, MSG_NOSIGNAL) == 1) ++h.sent;
            h.nextByte = now + std::chrono::seconds(1);
        }
    }

    const Options& options_;
    int epoll_;
    std::string wrongTokenHead_;
    std::string rightTokenHead_;
    std::vector<Hostile> hostiles_;
    Tally tally_;
};

std::string Report(long sequence) {
    nlohmann::ordered_json report;
    for (const Reporting::AdReportField& field : Reporting::kAdReportFields)
        report[std::string(field.name)] = "honest";
    report["ecpm"] = "1.00";
    report["adId"] = "honest-" + std::to_string(sequence);
    return report.dump();
}

struct HonestTally {
    long sent = 0;
    long served = 0;
    long late = 0;
    double worstMs = 0;
};

void Honest(const Options& options, const std::string& token, std::atomic<bool>& stop,
            HonestTally& tally) {
    auto next = Clock::now();
    while (!stop) {
        next += std::chrono::milliseconds(options.intervalMs);
        httplib::Client client("127.0.0.1", options.port);
        client.set_connection_timeout(std::chrono::seconds(5));
        client.set_read_timeout(std::chrono::seconds(5));
        const auto start = Clock::now();
        const httplib::Result reply =
            client.Post("/jeecg-boot/ad/zhAd/add", {{"X-Access-Token", token}}, Report(tally.sent),
                        "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ++tally.sent;
        if (reply && reply->status == 200) ++tally.served;
        if (ms > 1000.0) ++tally.late;
        tally.worstMs = std::max(tally.worstMs, ms);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(
            "usage: report-attack --port N [--idle N] [--trickle N] [--chunked N] [--oversize N] "
            "[--header-flood N] [--seconds S] [--sources K] [--interval-ms MS] "
            "[--token-file FILE]\n",
            stderr);
        return 2;
    }
    const std::optional<std::string> token = Token(*options);
    if (!token) {
        std::fputs("report-attack: no token (REPORT_SERVER_TOKEN or --token-file)\n", stderr);
        return 2;
    }
    Attack attack(*options, *token);
    const auto end = Clock::now() + std::chrono::seconds(options->seconds);
    attack.RunUntil(Clock::now() + std::chrono::seconds(2));  // let the connections open first
    std::atomic<bool> stop{false};
    HonestTally honest;
    std::thread client(Honest, std::cref(*options), std::cref(*token), std::ref(stop),
                       std::ref(honest));
    attack.RunUntil(end);
    stop = true;
    client.join();
    const Tally& tally = attack.Result();
    std::printf("hostile: %ld connections opened, %ld closed by the server; answers:", tally.opened,
                tally.closedByServer);
    for (const auto& [status, count] : tally.statuses)
        std::printf(" %d x%ld", status, count);
    std::printf("\nhonest: %ld sent, %ld answered 200, %ld over 1 s, worst %.1f ms\n", honest.sent,
                honest.served, honest.late, honest.worstMs);
    return honest.served == honest.sent && honest.late == 0 ? 0 : 1;
}
