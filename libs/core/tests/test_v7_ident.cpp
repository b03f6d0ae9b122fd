// Node identifiers and unit system keys of the V7 protocol.

#include "support/TestHome.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <stdexcept>

// Pins the ranges, wire bytes and text form of CIdentV7, and the ways a CKeySys gets its 16 bytes:
// from hex text, from the installation's default or from a pass phrase. Identifier tests need no
// files, whereas the V7KeySys fixture writes the test keys first, as default and phrase keys
// depend on them. Phrase keys are compared with GcryptPhraseKey(), which repeats the derivation
// with libgcrypt.
TEST(V7Ident, CheckedSettersAndRanges)
{
    CIdentV7 id;
    EXPECT_TRUE(id.SetNode(16711422));
    EXPECT_FALSE(id.SetNode(16711423));
    // A refused node leaves the earlier value in place.
    EXPECT_EQ(id.GetNode(), 16711422);
    EXPECT_TRUE(id.SetNode(0));
    EXPECT_FALSE(id.SetNode(-1));
    EXPECT_EQ(id.GetNode(), 0);

    CIdentV7 a(7, 3);
    EXPECT_FALSE(a.Set(20000000, 1));
    EXPECT_TRUE(a.FullEQ(CIdentV7(7, 3)));
    // Set() is not all or nothing: a bad node changes neither part, but here the good node 5 is
    // stored, device 256 is refused and the old 3 stays.
    EXPECT_FALSE(a.Set(5, 256));
    EXPECT_EQ(a.GetNode(), 5);
    EXPECT_EQ(a.GetDev(), 3);

    struct Range { int node; bool lu; bool prog; };
    // Each range is probed at its edges: 1 to 9999899 is LU, 10000001 to 16711422 is Prog, and 0
    // and the gap between them are neither.
    for (Range r : {Range{0, false, false}, Range{1, true, false}, Range{9999899, true, false},
                    Range{9999900, false, false}, Range{10000000, false, false},
                    Range{10000001, false, true}, Range{16711422, false, true}})
    {
        CIdentV7 x(r.node, 0);
        EXPECT_EQ(x.IsLU(), r.lu) << r.node;
        EXPECT_EQ(x.IsProg(), r.prog) << r.node;
    }
}

TEST(V7Ident, WireFormGolden)
{
    unsigned char b[4];
    CIdentV7(2759484, 7).GetValue(b);
    // The device comes first, then the node low byte first: 2759484 is 0x2A1B3C, sent as 3C 1B 2A.
    const unsigned char want[4] = {0x07, 0x3C, 0x1B, 0x2A};
    EXPECT_EQ(0, std::memcmp(b, want, 4));
    CIdentV7 back;
    back.SetValue(want);
    EXPECT_TRUE(back.FullEQ(CIdentV7(2759484, 7)));

    CIdentV7 big;
    // 16777221 is 0x1000005, more than the three node bytes can hold. The wire carries the low 24
    // bits, 5, while the object keeps the full number.
    big.SetBigNode(16777221);
    big.GetValue(b);
    const unsigned char low[4] = {0x00, 0x05, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(b, low, 4));
    EXPECT_EQ(big.GetBigNode(), 16777221);

    // A null source resets the identifier to its default instead of leaving the old value.
    back.SetValue(nullptr);
    EXPECT_TRUE(back.FullEQ(CIdentV7()));
}

TEST(V7Ident, TextFormAndComparison)
{
    EXPECT_EQ(CIdentV7(1234, 0).GetString(), L"1234.0");
    struct Case { const wchar_t* text; bool ok; int node; int dev; };
    // Each part read whole within its field, or the whole text refused.
    for (Case c : {Case{L"1234.5", true, 1234, 5}, Case{L"0.5", false, 0, 0}, Case{L"12.300", false, 0, 0},
                   Case{L"abc", false, 0, 0}, Case{L"77", true, 77, 0}, Case{L"16711423.1", false, 0, 0},
                   Case{L"99999999999", false, 0, 0}, Case{L"4294967297.0", false, 0, 0},
                   Case{L"1234.5x", false, 0, 0}, Case{L" 1234", false, 0, 0}, Case{L"1234.", false, 0, 0},
                   Case{L"-5.1", false, 0, 0}, Case{L"1234.4294967297", false, 0, 0}})
    {
        // Starts from 9.9 to show that a refused text clears both parts, unlike the setters, which
        // keep the old value. 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32
        // bits.
        CIdentV7 id(9, 9);
        EXPECT_EQ(id.SetString(c.text), c.ok) << c.text;
        EXPECT_EQ(id.GetNode(), c.node) << c.text;
        EXPECT_EQ(id.GetDev(), c.dev) << c.text;
    }
    CIdentV7 a(5, 1), b(5, 2);
    // == looks at the node alone, so code that must tell devices apart needs FullEQ().
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.FullEQ(b));
    EXPECT_TRUE(CIdentV7(4, 9) < CIdentV7(5, 0));
    EXPECT_TRUE(a.GetNodeIdent().FullEQ(CIdentV7(5, 0)));
}

TEST(V7Ident, UniqueIsProgramInstance)
{
    // Repeated because the number may differ from call to call; each must fall in the Prog range
    // and leave the device as it was.
    for (int i = 0; i < 50; ++i)
    {
        CIdentV7 id(0, 3);
        EXPECT_TRUE(id.SetUnique());
        EXPECT_TRUE(id.IsProg()) << id.GetNode();
        EXPECT_LE(id.GetNode(), 16711422);
        EXPECT_EQ(id.GetDev(), 3);
    }
}

class V7KeySys : public ::testing::Test
{
protected:
    void SetUp() override { tavrtest::WriteTestKeys(); }
    // Built before SetUp() runs, so the keys are written with it in place.
    tavrtest::ScopedHome m_Home;
};

TEST_F(V7KeySys, TextForms)
{
    CKeySys k;
    k.Set(L"0a0B");
    EXPECT_EQ(k.GetString(), L"0A0B" + std::wstring(28, L'0'));
    // Digits are read in pairs, each up to its first bad character: G1 gives 0 and 1G gives 1. A
    // leading space is skipped, as the next case shows.
    k.Set(L"G11G");
    EXPECT_EQ(k.Data()[0], 0);
    EXPECT_EQ(k.Data()[1], 1);
    k.Set(L" 7");
    EXPECT_EQ(k.Data()[0], 7);
    // 32 digits fill the key and the rest is ignored.
    k.Set(L"00112233445566778899aabbccddeeffEXTRA");
    EXPECT_EQ(k.GetString(), L"00112233445566778899AABBCCDDEEFF");

    CKeySys z;
    z.Set(L"00000000000000000000000000000000");
    EXPECT_FALSE(z.IsEmpty());
    auto def = tavrtest::TestKey("DefaultKey");
    EXPECT_EQ(0, std::memcmp(z.Data(), def.data(), 16));
    CKeySys d;
    d.SetDefault();
    EXPECT_EQ(d, z);
    z.Clear();
    EXPECT_TRUE(z.IsEmpty());

    // Round trip through the text is exact except for the all-zero key.
    CKeySys r;
    r.Set(k.GetString().c_str());
    EXPECT_EQ(r, k);
    r.Set(z.GetString().c_str());
    EXPECT_EQ(r, d);

    // Null is an error for either call, while an empty phrase is valid input for Create().
    EXPECT_THROW(k.Set(static_cast<const wchar_t*>(nullptr)), std::logic_error);
    EXPECT_THROW(k.Create(nullptr), std::logic_error);
}

TEST_F(V7KeySys, Ordering)
{
    CKeySys a, b;
    // 0x7F against 0x80 shows that bytes compare as unsigned; as signed values they would be 127
    // and -128, and the order would turn round.
    a.Set(L"7F");
    b.Set(L"80");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    std::map<CKeySys, int> count;
    ++count[a];
    ++count[b];
    ++count[a];
    EXPECT_EQ(count[a], 2);
}

// The key from a pass phrase, checked against libgcrypt's IDEA.
static std::array<unsigned char, 16> GcryptPhraseKey(const std::string& cp1251)
{
    auto base = tavrtest::TestKey("ForKeySYS");
    std::array<unsigned char, 16> k{};
    // At most 16 bytes are taken, and a shorter phrase is filled up with zeros.
    std::memcpy(k.data(), cp1251.data(), std::min<size_t>(16, cp1251.size()));
    gcry_cipher_hd_t h;
    EXPECT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(h, base.data(), 16), 0u);
    // With a null input and length 0 libgcrypt enciphers the buffer in place.
    EXPECT_EQ(gcry_cipher_encrypt(h, k.data(), 16, nullptr, 0), 0u);
    gcry_cipher_close(h);
    // ECB enciphers the two halves separately; this XOR makes the second half depend on the first.
    for (int i = 0; i < 8; ++i)
        k[8 + i] ^= k[i];
    return k;
}

TEST_F(V7KeySys, CreateFromPhrase)
{
    gcry_check_version(nullptr);
    struct Case { const wchar_t* phrase; std::string bytes; };
    // The expected bytes are Windows-1251, one for each character: U+041B becomes 0xCB.
    for (const Case& c : {Case{L"", ""}, Case{L"secret", "secret"},
                          Case{L"\x041B\x0438\x0444\x0442", "\xCB\xE8\xF4\xF2"},
                          Case{L"0123456789abcdefTAIL", "0123456789abcdef"}})
    {
        CKeySys k;
        k.Create(c.phrase);
        auto want = GcryptPhraseKey(c.bytes);
        EXPECT_EQ(0, std::memcmp(k.Data(), want.data(), 16)) << c.bytes;
    }
    // The phrases differ only in the 17th character, past the part that counts, so the keys are
    // equal.
    CKeySys a, b;
    a.Create(L"0123456789abcdefX");
    b.Create(L"0123456789abcdefY");
    EXPECT_EQ(a, b);
}

TEST(V7KeySysNoFile, CreateWithoutInstallationThrows)
{
    tavrtest::ScopedHome home;
    CKeySys k;
    // Create() needs a base key from the installation and throws when there is none, rather than
    // deriving a key without it.
    EXPECT_ANY_THROW(k.Create(L"x"));
    k.Set(L"00000000000000000000000000000000");
    EXPECT_TRUE(k.IsEmpty());
}
