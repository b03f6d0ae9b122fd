// The client half of the remote select format, byte for byte: the select request (text and
// column descriptors) and the row records that fill the columns.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBOper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using dbtest::LogApp;

namespace {

// A query whose select text is chosen by the test: "select " + the columns' names + the
// table given.
class RQuery : public SDBOper
{
public:
    explicit RQuery(int columns, const wchar_t* table = L"") : SDBOper(table, nullptr), m_Columns(columns) {}
    SDBField* allField(int i) override
    {
        SDBField* f[] = {&m_Int, &m_Text, &m_Date, &m_Bin};
        return i >= 0 && i < m_Columns ? f[i] : nullptr;
    }
    void unLink() override { ++m_UnLinks; }

    int m_Columns;
    int m_UnLinks = 0;
    SDBInt m_Int{L"", L"I"};
    SDBStringV m_Text{L"", L"S", SQL_VARCHAR, 10};
    SDBDate m_Date{L"", L"D"};
    SDBBinary m_Bin{L"", L"B", SQL_BINARY, 4};
};

std::vector<unsigned char> Bytes(std::initializer_list<int> b)
{
    std::vector<unsigned char> r;
    for (int v : b)
        r.push_back(static_cast<unsigned char>(v));
    return r;
}

}  // namespace

TEST(Remote, RequestHoldsTheTextAndOneDescriptorPerColumn)
{
    LogApp app(true);
    RQuery q(4);
    unsigned char buf[256] = {};
    const int n = q.CreateRemoteSel(buf, sizeof buf);
    // "select I,S,D,B" is 14 characters.
    ASSERT_EQ(n, 2 + 28 + 16);
    EXPECT_EQ(buf[0], 14);
    EXPECT_EQ(buf[1], 0);
    EXPECT_EQ(buf[2], 's');
    EXPECT_EQ(buf[3], 0);
    const auto d = std::vector<unsigned char>(buf + 30, buf + 46);
    // C types and buffer sizes: long 4, char 44 ((10 + 1) * 4), timestamp 16, binary 10.
    EXPECT_EQ(d, Bytes({4, 0, 4, 0, 1, 0, 44, 0, 93, 0, 16, 0, 0xFE, 0xFF, 10, 0}));
}

TEST(Remote, TextIsCountedInUtf16UnitsWithRealPairs)
{
    LogApp app(true);
    class Q : public RQuery
    {
    public:
        Q() : RQuery(0, L"") {}
        void filtr() override { *this << L" \U0001F600"; }
    } q;
    unsigned char buf[64] = {};
    const int n = q.CreateRemoteSQL(buf, sizeof buf);
    // "select  😀": 9 characters, 10 units.
    ASSERT_EQ(n, 2 + 20);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(buf[2 + 16], 0x3D);
    EXPECT_EQ(buf[2 + 17], 0xD8);
    EXPECT_EQ(buf[2 + 18], 0x00);
    EXPECT_EQ(buf[2 + 19], 0xDE);
}

TEST(Remote, RequestsThatDoNotFitAreNotWritten)
{
    LogApp app(true);
    RQuery none(0, L"T");  // "select  from T" is 14 characters: 30 bytes
    unsigned char buf[64];
    EXPECT_EQ(none.CreateRemoteSel(buf, 30), 30);
    EXPECT_EQ(none.CreateRemoteSel(buf, 29), 0);
    RQuery three(3);  // "select I,S,D": 12 characters, 26 bytes, then 12 of descriptors
    EXPECT_EQ(three.CreateRemoteSel(buf, 38), 38);
    EXPECT_EQ(three.CreateRemoteSel(buf, 37), 0);
    EXPECT_EQ(three.CreateRemotePar(buf, 26, 37), 0);
    // A text that cannot be sent is refused.
    class Bad : public RQuery
    {
    public:
        Bad() : RQuery(1) {}
        void filtr() override
        {
            DBString t(L" where x=");
            t.push_back(static_cast<wchar_t>(0xD800));
            *this << t;
        }
    } bad;
    EXPECT_EQ(bad.CreateRemoteSel(buf, sizeof buf), 0);
}

TEST(Remote, RowRecordFillsTheColumns)
{
    LogApp app(true);
    RQuery q(4);
    const std::vector<unsigned char> rec = Bytes({
        4,    0,    0x2A, 0x00, 0x00, 0x00,                            // I = 42
        6,    0,    'H',  0,    0x3D, 0xD8, 0x00, 0xDE,                // S = "H😀"
        16,   0,    0xE8, 0x07, 3, 0, 5, 0, 14, 0, 7, 0, 9, 0, 0, 0, 0, 0,  // D = 2024-03-05 14:07:09
        2,    0,    0x0A, 0x1B,                                        // B = 0A 1B
    });
    ASSERT_TRUE(q.AcceptRemoteSel(rec.data(), static_cast<int>(rec.size())));
    EXPECT_EQ(static_cast<int>(q.m_Int), 42);
    EXPECT_EQ(static_cast<DBString>(q.m_Text), DBString(L"H\U0001F600"));
    EXPECT_EQ(static_cast<DBTime>(q.m_Date).GetTime(), DBTime(2024, 3, 5, 14, 7, 9).GetTime());
    EXPECT_EQ(q.m_Bin.Count(), 2);
    EXPECT_EQ(q.m_Bin.Buffer()[1], 0x1B);
    EXPECT_EQ(q.m_UnLinks, 1);
}

TEST(Remote, RowRecordEdgeCases)
{
    LogApp app(true);
    RQuery q(4);
    // NULLs (length 0): a date reads as the empty time, a number as 0.
    const auto nulls = Bytes({0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(q.AcceptRemoteSel(nulls.data(), 8));
    EXPECT_EQ(static_cast<int>(q.m_Int), 0);
    EXPECT_TRUE(static_cast<DBTime>(q.m_Date).IsEmpty());
    // One spare byte at the end is ignored.
    const auto spare = Bytes({4, 0, 7, 0, 0, 0, 0x99});
    ASSERT_TRUE(q.AcceptRemoteSel(spare.data(), static_cast<int>(spare.size())));
    EXPECT_EQ(static_cast<int>(q.m_Int), 7);
    // Fewer values than columns: the columns behind keep the previous row's values.
    q.m_Text = L"kept";
    const auto shorter = Bytes({4, 0, 8, 0, 0, 0});
    ASSERT_TRUE(q.AcceptRemoteSel(shorter.data(), 6));
    EXPECT_EQ(static_cast<DBString>(q.m_Text), L"kept");
    // A length running past the end, or more values than columns, is refused.
    const auto overrun = Bytes({4, 0, 8, 0, 0, 0, 9, 0, 'x', 0});
    EXPECT_FALSE(q.AcceptRemoteSel(overrun.data(), static_cast<int>(overrun.size())));
    RQuery one(1);
    const auto extra = Bytes({4, 0, 1, 0, 0, 0, 4, 0, 2, 0, 0, 0});
    EXPECT_FALSE(one.AcceptRemoteSel(extra.data(), static_cast<int>(extra.size())));
    EXPECT_EQ(one.m_UnLinks, 0);
}

TEST(Remote, ServerHalfRefusesBadRequestsBeforeTheDatabase)
{
    LogApp app(true);
    SDBOper server(L"", nullptr);
    EXPECT_FALSE(server.InitRemoteSel(nullptr, 0));
    const auto shortText = Bytes({5, 0, 's', 0});  // announces 5 characters, holds 1
    EXPECT_FALSE(server.InitRemoteSel(shortText.data(), 4));
    EXPECT_TRUE(app.Saw(L"SDBOper::InitRemoteSel - bad arguments"));
    std::vector<unsigned char> del = {15, 0};
    for (char c : std::string("delete from Lift"))
        del.insert(del.end(), {static_cast<unsigned char>(c), 0});
    del[0] = 16;
    EXPECT_FALSE(server.InitRemoteSel(del.data(), static_cast<int>(del.size())));
    EXPECT_TRUE(app.Saw(L"SDBOper::InitRemoteSel - refused: the request is not one select statement"));
    unsigned char out[16];
    EXPECT_EQ(server.GetRemoteSel(out, sizeof out), 0);
}
