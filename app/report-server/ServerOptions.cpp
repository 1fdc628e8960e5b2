/*
 * Turns the argument list into a ServerOptions, or into one error text. Parse walks the arguments
 * from left to right, takes a value either from "--name=value" or from the next argument, and
 * hands the pair to ApplyValue, which checks it and writes the field. The first bad argument ends
 * the walk and nothing is returned, so the caller never sees half-filled options. When an option
 * is repeated, the later value wins. IsValueOption and the branches of ApplyValue hold the same
 * names, so a new option belongs in both.
 */
#include "app/report-server/ServerOptions.h"

#include <charconv>

#include "app/report-server/AccessToken.h"
#include "app/report-server/store/PgHandles.h"

namespace Reporting {
namespace {

std::optional<long long> ParseInteger(std::string_view text, long long low, long long high) {
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "80x" stops with ptr at the "x", empty text gives an
    // error code, and a value too large for long long is reported as out of range. Both bounds are
    // included.
    if (ec != std::errc{} || ptr != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Applies one option that takes a value; false and `error` set when the value is bad.
bool ApplyValue(ServerOptions& options, std::string_view name, std::string_view value,
                std::string& error) {
    // Parses `value` and words the refusal in one place, so a numeric branch only has to pass its
    // range on. For "--port 70000" the text is: --port wants a whole number from 0 to 65535, not
    // "70000".
    const auto number = [&](long long low, long long high) {
        std::optional<long long> parsed = ParseInteger(value, low, high);
        if (!parsed) {
            error = std::string(name) + " wants a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not \"" + std::string(value) + "\"";
        }
        return parsed;
    };
    if (name == "--bind") {
        options.bind = value;
    } else if (name == "--db") {
        // Tested before the value is stored, and the message leaves the value out so that the
        // password is not repeated in it.
        if (PostgresUriHoldsPassword(std::string(value))) {
            error =
                "--db: a database password is not taken from the command line, where every "
                "user can read it; put it in a password file (PGPASSFILE or ~/.pgpass)";
            return false;
        }
        options.db = value;
    } else if (name == "--token-file") {
        options.tokenFile = std::filesystem::path(value);
    } else if (name == "--port") {
        const auto v = number(0, 65535);
        if (v) options.port = static_cast<int>(*v);
        return v.has_value();
    } else if (name == "--threads") {
        const auto v = number(1, 1024);
        if (v) options.threads = static_cast<std::size_t>(*v);
        return v.has_value();
    } else if (name == "--max-body") {
        const auto v = number(256, 1024 * 1024);
        if (v) options.maxBodyBytes = static_cast<std::size_t>(*v);
        return v.has_value();
    } else if (name == "--max-connections" || name == "--max-per-address") {
        const auto v = number(1, 1'000'000);
        // Both limits share one range, so the reference picks the field and the check is written
        // once. The field keeps its default when the number is refused.
        std::size_t& limit =
            name == "--max-connections" ? options.maxConnections : options.maxPerAddress;
        if (v) limit = static_cast<std::size_t>(*v);
        return v.has_value();
    } else {
        // Parse screens names with IsValueOption first, so this is reached only by a name listed
        // there without a branch here.
        error = "unknown option " + std::string(name);
        return false;
    }
    // Only the text options get here, since the numeric branches have returned. The field may
    // already hold the empty text, which does no harm because Parse drops the options on false.
    if (value.empty()) error = std::string(name) + " wants a non-empty value";
    return !value.empty();
}

bool IsValueOption(std::string_view name) {
    return name == "--bind" || name == "--db" || name == "--token-file" || name == "--port" ||
           name == "--threads" || name == "--max-body" || name == "--max-connections" ||
           name == "--max-per-address";
}

}  // namespace

std::optional<ServerOptions> ServerOptions::Parse(std::span<const std::string_view> args,
                                                  std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> value;
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != name.npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Parsing goes on after this, so a bad argument later in the list still fails the whole
        // parse.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // Tested after the split, so "--token X" and "--token=X" are both caught, and the message
        // does not repeat what was typed.
        if (name == "--token") {
            error = std::string(
                        "the token is not taken from the command line (other users can "
                        "read it there); set ") +
                    AccessToken::kEnvironmentVariable + " or use --token-file FILE";
            return std::nullopt;
        }
        // Comes before a value is fetched, so an unknown last argument is called unknown rather
        // than short of a value.
        if (!IsValueOption(name)) {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        // Absent differs from empty here: "--db=" carries an empty value and is refused by
        // ApplyValue instead.
        if (!value) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " wants a value";
                return std::nullopt;
            }
            // Advancing i consumes the value, so the loop does not read it as an option next.
            value = args[++i];
        }
        if (!ApplyValue(options, name, *value, error)) return std::nullopt;
    }
    return options;
}

std::string ServerOptions::Usage() {
    return "usage: report-server [--bind ADDR] [--port N] [--db FILE] [--token-file FILE]\n"
           "                     [--threads N] [--max-body BYTES] [--max-connections N]\n"
           "                     [--max-per-address N]\n"
           "  --bind ADDR        address to listen on (default 127.0.0.1)\n"
           "  --port N           TCP port; 0 picks a free one (default 8080)\n"
           "  --db FILE          SQLite database, created when missing (default reports.db),\n"
           "                     or a PostgreSQL URI (postgresql://user@/dbname?host=/run/pg)\n"
           "  --token-file FILE  file holding the access token\n"
           "  --threads N        request worker threads (default 16)\n"
           "  --max-body BYTES   largest accepted report body (default 16384)\n"
           "  --max-connections N  open connections in all (default 10000)\n"
           "  --max-per-address N  open connections from one address (default 256)\n"
           "The access token is read from --token-file, else from the environment variable "
           "REPORT_SERVER_TOKEN;\nthe server does not start without one.\n";
}

}  // namespace Reporting
