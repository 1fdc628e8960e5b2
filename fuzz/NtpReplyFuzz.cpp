// The network clock's reading of a reply: any bytes give a reason to refuse them or a time, and
// a reply that is believed always has a transmit time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "src/services/NtpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> reply(data, size);
    const auto problem = NtpClient::ReplyProblem(reply);
    const auto time = NtpClient::ReadTransmitTime(reply);
    if (!problem && !time) std::abort();
    return 0;
}
