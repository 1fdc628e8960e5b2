#pragma once
// What one client may cost the server: sizes and times of a request, and how many connections.

#include <chrono>
#include <cstddef>

namespace Reporting::Http {

struct HttpLimits {
    // The request line and each header line (431 beyond).
    std::size_t maxLineBytes = 8 * 1024;
    // Header fields of one request (431 beyond).
    std::size_t maxHeaderFields = 100;
    // The request line and all header lines together (431 beyond).
    std::size_t maxHeadBytes = 16 * 1024;
    // The body, decoded from chunks when chunked (413 as soon as it is passed).
    std::size_t maxBodyBytes = 16 * 1024;
    // From the first byte of a request to the end of its head; the connection is closed after.
    std::chrono::milliseconds headTimeout{10'000};
    // From the end of the head to the end of the body; the connection is closed after.
    std::chrono::milliseconds bodyTimeout{10'000};
    // How long a connection may wait for the first byte of its next request.
    std::chrono::milliseconds idleTimeout{5'000};
    // How long a reply may take to be written to a client that does not read it.
    std::chrono::milliseconds writeTimeout{10'000};
    // Requests carried by one kept-alive connection before it is closed.
    std::size_t maxRequestsPerConnection = 100;
    // Open connections in all and from one remote address; the surplus is refused at once.
    std::size_t maxConnections = 10'000;
    std::size_t maxPerAddress = 256;
};

}  // namespace Reporting::Http
