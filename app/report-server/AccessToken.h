#pragma once
// The server's access token: the secret every request must carry in "X-Access-Token".
//
// The token is read from a file or from the environment, never from the command line (which
// every user of the machine can read). It has no accessor: nothing can log or print it, and
// the only question it answers is whether a presented value matches, in time that does not
// depend on how much of the presented value is right.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Reporting {

class AccessToken {
  public:
    // The environment variable the token is read from when no token file is given.
    static constexpr const char* kEnvironmentVariable = "REPORT_SERVER_TOKEN";

    // The token from `file` when one is given, otherwise from `environmentValue` (the value of
    // kEnvironmentVariable, null when unset). Nothing and `error` set when neither yields a
    // usable token.
    [[nodiscard]] static std::optional<AccessToken> Load(
        const std::optional<std::filesystem::path>& file, const char* environmentValue,
        std::string& error);

    // A token from its text; surrounding white space (a file's final newline) is dropped. The
    // rest must be non-empty visible ASCII, the characters an HTTP header value can carry.
    [[nodiscard]] static std::optional<AccessToken> FromText(std::string_view text,
                                                             std::string& error);

    // True when `presented` equals the token; constant time for a given token length.
    [[nodiscard]] bool Matches(std::string_view presented) const noexcept;

  private:
    explicit AccessToken(std::string secret) : secret_(std::move(secret)) {}

    std::string secret_;
};

}  // namespace Reporting
