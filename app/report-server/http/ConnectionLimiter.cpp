/*
 * Keeps a total and a count per address in step: a successful Admit is to be matched by one
 * Release with the same address, and an address whose count falls to zero leaves the map.
 */
#include "app/report-server/http/ConnectionLimiter.h"

#include <cassert>

namespace Reporting::Http {

bool ConnectionLimiter::Admit(const std::string& address) {
    if (open_ >= maxConnections_) return false;
    std::size_t& fromAddress = perAddress_[address];
    if (fromAddress >= maxPerAddress_) {
        // Zero here means the lookup above just created the entry, which happens when the
        // per-address limit is zero.
        if (fromAddress == 0) perAddress_.erase(address);
        return false;
    }
    ++fromAddress;
    ++open_;
    return true;
}

void ConnectionLimiter::Release(const std::string& address) {
    const auto found = perAddress_.find(address);
    assert(found != perAddress_.end() && open_ > 0 && "released a connection never admitted");
    if (found == perAddress_.end()) return;
    if (--found->second == 0) perAddress_.erase(found);
    --open_;
}

std::size_t ConnectionLimiter::OpenFrom(const std::string& address) const {
    const auto found = perAddress_.find(address);
    return found == perAddress_.end() ? 0 : found->second;
}

}  // namespace Reporting::Http
