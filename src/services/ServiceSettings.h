#pragma once
// The services' settings: what the reporting client, the network clock and the device identity
// need but what does not belong in the source.
//
// Every setting is declared once, in ServiceSettings.cpp (name, type, default, check, meaning,
// environment variable); Describe() prints that table.
//
// Sources, each overriding the one before: the defaults; the settings file; the environment
// (MATCH3_SERVER_URL, MATCH3_ACCESS_TOKEN, MATCH3_NTP_SERVERS (comma-separated),
// MATCH3_ECHO_URL, MATCH3_ALLOW_INSECURE_HTTP (1 or 0)). The file is the one passed to Load (from
// --config), else $XDG_CONFIG_HOME/match3/settings.json (when that variable is an absolute path),
// else $HOME/.config/match3/settings.json. A missing default file means the defaults; a missing
// file that was named explicitly is an error.
//
// File format: one JSON object whose keys are the setting names; a key that is not a setting is
// an error, so a misspelt name never passes unnoticed. Absent keys keep their defaults.
//
// Load checks every value and gives either complete settings or one error text naming the file
// (or the environment variable), the entry and the problem: the program must then not start.
// The access token is a secret: no error text, log line or dump ever shows it. The reporting
// server's URL must be https:// unless the server is on this machine; allowInsecureHttp allows
// plain http:// to another host, and Load then logs one warning that the token crosses the
// network in the clear. Load warns with an error-level log line when the file can be read by
// group or others.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct ServiceSettings {
    std::string serverUrl;                      // reporting server base URL, no trailing '/'
    std::string accessToken;                    // secret: "X-Access-Token" of every report
    std::vector<std::string> ntpServers;        // "host" or "host:port", in query order
    std::string echoUrl;                        // answers with the caller's public address
    std::optional<std::string> deviceModel;     // replaces the platform's model when set
    std::optional<std::string> deviceName;      // replaces the platform's device name when set
    std::optional<std::string> deviceUniqueId;  // replaces the platform's unique id when set
    nlohmann::json deviceProfile = nlohmann::json::object();  // passed to the identifier library
    bool allowInsecureHttp = false;  // a plain http:// serverUrl may name another host

    // Reads one environment variable; nothing when it is not set.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;
    struct LoadResult;

    // Every setting at its default.
    [[nodiscard]] static ServiceSettings Defaults();
    // Defaults, then `configFile` (or the default file), then the environment; all checked.
    [[nodiscard]] static LoadResult Load(const std::filesystem::path& configFile = {},
                                         const Environment& environment = ProcessEnvironment);
    // The default file's place, or empty when neither XDG_CONFIG_HOME nor HOME gives one.
    [[nodiscard]] static std::filesystem::path DefaultFile(
        const Environment& environment = ProcessEnvironment);
    // The process's environment (getenv).
    [[nodiscard]] static std::optional<std::string> ProcessEnvironment(std::string_view name);

    [[nodiscard]] bool operator==(const ServiceSettings&) const = default;

    // One line for the log: every setting, the token shown only as set or empty.
    [[nodiscard]] std::string RedactedDump() const;
    // The declarations, one line each: name, type, variable, default, meaning.
    [[nodiscard]] static std::string Describe();
};

// What Load gives: settings, or the error that stops the program.
struct ServiceSettings::LoadResult {
    std::optional<ServiceSettings> settings;
    std::string error;
    std::filesystem::path file;  // the settings file that was read; empty when none was

    [[nodiscard]] bool Ok() const noexcept { return settings.has_value(); }
};
