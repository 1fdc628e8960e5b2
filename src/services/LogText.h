#pragma once
// Outside text made safe for one log or error line: every byte that is not printable ASCII, and
// the quote and the backslash, become \xNN, so stored or configured values can never forge a
// line or break a quoted field.

#include <cstdio>
#include <string>
#include <string_view>

namespace LogText {

[[nodiscard]] inline std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace LogText
