/*
 * Holds the text rules behind requests and responses. SplitTarget cuts a target into path and
 * query and leaves both encoded; QueryValues later splits the query and decodes the pieces. Header
 * lookups scan the fields in order with EqualsIgnoringCase and return views into the stored
 * strings, so a result must not be used after the headers are changed or destroyed.
 */
#include "app/report-server/http/HttpMessage.h"

namespace Reporting::Http {
namespace {

// Works on ASCII letters alone and ignores the locale; other bytes come back unchanged.
char Lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one name or value of a query; nothing on a malformed %-escape.
std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string out;
    // Decoding never lengthens the text, so one reservation is enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            // Two characters must follow the percent sign: "%4" fails with 0 + 2 >= 2, "%41"
            // passes with 2 < 3.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // "%4A" gives 4 * 16 + 10 = 74, the letter J. The result can be any byte, NUL
            // included, and is not decoded again: "%2541" yields "%41".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    // Equal lengths let one index serve both views below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

void HttpHeaders::Add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

std::size_t HttpHeaders::Count(std::string_view name) const noexcept {
    std::size_t count = 0;
    for (const auto& field : fields_) {
        if (EqualsIgnoringCase(field.first, name)) ++count;
    }
    return count;
}

std::optional<std::string_view> HttpHeaders::Find(std::string_view name) const noexcept {
    for (const auto& field : fields_) {
        if (EqualsIgnoringCase(field.first, name)) return field.second;
    }
    return std::nullopt;
}

std::vector<std::string_view> HttpHeaders::FindAll(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const auto& field : fields_) {
        if (EqualsIgnoringCase(field.first, name)) values.emplace_back(field.second);
    }
    return values;
}

// Splits at & and = before decoding, so an encoded separator stays part of its value: for the name
// a, "a=1&&a=2%26b&a" gives "1", "2&b" and an empty string. A name that does not occur gives an
// empty list, which differs from the nothing returned for a bad escape.
std::optional<std::vector<std::string>> HttpRequest::QueryValues(std::string_view name) const {
    std::vector<std::string> values;
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        // npos + 1 wraps to 0 and would start over with the same text for ever, so the last pair
        // needs its own case.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const std::optional<std::string> key = DecodeComponent(pair.substr(0, eq));
        const std::optional<std::string> value = DecodeComponent(
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        // A bad escape in any pair reached voids the whole query, even under a different name.
        if (!key || !value) return std::nullopt;
        if (*key == name) values.push_back(*value);
    }
    return values;
}

HttpResponse HttpResponse::With(int status, std::string contentType, std::string body) {
    HttpResponse response;
    response.status = status;
    response.headers.emplace_back("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

// Cuts at the first question mark only: "/a?b?c" gives "/a" and "b?c". The target must not be a
// view into path or query, since path is overwritten before query is cut.
void SplitTarget(std::string_view target, std::string& path, std::string& query) {
    const std::size_t mark = target.find('?');
    path = std::string(target.substr(0, mark));
    query = mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
}

std::string_view ReasonPhrase(int status) noexcept {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        // The status line still gets a phrase for a status not listed here.
        default:
            return "Unknown";
    }
}

}  // namespace Reporting::Http
