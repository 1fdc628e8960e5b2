/*
 * Keeps the routes in the order they were added and finds one by scanning them all, so of two
 * equal routes the first added answers.
 */
#include "app/report-server/http/HttpRouter.h"

namespace Reporting::Http {

void HttpRouter::Add(std::string method, std::string path, Access access, Handler handler) {
    routes_.push_back({std::move(method), std::move(path), false, access, std::move(handler)});
}

void HttpRouter::AddPrefix(std::string method, std::string prefix, Access access, Handler handler) {
    routes_.push_back({std::move(method), std::move(prefix), true, access, std::move(handler)});
}

const Route* HttpRouter::Find(std::string_view method, std::string_view path) const noexcept {
    const Route* best = nullptr;
    for (const Route& route : routes_) {
        if (route.method != method) continue;
        if (!route.prefix) {
            // An exact match ends the scan at once, even after a prefix has matched. The pointer
            // aims into routes_, so a later Add can invalidate it.
            if (route.path == path) return &route;
            continue;
        }
        if (path.starts_with(route.path) && (!best || route.path.size() > best->path.size())) {
            best = &route;
        }
    }
    return best;
}

}  // namespace Reporting::Http
