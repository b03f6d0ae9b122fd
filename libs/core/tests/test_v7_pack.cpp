// V7 packets and sub-messages: header and payload layouts byte by byte.

#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pins the V7 packet layout by comparing built packets with bytes written out by hand. Most tests
// build a packet, compare its raw bytes or length, and then often construct a second packet from
// Data() and Len(), so that the writer and the reader check each other. The header takes 13 bytes,
// with the class in byte 0 and the type in byte 12, and the payload starts at byte 13. State
// reports are walked with BegGet and GetMes, which fill a CMsgV7 whose typed getters decode one
// sub-message at a time.
std::vector<unsigned char> Bytes(const CPackV7& p)
{
    return std::vector<unsigned char>(p.Data(), p.Data() + p.Len());
}

}  // namespace

TEST(V7Pack, HeaderGolden)
{
    CPackV7 p(CIdentV7(10000001, 0), CIdentV7(2759484, 7));
    p.SetIdent(5);
    ASSERT_TRUE(p.AddRepl(9));
    // The header has a single acknowledgement byte, so a second AddRepl is refused and the 9
    // already there stays; ident 3 does not travel in this packet.
    EXPECT_FALSE(p.AddRepl(3));
    EXPECT_EQ(p.Data()[2], 9);
    // An address is the second number in one byte, then the first in three bytes, low byte first:
    // 10000001 is 0x989681, giving 00 81 96 98, and 2759484 is 0x2A1B3C, giving 07 3C 1B 2A.
    std::vector<unsigned char> want = {0x04, 0x05, 0x09, 0x00, 0x81, 0x96, 0x98,
                                       0x07, 0x3C, 0x1B, 0x2A, 0x00, 0x00};
    EXPECT_EQ(Bytes(p), want);

    CPackV7 r(static_cast<int>(want.size()), want.data());
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.Class(), 4);
    EXPECT_EQ(r.Ident(), 5);
    EXPECT_EQ(r.Repl(), 9);
    EXPECT_TRUE(r.Src().FullEQ(CIdentV7(10000001, 0)));
    EXPECT_TRUE(r.Dst().FullEQ(CIdentV7(2759484, 7)));
    EXPECT_FALSE(r.IsInIdent());

    // One byte less than the header, so the packet is invalid whatever its class byte says.
    unsigned char twelve[12] = {3};
    EXPECT_FALSE(CPackV7(12, twelve).IsValid());
    unsigned char close[13] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    EXPECT_TRUE(CPackV7(13, close).IsCloseLink());
    // The top bit of byte 12 is not part of the type: 0x8A is 0x80 + 10, and Type() gives 10.
    unsigned char typ[14] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8A, 0x00};
    EXPECT_EQ(CPackV7(14, typ).Type(), 10);
}

TEST(V7Pack, BuildersAndLimits)
{
    CPackV7 p;
    std::vector<unsigned char> big(1010, 0x55);
    // 13 + 1009 = 1022 bytes is the longest link packet. One byte more is refused, and the packet
    // keeps its former length.
    ASSERT_TRUE(p.SetLink(5, big.data(), 1009));
    EXPECT_EQ(p.Len(), 1022);
    EXPECT_FALSE(p.SetLink(5, big.data(), 1010));
    EXPECT_EQ(p.Len(), 1022);
    // The limit for data is one byte lower than the one for link and voice payloads.
    EXPECT_TRUE(p.SetData(2, big.data(), 1008));
    EXPECT_FALSE(p.SetData(2, big.data(), 1009));
    EXPECT_TRUE(p.SetVoice(1, big.data(), 1009));
    EXPECT_EQ(p.Class(), 7);

    CPackV7 rs;
    ASSERT_TRUE(rs.SetAsk(3, 2, 1, nullptr, 0));
    EXPECT_EQ(rs.Len(), 14);
    // Byte 13 holds the kind in its low bits and the third argument in the top bit: 2 with 1 gives
    // 0x82.
    EXPECT_EQ(rs.Data()[13], 0x82);
    EXPECT_TRUE(rs.IsRestart());
    CPackV7 back(rs.Len(), rs.Data());
    EXPECT_TRUE(back.IsRestart());
    EXPECT_FALSE(back.IsOnOffGGS());

    const unsigned char extra[3] = {1, 2, 3};
    ASSERT_TRUE(rs.SetAskData(extra, 3));
    EXPECT_EQ(rs.Len(), 17);
    // A null pointer drops the extra data whatever the count says, so the length returns to 14
    // instead of growing to 19.
    ASSERT_TRUE(rs.SetAskData(nullptr, 5));
    EXPECT_EQ(rs.Len(), 14);

    for (int kind : {65, 66})
    {
        CPackV7 g;
        g.SetAsk(3, kind, 1, nullptr, 0);
        EXPECT_TRUE(CPackV7(g.Len(), g.Data()).IsOnOffGGS()) << kind;
        // The same kind with the top bit clear, 0x41 or 0x42 in byte 13, does not count as an
        // intercom packet.
        g.SetAsk(3, kind, 0, nullptr, 0);
        EXPECT_FALSE(CPackV7(g.Len(), g.Data()).IsOnOffGGS()) << kind;
    }
    CMes ggs(1, 2, 3, 4, CMes::mesGgs, 1);
    CPackV7 gm(ggs);
    EXPECT_TRUE(CPackV7(gm.Len(), gm.Data()).IsOnOffGGS());
    EXPECT_TRUE(gm.IsInIdent());

    unsigned char voice[96];
    for (int i = 0; i < 96; ++i)
        voice[i] = static_cast<unsigned char>(i);
    CPackV7 v;
    ASSERT_TRUE(v.SetVoiceToLU(voice));
    EXPECT_EQ(v.Len(), 110);
    EXPECT_EQ(v.Data()[0], 7);
    EXPECT_EQ(v.Data()[12], 1);
    EXPECT_EQ(0, std::memcmp(v.Data() + 13, voice, 96));
    // The payload is 97 bytes for 96 of voice; the added last byte equals voice[95], which is 95
    // or 0x5F.
    EXPECT_EQ(v.Data()[109], 0x5F);
}

TEST(V7Pack, BusMessageTunnel)
{
    CMes m(1, 2, 3, 4, CMes::mesConfig, 7);
    CPackV7 p(m);
    EXPECT_EQ(p.Class(), 4);
    EXPECT_EQ(p.Type(), 1);
    ASSERT_EQ(p.Len(), 13 + 1 + m.m_Len);
    // The length byte counts itself as well as the message, hence the + 1.
    EXPECT_EQ(p.Data()[13], m.m_Len + 1);
    EXPECT_EQ(0, std::memcmp(p.Data() + 14, m.m_Mes, static_cast<size_t>(m.m_Len)));
    CMes out;
    ASSERT_TRUE(p.GetMes(out));
    EXPECT_EQ(out.m_Len, m.m_Len);
    EXPECT_EQ(0, std::memcmp(out.m_Mes, m.m_Mes, static_cast<size_t>(m.m_Len)));

    // A length byte that disagrees with the packet length is refused.
    std::vector<unsigned char> raw(p.Data(), p.Data() + p.Len());
    raw[13] += 1;
    CMes bad;
    EXPECT_FALSE(CPackV7(static_cast<int>(raw.size()), raw.data()).GetMes(bad));
}

TEST(V7Pack, StateRequestAndSubscriptionGolden)
{
    const CMsgV7::typMsgv7 t[5] = {CMsgV7::tmStatusLU, CMsgV7::tmStatusLift, CMsgV7::tmStatusClassic,
                                   CMsgV7::tmPointClassic, CMsgV7::tmCallCommand};
    CPackV7 ask(5, t);
    // Byte 13 is 0x80, the direction bit of a request; after it comes one byte for each wanted
    // sub-message type.
    std::vector<unsigned char> want = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0x80, 0, 1, 2, 3, 4};
    EXPECT_EQ(Bytes(ask), want);

    CPackV7 s(CIdentV7(300, 0), 6, 3, 5, t);
    ASSERT_EQ(s.Len(), 43);
    // Byte 14 counts the records, and each record takes 28 bytes, so 13 + 2 + 28 = 43. Inside the
    // record, 4, 10 and 6 are the class, type and data length of the request shown above, followed
    // by its data in a field of 16 bytes padded with zeros.
    std::vector<unsigned char> rec = {4,    0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0x81, 1,
                                      0xFF, 0xFF, 2, 6, 3, 0, 0x2C, 0x01, 0, 4, 10, 6,
                                      0x80, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(s), rec);

    for (int i = 2; i <= 8; ++i)
    {
        const unsigned char d[2] = {0x80, 6};
        ASSERT_TRUE(s.AddSubscription(CIdentV7(i, 0), 1, 2, 3, 4, 10, 2, d)) << i;
        EXPECT_EQ(s.Len(), 43 + 28 * (i - 1));
        EXPECT_EQ(s.Data()[14], i);
    }
    const unsigned char d[1] = {0x80};
    // Eight records is the most a packet takes; the ninth is refused, leaving the length at 239.
    EXPECT_FALSE(s.AddSubscription(CIdentV7(9, 0), 1, 2, 3, 4, 10, 1, d));
    EXPECT_EQ(s.Len(), 43 + 28 * 7);
    CPackV7 other;
    other.SetAsk(3, 2, 1, nullptr, 0);
    // Records can only be added to a packet that is already a subscription.
    EXPECT_FALSE(other.AddSubscription(CIdentV7(9, 0), 1, 2, 3, 4, 10, 1, d));
}

TEST(V7Pack, IsEQIgnoresIdents)
{
    CPackV7 a(CIdentV7(1, 0), CIdentV7(2, 0));
    const unsigned char d[2] = {1, 2};
    a.SetData(5, d, 2);
    CPackV7 b = a;
    b.SetIdent(17);
    b.AddRepl(3);
    EXPECT_TRUE(a.IsEQ(b));
    b.SetData(5, d, 1);
    EXPECT_FALSE(a.IsEQ(b));
    CPackV7 h(CIdentV7(1, 0), CIdentV7(2, 0));
    // A bare header is not equal even to itself, so IsEQ cannot serve as a general equality test.
    EXPECT_FALSE(h.IsEQ(h));
}

namespace {

// A state report with the given sub-messages, as a unit sends it.
CPackV7 Report(const std::vector<std::vector<unsigned char>>& subs)
{
    // Byte 13 without 0x80 marks a report. No count follows: every sub-message begins with its own
    // length, so they are simply joined.
    std::vector<unsigned char> raw = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0x00};
    for (auto& s : subs)
        raw.insert(raw.end(), s.begin(), s.end());
    return CPackV7(static_cast<int>(raw.size()), raw.data());
}

}  // namespace

TEST(V7Msg, ChainReading)
{
    std::vector<unsigned char> ts = {8, 6, 100, 0, 0, 0, 5, 9};
    // Claims 20 bytes where 4 remain, so the walk ends here and m is left with type -1.
    std::vector<unsigned char> cut = {20, 5, 1, 2};
    CPackV7 p = Report({ts, cut});
    CMsgV7 m;
    p.BegGet();
    ASSERT_TRUE(p.GetMes(m));
    long long ms = 0;
    int b7 = 0;
    ASSERT_TRUE(m.GetTimeStamp(ms, b7));
    // Bytes 2 to 5 are seconds and byte 6 is hundredths: 100 * 1000 + 5 * 10 = 100050.
    EXPECT_EQ(ms, 100050);
    EXPECT_EQ(b7, 9);
    EXPECT_FALSE(p.GetMes(m));
    EXPECT_EQ(m.TypMes(), -1);

    // Requests (direction 1) are not read as reports; type above 11 stops the walk.
    std::vector<unsigned char> req = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0x80, 8, 6, 0, 0, 0, 0, 0, 0};
    CPackV7 q(static_cast<int>(req.size()), req.data());
    q.BegGet();
    EXPECT_FALSE(q.GetMes(m));
    CPackV7 t12 = Report({{3, 12, 0}});
    t12.BegGet();
    EXPECT_FALSE(t12.GetMes(m));
}

TEST(V7Msg, Decoders)
{
    std::vector<unsigned char> lu15 = {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::vector<unsigned char> lu16 = {16, 0, 0x34, 0x12, 3, 4, 5, 6, 7, 0xFF, 0xFF, 11, 12, 13, 14, 15};
    int a, b[3], c, d, e, f, g, h, i, j, k;
    // Only a pointer is passed, so the length comes from byte 0 and the buffer must really hold
    // that many bytes.
    CMsgV7 m(lu15.data());
    EXPECT_FALSE(m.GetStatusLU(a, b, c, d, e, f, g, h, i, j, k));
    m.Set(lu16.data());
    ASSERT_TRUE(m.GetStatusLU(a, b, c, d, e, f, g, h, i, j, k));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[2], 5);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(d, 7);
    // 0xFFFF in bytes 9 and 10 is read as 0, not as 65535.
    EXPECT_EQ(e, 0);
    EXPECT_EQ(f, 11);
    EXPECT_EQ(j, 15);

    std::vector<unsigned char> cc(42, 0);
    cc[0] = 42;
    cc[1] = 4;
    // Five values of eight bytes start at byte 2, low byte first, so bytes 2 and 9 are the two
    // ends of the first and byte 34 begins the fifth.
    cc[2] = 0x01;
    cc[9] = 0x80;
    cc[34] = 7;
    m.Set(cc.data());
    long long v[5];
    ASSERT_TRUE(m.GetCallCommand(v[0], v[1], v[2], v[3], v[4]));
    EXPECT_EQ(static_cast<unsigned long long>(v[0]), 0x8000000000000001ULL);
    EXPECT_EQ(v[4], 7);

    std::vector<unsigned char> ws = {18, 5, 1, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0};
    m.Set(ws.data());
    int w[4];
    ASSERT_TRUE(m.GetWorkStatistic(w[0], w[1], w[2], w[3]));
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 256);
    EXPECT_EQ(w[2], 0x7FFFFFFF);
    EXPECT_EQ(w[3], 4);

    std::vector<unsigned char> sens5 = {5, 3, 0x3F, 0, 0};
    std::vector<unsigned char> sens7 = {7, 3, 0, 0, 0, 0x11, 0x22};
    CSostSens ss;
    unsigned char extra = 0xEE;
    m.Set(sens5.data());
    ASSERT_TRUE(m.GetSensorRelay(ss, extra));
    // The short form has no extra byte and leaves the caller's variable untouched, so it must be
    // set beforehand. The 7-byte form takes it from byte 6.
    EXPECT_EQ(extra, 0xEE);
    EXPECT_TRUE(ss.tstBit(0));
    m.Set(sens7.data());
    ASSERT_TRUE(m.GetSensorRelay(ss, extra));
    EXPECT_EQ(extra, 0x22);

    std::vector<unsigned char> st = {7, 2, 1, 0, 0, 0, 0};
    CSostDev sd;
    m.Set(st.data());
    EXPECT_TRUE(m.GetStatusRelay(sd));
    EXPECT_FALSE(sd.IsEmpty());
    long long ms = 0;
    EXPECT_FALSE(m.GetTimeStamp(ms, a));  // wrong type

    std::vector<unsigned char> log26(26, 0);
    log26[0] = 26;
    log26[1] = 11;
    log26[12] = 0xFF;
    log26[13] = 0xFF;
    log26[21] = 0xA1;
    log26[25] = 0xA5;
    m.Set(log26.data());
    int l[12];
    unsigned char ex[5] = {9, 9, 9, 9, 9};
    ASSERT_TRUE(m.GetLogDisp(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], sd, ex));
    EXPECT_EQ(l[9], 0);
    EXPECT_EQ(ex[0], 0xA1);
    EXPECT_EQ(ex[4], 0xA5);
    log26[0] = 21;
    m.Set(log26.data());
    ASSERT_TRUE(m.GetLogDisp(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], sd, ex));
    // Length 21 is the shortest accepted. It ends before the five extra bytes, and ex is cleared
    // here rather than left with the 0xA1 of the previous call.
    EXPECT_EQ(ex[0], 0);
    log26[0] = 20;
    m.Set(log26.data());
    EXPECT_FALSE(m.GetLogDisp(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], sd, ex));
}

TEST(V7Msg, CursorReads)
{
    std::vector<unsigned char> raw = {5, 9, 1, 2, 3};
    CMsgV7 m(raw.data());
    EXPECT_EQ(m.FrsParse(), 9);
    unsigned char two[2];
    ASSERT_TRUE(m.Get(two, 2));
    EXPECT_EQ(two[1], 2);
    // After the type and two bytes only one is left; a read that asks for more than remains fails.
    EXPECT_FALSE(m.Get(two, 2));
    CMsgV7 empty;
    EXPECT_EQ(empty.FrsParse(), -1);
    EXPECT_FALSE(empty.IsValid());
}

TEST(V7Pack, InputQueueKeepsOrder)
{
    InpQueuePackV7 q;
    CPackV7 p;
    // Reading an empty queue returns false at once instead of waiting.
    EXPECT_FALSE(q.Read(p));
    for (int i = 1; i <= 3; ++i)
    {
        CPackV7 x;
        x.SetIdent(i);
        q.Put(x);
    }
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(q.Read(p));
        EXPECT_EQ(p.Ident(), i);
    }
}
