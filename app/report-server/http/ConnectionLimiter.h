#pragma once
// Counts the open connections in all and per remote address, and says whether one more may
// open. Used from the server's network thread only.

#include <cstddef>
#include <string>
#include <unordered_map>

namespace Reporting::Http {

class ConnectionLimiter {
  public:
    ConnectionLimiter(std::size_t maxConnections, std::size_t maxPerAddress)
        : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress) {}

    // Counts a new connection from `address` and returns true, or returns false (and counts
    // nothing) when it would pass either limit.
    [[nodiscard]] bool Admit(const std::string& address);
    // Forgets one connection from `address` that Admit counted.
    void Release(const std::string& address);

    [[nodiscard]] std::size_t Open() const noexcept { return open_; }
    [[nodiscard]] std::size_t OpenFrom(const std::string& address) const;

  private:
    std::size_t maxConnections_;
    std::size_t maxPerAddress_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

}  // namespace Reporting::Http
