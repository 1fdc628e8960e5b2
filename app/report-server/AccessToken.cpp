/*
 * Obtains an access token from a file or an environment value and compares presented values with
 * it. Load chooses the source, and FromText trims and checks the text before a token is made. A
 * named file takes precedence, and a failure to read it does not fall back to the environment.
 * Failures return no token and leave the reason in `error`.
 */
#include "app/report-server/AccessToken.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"

namespace Reporting {
namespace {

// A token file is a few hundred bytes; anything far larger is not a token file.
constexpr std::uintmax_t kMaxTokenFileBytes = 64 * 1024;

bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the caller's text, not a copy. It drops the line end that editors add:
// "abc\r\n" gives "abc".
std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Warns when others than the owner may read the file holding the secret.
void WarnIfShared(const std::filesystem::path& file) {
    struct stat info {};
    // Any permission bit for group or others counts: mode 0640 is reported, 0600 is not. This only
    // logs; the token is still used.
    if (::stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Engine::Log::Error("token file " + file.string() +
                           " is readable by other users; restrict it with chmod 600");
    }
}

std::optional<std::string> ReadTokenFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read token file " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    // Checked before reading, so that a huge file is not pulled into memory.
    if (size > kMaxTokenFileBytes) {
        error = "token file " + file.string() + " is too large to hold a token";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not on `in`, so it passes here and FromText
    // reports the empty token.
    if (!in) {
        error = "cannot read token file " + file.string();
        return std::nullopt;
    }
    WarnIfShared(file);
    return text.str();
}

}  // namespace

std::optional<AccessToken> AccessToken::Load(const std::optional<std::filesystem::path>& file,
                                             const char* environmentValue, std::string& error) {
    std::string source = std::string("environment variable ") + kEnvironmentVariable;
    std::string text;
    if (file) {
        std::optional<std::string> content = ReadTokenFile(*file, error);
        if (!content) return std::nullopt;
        text = std::move(*content);
        source = "token file " + file->string();
    } else if (environmentValue != nullptr) {
        text = environmentValue;
    } else {
        error = std::string("no access token: set ") + kEnvironmentVariable +
                " or pass --token-file FILE";
        return std::nullopt;
    }
    std::optional<AccessToken> token = FromText(text, error);
    // FromText does not know where its text came from, so the source is put in front here.
    // ReadTokenFile's messages already name the file.
    if (!token) error = source + ": " + error;
    return token;
}

std::optional<AccessToken> AccessToken::FromText(std::string_view text, std::string& error) {
    const std::string_view secret = Trim(text);
    if (secret.empty()) {
        error = "the access token is empty";
        return std::nullopt;
    }
    // Accepts bytes 0x21 to 0x7e, so a space inside the token is refused, as are bytes above 0x7f
    // whether char is signed or not.
    const bool visible =
        std::all_of(secret.begin(), secret.end(), [](char c) { return c > ' ' && c < '\x7f'; });
    if (!visible) {
        error = "the access token holds characters an HTTP header cannot carry";
        return std::nullopt;
    }
    return AccessToken(std::string(secret));
}

bool AccessToken::Matches(std::string_view presented) const noexcept {
    // Every byte of the token is compared whatever the presented value holds, so the time
    // taken tells nothing about how many leading bytes were right.
    unsigned difference = presented.size() == secret_.size() ? 0U : 1U;
    for (std::size_t i = 0; i < secret_.size(); ++i) {
        // Past the end of a shorter value a zero byte stands in, which FromText never lets into a
        // token.
        const char other = i < presented.size() ? presented[i] : '\0';
        // Differences are only ever added: once a bit is set, later equal bytes cannot clear it.
        // For "abc" against "abd" the last byte gives 7, so the result is false.
        difference |= static_cast<unsigned char>(other ^ secret_[i]);
    }
    return difference == 0;
}

}  // namespace Reporting
