// MD5 digest: RFC 1321 test vectors, incremental feeding, padding boundaries,
// the 64-bit byte count, and a cross-check against OpenSSL on random inputs.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level MD5_CTX is used to cross-check the count
#include "text/Md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char* d, size_t n)
{
    std::string s;
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", d[i]);
        s += buf;
    }
    return s;
}

// Our digest, fed in pieces of `chunk` bytes (0 = in one update).
std::string OurMd5(const std::vector<unsigned char>& data, size_t chunk = 0)
{
    md5::md5_context ctx;
    md5::md5_starts(&ctx);
    if (chunk == 0) {
        md5::md5_update(&ctx, data.data(), static_cast<unsigned int>(data.size()));
    } else {
        for (size_t pos = 0; pos < data.size(); pos += chunk) {
            const size_t n = std::min(chunk, data.size() - pos);
            md5::md5_update(&ctx, data.data() + pos, static_cast<unsigned int>(n));
        }
    }
    unsigned char d[16];
    md5::md5_finish(&ctx, d);
    return Hex(d, 16);
}

std::string OpenSslMd5(const std::vector<unsigned char>& data)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EXPECT_EQ(1, EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr));
    return Hex(d, n);
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t n)
{
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

}  // namespace

TEST(Md5, Rfc1321TestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        const auto data = Bytes(c.input);
        EXPECT_EQ(c.digest, OurMd5(data)) << '"' << c.input << '"';
        // Byte-by-byte and odd-sized pieces must give the same digest.
        EXPECT_EQ(c.digest, OurMd5(data, 1)) << '"' << c.input << '"';
        EXPECT_EQ(c.digest, OurMd5(data, 7)) << '"' << c.input << '"';
    }
}

TEST(Md5, ZeroLengthUpdateChangesNothing)
{
    md5::md5_context ctx;
    md5::md5_starts(&ctx);
    const unsigned char abc[] = {'a', 'b', 'c'};
    md5::md5_update(&ctx, abc, 1);
    md5::md5_update(&ctx, nullptr, 0);
    md5::md5_update(&ctx, abc + 1, 2);
    unsigned char d[16];
    md5::md5_finish(&ctx, d);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(d, 16));
}

TEST(Md5, PaddingBoundariesMatchOpenSsl)
{
    // 55 bytes finish with one more block, 56 with two; the others cross the
    // buffer and block edges of the incremental path.
    std::mt19937 rng(1321);
    for (size_t n : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u}) {
        const auto data = RandomBytes(rng, n);
        const std::string expected = OpenSslMd5(data);
        EXPECT_EQ(expected, OurMd5(data)) << n << " bytes";
        EXPECT_EQ(expected, OurMd5(data, 1)) << n << " bytes";
        EXPECT_EQ(expected, OurMd5(data, 63)) << n << " bytes";
    }
}

TEST(Md5, RandomInputsMatchOpenSsl)
{
    std::mt19937 rng(20240517);
    for (int round = 0; round < 200; ++round) {
        const size_t n = rng() % 5000;
        const auto data = RandomBytes(rng, n);
        const std::string expected = OpenSslMd5(data);

        // Random split points exercise every buffer state of md5_update.
        md5::md5_context ctx;
        md5::md5_starts(&ctx);
        size_t pos = 0;
        while (pos < n) {
            const size_t piece = std::min<size_t>(n - pos, rng() % 150);
            md5::md5_update(&ctx, data.data() + pos, static_cast<unsigned int>(piece));
            pos += piece;
        }
        unsigned char d[16];
        md5::md5_finish(&ctx, d);
        ASSERT_EQ(expected, Hex(d, 16)) << "round " << round << ", " << n << " bytes";
        ASSERT_EQ(expected, OurMd5(data)) << "round " << round;
    }
    const auto big = RandomBytes(rng, 1 << 20);
    EXPECT_EQ(OpenSslMd5(big), OurMd5(big));
}

TEST(Md5, ByteCountCarriesIntoHighWord)
{
    // Start both implementations from the same chaining state with a count just
    // below 2^32 bytes, so the update carries into the high word and the
    // finishing length needs bits from both words.
    std::mt19937 rng(7);
    const auto block = RandomBytes(rng, 64);
    const auto tail = RandomBytes(rng, 100);

    md5::md5_context ours;
    md5::md5_starts(&ours);
    md5::md5_update(&ours, block.data(), 64);
    ours.total[0] = 0xFFFFFFC0u;  // 2^32 - 64 bytes fed so far; buffer is empty
    ours.total[1] = 0;
    md5::md5_update(&ours, tail.data(), static_cast<unsigned int>(tail.size()));
    EXPECT_EQ(0u + 100 - 64, ours.total[0]);
    EXPECT_EQ(1u, ours.total[1]);
    unsigned char d1[16];
    md5::md5_finish(&ours, d1);

    MD5_CTX ref;
    MD5_Init(&ref);
    MD5_Update(&ref, block.data(), 64);
    // OpenSSL counts bits: (2^32 - 64) * 8 = 2^35 - 512.
    ref.Nl = 0xFFFFFE00u;
    ref.Nh = 7;
    MD5_Update(&ref, tail.data(), tail.size());
    unsigned char d2[16];
    MD5_Final(d2, &ref);

    EXPECT_EQ(Hex(d2, 16), Hex(d1, 16));
}
