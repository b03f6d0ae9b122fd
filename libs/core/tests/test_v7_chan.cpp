// Checks and channel coding of V7 packets. The scrambler bytes are compared with a
// reference written here straight from the coding rules; the cloud channel of the
// extended line is deciphered with libgcrypt's IDEA.

#include "support/TestHome.h"
#include "v7/PackV7.h"
#include "base/InstallKeys.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Codes sample packets through the three channel forms of CPackV7 and compares the results with
// independent work: RefScramble() for scrambling under a system key, libgcrypt for the enciphered
// cloud form, and the matching decoder for the cloud scrambling. Sample() builds a packet,
// WithCheck() appends its check, and RefScramble() codes the two together, using Crc8() for the
// byte that carries the salt. The coders need the installation's keys, so the V7Chan fixture
// writes them before each test, while V7ChanNoKeys leaves them out.
unsigned char Crc8(const Bytes& d, size_t n)
{
    unsigned char c = 0;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= d[i];
        // Bits leave from the top: 0x80 shifts out and folds in 0x43, while 0x40 just becomes
        // 0x80. The cast drops the ninth bit that the shift leaves in an int.
        for (int b = 0; b < 8; ++b)
            c = (c & 0x80) ? static_cast<unsigned char>((c << 1) ^ 0x43) : static_cast<unsigned char>(c << 1);
    }
    return c;
}

// Reference coder: packet bytes with their check, salt s, key K, table S, initial byte.
Bytes RefScramble(const Bytes& packetAndCheck, const Bytes& K, unsigned char s,
                  const Bytes& S = tavrtest::TestKey("V7Table"))
{
    unsigned char init = tavrtest::TestKey("V7Init")[0];
    const size_t n = packetAndCheck.size();
    Bytes out(n + 1);
    // The first key position is the low four bits of the salt rotated left by two: 0xC3 gives
    // 0x0F, so coding starts at K[15].
    int p = ((s << 2) | (s >> 6)) & 15;
    unsigned char c = s;
    for (size_t j = 0; j < n; ++j)
    {
        // c gathers the salt and every plain byte so far, so a changed byte alters the output from
        // there on.
        c ^= packetAndCheck[j];
        out[j] = K[p] ^ c;
        // The next key position comes from the byte just written, which a decoder also has: 0x3F
        // leads to K[0].
        p = (out[j] + 1) & 15;
    }
    // The salt travels hidden under the CRC of the n coded bytes. This must come before the second
    // pass, which overwrites those bytes.
    out[n] = Crc8(out, n) ^ s;
    unsigned char d = init;
    int q = 4;
    // The second pass runs from the salt byte at n down to 0. The test precedes the decrement, so
    // index 0 is handled and the unsigned j never indexes after wrapping.
    for (size_t j = n + 1; j-- > 0;)
    {
        // d takes the first-pass value before the next line replaces it; swapping the two would
        // chain the wrong bytes.
        d ^= out[j];
        out[j] = S[K[q]] ^ d;
        q = (q + 1) & 15;
    }
    return out;
}

// Appends the CRC-16 low byte first, so a packet of len bytes becomes len + 2, and the salt byte
// later makes it len + 3.
Bytes WithCheck(const CPackV7& p)
{
    Bytes b(p.Data(), p.Data() + p.Len());
    unsigned short c = CPackV7::CalcCrc16(p.Data(), p.Len());
    b.push_back(static_cast<unsigned char>(c & 0xFF));
    b.push_back(static_cast<unsigned char>(c >> 8));
    return b;
}

// The packet depends on len and seed alone, so a failure repeats exactly. 13 bytes are the header,
// so len 40 carries 27 data bytes, and a len of 13 or less gives the bare header.
CPackV7 Sample(int len, int seed)
{
    CPackV7 p(CIdentV7(1234, 0), CIdentV7(10000001, 2));
    Bytes data(static_cast<size_t>(len > 13 ? len - 13 : 0));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + seed);
    if (len > 13)
        p.SetData(10, data.data(), static_cast<int>(data.size()));
    // Keeps the ident within 1 to 127 whatever the non-negative seed: 126 gives 127, and 127 gives
    // 1.
    p.SetIdent(seed % 127 + 1);
    return p;
}

class V7Chan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        // libgcrypt expects this call before its other functions, as it initialises the library.
        gcry_check_version(nullptr);
    }
    // A member, so it is in place before SetUp() writes the keys and lasts until the test ends.
    tavrtest::ScopedHome m_Home;
    Bytes m_Key1 = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
    // Equal bytes make each key position give the same value, a contrast to m_Key1, whose bytes
    // all differ.
    Bytes m_Key2 = Bytes(16, 0x5A);
};

}  // namespace

TEST(V7Crc, GoldenValues)
{
    // The usual CRC check string; nine is passed as the length so that the terminating zero stays
    // out.
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(CPackV7::CalcCrc16(digits, 9), 0x31C3);
    EXPECT_EQ(CPackV7::CalcCrc(digits, 9), 0x29);
    EXPECT_EQ(CPackV7::CalcCrc(digits, 0), 0);
    EXPECT_EQ(CPackV7::CalcCrc16(digits, 0), 0);

    CPackV7 p(CIdentV7(1, 0), CIdentV7(2, 0));
    p.CalcCrc();
    EXPECT_TRUE(p.TestCRC());
    // The member CalcCrc() leaves the check just behind the 13 bytes it covers, low byte at 13 and
    // high byte at 14.
    unsigned short c = CPackV7::CalcCrc16(p.Data(), 13);
    EXPECT_EQ(p.Data()[13], c & 0xFF);
    EXPECT_EQ(p.Data()[14], c >> 8);
}

TEST_F(V7Chan, ScramblerBytesMatchReference)
{
    // The lengths include the bare header and 1021, the largest that fits: 1021 + 2 check bytes +
    // 1 salt byte = 1024.
    for (unsigned char salt : {0x00, 0x01, 0x7E, 0xC3, 0xFF})
        for (int len : {13, 14, 40, 500, 1021})
        {
            CPackV7 p = Sample(len, salt);
            Bytes out(1024);
            int n = p.ChanCodSalt(out.data(), 1024, m_Key1.data(), salt);
            ASSERT_EQ(n, len + 3);
            out.resize(static_cast<size_t>(n));
            EXPECT_EQ(out, RefScramble(WithCheck(p), m_Key1, salt)) << len << " " << int(salt);
        }
}

TEST_F(V7Chan, RoundTripsAndRefusals)
{
    std::vector<Bytes> keys = {m_Key1, m_Key2, tavrtest::TestKey("DefaultKey")};
    // Goes through 13 to 40 one by one, then in steps of 97 up to 1010; the full 1021 has its own
    // case below.
    for (size_t k = 0; k < keys.size(); ++k)
        for (int len = 13; len <= 1021; len += (len < 40 ? 1 : 97))
        {
            CPackV7 p = Sample(len, len);
            Bytes out(1024);
            int n = p.ChanCod(out.data(), 1024, keys[k].data());
            ASSERT_EQ(n, len + 3);
            CPackV7 d;
            ASSERT_TRUE(d.ChanDecod(out.data(), n, keys[k].data())) << len;
            ASSERT_EQ(d.Len(), len);
            EXPECT_EQ(0, std::memcmp(d.Data(), p.Data(), static_cast<size_t>(len)));
            EXPECT_EQ(d.Ident(), p.Ident());
            // Another key, with a fixed salt so the result does not depend on chance.
            n = p.ChanCodSalt(out.data(), 1024, keys[k].data(), static_cast<unsigned char>(len));
            // The next key in the ring, the last one paired with the first, so every key is tried
            // against a different one.
            EXPECT_FALSE(d.ChanDecod(out.data(), n, keys[(k + 1) % keys.size()].data())) << len;
        }

    // A 13-byte packet gives 16 bytes; two codings differ but decode alike.
    CPackV7 h = Sample(13, 1);
    Bytes a(1024), b(1024);
    ASSERT_EQ(h.ChanCodSalt(a.data(), 1024, m_Key1.data(), 1), 16);
    ASSERT_EQ(h.ChanCodSalt(b.data(), 1024, m_Key1.data(), 2), 16);
    EXPECT_NE(Bytes(a.begin(), a.begin() + 16), Bytes(b.begin(), b.begin() + 16));
    CPackV7 d;
    EXPECT_TRUE(d.ChanDecod(b.data(), 16, m_Key1.data()));

    // A valid check but class 5 is refused.
    unsigned char raw5[13] = {5, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    CPackV7 c5(13, raw5);
    int n = c5.ChanCod(a.data(), 1024, m_Key1.data());
    EXPECT_FALSE(d.ChanDecod(a.data(), n, m_Key1.data()));

    // Only the first 1024 bytes of a longer datagram count.
    CPackV7 l = Sample(1021, 3);
    Bytes big(1030, 0xEE);
    // The coded packet fills exactly 1024 bytes, leaving the last six of big at 0xEE as the
    // surplus to be ignored.
    ASSERT_EQ(l.ChanCod(big.data(), 1024, m_Key1.data()), 1024);
    EXPECT_TRUE(d.ChanDecod(big.data(), 1030, m_Key1.data()));
    EXPECT_EQ(d.Len(), 1021);

    // A 1022-byte packet does not fit: the output is cut and cannot be decoded.
    CPackV7 over;
    Bytes pay(1009, 1);
    over.SetLink(1, pay.data(), 1009);
    // 1022 + 3 is 1025, one too many. The returned 1024 is the same as for a full valid packet, so
    // the length does not tell a caller that the output was cut.
    ASSERT_EQ(over.ChanCod(big.data(), 1024, m_Key1.data()), 1024);
    EXPECT_FALSE(d.ChanDecod(big.data(), 1024, m_Key1.data()));

    // Short input never reads outside its bytes.
    for (int len = 0; len < 16; ++len)
        EXPECT_FALSE(d.ChanDecod(big.data(), len, m_Key1.data())) << len;
}

TEST_F(V7Chan, CloudScramblerRoundTrip)
{
    for (int len : {13, 14, 15, 16, 100, 1021})
        for (unsigned char salt : {0x00, 0x5C, 0xFF})
        {
            CPackV7 p = Sample(len, salt);
            Bytes out(1024);
            int n = p.ChanCloudCodSalt(out.data(), 1024, salt);
            ASSERT_EQ(n, len + 3);
            CPackV7 d;
            ASSERT_TRUE(d.ChanCloudDecod(out.data(), n)) << len;
            EXPECT_EQ(0, std::memcmp(d.Data(), p.Data(), static_cast<size_t>(len)));
            // Not decodable as system-key scrambling with the cloud key.
            auto ck = tavrtest::TestKey("CloudKey");
            // Passing the cloud key to the ordinary decoder is not enough, so the two scramblings
            // differ in more than their key.
            EXPECT_FALSE(d.ChanDecod(out.data(), n, ck.data()));
        }
    CPackV7 p = Sample(200, 1);
    Bytes out(1024);
    // Here the coder picks the salt itself, so only the round trip can be checked, not fixed
    // bytes.
    int n = p.ChanCloudCod(out.data(), 1024);
    CPackV7 d;
    EXPECT_TRUE(d.ChanCloudDecod(out.data(), n));
}

TEST_F(V7Chan, CloudProPlainLayoutWithGcrypt)
{
    auto kp = tavrtest::TestKey("KeyPro");
    for (int len : {13, 100, 1004})
    {
        CPackV7 p = Sample(len, 9);
        Bytes out(1100);
        int n = p.ChanCloudProCod(out.data(), static_cast<int>(out.size()), m_Key1.data());
        // A 2-byte count, the packet, its 2-byte check and the 16-byte key make len + 20, rounded
        // up to whole 8-byte blocks: 13 gives 33, hence 5 blocks or 40 bytes.
        const int blocks = (len + 20 + 7) / 8;
        ASSERT_GE(n, blocks * 8) << len;
        // Up to three bytes may follow the blocks. They are not part of the cipher text, so only
        // blocks * 8 bytes are deciphered below.
        ASSERT_LE(n, blocks * 8 + 3) << len;
        if (len == 13)
        {
            EXPECT_EQ(blocks, 5);
        }

        Bytes plain(static_cast<size_t>(blocks * 8));
        gcry_cipher_hd_t h;
        ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0), 0u);
        ASSERT_EQ(gcry_cipher_setkey(h, kp.data(), 16), 0u);
        ASSERT_EQ(gcry_cipher_decrypt(h, plain.data(), plain.size(), out.data(), plain.size()), 0u);
        gcry_cipher_close(h);
        // The count is little-endian and covers the packet and its check but not the key: 15 for a
        // 13-byte packet.
        EXPECT_EQ(plain[0] | (plain[1] << 8), len + 2);
        Bytes pc = WithCheck(p);
        EXPECT_EQ(Bytes(plain.begin() + 2, plain.begin() + 2 + len + 2), pc);
        // The key starts behind the count, the packet and the check, at 2 + len + 2, and ends at
        // len + 20; what fills the last block is not compared.
        EXPECT_EQ(Bytes(plain.begin() + 4 + len, plain.begin() + 20 + len), m_Key1);

        CPackV7 d;
        unsigned char key[16] = {};
        ASSERT_TRUE(d.ChanCloudProDecod(out.data(), n, key));
        EXPECT_EQ(0, std::memcmp(key, m_Key1.data(), 16));
        EXPECT_EQ(d.Len(), len);
    }
    CPackV7 big = Sample(1005, 1);
    Bytes out(1100);
    // 1005 + 20 is 1025, one above the 1024 limit; the buffer of 1100 shows that lack of room is
    // not the cause.
    EXPECT_EQ(big.ChanCloudProCod(out.data(), 1100, m_Key1.data()), 0);
    CPackV7 small = Sample(13, 1);
    // One byte short of the 40 that five blocks need.
    EXPECT_EQ(small.ChanCloudProCod(out.data(), 39, m_Key1.data()), 0);

    // Refusals: too few blocks, and a count above 1024.
    CPackV7 d;
    unsigned char key[16];
    // 23 bytes hold just two whole blocks.
    EXPECT_FALSE(d.ChanCloudProDecod(out.data(), 23, key));
    Bytes plain(1040, 0);
    plain[0] = 0x01;
    plain[1] = 0x04;  // 1025
    Bytes ct(1040);
    gcry_cipher_hd_t h;
    ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0), 0u);
    ASSERT_EQ(gcry_cipher_setkey(h, kp.data(), 16), 0u);
    ASSERT_EQ(gcry_cipher_encrypt(h, ct.data(), 1024, plain.data(), 1024), 0u);
    EXPECT_FALSE(d.ChanCloudProDecod(ct.data(), 1024, key));
    // A count that leaves no room for the key inside the blocks.
    plain[0] = 24;
    plain[1] = 0;
    // The count of 24 is within 1024, but 2 + 24 + 16 needs 42 bytes and only 24 are there. ECB
    // keeps no state between calls, so the handle can be used again.
    ASSERT_EQ(gcry_cipher_encrypt(h, ct.data(), 24, plain.data(), 24), 0u);
    gcry_cipher_close(h);
    EXPECT_FALSE(d.ChanCloudProDecod(ct.data(), 24, key));
}

TEST(V7ChanNoKeys, CodersRefuseWithoutInstallation)
{
    tavrtest::ScopedHome home;
    CPackV7 p(CIdentV7(1, 0), CIdentV7(2, 0));
    unsigned char key[16] = {1};
    // 64 bytes are enough for each coded form of a 13-byte packet, at most 43, so the zeros
    // returned come from the absent keys.
    unsigned char out[64];
    EXPECT_EQ(p.ChanCod(out, 64, key), 0);
    EXPECT_EQ(p.ChanCloudCod(out, 64), 0);
    EXPECT_EQ(p.ChanCloudProCod(out, 64, key), 0);
    EXPECT_FALSE(p.ChanDecod(out, 20, key));
}

// The coder keeps the installation's table while its file stays as it is, and takes the new
// one once the file is replaced (a new set of keys), without a restart.
TEST_F(V7Chan, TheTableIsReadAgainWhenItsFileChanges)
{
    const Bytes key = m_Key1;
    CPackV7 p = Sample(40, 3);
    // The salt is fixed so that two results can differ only through the table; a refused coding
    // gives an empty result, which matches no reference.
    auto code = [&] {
        Bytes out(64);
        const int n = p.ChanCodSalt(out.data(), 64, key.data(), 0x5A);
        out.resize(static_cast<size_t>(n > 0 ? n : 0));
        return out;
    };
    // Makes the coder load the old table first; without this the later match would not show that
    // it was read again.
    ASSERT_EQ(code(), RefScramble(WithCheck(p), key, 0x5A));

    // The same table reversed, written over the file in place of the old one.
    auto hexOf = [](const Bytes& bytes) {
        std::string hex;
        for (unsigned char b : bytes) {
            char d[3];
            std::snprintf(d, sizeof d, "%02X", b);
            hex += d;
        }
        return hex;
    };
    Bytes table = tavrtest::TestKey("V7Table");
    const std::string old = hexOf(table);
    // Reversing keeps the length and the set of values, so the new table fits the same place in
    // the file.
    std::reverse(table.begin(), table.end());
    const std::string hex = hexOf(table);
    const std::string path = CInstallKeys::FileName();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const size_t at = xml.find(old);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, old.size(), hex);
    tavrtest::WriteFile(path + ".new", xml, 0600);
    // The rename puts the finished file in place in one step, so a reader sees the old or the new
    // text, never half of one.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);

    const Bytes wanted = RefScramble(WithCheck(p), key, 0x5A, table);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The change may be noticed late, so this polls for up to 10 s; after a timeout the comparison
    // below reports the failure.
    while (code() != wanted && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(code(), wanted);
    // And on another thread as well.
    Bytes other;
    // join() finishes the thread before other is read, so no lock is needed.
    std::thread([&] { other = code(); }).join();
    EXPECT_EQ(other, wanted);
}
