/*
 * Merges a table of defaults, an optional JSON file and environment variables into one JSON
 * object, then turns it into a ServiceSettings or one error text. The table kDeclarations drives
 * all of it: the kind picks the check, the member pointer says which field to fill or show. Load
 * runs DefaultValues, ApplyFile, ApplyEnvironment, Build and CheckTransport in that order and
 * stops at the first error. Values stay JSON until Build, so that each source passes the same
 * Check before Store converts it. The helpers share only the constant table and the JSON object
 * handed from stage to stage.
 */
#include "src/services/ServiceSettings.h"
#include "src/services/LogText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <variant>

#include "engine/log/Log.h"
#include "src/services/HostPort.h"
#include "src/utilities/JsonReader.h"

namespace {

using nlohmann::json;
using Settings = ServiceSettings;

// How a setting is written and checked.
enum class Kind {
    BaseUrl,     // http(s) URL that paths are appended to: no query, no trailing '/'
    Url,         // http(s) URL, query allowed
    Secret,      // printable ASCII without spaces (an HTTP header value), may be empty; never shown
    ServerList,  // 1..64 entries "host" or "host:port"
    DeviceText,  // absent/null, or 1..256 characters without control characters
    DeviceId,    // absent/null, or 1..128 of A-Z a-z 0-9 . _ - ~ (it is put into URLs)
    Object,      // any JSON object, passed through unread
    Flag,        // true or false ("1"/"true" or "0"/"false" in the environment)
};

using Member =
    std::variant<std::string Settings::*, std::vector<std::string> Settings::*,
                 std::optional<std::string> Settings::*, json Settings::*, bool Settings::*>;

// One row of the table. Kind and member must agree: Check goes by the kind, while Store and
// ShowValue go by the field's C++ type. A kind that admits null needs an optional field, and
// Secret needs a std::string field, or the conversion throws at run time.
struct Declaration {
    std::string_view name;
    Kind kind;
    Member member;
    std::string_view environment;  // empty: no override
    // JSON text, parsed by DefaultValues and Describe, so a text default carries its own quotes
    // inside the raw string and a malformed one throws when parsed.
    std::string_view defaultJson;
    std::string_view meaning;
};

// The settings. Entry order of ntpServers: the country zone of the public pool, one cloud
// provider's servers 1 to 6, the country zone again, the continent zone, a desktop OS maker's
// server, a second cloud provider's first server.
const Declaration kDeclarations[] = {
    {"serverUrl", Kind::BaseUrl, &Settings::serverUrl, "MATCH3_SERVER_URL",
     R"("http://127.0.0.1:8080")", "base URL of the reporting server (scheme, host, port)"},
    {"accessToken", Kind::Secret, &Settings::accessToken, "MATCH3_ACCESS_TOKEN", R"("")",
     "access token sent as X-Access-Token with every report (secret)"},
    {"ntpServers", Kind::ServerList, &Settings::ntpServers, "MATCH3_NTP_SERVERS",
     R"(["cn.pool.ntp.org", "ntp1.aliyun.com", "ntp2.aliyun.com", "ntp3.aliyun.com",
         "ntp4.aliyun.com", "ntp5.aliyun.com", "ntp6.aliyun.com", "cn.pool.ntp.org",
         "asia.pool.ntp.org", "time.windows.com", "time1.cloud.tencent.com"])",
     "NTP servers tried in turn or raced, host or host:port (port 123 by default)"},
    {"echoUrl", Kind::Url, &Settings::echoUrl, "MATCH3_ECHO_URL", R"("https://api.ipify.org")",
     "HTTP endpoint whose reply body is the caller's public IP address"},
    {"deviceModel", Kind::DeviceText, &Settings::deviceModel, "", "null",
     "device model to report instead of the platform's"},
    {"deviceName", Kind::DeviceText, &Settings::deviceName, "", "null",
     "device name to report instead of the platform's"},
    {"deviceUniqueId", Kind::DeviceId, &Settings::deviceUniqueId, "", "null",
     "device unique id to use instead of the platform's"},
    {"deviceProfile", Kind::Object, &Settings::deviceProfile, "", "{}",
     "profile of the simulated device-identifier library (oaid and the like), passed through"},
    {"allowInsecureHttp", Kind::Flag, &Settings::allowInsecureHttp, "MATCH3_ALLOW_INSECURE_HTTP",
     "false",
     "allow a plain http:// serverUrl on another host (the access token then crosses the "
     "network in the clear; a warning says so at start-up)"},
};

// Used by Describe only. A new kind needs a case here and in CheckType and Check; the return after
// the switch is reached only by a value outside the enumeration.
std::string_view TypeName(Kind kind) {
    switch (kind) {
        case Kind::BaseUrl:
            return "base URL";
        case Kind::Url:
            return "URL";
        case Kind::Secret:
            return "secret text";
        case Kind::ServerList:
            return "list of host[:port]";
        case Kind::DeviceText:
            return "text or null";
        case Kind::DeviceId:
            return "id text or null";
        case Kind::Object:
            return "object";
        case Kind::Flag:
            return "true or false";
    }
    return "?";
}

bool IsVisibleAscii(char c) {
    // Accepts 0x21 to 0x7E whether char is signed or not: a byte from 0x80 up is negative when
    // signed and fails the first test, otherwise it fails the second.
    return c > 0x20 && c < 0x7F;
}

// ---- checks: each gives the problem, or nothing when the value fits ----

using Problem = std::optional<std::string>;

// "localhost", an address in 127.0.0.0/8, or ::1.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    if (host.substr(0, 4) != "127.") return false;
    return std::all_of(host.begin(), host.end(),
                       [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

Problem CheckUrl(std::string_view url, bool isBase) {
    std::size_t schemeEnd = url.find("://");
    std::string_view scheme = url.substr(0, schemeEnd);
    if (schemeEnd == std::string_view::npos || (scheme != "http" && scheme != "https")) {
        return "must start with http:// or https://";
    }
    for (char c : url) {
        if (!IsVisibleAscii(c)) return "holds a space, a control or a non-ASCII character";
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // This looks at the authority only, so an '@' in the path or query is still allowed.
    if (authority.find('@') != std::string_view::npos) return "must not carry a user name";
    std::string problem;
    // The 80 is only the port to assume when none is written. The parsed result is dropped here,
    // so it does no harm that https URLs get the same number.
    auto hostPort = HostPort::Parse(authority, 80, &problem);
    if (!hostPort) return "host: " + problem;
    std::string_view tail = authorityEnd == std::string_view::npos ? "" : rest.substr(authorityEnd);
    if (tail.find('#') != std::string_view::npos) return "must not hold a fragment ('#')";
    if (isBase && tail.find('?') != std::string_view::npos) return "must not hold a query ('?')";
    if (isBase && !tail.empty() && tail.back() == '/') {
        return "must not end with '/' (request paths are appended to it)";
    }
    return std::nullopt;
}

// True for an http:// URL (already checked) whose host is not this machine.
bool IsPlainHttpToAnotherHost(std::string_view url) {
    // The prefix is 7 characters long, the same 7 that are cut off on the next line. An https URL
    // ends here, whatever its host.
    if (url.substr(0, 7) != "http://") return false;
    std::string_view rest = url.substr(7);
    std::optional<HostPort> hostPort =
        HostPort::Parse(rest.substr(0, rest.find_first_of("/?#")), 80);
    return hostPort && !IsLoopbackHost(hostPort->host);
}

// An empty token passes. The messages give a length limit or a 1-based position and never the text
// itself, because they end up in the error that Load returns.
Problem CheckSecret(std::string_view token) {
    if (token.size() > 4096) return "is longer than 4096 characters";
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (!IsVisibleAscii(token[i])) {
            return "holds a space, line break, control or non-ASCII character at position " +
                   std::to_string(i + 1) + " (it is sent as an HTTP header value)";
        }
    }
    return std::nullopt;
}

// Expects an array, which CheckType has made sure of, but tests the type of each entry itself:
// get<std::string>() would throw on a number. Entries are counted from 1 in the message, and
// duplicates are accepted.
Problem CheckServerList(const json& list) {
    if (list.empty()) return "must name at least one server";
    if (list.size() > 64) return "names more than 64 servers";
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = "entry " + std::to_string(i + 1);
        if (!list[i].is_string()) return where + ": expected a text";
        std::string entry = list[i].get<std::string>();
        std::string problem;
        if (!HostPort::Parse(entry, 123, &problem)) {
            return where + " (\"" + LogText::Escaped(entry) + "\"): " + problem;
        }
    }
    return std::nullopt;
}

Problem CheckDeviceText(std::string_view text, bool isId) {
    // The limit counts bytes, not characters: a UTF-8 letter of three bytes uses up three of the
    // 256.
    std::size_t limit = isId ? 128 : 256;
    if (text.empty()) return "must not be empty (leave it out or null to use the platform's)";
    if (text.size() > limit) return "is longer than " + std::to_string(limit) + " bytes";
    // The unsigned type matters: std::isalnum must not be given a negative value, and the
    // comparisons with 0x20 and 0x80 need bytes from 128 up to stay large.
    for (unsigned char c : text) {
        // The test against 0x80 keeps out letters that a locale might add. Free text, in the
        // second branch, accepts bytes from 0x80 up, so UTF-8 names pass.
        bool fits = isId ? (std::isalnum(c) != 0 && c < 0x80) || c == '.' || c == '_' || c == '-' ||
                               c == '~'
                         : c >= 0x20 && c != 0x7F;
        if (!fits) {
            return isId ? "may hold only letters, digits and . _ - ~" : "holds a control character";
        }
    }
    return std::nullopt;
}

// The JSON type a kind needs, checked before its own rule.
Problem CheckType(Kind kind, const json& value) {
    // Only the two device kinds accept null; for the others a null in the file is an error and not
    // a way to ask for the default.
    switch (kind) {
        case Kind::BaseUrl:
        case Kind::Url:
        case Kind::Secret:
            return value.is_string() ? Problem() : Problem("expected a text");
        case Kind::ServerList:
            return value.is_array() ? Problem() : Problem("expected a list of texts");
        case Kind::DeviceText:
        case Kind::DeviceId:
            return value.is_string() || value.is_null() ? Problem()
                                                        : Problem("expected a text or null");
        case Kind::Object:
            return value.is_object() ? Problem() : Problem("expected an object");
        case Kind::Flag:
            return value.is_boolean() ? Problem() : Problem("expected true or false");
    }
    return std::nullopt;
}

Problem Check(Kind kind, const json& value) {
    // Must run first: the get<std::string>() calls below throw on a value of another type, whereas
    // this gives an ordinary error text.
    if (Problem wrongType = CheckType(kind, value)) return wrongType;
    switch (kind) {
        case Kind::BaseUrl:
            return CheckUrl(value.get<std::string>(), true);
        case Kind::Url:
            return CheckUrl(value.get<std::string>(), false);
        case Kind::Secret:
            return CheckSecret(value.get<std::string>());
        case Kind::ServerList:
            return CheckServerList(value);
        case Kind::DeviceText:
        case Kind::DeviceId:
            // Null means that the platform's own value is used, so there is no text to check.
            if (value.is_null()) return std::nullopt;
            return CheckDeviceText(value.get<std::string>(), kind == Kind::DeviceId);
        case Kind::Object:
        case Kind::Flag:
            return std::nullopt;
    }
    return std::nullopt;
}

// Stores a checked value into its field.
void Store(const Declaration& d, const json& value, Settings& out) {
    // The visitor is compiled once for each pointer type in Member, and the field's type picks the
    // conversion. The value must have passed Check, since get throws on a mismatch.
    std::visit(
        [&](auto member) {
            using Field = std::remove_reference_t<decltype(out.*member)>;
            if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
                out.*member =
                    value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
            } else if constexpr (std::is_same_v<Field, json>) {
                // The object is copied unread, so its content reaches the field just as it was
                // given.
                out.*member = value;
            } else {
                out.*member = value.get<Field>();
            }
        },
        d.member);
}

// An environment variable's text as the JSON value of its setting.
json FromEnvironment(Kind kind, std::string_view text) {
    // Only these four exact spellings count. "yes" or "TRUE" stays a text, which CheckType then
    // refuses with "expected true or false".
    if (kind == Kind::Flag) {
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
        return json(std::string(text));  // refused by the check
    }
    if (kind != Kind::ServerList) return json(std::string(text));
    json list = json::array();
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // At the last entry comma is npos, so the count is huge and substr cuts it to the end of
        // the text.
        std::string_view entry = text.substr(start, comma - start);
        std::size_t first = entry.find_first_not_of(" \t");
        std::size_t last = entry.find_last_not_of(" \t");
        // Blanks around an entry are trimmed, but an empty entry is kept so that the check gets to
        // see it: "a, b,,c" becomes "a", "b", an empty text and "c".
        list.push_back(first == std::string_view::npos
                           ? std::string()
                           : std::string(entry.substr(first, last - first + 1)));
        if (comma == std::string_view::npos) return list;
        start = comma + 1;
    }
}

// "line L, column C" of byte offset `at` (1-based lines and columns).
std::string Position(const std::string& text, std::size_t at) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string FileWhere(const std::filesystem::path& file) {
    return "settings file " + file.string();
}

// The file's text; nothing, with `problem` set, when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& problem) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        problem = std::filesystem::exists(file, ec) ? "is not a regular file" : "does not exist";
        return std::nullopt;
    }
    // Exactly 1048576 bytes are still accepted; the size is tested before anything is loaded into
    // memory.
    if (std::filesystem::file_size(file, ec) > (1u << 20)) {
        problem = "is larger than 1 MiB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        problem = "cannot be read: " + std::system_category().message(errno);
        return std::nullopt;
    }
    return text.str();
}

// Only a warning: when stat fails it stays silent and loading goes on. Mode 0640 or 0644 is
// reported, 0600 is not.
void WarnWhenShared(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return;
    if ((info.st_mode & (S_IRGRP | S_IROTH)) == 0) return;
    char mode[8];
    // The mask keeps the permission, set-id and sticky bits and drops the file type, so four octal
    // digits and the terminator fit the buffer.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    Engine::Log::Error("warning: " + FileWhere(file) + " can be read by other users (mode " + mode +
                       ") and may hold the access token; chmod 600 it");
}

// The match is exact, including case. The pointer leads into the constant table and stays valid
// for the whole run.
const Declaration* Find(std::string_view name) {
    for (const Declaration& d : kDeclarations) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

// Applies every entry of the file's object onto `values`; the error, or empty.
std::string ApplyFile(const std::filesystem::path& file, json& values) {
    std::string problem;
    std::optional<std::string> text = ReadText(file, problem);
    if (!text) return FileWhere(file) + ": " + problem;
    const std::string& body = *text;
    json parsed;
    try {
        parsed = Utilities::ParseJson(body);
    } catch (const Utilities::JsonParseFault& fault) {
        // Only the entry and the place: the library's message would quote the text, token
        // included.
        std::string where = FileWhere(file) + ": ";
        if (fault.entry() != "(file)")
            where += "entry \"" + LogText::Escaped(fault.entry()) + "\": ";
        // Byte 0 means that no place is known; subtracting 1 from it would wrap round. Otherwise
        // the number counts from 1 and Position wants an offset from 0.
        if (fault.byte() == 0) return where + fault.problem();
        return where + fault.problem() + " near " + Position(body, fault.byte() - 1);
    }
    if (!parsed.is_object()) return FileWhere(file) + ": the top level must be a JSON object";
    // nlohmann::json walks the keys in sorted order, so with several bad entries the
    // alphabetically first one is reported, not the first in the file. Entries before it are
    // already in `values`, so the caller must discard that object after an error.
    for (auto& [key, value] : parsed.items()) {
        std::string where = FileWhere(file) + ": entry \"" + LogText::Escaped(key) + "\": ";
        const Declaration* d = Find(key);
        if (d == nullptr) return where + "not a setting";
        if (Problem problem = Check(d->kind, value)) return where + *problem;
        values[key] = value;
    }
    return {};
}

std::string ApplyEnvironment(const Settings::Environment& environment, json& values) {
    for (const Declaration& d : kDeclarations) {
        if (d.environment.empty()) continue;
        std::optional<std::string> text = environment(d.environment);
        // Only an unset variable is skipped. One that is set but empty counts as a value and goes
        // through the check like any other.
        if (!text) continue;
        json value = FromEnvironment(d.kind, *text);
        if (Problem problem = Check(d.kind, value)) {
            return "environment variable " + std::string(d.environment) + " (" +
                   std::string(d.name) + "): " + *problem;
        }
        values[std::string(d.name)] = std::move(value);
    }
    return {};
}

// Gives every declared name a value; Build and Load count on that when they look names up.
json DefaultValues() {
    json values = json::object();
    for (const Declaration& d : kDeclarations)
        values[std::string(d.name)] = json::parse(d.defaultJson);
    return values;
}

// Checks every value (naming `where` on failure) and builds the settings.
Settings::LoadResult Build(const json& values, const std::string& where) {
    Settings::LoadResult result;
    Settings settings;
    for (const Declaration& d : kDeclarations) {
        // at() throws for a missing name, which cannot happen while the object started out as
        // DefaultValues, since later stages only replace entries.
        const json& value = values.at(std::string(d.name));
        // Values from the file and the environment have passed this check already; for the
        // defaults it is the first one.
        if (Problem problem = Check(d.kind, value)) {
            result.error = where + ": entry \"" + std::string(d.name) + "\": " + *problem;
            return result;
        }
        Store(d, value, settings);
    }
    result.settings = std::move(settings);
    return result;
}

std::string ShowValue(const Declaration& d, const Settings& s) {
    // Must come before the visit: the last branch there prints any std::string field in full. For
    // a secret only the length is shown.
    if (d.kind == Kind::Secret) {
        const std::string& secret = s.*std::get<std::string Settings::*>(d.member);
        return secret.empty() ? "<empty>"
                              : "<set, " + std::to_string(secret.size()) + " characters>";
    }
    return std::visit(
        [&](auto member) -> std::string {
            const auto& field = s.*member;
            using Field = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
                return field ? "\"" + LogText::Escaped(*field) + "\"" : "<platform's>";
            } else if constexpr (std::is_same_v<Field, json>) {
                // Only the top-level keys are listed: {"oaid":"x","b":1} shows as {b,oaid}.
                std::string keys;
                for (auto& [key, value] : field.items())
                    keys += (keys.empty() ? "" : ",") + LogText::Escaped(key);
                return "{" + keys + "}";
            } else if constexpr (std::is_same_v<Field, bool>) {
                return field ? "true" : "false";
            } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
                std::string list;
                for (const auto& entry : field)
                    list += (list.empty() ? "" : ",") + LogText::Escaped(entry);
                return "[" + list + "]";
            } else {
                return "\"" + LogText::Escaped(field) + "\"";
            }
        },
        d.member);
}

// The reporting server receives the access token in a header: off this machine it must be spoken
// over TLS, unless plain http is allowed explicitly, which is then said once. `source` names where
// serverUrl came from. The error, or empty.
std::string CheckTransport(const Settings& settings, const std::string& source) {
    // Ends here for https and for this machine, so allowInsecureHttp causes no warning when it is
    // not needed.
    if (!IsPlainHttpToAnotherHost(settings.serverUrl)) return {};
    if (!settings.allowInsecureHttp) {
        return source +
               ": must use https:// for a server that is not on this machine (the access token "
               "would be sent in the clear; allowInsecureHttp or MATCH3_ALLOW_INSECURE_HTTP=1 "
               "allows it)";
    }
    Engine::Log::Error("warning: serverUrl \"" + LogText::Escaped(settings.serverUrl) +
                       "\" is plain http:// to another host (allowInsecureHttp): the access token "
                       "crosses the network in the clear");
    return {};
}

}  // namespace

ServiceSettings ServiceSettings::Defaults() {
    // Reads the optional without a test, so every default in the table must pass its own check; a
    // new row that fails it would make this undefined behaviour.
    return *Build(DefaultValues(), "defaults").settings;
}

std::optional<std::string> ServiceSettings::ProcessEnvironment(std::string_view name) {
    // getenv needs a terminated string, which a string_view does not promise, hence the temporary
    // copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::filesystem::path ServiceSettings::DefaultFile(const Environment& environment) {
    std::optional<std::string> xdg = environment("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over and HOME is tried next.
    if (xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg) / "match3" / "settings.json";
    }
    std::optional<std::string> home = environment("HOME");
    if (home && !home->empty())
        return std::filesystem::path(*home) / ".config/match3/settings.json";
    return {};
}

ServiceSettings::LoadResult ServiceSettings::Load(const std::filesystem::path& configFile,
                                                  const Environment& environment) {
    json values = DefaultValues();
    std::filesystem::path file = configFile.empty() ? DefaultFile(environment) : configFile;
    std::error_code ec;
    // A file that was named is always read, so that ApplyFile reports it when it is missing. A
    // default file is read only if it exists.
    bool readFile = !configFile.empty() || (!file.empty() && std::filesystem::exists(file, ec));
    LoadResult failed;
    std::string urlSource = "defaults: entry \"serverUrl\"";
    if (readFile) {
        // A copy, not a reference, because ApplyFile overwrites the entry that it is compared with
        // afterwards.
        const json before = values["serverUrl"];
        failed.error = ApplyFile(file, values);
        if (!failed.error.empty()) return failed;
        WarnWhenShared(file);
        // A file that repeats the default URL leaves the source as "defaults". That label never
        // reaches an error, because the default address is on this machine and passes
        // CheckTransport.
        if (values["serverUrl"] != before) urlSource = FileWhere(file) + ": entry \"serverUrl\"";
    }
    // Runs after the file, so that a variable replaces the file's entry.
    failed.error = ApplyEnvironment(environment, values);
    if (!failed.error.empty()) return failed;
    if (environment("MATCH3_SERVER_URL"))
        urlSource = "environment variable MATCH3_SERVER_URL (serverUrl)";
    LoadResult result = Build(values, readFile ? FileWhere(file) : std::string("defaults"));
    if (!result.Ok()) return result;
    // Has to wait for the finished settings: serverUrl and allowInsecureHttp can come from
    // different sources, for instance the URL from the file and the permission from the
    // environment.
    failed.error = CheckTransport(*result.settings, urlSource);
    if (!failed.error.empty()) return failed;
    if (readFile) result.file = file;
    if (readFile) {
        Engine::Log::Info("settings: read " + file.string());
    } else {
        Engine::Log::Info("settings: no file" + (file.empty() ? "" : " at " + file.string()) +
                          ", using the defaults");
    }
    return result;
}

std::string ServiceSettings::RedactedDump() const {
    std::string dump = "settings:";
    for (const Declaration& d : kDeclarations)
        dump += " " + std::string(d.name) + "=" + ShowValue(d, *this);
    return dump;
}

std::string ServiceSettings::Describe() {
    std::string text;
    for (const Declaration& d : kDeclarations) {
        text += std::string(d.name) + " (" + std::string(TypeName(d.kind));
        if (!d.environment.empty()) text += "; $" + std::string(d.environment);
        // Parsing and dumping again gives compact JSON, which takes the line breaks out of the
        // ntpServers default. A full line reads: deviceModel (text or null; default null): device
        // model to report instead of the platform's.
        text += "; default " + json::parse(d.defaultJson).dump() + "): " + std::string(d.meaning) +
                "\n";
    }
    return text;
}
