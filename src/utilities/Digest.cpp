/*
 * Computes both digests in the same three stages: ForEachBlock cuts the input into padded 64-byte
 * blocks, a lambda mixes each block into the running words h, and h is written out as bytes. The
 * blocks must arrive in order, because each one starts from the h its predecessor left. MD5 reads
 * and writes its words little-endian, SHA-256 big-endian, and the length in the padding follows
 * the same choice. All word arithmetic relies on unsigned 32-bit wraparound.
 */
#include "src/utilities/Digest.h"

#include <bit>
#include <cstddef>

namespace Utilities {
namespace {

// Feeds `bytes`, then the padding both digests use (a one bit, zeros, the length in bits in
// the last eight bytes: little-endian for MD5, big-endian for SHA-256), to `block` in 64-byte
// blocks.
template <class Block>
void ForEachBlock(std::string_view bytes, bool bigEndianLength, Block&& block) {
    const std::size_t whole = bytes.size() / 64;
    for (std::size_t i = 0; i < whole; ++i)
        block(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * 64);
    // Holds the remaining 0 to 63 bytes plus padding, which can spill into a second block.
    // Zero-filled, so the gap between the marker and the length needs no further writes.
    std::array<std::uint8_t, 128> tail{};
    const std::size_t rest = bytes.size() - whole * 64;
    for (std::size_t i = 0; i < rest; ++i)
        tail[i] = static_cast<std::uint8_t>(bytes[whole * 64 + i]);
    tail[rest] = 0x80;
    // The marker and the length take 9 bytes: 55 remaining bytes still fit one block (55 + 9 =
    // 64), 56 need two. An empty input, or one that is a multiple of 64 long, still gets one block
    // of padding.
    const std::size_t end = rest + 1 + 8 <= 64 ? 64 : 128;
    // Widened before multiplying, so the bit count does not overflow where size_t has 32 bits.
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
        // Byte 0 is the least significant. For a 3-byte input (24 bits, end 64) the 24 lands in
        // tail[63] when big-endian and in tail[56] when little-endian.
        tail[bigEndianLength ? end - 1 - static_cast<std::size_t>(i)
                             : end - 8 + static_cast<std::size_t>(i)] = byte;
    }
    for (std::size_t at = 0; at < end; at += 64)
        block(tail.data() + at);
}

// Bytes 01 02 03 04 give 0x04030201. Each byte is widened to unsigned first, since shifting a
// promoted int by 24 could reach its sign bit.
std::uint32_t LittleWord(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The same bytes give 0x01020304 here.
std::uint32_t BigWord(const std::uint8_t* p) noexcept {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// MD5's per-step shift amounts and sine-derived constants (RFC 1321, 3.4).
constexpr std::array<int, 64> kMd5Shift{7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::array<std::uint32_t, 64> kMd5Sine{
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// SHA-256's round constants (FIPS 180-4, 4.2.2).
constexpr std::array<std::uint32_t, 64> kSha256Round{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

}  // namespace

Md5Digest Md5(std::string_view bytes) noexcept {
    std::array<std::uint32_t, 4> h{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    ForEachBlock(bytes, false, [&h](const std::uint8_t* block) {
        std::array<std::uint32_t, 16> m{};
        for (std::size_t i = 0; i < 16; ++i)
            m[i] = LittleWord(block + 4 * i);
        // The steps work on copies, because the old h is added back once the block is done.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (std::size_t i = 0; i < 64; ++i) {
            std::uint32_t f = 0;
            std::size_t g = 0;
            // Each group of 16 steps has its own mixing function f and its own order g of reading
            // the message words. Every group uses each word exactly once, as the factors 5, 3 and
            // 7 are odd: steps 16, 17 and 18 read words 1, 6 and 11.
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Must be computed before the shuffle below, which overwrites a; b then still holds
            // its old value when the result is added to it.
            const std::uint32_t rotated = std::rotl(a + f + kMd5Sine[i] + m[g], kMd5Shift[i]);
            a = d;
            d = c;
            c = b;
            b += rotated;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    });
    Md5Digest out{};
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = static_cast<std::uint8_t>(h[i / 4] >> (8 * (i % 4)));
    return out;
}

Sha256Digest Sha256(std::string_view bytes) noexcept {
    std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    ForEachBlock(bytes, true, [&h](const std::uint8_t* block) {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i)
            w[i] = BigWord(block + 4 * i);
        // Expands the 16 message words to 64. Each new word needs only earlier ones, so the loop
        // must run upwards: w[16] comes from w[0], w[1], w[9] and w[14].
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 =
                std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 =
                std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // v[0] to v[7] are the standard's working variables a to h, copied so that h keeps the
        // value to add back.
        std::array<std::uint32_t, 8> v = h;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
            // Takes the bit of v[5] where v[4] has a one, and that of v[6] where it has a zero.
            const std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + choose + kSha256Round[i] + w[i];
            const std::uint32_t s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
            // Each bit is the value that at least two of the three words share.
            const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + majority;
            // Runs from the top down so that each value is moved before it is overwritten;
            // upwards, v[0] would be copied into every place. Both sums are taken from the old
            // values first.
            for (std::size_t k = 7; k > 0; --k)
                v[k] = v[k - 1];
            // After the shift v[4] holds the old v[3], so this forms d + t1.
            v[4] += t1;
            v[0] = t1 + t2;
        }
        for (std::size_t k = 0; k < 8; ++k)
            h[k] += v[k];
    });
    Sha256Digest out{};
    // Highest byte of each word first: out[0] is h[0] >> 24 and out[5] is h[1] >> 16.
    for (std::size_t i = 0; i < 32; ++i)
        out[i] = static_cast<std::uint8_t>(h[i / 4] >> (8 * (3 - i % 4)));
    return out;
}

}  // namespace Utilities
