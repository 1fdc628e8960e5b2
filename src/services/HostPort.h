#pragma once
// A host with a port as settings write it: "host", "host:port" or "[v6-address]:port".
//
// The host is a DNS name (letters, digits and '-' in dot-separated labels of at most 63
// characters, 253 in all), a dotted IPv4 address, or an IPv6 address in brackets. Anything
// else (spaces, '@', '/', empty labels, a port outside 1..65535) is refused, so a setting can
// never smuggle a path, a user name or a second address into a network call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HostPort {
    std::string host;  // without brackets
    std::uint16_t port = 0;

    // Splits and checks `text`; the port is `defaultPort` when none is written. On refusal
    // returns nothing and, when `problem` is given, says what is wrong (without echoing text).
    [[nodiscard]] static std::optional<HostPort> Parse(std::string_view text,
                                                       std::uint16_t defaultPort,
                                                       std::string* problem = nullptr);
    // True for a DNS name or a dotted IPv4 address (no brackets, no port).
    [[nodiscard]] static bool IsHostName(std::string_view host) noexcept;
    // True for the text between the brackets of an IPv6 literal.
    [[nodiscard]] static bool IsIpv6Literal(std::string_view host) noexcept;
};
