// The IAP wire forms, written from the documented layouts: the 6-bit header and packing of
// the bus form, the byte form of the V7 units, error texts and acknowledgement rules.
#include "bus/IapCodec.h"
#include "bus/Mes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace iap;

TEST(IapCodec, HeaderFieldsTable)
{
    struct Row
    {
        Header h;
        unsigned char c[4];
    };
    const Row rows[] = {
        {{iapParam, false, 0, 0}, {1, 0, 0, 0}},
        {{iapWrite, true, 3, 0x2ABC}, {36, 3 | (2 << 4), 0x3C, 42}},
        {{iapWrite, false, 15, 16383}, {4, 15 | 0x30, 63, 63}},
        {{iapDescr, true, 8, 64}, {2 | 32, 8, 0, 1}},
    };
    for (const Row& r : rows) {
        unsigned char c[4];
        PutHeader(c, r.h);
        EXPECT_EQ(std::vector<unsigned char>(c, c + 4), std::vector<unsigned char>(r.c, r.c + 4));
        const Header back = GetHeader(r.c);
        EXPECT_EQ(back.sub, r.h.sub);
        EXPECT_EQ(back.flag, r.h.flag);
        EXPECT_EQ(back.page, r.h.page);
        EXPECT_EQ(back.frag, r.h.frag);
    }
}

TEST(IapCodec, SixBitPackingLowBitsFirst)
{
    const unsigned char b[3] = {0xFF, 0x00, 0xFF};
    unsigned char c[4];
    ASSERT_EQ(Pack(b, 3, c), 4);
    EXPECT_EQ(std::vector<unsigned char>(c, c + 4), (std::vector<unsigned char>{63, 3, 48, 63}));
    const unsigned char b2[3] = {0x12, 0x34, 0x56};
    ASSERT_EQ(Pack(b2, 3, c), 4);
    // 0x12 -> 010010; 0x12>>6 = 0 | (0x34 & 15) << 2 = 16; 0x34>>4 = 3 | (0x56 & 3) << 4 = 35; 0x56 >> 2 = 21
    EXPECT_EQ(std::vector<unsigned char>(c, c + 4), (std::vector<unsigned char>{0x12, 16, 35, 21}));
    // The bus library's unpacking reads them back the same way.
    unsigned char out[3];
    ASSERT_TRUE(CMes::Conv6To8(4, c, 0, out, 3));
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), std::vector<unsigned char>(b2, b2 + 3));
}

TEST(IapCodec, WriteRequestIs48CharactersWithA33rdZeroByte)
{
    unsigned char data[32];
    for (int i = 0; i < 32; ++i)
        data[i] = static_cast<unsigned char>(0xF0 + (i & 15));
    unsigned char c[64] = {};
    ASSERT_EQ(WriteRequest(c, 2, 5, data, false), 48);
    EXPECT_EQ(c[0], 36);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 5);
    EXPECT_EQ(c[3], 0);
    ASSERT_EQ(WriteRequest(c, 2, 5, data, true), 48);
    EXPECT_EQ(c[0], 4);
    // The last group: bytes 30, 31 and a 0.
    EXPECT_EQ(c[46], (data[31] >> 4) & 63);
    EXPECT_EQ(c[47], 0);
    unsigned char back[33];
    EXPECT_EQ(Unpack(c + 4, 44, back, 33), 33);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 32), std::vector<unsigned char>(data, data + 32));
    EXPECT_EQ(back[32], 0);
}

TEST(IapCodec, ErrorTexts)
{
    const int table[][2] = {{0, 0}, {1, 4158}, {2, 4159}, {9, 4166}, {10, 4188}, {11, 4189}, {12, 4190}, {13, 0}};
    for (const auto& r : table)
        EXPECT_EQ(ErrorTextId(r[0]), r[1]) << r[0];
    unsigned char c[8];
    ASSERT_EQ(Answer(c, 8, iapWrite, true, 3, 0, 1, nullptr, 0), 5);
    const Header h = GetHeader(c);
    EXPECT_TRUE(h.flag);
    EXPECT_EQ(c[4], 1);
}

TEST(IapCodec, AcknowledgementRulesBus)
{
    struct Row
    {
        int sent, answered;
        bool last;
        typAck want;
    };
    const Row rows[] = {
        {5, 6, false, ackDone},   {5, 5, false, ackWait},   {5, 4, false, ackWait},
        {5, 7, false, ackBroken}, {5, 5, true, ackDone},    {5, 6, true, ackBroken},
        {0, 1, false, ackDone},   {0, 0, true, ackDone},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckAck(r.sent, r.answered, r.last), r.want) << r.sent << " " << r.answered << " " << r.last;
}

TEST(IapCodec, AcknowledgementRulesV7)
{
    struct Row
    {
        int sent, answered, count;
        typAck want;
    };
    const Row rows[] = {
        {0, 31, 31, ackDone},    {0, 0, 31, ackWait},     {31, 0, 31, ackWait},  {0, 40, 31, ackBroken},
        // A number within the request names the first fragment the device did not take: the
        // request's rest goes again (a last fragment lost on the way, say).
        {0, 30, 31, ackPartial}, {0, 1, 31, ackPartial},
        // The last request is checked like the others: only the fragment after it completes
        // the page; the last fragment's own number means the unit still waits for it.
        {31, 33, 2, ackDone},    {31, 32, 2, ackPartial}, {31, 40, 2, ackBroken}, {31, 31, 2, ackWait},
        {0, 1, 1, ackDone},      {0, 0, 1, ackWait},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckAckV7(r.sent, r.answered, r.count), r.want) << r.sent << " " << r.answered << " " << r.count;
}

TEST(IapCodec, V7RequestsAndAnswers)
{
    unsigned char out[1100];
    EXPECT_EQ(RequestV7(out, iapDescr, 3), 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    std::vector<unsigned char> data(992, 0x5A);
    ASSERT_EQ(WriteRequestV7(out, sizeof out, 2, 31, data.data(), 992, false), 996);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0x84, 2, 31, 0}));
    ASSERT_EQ(WriteRequestV7(out, sizeof out, 2, 300, data.data(), 32, true), 36);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0x04, 2, 0x2C, 0x01}));

    AnswerV7 a;
    const unsigned char err[] = {0x84, 2, 0, 0, 1};
    ASSERT_TRUE(DecodeV7(err, 5, a));
    EXPECT_TRUE(a.err);
    EXPECT_EQ(a.sub, iapWrite);
    EXPECT_EQ(a.page, 2);
    EXPECT_EQ(a.errorCode, 1);
    const unsigned char par[] = {0x01, 5, 3, 2, 1, 31};
    ASSERT_TRUE(DecodeV7(par, 6, a));
    EXPECT_FALSE(a.err);
    EXPECT_EQ(a.dataOffset, 1);
    const unsigned char wr[] = {0x04, 2, 62, 0};
    ASSERT_TRUE(DecodeV7(wr, 4, a));
    EXPECT_EQ(a.value, 62);
    EXPECT_EQ(AnswerV7Bytes(out, 16, iapWrite, false, 2, 62, 0, nullptr, 0), 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), std::vector<unsigned char>(wr, wr + 4));
}

TEST(IapCodec, PageDescriptors)
{
    unsigned char d[16] = {0xAA, 0, 0x00, 0x10, 7, 9, 0xFF, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    Descr r = DecodeDescr(d);
    EXPECT_EQ(r.sost, 3);
    EXPECT_FALSE(r.activ);
    EXPECT_EQ(r.length, 4096u);
    EXPECT_EQ(r.name, "ABCDEFGH");
    EXPECT_EQ(r.hard, 7);
    d[1] = 0x55;
    d[3] = 0;
    d[6] = 1;
    d[11] = 0;
    r = DecodeDescr(d);
    EXPECT_TRUE(r.activ);
    EXPECT_EQ(r.length, 65536u);
    EXPECT_EQ(r.name, "ABC");
    d[0] = 0x55;
    EXPECT_EQ(DecodeDescr(d).sost, 2);
    d[0] = 0xBB;
    EXPECT_EQ(DecodeDescr(d).sost, 1);
    d[0] = 0x13;
    EXPECT_TRUE(DecodeDescr(d).unreadable);
}
