/*
 * Splits "host", "host:port" or "[IPv6]:port" into a host and a port, checking the form only and
 * looking nothing up. Parse chooses a splitter by the first character; the splitter validates the
 * host and leaves the rest for the port check. The first refusal writes the reason, if the caller
 * wants one, and ends the parse with nothing.
 */
#include "src/services/HostPort.h"

#include <algorithm>
#include <charconv>

namespace {

// Spelled out as ASCII ranges, so the locale has no say; an underscore is refused.
bool IsLabelChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// 63 characters is the DNS limit for one label.
bool IsLabel(std::string_view label) noexcept {
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), IsLabelChar);
}

// Returns nothing in Parse's own type, so Parse can return it directly; the splitters use it only
// to set the reason.
std::optional<HostPort> Refuse(std::string* problem, std::string_view what) {
    if (problem != nullptr) *problem = std::string(what);
    return std::nullopt;
}

// Reads a decimal port 1..65535.
bool ParsePort(std::string_view text, std::uint16_t& port) noexcept {
    // Five digits are enough for 65535 and keep the value far from overflow; 99999 gets past here
    // and fails the range test.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first non-digit, so the end must be compared as well: "80a"
    // is refused.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// The host part and what follows it ("" or ":port"), or nothing when the host is bad.
struct Split {
    // Both are views into the text given to Parse and must not outlive it.
    std::string_view host;
    std::string_view rest;
};

std::optional<Split> SplitBracketed(std::string_view text, std::string* problem) {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        Refuse(problem, "an IPv6 address without ']'");
        return std::nullopt;
    }
    // With ']' at index 4, the host is the three characters from index 1 and the rest starts at
    // index 5, so the brackets belong to neither.
    Split split{text.substr(1, close - 1), text.substr(close + 1)};
    if (!HostPort::IsIpv6Literal(split.host)) {
        Refuse(problem, "not an IPv6 address in brackets");
        return std::nullopt;
    }
    return split;
}

std::optional<Split> SplitPlain(std::string_view text, std::string* problem) {
    // Cuts at the first colon, so an IPv6 address needs brackets: "ab::1" becomes host "ab" and
    // rest "::1", which fails as a port.
    std::size_t colon = text.find(':');
    Split split{text.substr(0, colon), colon == std::string_view::npos ? "" : text.substr(colon)};
    if (!HostPort::IsHostName(split.host)) {
        Refuse(problem, "not a host name or IPv4 address");
        return std::nullopt;
    }
    return split;
}

}  // namespace

// Checks label by label. IPv4 text passes because labels may be all digits; its numbers are not
// checked for range.
bool HostPort::IsHostName(std::string_view host) noexcept {
    if (host.empty() || host.size() > 253) return false;
    // Only one dot is removed: "a." passes, while "." and "a.." leave an empty label and are
    // refused.
    if (host.back() == '.') host.remove_suffix(1);  // a fully qualified name's root dot
    while (true) {
        std::size_t dot = host.find('.');
        if (!IsLabel(host.substr(0, dot))) return false;
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

// Looks at length, characters and the presence of a colon, not at the grouping. 45 characters is
// the longest written form, with an IPv4 tail.
bool HostPort::IsIpv6Literal(std::string_view host) noexcept {
    if (host.size() < 2 || host.size() > 45) return false;
    if (host.find(':') == std::string_view::npos) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
               c == ':' || c == '.';
    });
}

std::optional<HostPort> HostPort::Parse(std::string_view text, std::uint16_t defaultPort,
                                        std::string* problem) {
    std::optional<Split> split = !text.empty() && text.front() == '['
                                     ? SplitBracketed(text, problem)
                                     : SplitPlain(text, problem);
    if (!split) return std::nullopt;
    HostPort out{std::string(split->host), defaultPort};
    if (split->rest.empty()) return out;
    // A colon with no digits after it is refused and does not fall back to the default port; so is
    // other text after ']'.
    if (split->rest.front() != ':' || !ParsePort(split->rest.substr(1), out.port)) {
        return Refuse(problem, "a port that is not a number from 1 to 65535");
    }
    return out;
}
