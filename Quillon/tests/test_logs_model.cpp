// The report program's logs, its start line and options, and its structure model.
#include "support/QuillonTestSupport.h"

#include "model/QuillonModel.h"

#include "base/ErrorXML.h"
#include "disp/PackDisp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <regex>

using namespace qtest;

TEST(QuillonLogs, PacketLinesShowDirectionPeerAndBytes)
{
    KeysHome home;
    CPackDisp pack;
    CMesDisp mes;
    pack.AddMes(mes);
    in6_addr a{};
    ::inet_pton(AF_INET6, "::ffff:10.1.2.3", &a);
    const std::string sent = QuillonLog::PacketLine(recSent, a, 4996, pack);
    const std::regex sentForm(R"(^> {31}10\.1\.2\.3\|04996 \d\d\.\d\d\.\d{4} \d\d:\d\d\.\d\d ([0-9A-F]{2} )+$)");
    EXPECT_TRUE(std::regex_match(sent, sentForm)) << sent;
    const std::string got = QuillonLog::PacketLine(recReceived, a, 4996, pack);
    EXPECT_EQ(got[0], ' ');
    EXPECT_NE(got.find(".") , std::string::npos);
    EXPECT_TRUE(std::regex_search(got, std::regex(R"(\d\d:\d\d\.\d\d<)"))) << got;

    // SQL travels by type and length only.
    CPackDisp sql;
    CMesDisp ask;
    const unsigned char text[] = "select secret";
    ask.Create_AcceptSQLAsk(0, CMesDisp::askSelect, 1, 13, text);
    sql.AddMes(ask);
    const std::string line = QuillonLog::PacketLine(recSent, a, 4996, sql);
    EXPECT_EQ(line.find("73 65 6C 65 63 74"), std::string::npos) << line;
}

TEST(QuillonLogs, StartLineOptionsAndTheErrorLogsRepeatFilter)
{
    KeysHome home;
    {
        TestCore core;
        const char* argv[] = {"Quillon", "-Lxx", "enu", "-q"};
        core.ReadOptions(4, argv);
        EXPECT_EQ(core.m_SQLDebug, 1);
        EXPECT_TRUE(core.m_PacketLog);
        TestCore r;
        const char* argv2[] = {"Quillon", "-r"};
        r.ReadOptions(2, argv2);
        EXPECT_EQ(r.m_SQLDebug, 0);
        EXPECT_TRUE(r.m_PacketLog);
        core.m_ErrorLog.PutErr(L"twice", 0);
        core.m_ErrorLog.PutErr(L"twice", 0);
        core.m_ErrorLog.PutErr(L"shown twice", 0, false);
        core.m_ErrorLog.PutErr(L"shown twice", 0, false);
        const std::string bad = core.LogText("bad");
        auto lines = [&bad](const std::string& text) {
            const std::regex line("\\d " + text + "\n");
            return std::distance(std::sregex_iterator(bad.begin(), bad.end(), line), std::sregex_iterator());
        };
        EXPECT_EQ(lines("twice"), 1) << bad;
        // Every line of the error log passes the filter, whichever writer it came through.
        EXPECT_EQ(lines("shown twice"), 1) << bad;
    }
    const std::string good = tavrtest::ReadFile(PathLogs() + "good/C0000001.log");
    EXPECT_NE(good.find("Stop\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PathLogs() + "remote")) << "no packet log without -l or -r";
}

TEST(QuillonModel, LabelsAddressesAndTheCurrentControlRoom)
{
    KeysHome home;
    TestCore core;
    core.m_Cloud.XMLLoadDispStructStr(
        "<PULT Name=\"T\" IdDB=\"7\" CRC=\"5\"><DISP Name=\"Quiet\" SpeakGDP=\"0\"/>"
        "<DISP Name=\"Room\" SpeakGDP=\"1\"><STREET Name=\"Lenina\"><HOME Name=\"5\">"
        "<LIFT Name=\"L1\" ID=\"A-1\" Ident=\"77\" IdDB=\"101\"/><LIFT Name=\"L2\" ID=\"A-2\" IDPro=\"9\" IdDB=\"102\"/>"
        "<LIFT Name=\"L3\" ID=\"A-3\" SubNet=\"1\" UM=\"2\" Slot=\"3\" Addr=\"4\" IdDB=\"103\"/>"
        "<LIFT Name=\"L4\" ID=\"A-4\" IdDB=\"104\"/></HOME></STREET></DISP></PULT>");
    Team* team = core.m_Cloud.m_Team;
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->m_IdDB, 7);
    EXPECT_EQ(team->TotalLift(), 4);
    ASSERT_NE(team->m_CurPunct, nullptr);
    EXPECT_EQ(team->m_CurPunct->m_Name, L"Room");
    EXPECT_EQ(team->m_CurPunct->TotalLift(), 4);
    auto* l1 = static_cast<Lift*>(team->FindLift(101));
    auto* l2 = static_cast<Lift*>(team->FindLift(102));
    auto* l3 = static_cast<Lift*>(team->FindLift(103));
    auto* l4 = static_cast<Lift*>(team->FindLift(104));
    ASSERT_TRUE(l1 && l2 && l3 && l4);
    EXPECT_EQ(l1->AdrTree(), L"L1 - A-1 (ID:77)");
    EXPECT_EQ(l2->NetAddr(), L" (Index:9)");
    EXPECT_EQ(l3->NetAddr(), L" (1:2:3:4)");
    EXPECT_EQ(l4->AdrTree(), L"L4 - A-4");
    l1->m_FlagInRpt = 0x100000001ULL;
    team->m_CurPunct->ClearFlagInRpt(0xFFFFFFFFu);
    EXPECT_EQ(l1->m_FlagInRpt, 0x100000000ULL) << "the upper half is never cleared";
    EXPECT_EQ(team->m_CurPunct->FindSlot(9, 9, 9), nullptr);
    EXPECT_EQ(static_cast<DispPunct*>(team->Punct(0))->TotalLift(), 0);
    // A copy keeps the report flags.
    Lift copy(*l1);
    EXPECT_EQ(copy.m_FlagInRpt, l1->m_FlagInRpt);
}

TEST(QuillonModel, AStructureWithoutATeamLoadsNothing)
{
    KeysHome home;
    TestCore core;
    core.m_Cloud.XMLLoadDispStructStr("<?xml version=\"1.0\"?><OTHER/>");
    EXPECT_EQ(core.m_Cloud.m_Team, nullptr);
    EXPECT_THROW(core.m_Cloud.XMLLoadDispStructStr("<PULT"), ErrorXML);
}
