// The lift status file (golden bytes, restore with one suspend message) and the server's
// status documents, attribute by attribute, with hex values of any length.
#include "test_model_support.h"

#include "support/ZandorTestSupport.h"

using namespace modeltest;

namespace {

class ModelStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTables();
        root = Load(zandortest::ReadFile(FixturePath("struct.xml")));
        team = root->m_team;
        l1 = root->FindLift(1001);
        l2 = root->FindLift(1002);
        l3 = root->FindLift(1003);
        host.warn = &warn;
    }
    void TearDown() override
    {
        host.warn = nullptr;
        root.reset();
        CCloud::s_Main = nullptr;
        zandortest::ResetStringTables();
    }
    std::string Doc(const std::string& lifts) { return "<Status>" + lifts + "</Status>"; }

    zandortest::TempHome home;
    RecordingHost host;
    CLiftWarn warn;
    std::unique_ptr<CCloud> root;
    CTeam* team = nullptr;
    CLift* l1 = nullptr;
    CLift* l2 = nullptr;
    CLift* l3 = nullptr;
};

TEST(ModelHex, PairsOddDigitsAndTheDestinationBound)
{
    struct Case
    {
        const wchar_t* text;
        int capacity;
        std::string bytes;
    } cases[] = {
        {L"0504", 10, "0504"},
        {L"0e0100", 10, "0E0100"},
        {L"ABC", 10, "AB0C"},    // an odd last digit is a byte of its own
        {L"G5x1", 10, "0000"},   // a pair that does not begin with a hex digit gives 0
        {L"5G", 10, "05"},       // a second character that is no digit ends the pair
        {L"", 10, ""},
        {L"0102030405060708090A0B0C", 10, "0102030405060708090A"},
        {L"FF", 0, ""},
    };
    for (const Case& c : cases)
    {
        unsigned char out[16];
        std::memset(out, 0xEE, sizeof out);
        int n = CTeam::ConvertStrToByte(c.text, out, c.capacity);
        EXPECT_EQ(Hex(out, n), c.bytes) << Utf8(c.text);
        for (int i = std::max(n, c.capacity); i < 16; ++i)
            EXPECT_EQ(out[i], 0xEE) << "written past the destination at " << i;
    }
    // A server value far longer than any field decodes without harm.
    DBString huge(std::wstring(20000, L'A'));
    unsigned char small[10];
    EXPECT_EQ(CTeam::ConvertStrToByte(huge, small, 10), 10);
}

TEST_F(ModelStatus, StatusFileIsGoldenAndPrivate)
{
    // Nothing marked: nothing written.
    EXPECT_TRUE(team->SaveLiftsStatus());
    EXPECT_FALSE(zandortest::FileExists(team->NameFileStatus()));

    l1->m_sostIcon = CLift::sostDeferred;
    l2->m_onlyCall = true;
    l2->m_isSelected = true;
    EXPECT_TRUE(team->SaveLiftsStatus());
    std::string path = team->NameFileStatus();
    EXPECT_EQ(zandortest::ReadFile(path), zandortest::ReadFile(FixturePath("status.golden.xml")));
    EXPECT_EQ(zandortest::FileMode(path), 0600);
    EXPECT_EQ(zandortest::FileMode(home.Path() + "/TAVR/etc/Zandor"), 0700);

    // Clearing every mark leaves the file as it was.
    l1->m_sostIcon = 0;
    l2->m_onlyCall = l2->m_isSelected = false;
    EXPECT_TRUE(team->SaveLiftsStatus());
    EXPECT_EQ(zandortest::ReadFile(path), zandortest::ReadFile(FixturePath("status.golden.xml")));
}

TEST_F(ModelStatus, RestoringMarksSendsOneSuspendPerDeferredLift)
{
    zandortest::WriteFile(team->NameFileStatus(), "<PULT><LIFT IdDB=\"1001\" IsOtl=\"1\"/>"
                                                  "<LIFT IdDB=\"1002\" OnlyCall=\"1\" IsSelected=\"1\"/>"
                                                  "<LIFT IdDB=\"4242\" IsOtl=\"1\"/><Other/></PULT>");
    l1->m_numIcon = 3;
    warn.Insert(l1);
    host.calls.clear();
    team->LoadLiftsStatus();
    ASSERT_EQ(host.sent.size(), 1u);
    int lift = 0;
    ASSERT_TRUE(host.sent[0].Parse_Suspend(lift));
    EXPECT_EQ(lift, 1001);
    EXPECT_EQ(l1->m_sostIcon, CLift::sostDeferred);
    EXPECT_FALSE(warn.IsExist(l1));
    EXPECT_TRUE(l2->m_onlyCall);
    EXPECT_TRUE(l2->m_isSelected);
    EXPECT_EQ(host.log, std::vector<std::string>{"Not find lift IdDB=4242"});
}

TEST_F(ModelStatus, UnreadableStatusFileChangesNothing)
{
    team->LoadLiftsStatus();  // no file
    zandortest::WriteFile(team->NameFileStatus(), "<PULT><LIFT");
    team->LoadLiftsStatus();
    EXPECT_TRUE(host.sent.empty());
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[1].rfind("E:", 0), 0u);
    EXPECT_NE(host.log[1].find(team->NameFileStatus()), std::string::npos);
}

TEST_F(ModelStatus, StatusDocumentAttributes)
{
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1001\" Sost=\"0102030405060708090A\" Pic=\"0504\" Typ=\"0C01001702\""
                               " Srv=\"24\" Key=\"A0A1A2A3A4A5A6A7A8A9AAABACADAEAF\"/>"));
    EXPECT_EQ(l1->m_Sost.m_Len, 8);
    EXPECT_TRUE(l1->IsKnovSost());
    EXPECT_EQ(l1->m_numIcon, 5);
    EXPECT_EQ(l1->m_iconGood, 4);
    EXPECT_EQ(l1->m_sostIcon, CLift::sostRed);
    EXPECT_EQ(l1->m_Typ, 12);
    EXPECT_EQ(l1->m_versLB, 0x0217);
    EXPECT_TRUE(l1->m_suppSrv.tstBit(0));
    EXPECT_TRUE(l1->m_suppSrv.tstBit(3));
    EXPECT_TRUE(l1->m_suppSrv.tstBit(5)) << "units of the extended line support 5 and 8";
    EXPECT_TRUE(l1->m_suppSrv.tstBit(8));
    EXPECT_EQ(Utf8(l1->m_key.GetString()), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    EXPECT_TRUE(warn.IsExist(l1)) << "icon 5 with new faults shown";
    EXPECT_EQ(host.bookmarks, 0) << "the redraw event that follows the document draws";

    // Single-byte picture, four-byte type: no change to icon or version.
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1002\" Pic=\"05\" Typ=\"06010000\"/>"));
    EXPECT_EQ(l2->m_numIcon, 0);
    EXPECT_EQ(l2->m_Typ, 6);
    EXPECT_EQ(l2->m_versLB, 0);
    EXPECT_FALSE(warn.IsExist(l2));

    // Device type 14 gets every option whatever byte 2 says.
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1002\" Typ=\"0E0100\"/>"));
    EXPECT_EQ(l2->m_OptField, 3);
    EXPECT_EQ(l2->m_Opt[1], 1);
    EXPECT_EQ(l2->m_Opt[2], 1);
    EXPECT_EQ(l2->m_Opt[3], 1);
    EXPECT_TRUE(l2->m_suppReq);
    EXPECT_EQ(l2->m_suppSrv.m_Data[1], 0x12);

    // Option bits of another unit, and service request capability from bit 5.
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1002\" Typ=\"062A36\"/>"));
    EXPECT_EQ(l2->m_OptField, 2);
    EXPECT_EQ(l2->m_Opt[1], 1);
    EXPECT_EQ(l2->m_Opt[2], 0);
    EXPECT_EQ(l2->m_Opt[3], 1);
    EXPECT_TRUE(l2->m_suppReq);
    EXPECT_FALSE(l2->IsSuppREQ()) << "a unit of type 6 takes no service requests";
}

// The document carries no time: it is ordered by when it was asked for and what had come
// by then, against the state event each lift shows.
TEST_F(ModelStatus, StatusDocumentGoesByTheServersOrder)
{
    constexpr std::time_t T = 1'800'000'000;
    const std::string doc = Doc("<Lift ID=\"1001\" Sost=\"0102\" Pic=\"0001\"/><Lift ID=\"1002\" Pic=\"0001\"/>");
    // Asked for at T..T+2 after the keys up to 20.
    const CLiftOrder order = CLiftOrder::Status(0, 20, T, T + 2, -1);
    l1->m_numIcon = l2->m_numIcon = 1;
    l1->m_Order = CLiftOrder::Event(0, 30, T + 5, 1);  // a call raised after it came
    l2->m_Order = CLiftOrder::Event(0, 19, T - 1, 1);  // a call it has seen
    EXPECT_EQ(team->XMLLoadStatusStr(doc, &order), 0);
    EXPECT_EQ(l1->m_numIcon, 1) << "the document undid a newer call";
    EXPECT_EQ(l1->m_Sost.m_Len, 0);
    EXPECT_EQ(l2->m_numIcon, 0);
    EXPECT_EQ(l2->m_Order.m_Source, CLiftOrder::srcStatus);
    EXPECT_EQ(l2->m_Order.m_Icon, 0);

    // A call taken while the document came: which is newer only the next document tells.
    l1->m_Order = CLiftOrder::Event(0, 25, T + 1, 1);
    EXPECT_EQ(team->XMLLoadStatusStr(doc, &order), 1);
    EXPECT_EQ(l1->m_numIcon, 1);
    const CLiftOrder next = CLiftOrder::Status(0, 25, T + 3, T + 4, -1);
    EXPECT_EQ(team->XMLLoadStatusStr(doc, &next), 0);
    EXPECT_EQ(l1->m_numIcon, 0);
    // Without an order to compare it is taken as it is.
    l1->m_numIcon = 1;
    team->XMLLoadStatusStr(doc);
    EXPECT_EQ(l1->m_numIcon, 0);
}

TEST_F(ModelStatus, OddAndHostileValues)
{
    // An odd-length state: the last digit is a byte of its own, so six bytes load.
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1001\" Sost=\"01020304050\"/>"));
    EXPECT_EQ(l1->m_Sost.m_Len, 4);
    // Values much longer than any field are decoded without overrun and refused.
    std::string longHex(40000, 'F');
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1001\" Sost=\"" + longHex + "\" Srv=\"" + longHex + "\" Pic=\"" +
                               longHex + "\" Typ=\"" + longHex + "\"/>"));
    EXPECT_EQ(l1->m_Sost.m_Len, 0);
    EXPECT_EQ(l1->m_suppSrv.m_Len, 0);
    EXPECT_EQ(l1->m_numIcon, 255);
}

TEST_F(ModelStatus, UncontrolledUnknownAndUnparsable)
{
    CKeySys before = l3->m_key;
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1003\" Pic=\"0504\" Key=\"A0A1A2A3A4A5A6A7A8A9AAABACADAEAF\"/>"
                               "<Lift ID=\"5\"/><Other ID=\"1001\" Pic=\"0504\"/>"));
    EXPECT_EQ(l3->m_numIcon, 0);
    EXPECT_TRUE(l3->m_key == before);
    EXPECT_EQ(l1->m_numIcon, 0);
    EXPECT_EQ(host.log, std::vector<std::string>{"Not find lift IdDB=5"});

    host.log.clear();
    team->XMLLoadStatusStr("<Status><Lift ID=\"1001\" Key=\"0011\"");
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0].rfind("E:", 0), 0u);
    EXPECT_EQ(host.log[1], "CMesDisp::ttdGetStatus: 34 bytes") << "the keys in the text stay out of the log";

    // The document is read as a stream, yet applied only when it reads whole; only the
    // entries directly under a "Status" root count.
    struct Case
    {
        const char* name;
        std::string text;
        int icon;     // the first lift's icon afterwards
        size_t log;   // lines written
    };
    const Case cases[] = {
        {"an entry before a cut", "<Status><Lift ID=\"1001\" Pic=\"0504\"/><Lift ID=\"1002\"", 0, 2},
        {"a foreign root", "<Other><Lift ID=\"1001\" Pic=\"0504\"/></Other>", 0, 0},
        {"an entry one level down", "<Status><Group><Lift ID=\"1001\" Pic=\"0504\"/></Group></Status>", 0, 0},
        {"comments, blanks and a child inside", "<?xml version=\"1.0\"?>\n<!-- s -->\n<Status>\n  <!-- a -->\n"
                                                "  <Lift ID=\"1001\" Pic=\"0604\"><Extra/></Lift>\n</Status>\n", 6, 0},
    };
    for (const Case& c : cases)
    {
        l1->m_numIcon = 0;
        host.log.clear();
        team->XMLLoadStatusStr(c.text);
        EXPECT_EQ(l1->m_numIcon, c.icon) << c.name;
        EXPECT_EQ(host.log.size(), c.log) << c.name;
    }

    // No new faults shown: the lift is not listed.
    host.canNewError = false;
    team->XMLLoadStatusStr(Doc("<Lift ID=\"1002\" Pic=\"0300\"/>"));
    EXPECT_EQ(l2->m_numIcon, 3);
    EXPECT_FALSE(warn.IsExist(l2));
}

}  // namespace
