#pragma once
// Message digests of a byte string: MD5 (RFC 1321), for the device's numeric user id, and
// SHA-256 (FIPS 180-4), for fingerprints of inputs. Both are computed here so that no
// cryptography library is loaded for them; neither is used to protect anything.

#include <array>
#include <cstdint>
#include <string_view>

namespace Utilities {

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// The MD5 digest of `bytes`.
[[nodiscard]] Md5Digest Md5(std::string_view bytes) noexcept;
// The SHA-256 digest of `bytes`.
[[nodiscard]] Sha256Digest Sha256(std::string_view bytes) noexcept;

}  // namespace Utilities
