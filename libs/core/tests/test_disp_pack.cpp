// Disp packets: layout, CRC, reply idents, merging, decoding of hostile datagrams, and the
// IDEA encipherment of whole datagrams checked against libgcrypt with session keys
// derived from the installation's link mask.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/InstallKeys.h"
#include "disp/PackDisp.h"
#include "support/TestHome.h"

namespace {

using u8 = std::uint8_t;
using Bytes = std::vector<u8>;

Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok)
        out.push_back(static_cast<u8>(std::stoul(tok, nullptr, 16)));
    return out;
}

// Bit by bit, straight from the definition: polynomial 0x1021, initial 0, no reflection.
std::uint16_t RefCrc(const u8* p, size_t n)
{
    std::uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= static_cast<std::uint16_t>(p[i] << 8);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// A hand-made plain datagram: `body` followed by its CRC, low byte first.
Bytes WithCrc(Bytes body)
{
    const std::uint16_t crc = RefCrc(body.data(), body.size());
    body.push_back(static_cast<u8>(crc & 0xFF));
    body.push_back(static_cast<u8>(crc >> 8));
    return body;
}

// The plain datagram of a packet (bytes 0..L+1).
Bytes Plain(CPackDisp& p)
{
    u8 buf[CPackDisp::ImageSize];
    const int n = p.Encoding(buf, sizeof buf, nullptr);
    return Bytes(buf, buf + n);
}

CPackDisp FromPlain(const Bytes& b)
{
    CPackDisp p;
    p.Decoding(b.data(), static_cast<int>(b.size()), nullptr);
    return p;
}

// A message of exactly n bytes: a ChangeUser block up to 259 bytes (type 52), a
// FragSQLAsk part above that (type 75).
CMesDisp MesOf(int n, u8 fill = 0x5A)
{
    std::vector<u8> block(static_cast<size_t>(n), fill);
    CMesDisp m;
    if (n <= 259)
        EXPECT_TRUE(m.Create_ChangeUser(n - 4, block.data()));
    else
        EXPECT_TRUE(m.Create_FragSQLAsk(0, 2, n - 7, block.data()));
    EXPECT_EQ(m.Len(), n);
    return m;
}

CMesDisp GroupErr()
{
    CMesDisp m;
    m.Create_GroupErr(0x01020304, 0x0A0B0C0D);
    return m;
}

CMesDisp Voice()
{
    const u8 block[97] = {};
    CMesDisp m;
    m.Create_Voice(1, 0, 97, block);
    return m;
}

std::vector<int> Types(const CPackDisp& cp)
{
    CPackDisp p = cp;
    std::vector<int> types;
    CMesDisp m;
    p.BegGet();
    while (p.GetMes(m))
        types.push_back(m.TypMes());
    return types;
}

// libgcrypt's IDEA in ECB mode, the independent side of the cross-checks.
class Gcrypt
{
public:
    explicit Gcrypt(const u8* key)
    {
        EXPECT_TRUE(gcry_check_version(nullptr));
        EXPECT_EQ(gcry_cipher_open(&m_H, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0), 0u);
        EXPECT_EQ(gcry_cipher_setkey(m_H, key, 16), 0u);
    }
    ~Gcrypt() { gcry_cipher_close(m_H); }
    Gcrypt(const Gcrypt&) = delete;
    Gcrypt& operator=(const Gcrypt&) = delete;

    Bytes Encrypt(const Bytes& in)
    {
        Bytes out(in.size());
        EXPECT_EQ(gcry_cipher_encrypt(m_H, out.data(), out.size(), in.data(), in.size()), 0u);
        return out;
    }
    Bytes Decrypt(const u8* in, size_t n)
    {
        Bytes out(n);
        EXPECT_EQ(gcry_cipher_decrypt(m_H, out.data(), n, in, n), 0u);
        return out;
    }

private:
    gcry_cipher_hd_t m_H = nullptr;
};

}  // namespace

// ------------------------------------------------------------ CRC and layout

TEST(DispPack, Crc16Xmodem)
{
    const char* digits = "123456789";
    EXPECT_EQ(CPackDisp::Crc16(reinterpret_cast<const u8*>(digits), 9), 0x31C3);
    EXPECT_EQ(CPackDisp::Crc16(nullptr, 0), 0);
    // Every length a datagram can have and more, from every alignment: long runs are
    // summed lane by lane, their tails and short runs byte by byte.
    std::mt19937 rng(5);
    Bytes buf(640);
    for (auto& b : buf)
        b = static_cast<u8>(rng());
    for (int at = 0; at < 16; at += 5)
        for (int n = 0; n <= 600; ++n)
            ASSERT_EQ(CPackDisp::Crc16(buf.data() + at, n), RefCrc(buf.data() + at, static_cast<size_t>(n)))
                << n << " bytes from " << at;
    const Bytes ones(600, 0xFF);
    EXPECT_EQ(CPackDisp::Crc16(ones.data(), 600), RefCrc(ones.data(), 600));
}

TEST(DispPack, EmptyPacketAndPlaceholder)
{
    CPackDisp p;
    EXPECT_EQ(Plain(p), Hex("04 00 00 10 C0 D8"));
    EXPECT_EQ(p.Len(), 4);
    EXPECT_EQ(p.GetIdent(), 0);
    EXPECT_EQ(p.GetReplyCount(), 0);
    EXPECT_TRUE(p.IsValid());
    EXPECT_FALSE(p.IsVoice());
    EXPECT_FALSE(p.HasMessages());
    EXPECT_TRUE(p.TestCRC());

    // One untyped message: the placeholder packet that also proves a change of user.
    CPackDisp q{CMesDisp()};
    EXPECT_EQ(Plain(q), Hex("06 00 00 10 02 00 E0 A8"));
    // The first real message takes the placeholder's place.
    ASSERT_TRUE(q.AddMes(GroupErr()));
    EXPECT_EQ(q.Len(), 15);
    EXPECT_EQ(Types(q), std::vector<int>({12}));
}

TEST(DispPack, LayoutWithIdentAndReplies)
{
    CPackDisp p(GroupErr());
    p.SetIdent(0x107);  // the low 8 bits travel
    const u8 replies[] = {3, 9};
    ASSERT_TRUE(p.AddReply(replies, 2));
    EXPECT_EQ(Plain(p), Hex("11 00 07 12 0B 00 0C 04 03 02 01 0D 0C 0B 0A 03 09 0D 1E"));
    EXPECT_EQ(p.GetIdent(), 7);
    int n = 0;
    const u8* r = p.GetReply(n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(Bytes(r, r + n), Hex("03 09"));

    // A message added later goes in front of the reply idents.
    CMesDisp close;
    close.Create_CloseLink();
    ASSERT_TRUE(p.AddMes(close));
    EXPECT_EQ(Plain(p), WithCrc(Hex("14 00 07 12 0B 00 0C 04 03 02 01 0D 0C 0B 0A 03 00 1B 03 09")));
    EXPECT_TRUE(p.IsExistClose());
    p.DelIdent();
    EXPECT_EQ(Plain(p)[2], 0);
    EXPECT_TRUE(FromPlain(Plain(p)).IsValid());
}

TEST(DispPack, SizeLimits)
{
    // 494 + 11 = 505: a 6-byte message still fits (511), a 7-byte one does not.
    CPackDisp p(MesOf(490));
    ASSERT_TRUE(p.AddMes(MesOf(11)));
    ASSERT_EQ(p.Len(), 505);
    const Bytes before = Plain(p);
    EXPECT_FALSE(p.AddMes(MesOf(7)));
    EXPECT_EQ(Plain(p), before);
    EXPECT_TRUE(p.AddMes(MesOf(6)));
    EXPECT_EQ(p.Len(), 511);
    const u8 one = 1;
    EXPECT_FALSE(p.AddReply(&one, 1));

    // Fifteen reply idents at most.
    CPackDisp q;
    const u8 ids[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(q.AddReply(ids, 15));
    EXPECT_EQ(Plain(q)[3], 0x1F);
    EXPECT_FALSE(q.AddReply(ids + 15, 1));
    EXPECT_FALSE(q.AddReply(ids, -1));
    EXPECT_EQ(q.GetReplyCount(), 15);
}

TEST(DispPack, VoiceTravelsAlone)
{
    CPackDisp p(GroupErr());
    EXPECT_FALSE(p.AddMes(Voice()));
    EXPECT_FALSE(p.IsVoice());

    CPackDisp v;
    ASSERT_TRUE(v.AddMes(Voice()));
    EXPECT_TRUE(v.IsVoice());
    CMesDisp stamp;
    stamp.Create_TimeAndGUID(5, DBGUID());
    ASSERT_TRUE(v.AddMes(stamp));
    EXPECT_TRUE(v.IsVoice()) << "a TimeAndGUID does not change the voice flag";
    EXPECT_TRUE(FromPlain(Plain(v)).IsVoice());
    // After reply idents only, a voice message still counts as alone.
    CPackDisp a;
    const u8 id = 4;
    a.AddReply(&id, 1);
    EXPECT_TRUE(a.AddMes(Voice()));
}

TEST(DispPack, GetMesSkipsPlaceholdersAndStopsAtDamage)
{
    const Bytes b = WithCrc(Hex("14 00 00 10 02 00 03 00 09 02 00 07 00 0B 01 00 00 00 02 00"));
    CPackDisp p = FromPlain(b);
    ASSERT_TRUE(p.IsValid());
    EXPECT_EQ(Types(p), std::vector<int>({9, 11}));

    // A typed message of type 0 ends the reading; what came before was delivered.
    CPackDisp q = FromPlain(WithCrc(Hex("0E 00 00 10 03 00 1B 03 00 00 03 00 09 00")));
    ASSERT_TRUE(q.IsValid());
    EXPECT_EQ(Types(q), std::vector<int>({27}));
}

// ------------------------------------------------------------ decoding

TEST(DispPack, DecodingRefusesDamagedDatagrams)
{
    const Bytes good = WithCrc(Hex("0C 00 05 11 07 00 0B 04 03 02 01 09"));
    CPackDisp ok = FromPlain(good);
    ASSERT_TRUE(ok.IsValid());
    EXPECT_EQ(ok.GetIdent(), 5);
    int n = 0;
    const u8* r = ok.GetReply(n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(*r, 9);

    struct Case
    {
        const char* what;
        Bytes datagram;
    };
    Bytes flipped = good;
    flipped[6] ^= 0x10;
    std::vector<Case> cases = {
        {"one bit of the body flipped", flipped},
        {"three bytes", Hex("04 00 00")},
        {"length below 4", WithCrc(Hex("03 00 00 10"))},
        {"message longer than the packet", WithCrc(Hex("0A 00 00 10 09 00 1B 00 00 00"))},
        {"message length 1", WithCrc(Hex("06 00 00 10 01 00"))},
        // Reply counts larger than the room after the header: GetReply would point
        // before the image or into the header.
        {"15 replies in an empty packet", WithCrc(Hex("04 00 00 1F"))},
        {"3 replies in a 6-byte packet", WithCrc(Hex("06 00 00 13 02 00"))},
        // The length claims bytes that never arrived: with zeros in their place the CRC
        // comes out right (CRC of these ten bytes is 0).
        {"length past the received bytes", Hex("0A 00 00 02 04 00 24 A6")},
    };
    Bytes big(600, 0);
    big[0] = 0x03;
    big[1] = 0x02;  // L = 515
    cases.push_back({"L 515", big});
    for (const auto& c : cases)
    {
        CPackDisp p = FromPlain(c.datagram);
        EXPECT_FALSE(p.IsValid()) << c.what;
        EXPECT_FALSE(p.TestCRC()) << c.what;
        int count = -1;
        EXPECT_EQ(p.GetReply(count), nullptr) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        CMesDisp m;
        p.BegGet();
        EXPECT_FALSE(p.GetMes(m)) << c.what;
    }

    // Reply idents that fill the whole packet after the header are fine.
    CPackDisp full = FromPlain(WithCrc(Hex("06 00 00 12 07 08")));
    EXPECT_TRUE(full.IsValid());
    EXPECT_EQ(full.GetReply(n)[1], 8);
}

TEST(DispPack, DecodingLimitsOnLength)
{
    // The largest packet accepted: L = 514, which only an enciphered datagram can carry.
    Bytes b = Hex("02 02 00 10");
    for (const CMesDisp& m : {MesOf(490), MesOf(17)})
        b.insert(b.end(), m.Data(), m.Data() + m.Len());
    b.insert(b.end(), {0x03, 0x00, 0x09});  // Refresh
    ASSERT_EQ(b.size(), 514u);
    // Plain datagrams above 514 bytes are refused before anything else.
    const Bytes d = WithCrc(b);
    EXPECT_FALSE(FromPlain(d).IsValid());
    // Enciphered, the 516 bytes fit 65 blocks and the packet is accepted.
    u8 key[16] = {1, 2, 3};
    CIdeaCtx ctx;
    ctx.Key(key);
    Bytes padded = d;
    padded.resize(520, 0xEE);
    Bytes wire(520);
    ctx.Encrypt(padded.data(), wire.data(), 65);
    CPackDisp p;
    p.Decoding(wire.data(), 520, &ctx);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(Types(p), std::vector<int>({75, 52, 9}));
}

// ------------------------------------------------------------ encipherment

class DispPackCipher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys(m_Home.Path());
        CInstallKeys::Get(CInstallKeys::s_DispMask, m_Mask, 16);
    }
    tavrtest::ScopedHome m_Home;
    u8 m_Mask[16] = {};
};

TEST_F(DispPackCipher, SessionKeyMatchesLibgcrypt)
{
    // The session key: login and third text, the password's MD5 digest, the link mask.
    const DBString login = L"dispatcher", text = L"north", password = L"пароль1";
    CIdeaKey key;
    key.Set((login + text).c_str(), password.Md5Hash().c_str(), m_Mask);
    CIdeaCtx ctx;
    ctx.Key(key);
    Gcrypt gc(key.Get());

    CPackDisp p(GroupErr());
    p.SetIdent(3);
    const Bytes plain = Plain(p);
    u8 wire[CPackDisp::MaxDatagram];
    const int n = p.Encoding(wire, sizeof wire, &ctx);
    ASSERT_GE(n, 24);  // 17 bytes make three blocks
    ASSERT_LE(n, 27);
    const Bytes clear = gc.Decrypt(wire, 24);
    EXPECT_EQ(Bytes(clear.begin(), clear.begin() + 17), plain);

    // And the other way round: a datagram enciphered by libgcrypt, with a random tail.
    Bytes padded = plain;
    padded.resize(24, 0x77);
    Bytes sent = gc.Encrypt(padded);
    sent.insert(sent.end(), {1, 2, 3});
    CPackDisp r;
    r.Decoding(sent.data(), static_cast<int>(sent.size()), &ctx);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(Plain(r), plain);
}

TEST_F(DispPackCipher, FullDatagramAndRelayKey)
{
    // Links without a user are keyed by the mask itself.
    CIdeaKey key;
    key.Set2(L"", L"", L"", m_Mask);
    EXPECT_EQ(Bytes(key.Get(), key.Get() + 16), Bytes(m_Mask, m_Mask + 16));
    CIdeaCtx ctx;
    ctx.Key(key);
    Gcrypt gc(m_Mask);

    CPackDisp p(MesOf(490, 0x11));
    ASSERT_TRUE(p.AddMes(MesOf(15, 0x22)));
    const u8 ids[2] = {200, 201};
    ASSERT_TRUE(p.AddReply(ids, 2));
    ASSERT_EQ(p.Len(), 511);
    const Bytes plain = Plain(p);
    for (int round = 0; round < 8; ++round)
    {
        u8 wire[CPackDisp::MaxDatagram];
        const int n = p.Encoding(wire, sizeof wire, &ctx);
        ASSERT_GE(n, 520);
        ASSERT_LE(n, 523);
        const Bytes clear = gc.Decrypt(wire, 520);
        EXPECT_EQ(Bytes(clear.begin(), clear.begin() + 513), plain);
        CPackDisp r;
        r.Decoding(wire, n, &ctx);
        ASSERT_TRUE(r.IsValid());
        EXPECT_EQ(Plain(r), plain);
        EXPECT_EQ(r.GetReplyCount(), 2);
    }
}

TEST_F(DispPackCipher, ChangeUserProof)
{
    CIdeaKey key;
    key.Set2(L"newuser", L"north", DBString(L"secret").Md5Hash().c_str(), m_Mask);
    CIdeaCtx ctx;
    ctx.Key(key);
    CPackDisp proof{CMesDisp()};
    u8 wire[CPackDisp::ImageSize];
    const int n = proof.Encoding(wire, sizeof wire, &ctx);
    ASSERT_GE(n, 8);
    ASSERT_LE(n, 11);
    Gcrypt gc(key.Get());
    EXPECT_EQ(gc.Decrypt(wire, 8), Hex("06 00 00 10 02 00 E0 A8"));
    CMesDisp m;
    ASSERT_TRUE(m.Create_ChangeUser(n, wire));
}

TEST(DispPack, EncodingBlocksTailAndSizeArgument)
{
    u8 key[16] = {9, 8, 7};
    CIdeaCtx ctx;
    ctx.Key(key);

    // The empty packet: one block and 0..3 random bytes.
    CPackDisp e;
    u8 wire[CPackDisp::ImageSize];
    for (int i = 0; i < 16; ++i)
    {
        const int n = e.Encoding(wire, sizeof wire, &ctx);
        ASSERT_GE(n, 8);
        ASSERT_LE(n, 11);
    }

    // A datagram of 7 bytes has no whole block; 16 + 3 is two blocks and a tail.
    CPackDisp p;
    p.Decoding(wire, 7, &ctx);
    EXPECT_FALSE(p.IsValid());
    CPackDisp two(GroupErr());  // 17 bytes: three blocks
    CPackDisp sixteen;
    const u8 ids[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sixteen.AddReply(ids, 8);  // 12 + 2 = 14 bytes: two blocks
    int n = sixteen.Encoding(wire, sizeof wire, &ctx);
    ASSERT_GE(n, 16);
    wire[16] = wire[17] = wire[18] = 0xFF;
    p.Decoding(wire, 19, &ctx);
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.GetReplyCount(), 8);

    // The size argument: blocks that do not fit write nothing; the tail is cut to fit.
    u8 small[16];
    std::memset(small, 0xCC, sizeof small);
    EXPECT_EQ(two.Encoding(small, 16, &ctx), 0);
    for (u8 b : small)
        EXPECT_EQ(b, 0xCC);
    u8 exact[24];
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(two.Encoding(exact, 24, &ctx), 24);
    EXPECT_EQ(two.Encoding(small, 3, nullptr), 3);
    EXPECT_EQ(two.Encoding(small, 0, nullptr), 0);
    EXPECT_EQ(two.Encoding(nullptr, 100, &ctx), 0);
}

// ------------------------------------------------------------ merging

TEST(DispPack, LinkMovesWhatFits)
{
    // Three messages of 160 bytes, into a packet that already holds 150: two fit.
    CPackDisp other(MesOf(160, 1));
    ASSERT_TRUE(other.AddMes(MesOf(160, 2)));
    ASSERT_TRUE(other.AddMes(MesOf(160, 3)));
    other.SetIdent(9);
    const u8 id = 5;
    other.AddReply(&id, 1);

    CPackDisp p(MesOf(150, 0));
    const u8 mine[2] = {7, 8};
    p.AddReply(mine, 2);
    ASSERT_TRUE(p.Link(other));
    EXPECT_EQ(p.Len(), 4 + 150 + 320 + 2);
    int n;
    const u8* r = p.GetReply(n);
    EXPECT_EQ(Bytes(r, r + n), Hex("07 08"));
    EXPECT_TRUE(p.TestCRC());
    EXPECT_TRUE(FromPlain(Plain(p)).IsValid());
    // The third message stays behind in a fresh packet without ident or replies.
    EXPECT_EQ(other.Len(), 164);
    EXPECT_EQ(other.GetIdent(), 0);
    EXPECT_EQ(other.GetReplyCount(), 0);
    EXPECT_TRUE(FromPlain(Plain(other)).IsValid());
    CMesDisp m;
    other.BegGet();
    ASSERT_TRUE(other.GetMes(m));
    EXPECT_EQ(m.Data()[4], 3);

    // Nothing more fits: nothing moves.
    EXPECT_FALSE(p.Link(other));
    EXPECT_EQ(other.Len(), 164);

    // Everything fits: other becomes the empty packet.
    CPackDisp q(GroupErr());
    ASSERT_TRUE(q.Link(other));
    EXPECT_EQ(Plain(other), Hex("04 00 00 10 C0 D8"));
    EXPECT_EQ(Types(q), std::vector<int>({12, 52}));
}

TEST(DispPack, LinkLeavesVoiceAlone)
{
    CPackDisp v;
    v.AddMes(Voice());
    CPackDisp g(GroupErr());
    const Bytes before = Plain(g);
    EXPECT_FALSE(g.Link(v));
    EXPECT_FALSE(v.Link(g));
    EXPECT_EQ(Plain(g), before);
    EXPECT_EQ(Types(v), std::vector<int>({56}));

    // A voice message that is not last in `other` only moves into an empty packet.
    CPackDisp mixed;
    mixed.AddMes(Voice());
    mixed.AddMes(GroupErr());
    ASSERT_FALSE(mixed.IsVoice());
    CPackDisp busy(GroupErr());
    EXPECT_FALSE(busy.Link(mixed));
    EXPECT_EQ(Types(mixed), std::vector<int>({56, 12}));
    CPackDisp empty;
    EXPECT_TRUE(empty.Link(mixed));
    EXPECT_EQ(Types(empty), std::vector<int>({56, 12}));
}

// ------------------------------------------------------------ lookups and dumps

TEST(DispPack, TimeAndGUIDLookup)
{
    u8 raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<u8>(0xA0 + i);
    DBGUID g;
    g.Set(raw, 16);
    CMesDisp stamp;
    stamp.Create_TimeAndGUID((3L << 32) + 7, g);
    CPackDisp p(GroupErr());
    p.AddMes(stamp);
    long t = 0;
    DBGUID out;
    ASSERT_TRUE(p.GetTimeAndGUID(t, out));
    EXPECT_EQ(t, (3L << 32) + 7);
    EXPECT_EQ(std::memcmp(out.Bytes(), raw, 16), 0);

    // A stamp of 8 bytes gives its time but no GUID.
    CPackDisp s = FromPlain(WithCrc(Hex("0C 00 00 10 08 00 52 09 00 00 00 00")));
    ASSERT_TRUE(s.IsValid());
    EXPECT_FALSE(s.GetTimeAndGUID(t, out));
    EXPECT_EQ(t, 9);
    EXPECT_TRUE(out.IsNul());
    EXPECT_FALSE(CPackDisp(GroupErr()).GetTimeAndGUID(t, out));
}

TEST(DispPack, DumpsHideSecretsAndShowTheRest)
{
    CPackDisp p(GroupErr());
    EXPECT_EQ(std::wstring(p.ToString(L"<<")), L"<< 0F 00 00 10 0B 00 0C 04 03 02 01 0D 0C 0B 0A");
    EXPECT_EQ(std::wstring(CPackDisp().ToString(nullptr)), L" 04 00 00 10");

    CMesDisp cfg;
    cfg.Create_Config(1, 1, L"<TAVRCLOUD Password=\"x\"/>");
    const u8 proof[8] = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4};
    CMesDisp cu;
    cu.Create_ChangeUser(8, proof);
    CMesDisp sql;
    const u8 q[4] = {'S', 'E', 'L', 'x'};
    sql.Create_FragSQLAsk(0, 2, 4, q);
    p.AddMes(cfg);
    p.AddMes(cu);
    p.AddMes(sql);
    const u8 id = 0x42;
    p.AddReply(&id, 1);

    const std::wstring dump = p.DumpString(L"in");
    DBString expected;
    expected.Format(L"in %02X 00 00 11 0B 00 0C 04 03 02 01 0D 0C 0B 0A {Config 30, %d bytes} {ChangeUser 52, 12 "
                    L"bytes} {FragSQLAsk 75, 11 bytes} 42",
                    p.Len(), cfg.Len());
    EXPECT_EQ(dump, std::wstring(expected));
    EXPECT_EQ(dump.find(L"DE AD"), std::wstring::npos);

    // Bytes that cannot be walked as messages are not shown either.
    CPackDisp bad = FromPlain(WithCrc(Hex("0A 00 00 10 09 00 1E 00 41 00")));
    ASSERT_FALSE(bad.IsValid());
    EXPECT_EQ(std::wstring(bad.DumpString(L"")), L" 0A 00 00 10 {6 bytes}");

    // DumpHides says, without making either text, whether the two differ.
    CPackDisp one(cfg), plain(GroupErr()), empty;
    plain.AddReply(&id, 1);
    for (const CPackDisp* k : {&p, &bad, &one, &plain, &empty})
        EXPECT_EQ(k->DumpHides(), k->DumpString(L"") != k->ToString(L"")) << std::wstring(k->ToString(L""));
    EXPECT_FALSE(plain.DumpHides());
    EXPECT_TRUE(p.DumpHides());

    // Made as UTF-8 straight away, it is the same text's bytes, a Cyrillic prefix too.
    for (const CPackDisp* k : {&p, &bad, &one, &plain, &empty})
        for (const wchar_t* prefix : {L"", L"send диспетчер:"})
            EXPECT_EQ(k->DumpUtf8(DBString(prefix).ToStr()), k->DumpString(prefix).ToStr());
}
