#pragma once
// The routes of the server: which handler answers a method and path, and whether the request
// must carry the access token.
//
// A route matches a path exactly, or every path under a prefix (AddPrefix). The token is
// checked by the server as soon as the head of a request is in, before any body byte is read,
// for every route added with Access::Token. Routes are added before the server runs and are not
// changed while it runs. Handlers run on the server's worker threads, any number at once.
//
//   router.Get("/dashboard", Access::Open, [](const HttpRequest& r) { return Page(r); });

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/report-server/http/HttpMessage.h"

namespace Reporting::Http {

enum class Access { Token, Open };

using Handler = std::function<HttpResponse(const HttpRequest&)>;

struct Route {
    std::string method;
    std::string path;  // the whole path, or its prefix when `prefix`
    bool prefix = false;
    Access access = Access::Token;
    Handler handler;
};

class HttpRouter {
  public:
    // Answers `method` on exactly `path`.
    void Add(std::string method, std::string path, Access access, Handler handler);
    // Answers `method` on every path that starts with `prefix`.
    void AddPrefix(std::string method, std::string prefix, Access access, Handler handler);
    void Get(std::string path, Access access, Handler handler) {
        Add("GET", std::move(path), access, std::move(handler));
    }
    void Post(std::string path, Access access, Handler handler) {
        Add("POST", std::move(path), access, std::move(handler));
    }

    // The route for `method` and `path`: an exact route before a prefix one, a longer prefix
    // before a shorter one; null when none matches.
    [[nodiscard]] const Route* Find(std::string_view method, std::string_view path) const noexcept;

  private:
    std::vector<Route> routes_;
};

}  // namespace Reporting::Http
