// Local-bus link packet: check byte, ident and reply bytes, messages in and out,
// joining packets, the console placeholder address, and the 64-byte buffer bound.
#include <gtest/gtest.h>

#include <vector>

#include "bus/PackMes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Bitwise CRC-8 (x^8 + x^6 + x + 1, MSB first), written apart from the table the
// packet uses.
unsigned char RefCrc(const Bytes& b)
{
    // The mask after the shift keeps the register at 8 bits although it is held in an unsigned.
    // Input 0x01 shifts up to 0x80 in seven steps, and the eighth drops that bit and XORs in 0x43,
    // which is therefore the result.
    unsigned crc = 0;
    for (unsigned char byte : b)
    {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x43) & 0xFF : (crc << 1) & 0xFF;
    }
    return static_cast<unsigned char>(crc);
}

// The counted bytes of the packet, from the address byte on. The check byte is left out because it
// lies at index m_Len, just past them.
Bytes Body(const CPackMes& p)
{
    return Bytes(p.m_Buf, p.m_Buf + p.m_Len);
}

// The check byte follows the counted bytes, so its place moves whenever m_Len changes. At m_Len 63
// it is at index 63, the last byte of the 64-byte buffer.
unsigned char Check(const CPackMes& p)
{
    return p.m_Buf[p.m_Len];
}

// A message of n characters (5..58) from 3:4 to 1:2 whose payload counts up.
CMes MesOf(int n, unsigned char first = 0)
{
    // Five characters are one fewer than the six that the constructor below needs before any
    // payload, so n - 6 would be negative. This shortest message is therefore given as raw bytes.
    if (n == 5)
    {
        // An address takes two 6-bit characters made from 12 bits: 3:4 is 0x034, which splits into
        // 0 and 52, and 1:2 is 0x012, which splits into 0 and 18.
        const unsigned char c[5] = {0, 52, 0, 18, 0};
        return CMes(5, c);
    }
    std::vector<unsigned char> p(static_cast<size_t>(n - 6));
    // Masking with 63 keeps the payload within 6-bit characters, so a count that starts high wraps
    // to 0. For n = 6 the payload is empty and first has no effect.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>((first + i) & 63);
    return CMes(1, 2, 3, 4, CMes::mesNVRAMAsk, p.data(), n - 6);
}

// Rewinds the packet and reads until GetMes refuses, so the result holds the messages in front of
// the end or of the first bad length byte. The packet is not const because reading moves its
// position.
std::vector<Bytes> Messages(CPackMes& p)
{
    std::vector<Bytes> out;
    p.BegGet();
    CMes m;
    while (p.GetMes(m))
        out.emplace_back(m.m_Mes, m.m_Mes + m.m_Len);
    return out;
}

}  // namespace

TEST(BusPackMes, CheckByte)
{
    const unsigned char one = 0x01, two = 0x02;
    // With 0x01 the result is the polynomial itself, and 0x02 gives the same value one place
    // higher, 0x86. These fixed values do not depend on RefCrc, so a mistake shared by both
    // calculations would still show.
    EXPECT_EQ(CPackMes::CalcCrc(&one, 1), 0x43);
    EXPECT_EQ(CPackMes::CalcCrc(&two, 1), 0x86);
    EXPECT_EQ(CPackMes::CalcCrc(reinterpret_cast<const unsigned char*>("abc"), 3), 0x78);
    EXPECT_EQ(CPackMes::CalcCrc(&one, 0), 0);
    Bytes all;
    for (int i = 0; i < 63; ++i)
        all.push_back(static_cast<unsigned char>(i * 37));
    EXPECT_EQ(CPackMes::CalcCrc(all.data(), 63), RefCrc(all));

    // Only the low 7 bits are stored.
    CPackMes p(1, &two, 255);
    // The full CRC of 0x02 is 0x86, and without its top bit it is 0x06. Comparisons with RefCrc
    // below need the same 0x7F mask.
    EXPECT_EQ(Check(p), 0x06);
}

TEST(BusPackMes, BuildByteExact)
{
    // With two numbers in front, the arguments are sender, destination and priority. The address
    // byte holds the sender in its upper half and the destination in its lower half, so 2 and 5
    // give 0x25.
    CPackMes p(2, 5, 7);
    EXPECT_EQ(Body(p), (Bytes{0x25}));
    EXPECT_EQ(p.m_Prior, 7);
    EXPECT_TRUE(p.SetIdent(9));
    EXPECT_TRUE(p.AddMes(CMes(1, 2, 3, 4, CMes::mesStatePoll, 0)));
    EXPECT_TRUE(p.AddRepl(3));
    // The ident is 0x80 | 9, and the reply is 0x40 | 3 at the end. The 8 is the length byte, which
    // counts itself and the seven message characters after it.
    Bytes want = {0x25, 0x89, 8, 0, 52, 0, 18, 0, 56, 0, 0x43};
    EXPECT_EQ(Body(p), want);
    EXPECT_EQ(Check(p), RefCrc(want) & 0x7F);
    // A byte prints as a space, two hex digits and another space, which makes the double gaps and
    // the trailing space. The check byte is not part of the text.
    EXPECT_EQ(p.Str(L"P"), L"P 25  89  08  00  34  00  12  00  38  00  43 ");

    EXPECT_EQ(p.GetOrig(), 2);
    EXPECT_EQ(p.GetDest(), 5);
    p.SetOrig(0xA);
    p.SetDest(0x3);
    EXPECT_EQ(p.m_Buf[0], 0xA3);

    CPackMes def;
    EXPECT_EQ(def.m_Len, 1);
    EXPECT_EQ(def.m_Prior, 255);
    EXPECT_EQ(Check(def), 0);
}

TEST(BusPackMes, IdentByte)
{
    CPackMes p(1, 2, 255);
    EXPECT_TRUE(p.SetIdent(5));
    EXPECT_EQ(Body(p), (Bytes{0x12, 0x85}));
    // A second SetIdent overwrites the ident byte instead of inserting another, so the length
    // stays 2.
    EXPECT_TRUE(p.SetIdent(6));
    EXPECT_EQ(Body(p), (Bytes{0x12, 0x86}));
    EXPECT_EQ(p.m_Ident, 6);
    EXPECT_EQ(Check(p), RefCrc({0x12, 0x86}) & 0x7F);

    // Inserted in front of messages already there.
    CPackMes q(1, 2, 255);
    q.AddMes(MesOf(6));
    // The ident keeps six bits: 127 & 63 is 63, stored as 0x80 | 63 = 0xBF. The length becomes 9
    // from the address, the ident, the length byte and six characters.
    q.SetIdent(63 + 64);
    EXPECT_EQ(q.m_Buf[1], 0xBF);
    EXPECT_EQ(q.m_Len, 9);
    EXPECT_EQ(Messages(q).size(), 1u);
    q.DelIdent();
    EXPECT_EQ(q.m_Len, 8);
    EXPECT_FALSE(q.m_IsIdent);
    // Taking the ident out moves the messages down and shortens the packet, so the check byte has
    // to be worked out again and stored at its new place.
    EXPECT_EQ(Check(q), RefCrc(Body(q)) & 0x7F);
    EXPECT_EQ(Messages(q).size(), 1u);

    CPackMes empty(0, nullptr, 255);
    // With no address byte there is nothing for the ident to follow, so the packet is refused and
    // stays empty.
    EXPECT_FALSE(empty.SetIdent(1));
    EXPECT_EQ(empty.m_Len, 0);
}

// A received packet may already hold 63 bytes: neither form of adding an ident may
// move the check byte past the buffer.
TEST(BusPackMes, IdentRefusedWhenFull)
{
    Bytes full(63, 0);
    full[0] = 0x12;
    // The zero at index 1 means no ident is present, and the zero at the end means no reply byte
    // is stripped on receipt. The length therefore stays at 63, as this case needs.
    CPackMes p(63, full.data(), 255);
    ASSERT_EQ(p.m_Len, 63);
    unsigned char check = Check(p);
    EXPECT_FALSE(p.SetIdent(5));
    EXPECT_FALSE(p.AddIdent(5));
    EXPECT_EQ(p.m_Len, 63);
    EXPECT_EQ(Check(p), check);
    EXPECT_FALSE(p.m_IsIdent);

    // One short of full: both still fit.
    CPackMes q(62, full.data(), 255);
    EXPECT_TRUE(q.SetIdent(5));
    EXPECT_EQ(q.m_Len, 63);
    EXPECT_EQ(Check(q), RefCrc(Body(q)) & 0x7F);
    CPackMes r(62, full.data(), 255);
    // AddIdent puts the byte at the end, here index 62, while SetIdent puts it right after the
    // address byte.
    EXPECT_TRUE(r.AddIdent(7));
    EXPECT_EQ(r.m_Len, 63);
    EXPECT_EQ(r.m_Buf[62], 0x87);

    // An ident byte already present is replaced even in a full packet.
    full[1] = 0x81;
    CPackMes s(63, full.data(), 255);
    EXPECT_TRUE(s.SetIdent(2));
    EXPECT_EQ(s.m_Buf[1], 0x82);
    EXPECT_EQ(s.m_Len, 63);
}

TEST(BusPackMes, ReplyBytes)
{
    CPackMes p(1, 2, 255);
    EXPECT_TRUE(p.AddRepl(5));
    EXPECT_TRUE(p.AddRepl(7));
    // A reply byte already at the end is replaced by the next one, so 0x45 becomes 0x47 and the
    // packet does not grow.
    EXPECT_EQ(Body(p), (Bytes{0x12, 0x47}));

    // A length-1 packet's address byte never counts as a reply byte.
    CPackMes q(4, 2, 255);  // address 0x42 looks like a reply byte
    EXPECT_TRUE(q.AddRepl(1));
    EXPECT_EQ(Body(q), (Bytes{0x42, 0x41}));

    Bytes b(62, 6);
    b[0] = 0x12;
    CPackMes full(62, b.data(), 255);
    // The last byte is 6, not a reply byte, so a new one would have to be appended, and that is
    // refused at 62 bytes. From 61 bytes it is accepted, and once it is there it can be replaced
    // at 62.
    EXPECT_FALSE(full.AddRepl(1));
    EXPECT_EQ(full.m_Len, 62);
    b[61] = 0x50;
    CPackMes withRepl(62, b.data(), 255);  // the reply byte is taken out on receipt
    EXPECT_EQ(withRepl.m_Len, 61);
    EXPECT_TRUE(withRepl.AddRepl(1));
    EXPECT_EQ(withRepl.m_Len, 62);
    EXPECT_TRUE(withRepl.AddRepl(2));
    EXPECT_EQ(withRepl.m_Buf[61], 0x42);
}

TEST(BusPackMes, ReceivedPacket)
{
    const CMes m = MesOf(6, 1);
    Bytes b(11, 0);
    b[0] = 0x21;
    b[1] = 0x83;
    b[2] = 7;
    for (int i = 0; i < 6; ++i)
        b[3 + static_cast<size_t>(i)] = m.m_Mes[i];
    // Two reply bytes end the packet. Receipt moves both into m_Repl in their order on the wire
    // and cuts the length from 11 to 9.
    b[9] = 0x45;
    b[10] = 0x47;
    CPackMes p(static_cast<int>(b.size()), b.data(), 3);
    EXPECT_TRUE(p.m_IsIdent);
    EXPECT_EQ(p.m_Ident, 3);
    EXPECT_EQ(p.m_NumRepl, 2);
    EXPECT_EQ(p.m_Repl[0], 5);
    EXPECT_EQ(p.m_Repl[1], 7);
    EXPECT_EQ(p.m_Len, 9);
    EXPECT_EQ(Body(p), Bytes(b.begin(), b.begin() + 9));
    // The check byte is that of the bytes as received.
    EXPECT_EQ(Check(p), RefCrc(b) & 0x7F);
    EXPECT_TRUE(p.IsValid());

    CMes got;
    // GetMes passes the packet's stamp and priority on to the message it hands out. Once nothing
    // is left it returns false and empties the message, so the old one does not linger.
    p.m_Stamp = 1234;
    EXPECT_TRUE(p.GetMes(got));
    EXPECT_EQ(Bytes(got.m_Mes, got.m_Mes + got.m_Len), Bytes(m.m_Mes, m.m_Mes + 6));
    EXPECT_EQ(got.m_Prior, 3);
    EXPECT_EQ(got.m_Time, 1234u);
    EXPECT_EQ(got.m_Typ, 42);
    EXPECT_FALSE(p.GetMes(got));
    EXPECT_EQ(got.m_Len, 0);

    // More than 63 bytes are cut to 63.
    Bytes big(100, 6);
    big[0] = 0x12;
    CPackMes cut(100, big.data(), 255);
    EXPECT_EQ(cut.m_Len, 63);
    CPackMes neg(-5, big.data(), 255);
    EXPECT_EQ(neg.m_Len, 0);
    EXPECT_EQ(neg.GetOrig(), 0);
}

TEST(BusPackMes, AddMesLimits)
{
    Bytes five = {0x12, 0, 0, 0, 0};
    CPackMes p5(5, five.data(), 255);
    // A message of 54 characters needs 55 bytes with its length byte. From 5 bytes the packet
    // reaches 60 and accepts it, while from 6 it would reach 61 and refuses.
    EXPECT_TRUE(p5.AddMes(MesOf(54)));
    EXPECT_EQ(p5.m_Len, 60);
    Bytes six = {0x12, 0, 0, 0, 0, 0};
    CPackMes p6(6, six.data(), 255);
    EXPECT_FALSE(p6.AddMes(MesOf(54)));
    EXPECT_EQ(p6.m_Len, 6);

    // An empty message (a refused builder's) is not added: its length byte would
    // end the reading of the packet.
    CPackMes p(1, 2, 255);
    EXPECT_FALSE(p.AddMes(CMes()));
    EXPECT_EQ(p.m_Len, 1);
    EXPECT_TRUE(p.AddMes(MesOf(5)));
    EXPECT_EQ(p.m_Buf[1], 6);
}

TEST(BusPackMes, ReadingStopsAtABadLengthByte)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // The number of messages read before the stop. It can be above zero in an invalid packet:
        // in "good then bad" the first message is delivered, then length byte 9 promises eight
        // characters where one is left.
        size_t messages;
        bool valid;
    } cases[] = {
        {"length byte 5", {0x12, 5, 0, 0, 0, 0}, 0, false},
        {"length byte 60", {0x12, 60, 0, 0, 0, 0}, 0, false},
        {"runs past the end", {0x12, 7, 0, 0, 0, 0, 0}, 0, false},
        {"two messages", {0x12, 6, 0, 0, 0, 0, 0, 6, 1, 1, 1, 1, 1}, 2, true},
        {"good then bad", {0x12, 6, 0, 0, 0, 0, 0, 9, 1}, 1, false},
        {"address only", {0x12}, 0, true},
        {"ident only", {0x12, 0x80}, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPackMes p(static_cast<int>(c.bytes.size()), c.bytes.data(), 255);
        // IsValid is asked with the packet rewound, and Messages rewinds it again for its own
        // pass.
        p.BegGet();
        EXPECT_EQ(p.IsValid(), c.valid);
        EXPECT_EQ(Messages(p).size(), c.messages);
    }
    CPackMes p;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_TRUE(p.IsNoMes());
}

TEST(BusPackMes, PlaceholderAddressOfTheConsole)
{
    CPackMes p(15, 3, 255);
    const unsigned char addr[] = {0, 0, 63, 63};
    CMes serv(1, 2, 255, 15, CMes::serv2, addr + 2, 2);  // characters 7-8: 255:15
    CMes other(1, 2, 255, 15, CMes::serv1, addr + 2, 2);
    CMes foreign(1, 2, 9, 9, CMes::serv2, addr + 2, 2);
    ASSERT_TRUE(p.AddMes(serv));
    ASSERT_TRUE(p.AddMes(other));
    ASSERT_TRUE(p.AddMes(foreign));
    // The packet's sender nibble changes from 15 to 7, so 0xF3 becomes 0x73. In messages sent from
    // 255:15 the sender becomes 201:7, which is 0xC97 and splits into characters 50 and 23.
    p.SetOrigMes(201, 7);
    EXPECT_EQ(p.m_Buf[0], 0x73);
    std::vector<Bytes> m = Messages(p);
    ASSERT_EQ(m.size(), 3u);
    // For serv2 the placeholder in characters 7-8 is replaced too. The serv1 message keeps its 63,
    // 63 there, and the message from 9:9 is left alone entirely.
    EXPECT_EQ(m[0], (Bytes{50, 23, 0, 18, 0, 46, 2, 50, 23}));
    EXPECT_EQ(m[1], (Bytes{50, 23, 0, 18, 0, 46, 1, 63, 63}));
    EXPECT_EQ(m[2], (Bytes{2, 25, 0, 18, 0, 46, 2, 63, 63}));
}

TEST(BusPackMes, LinkMovesWhatFits)
{
    // 40 bytes of messages together: all move.
    CPackMes a(1, 2, 255);
    a.AddMes(MesOf(19, 1));
    CPackMes b(1, 2, 255);
    b.SetIdent(4);
    b.AddMes(MesOf(9, 2));
    b.AddMes(MesOf(9, 3));
    EXPECT_TRUE(a.Link(b));
    EXPECT_EQ(Messages(a).size(), 3u);
    // One address byte plus the messages with their length bytes. The ident of b is not carried
    // over: it stays with b, which is left with its address and ident.
    EXPECT_EQ(a.m_Len, 1 + 20 + 10 + 10);
    EXPECT_FALSE(a.m_IsIdent);
    EXPECT_EQ(Body(b), (Bytes{0x12, 0x84}));
    EXPECT_EQ(Check(a), RefCrc(Body(a)) & 0x7F);
    EXPECT_EQ(Check(b), RefCrc(Body(b)) & 0x7F);

    // 70 bytes: what fits moves, the rest stays in order, idents go back.
    CPackMes c(1, 2, 255);
    c.SetIdent(1);
    c.AddMes(MesOf(29, 10));
    CPackMes d(1, 2, 255);
    d.SetIdent(2);
    d.AddMes(MesOf(14, 20));
    d.AddMes(MesOf(19, 30));
    d.AddMes(MesOf(5, 40));
    // The 15 bytes of the first message bring c from 32 to 47. The next needs 20 more, past the
    // limit of 60 seen in AddMesLimits, so moving stops there.
    EXPECT_TRUE(c.Link(d));
    EXPECT_EQ(d.m_Pos, 0);
    std::vector<Bytes> inC = Messages(c);
    std::vector<Bytes> inD = Messages(d);
    ASSERT_EQ(inC.size(), 2u);
    ASSERT_EQ(inD.size(), 2u);
    EXPECT_EQ(inC[1].size(), 14u);
    EXPECT_EQ(inD[0].size(), 19u);
    EXPECT_EQ(inD[1].size(), 5u);  // would fit c, but order is kept
    EXPECT_TRUE(c.m_IsIdent);
    EXPECT_EQ(c.m_Buf[1], 0x81);
    EXPECT_EQ(d.m_Buf[1], 0x82);
    EXPECT_EQ(d.m_Prior, 255);
    EXPECT_EQ(Check(d), RefCrc(Body(d)) & 0x7F);

    // Nothing fits: nothing moves.
    CPackMes e(1, 2, 255);
    e.AddMes(MesOf(50));
    CPackMes f(1, 2, 255);
    f.AddMes(MesOf(20));
    Bytes before = Body(f);
    // The receiver holds 52 bytes and the first message needs 21, so Link returns false and leaves
    // the source as it was.
    EXPECT_FALSE(e.Link(f));
    EXPECT_EQ(Body(f), before);
}

TEST(BusPackMes, CopyAndClear)
{
    CPackMes p(1, 2, 9);
    p.SetIdent(3);
    p.AddMes(MesOf(8));
    p.m_Stamp = 5;
    p.BegGet();
    CPackMes q;
    q = p;
    EXPECT_EQ(Body(q), Body(p));
    // The copy begins with its read position at 0, although BegGet was called on the source.
    EXPECT_EQ(q.m_Pos, 0);
    EXPECT_EQ(q.m_Prior, 9);
    EXPECT_EQ(q.m_Stamp, 5u);
    // Clear keeps the address byte and drops the rest, with the priority back at 255 and the stamp
    // at 0.
    q.Clear();
    EXPECT_EQ(Body(q), (Bytes{0x12}));
    EXPECT_EQ(q.m_Prior, 255);
    EXPECT_EQ(q.m_Stamp, 0u);
    q.SetAddr(3, 4);
    EXPECT_EQ(Body(q), (Bytes{0x34}));

    CPackMes r(1, 2, 255);
    r.AddRepl(9);
    r.AddRepl(10);
    // The second AddRepl had replaced the first, so UnPack finds one reply byte, moves its value
    // 10 into m_Repl and leaves the address byte.
    r.UnPack();
    EXPECT_EQ(r.m_NumRepl, 1);
    EXPECT_EQ(r.m_Repl[0], 10);
    EXPECT_EQ(r.m_Len, 1);
}
