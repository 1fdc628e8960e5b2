#pragma once
// The request a route handler sees and the response it gives back.
//
// A request reaches a handler only when its head passed every limit of the server (HttpLimits)
// and its body was read in full, so a handler never sees a partial or oversize message. Header
// names are matched without regard to case, values as they were sent (surrounding white space
// dropped). The target is split at the first '?' into the path (matched by the router as sent,
// never decoded) and the query (decoded on request by QueryValues).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Reporting::Http {

// The header fields of a request in the order they came, repeated names kept.
class HttpHeaders {
  public:
    void Add(std::string name, std::string value);
    // How many fields carry `name`.
    [[nodiscard]] std::size_t Count(std::string_view name) const noexcept;
    // The value of the first field named `name`, or nothing.
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view name) const noexcept;
    // Every value of the fields named `name`, in order.
    [[nodiscard]] std::vector<std::string_view> FindAll(std::string_view name) const;
    [[nodiscard]] std::size_t Size() const noexcept { return fields_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

struct HttpRequest {
    std::string method;  // as sent: "GET", "POST", ...
    std::string target;  // path and query, as sent
    std::string path;    // target up to the first '?'
    std::string query;   // after the first '?', still encoded; empty when there is none
    HttpHeaders headers;
    std::string body;
    std::string remoteAddress;

    // The decoded values of query parameter `name` ('+' is a space, %XX a byte), in order;
    // nothing when the query holds a malformed %-escape.
    [[nodiscard]] std::optional<std::vector<std::string>> QueryValues(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    // Fields besides Content-Length and Connection, which the server writes itself.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // A response of `status` with `body` of type `contentType`.
    [[nodiscard]] static HttpResponse With(int status, std::string contentType, std::string body);
};

// The standard reason phrase of `status` ("OK", "Not Found", ...).
[[nodiscard]] std::string_view ReasonPhrase(int status) noexcept;

// Splits a target into path and query as HttpRequest holds them.
void SplitTarget(std::string_view target, std::string& path, std::string& query);

// True when `a` and `b` are equal ignoring ASCII case.
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept;

}  // namespace Reporting::Http
