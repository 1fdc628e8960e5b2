#pragma once
// The report server's command line.
//
//   --bind ADDR        address to listen on (default 127.0.0.1)
//   --port N           TCP port, 0..65535; 0 picks a free one (default 8080)
//   --db FILE          SQLite database, created when missing (default reports.db), or a
//                      PostgreSQL connection URI (postgresql://..., schema created when missing)
//   --token-file FILE  file holding the access token (else REPORT_SERVER_TOKEN is read)
//   --threads N        request worker threads, 1..1024 (default 16)
//   --max-body BYTES   largest accepted report body, 256..1048576 (default 16384)
//   --max-connections N  open connections in all, 1..1000000 (default 10000)
//   --max-per-address N  open connections from one address, 1..1000000 (default 256)
//   --help             prints the usage
//
// The token itself is never accepted as an argument: a --token option is refused with a
// message that says where the token belongs.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Reporting {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::filesystem::path db = "reports.db";
    std::optional<std::filesystem::path> tokenFile;
    std::size_t threads = 16;
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t maxConnections = 10'000;
    std::size_t maxPerAddress = 256;
    bool help = false;

    // Parses the arguments after the program name; nothing and `error` set on a bad one.
    [[nodiscard]] static std::optional<ServerOptions> Parse(std::span<const std::string_view> args,
                                                            std::string& error);
    // The usage text printed by --help and after an error.
    [[nodiscard]] static std::string Usage();
};

}  // namespace Reporting
