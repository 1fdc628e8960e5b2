// MD5 and SHA-256 against the published test strings, and at the lengths where the padding
// takes a block of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "src/utilities/Digest.h"

namespace {

// Hashes texts of chosen lengths and compares the result, written as hex, with known digests.
// Hex() takes a byte array of any length, so it serves both the 16 bytes of MD5 and the 32 of
// SHA-256. One table carries both expected values for each text, so the two algorithms meet the
// same block boundaries. A last test checks that the length of the view, not a terminator, ends
// the input.
template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        // High half first: the byte 0xd4 becomes "d4". The letters are lower case, as in the
        // expected strings, which are compared character by character.
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

struct Case {
    std::string text;
    const char* md5;
    const char* sha256;
};

// 80 bytes fill one 64-byte block and leave 16 for a second.
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

}  // namespace

TEST(Digest, MatchesThePublishedDigests) {
    // Padding needs at least 9 bytes: one marker and eight for the length. So 55 bytes is the most
    // that fits one block, and the 62 letters and digits need two. A million bytes are exactly
    // 15625 blocks, which puts the padding in a block of its own.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"a", "0cc175b9c0f1b6a831c399e269772661",
         "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0",
         "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650"},
        // 56 bytes: the length no longer fits the block, the padding takes one more.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "8215ef0796a20bcaaae116d3876c664a",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f",
         "db4bfcbd4da0cd85a60c3c37d3fbd8805c77f15fc6b1fdfe614ee0a7c8fdb4c0"},
        {kDigits80, "57edf4a22be3c955ac49da2e2107b67a",
         "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopq"
         "rlmnopqrsmnopqrstnopqrstu",
         "03dd8807a93175fb062dfb55dc7d359c",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its length, as a text of a million characters would flood the
        // output.
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(Hex(Utilities::Md5(c.text)), c.md5);
        EXPECT_EQ(Hex(Utilities::Sha256(c.text)), c.sha256);
    }
}

TEST(Digest, ReadsOnlyTheBytesOfTheView) {
    const std::string longer = "abcdef";
    // The byte after the view is "d", not a null, so reading on would change the digest. The
    // expected values are those of "abc".
    EXPECT_EQ(Hex(Utilities::Md5(std::string_view(longer).substr(0, 3))),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(Utilities::Sha256(std::string_view(longer).substr(0, 3))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
