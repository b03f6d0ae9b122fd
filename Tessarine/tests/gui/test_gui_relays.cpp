// Tools started from the configurator reach the unit through its two local relays: a V7
// tool over an IP connection and over the serial line, a Disp tool (bus messages) over IP.
// The launchers hand the tools the relays' ports and the key in the environment.
#include "ToolClients.h"
#include "UnitRun.h"

#include "base/Utils.h"
#include "support/LoopbackSocket.h"
#include "support/ManualV7Clock.h"
#include "support/V7Packets.h"
#include "v7/SendV7.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>

using namespace tessgui;

namespace {

class TessRelayRun : public UnitRun
{
protected:
    // Every place of the V7 relay taken: as many tools as it has places, each with one read
    // answered (`node`: the unit as the tools are given it).
    std::vector<std::unique_ptr<ToolV7>> FillV7Relay(int node)
    {
        TessarineApp& app = App();
        std::vector<std::unique_ptr<ToolV7>> tools;
        for (int i = 0; i < CListSendUtilV7::s_MaxLinks; ++i)
        {
            tools.push_back(std::make_unique<ToolV7>(app.m_RelayV7.m_Key, in6addr_loopback,
                                                     app.m_RelayV7.BoundPort(), node));
            tools.back()->AskRead(1536, 16);
            EXPECT_TRUE(WaitFor([&] { return !tools.back()->ReadAnswer(1536).empty(); })) << i << ErrorLog();
        }
        EXPECT_EQ(app.m_RelayV7Links.Placed(), CListSendUtilV7::s_MaxLinks);
        return tools;
    }

    // A tool that leaves (its two close-link packets) gives its place up at once, whatever the
    // relay's clock: the next tool takes it and is answered. The unit hears that the tool left
    // only where it knows the tools by their own identifiers (`unitHears`: over IP); the
    // configurator's own link to the unit stays, and it reads on.
    void ALeavingToolsPlaceGoesToTheNext(int node, bool unitHears)
    {
        TessarineApp& app = App();
        tavrtest::ManualV7Clock clock;
        std::vector<std::unique_ptr<ToolV7>> tools = FillV7Relay(node);
        const int closed = m_Unit->GetStats().closed;
        const CIdentV7 left = tools.front()->Ident();
        tools.front()->Leave();
        ASSERT_TRUE(WaitFor([&] { return app.m_RelayV7Links.Placed() == CListSendUtilV7::s_MaxLinks - 1; }))
            << app.m_RelayV7Links.Placed() << ErrorLog();
        ToolV7 next(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), node);
        next.AskRead(1600, 16);
        ASSERT_TRUE(WaitFor([&] { return !next.ReadAnswer(1600).empty(); })) << ErrorLog();
        EXPECT_EQ(app.m_RelayV7Links.Placed(), CListSendUtilV7::s_MaxLinks);
        EXPECT_TRUE(WaitFor([&] { return app.m_RelayV7Links.Find(left) == nullptr; }));
        if (unitHears)
            EXPECT_TRUE(WaitFor([&] { return m_Unit->GetStats().closed == closed + 1; }))
                << m_Unit->GetStats().closed << UnitLog();
        else
            EXPECT_EQ(m_Unit->GetStats().closed, closed) << UnitLog();
        EXPECT_FALSE(app.m_Net.IsLost());
        tools.back()->AskRead(1664, 16);
        EXPECT_TRUE(WaitFor([&] { return !tools.back()->ReadAnswer(1664).empty(); })) << ErrorLog();
        EXPECT_EQ(ErrorLog().find("place given up"), std::string::npos) << ErrorLog();
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
    }

    // The relay's end reaches each tool as one close from the unit as the tools know it,
    // naming the relay's own identifier (a unit's close names the unit), over any link.
    void TheRelaysCloseNamesTheRelay(int node)
    {
        TessarineApp& app = App();
        ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), node);
        tool.AskRead(1536, 16);
        ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1536).empty(); })) << ErrorLog();
        const CIdentV7 relay = app.m_RelayV7.m_Ident;
        app.CloseRelays();
        ASSERT_TRUE(WaitFor([&] { return !tool.Closes().empty(); })) << ErrorLog();
        const std::vector<CPackV7> closes = tool.Closes();
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_TRUE(closes[0].Src().FullEQ(CIdentV7(node, 0)));
        EXPECT_TRUE(closes[0].Dst().FullEQ(tool.Ident()));
        CIdentV7 who;
        ASSERT_TRUE(closes[0].IsCloseLink(who));
        EXPECT_TRUE(who.FullEQ(relay)) << who.GetNode();
    }
};

TEST_F(TessRelayRun, AV7ToolReadsTheUnitThroughTheRelayOverIP)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    ASSERT_TRUE(app.m_RelayV7.IsRunning());
    // The relay carries the unit's key; the tools get it.
    EXPECT_EQ(app.m_RelayV7.m_Key, app.m_Receiv.m_Key);
    // As Sorvane is started: the loopback address, the relay's port, the unit's node.
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
    tool.AskRead(1536, 64);
    ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1536).empty(); })) << ErrorLog();
    const std::vector<unsigned char> img = tesstest::ProgrammedImage();
    EXPECT_EQ(tool.ReadAnswer(1536), std::vector<unsigned char>(img.begin() + 1536, img.begin() + 1600));
    // The answer went to the tool, not to the configurator's own image handling.
    EXPECT_EQ(app.m_RelayV7Links.Count(), 1);
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), "UtilV7 connect")) << ErrorLog();
}

TEST_F(TessRelayRun, AV7ToolReadsTheUnitThroughTheRelayOverTheSerialLine)
{
    StartUnit(true);
    StartApp();
    ConnectSerial();
    TessarineApp& app = App();
    // Over the serial line the tools are given node 1 (the unit is node 0 there).
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), 1);
    tool.AskRead(1792, 32);
    ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1792).empty(); })) << ErrorLog();
    const std::vector<unsigned char> img = tesstest::ProgrammedImage();
    EXPECT_EQ(tool.ReadAnswer(1792), std::vector<unsigned char>(img.begin() + 1792, img.begin() + 1824));
    // Every packet of the unit reaches every tool, from the substitute identifier 1.0.
    for (const CPackV7& p : tool.Got())
        EXPECT_TRUE(p.Src().FullEQ(CIdentV7(1, 0)));
}

TEST_F(TessRelayRun, ADispToolsBusMessageReachesTheUnitAndTheAnswerComesBack)
{
    StartUnit(false);
    const CMes ask(1, 0, 0, 0, CMes::mesConfig, 1);
    const CMes answer(0, 0, 1, 0, CMes::mesConfigReply, 2);
    m_Unit->SetBusAnswer(ask, answer);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    ASSERT_TRUE(app.m_RelayDisp.IsRunning());
    BasePoolThread pool("disptool");
    {
        ToolDisp tool(&pool, app.m_RelayDisp.BoundPort());
        tool.SendBus(7, ask);
        ASSERT_TRUE(WaitFor([&] { return !tool.Msgs().empty(); })) << ErrorLog();
        const auto msgs = tool.Msgs();
        EXPECT_EQ(msgs[0].first, 1);  // every answer names lift code 1
        CPackMes bus(static_cast<int>(msgs[0].second.size()), msgs[0].second.data(), 0);
        bus.BegGet();
        CMes got;
        ASSERT_TRUE(bus.GetMes(got));
        EXPECT_EQ(std::vector<unsigned char>(got.m_Mes, got.m_Mes + got.m_Len),
                  std::vector<unsigned char>(answer.m_Mes, answer.m_Mes + answer.m_Len));
        EXPECT_EQ(m_Unit->GetStats().busIn, 1);
    }
    pool.Stop();
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), "Util connect Port=")) << ErrorLog();
}

// The launchers, with programs of the same names first on PATH that write down how they
// were started.
TEST_F(TessRelayRun, ToolsGetTheRelaysPortsAndTheKeyOnlyInTheirEnvironment)
{
    const std::string bin = Home().Path() + "/bin";
    ::mkdir(bin.c_str(), 0700);
    for (const char* name : {"Pellick", "Wrenlo", "Sorvane", "Vassen", "Ambrel", "Kordale"})
    {
        const std::string path = bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\necho \"$0 $*\" >> \"" << bin << "/calls\"\necho \"key=$TAVR_UNIT_KEY\" >> \""
                            << bin << "/calls\"\n";
        ::chmod(path.c_str(), 0700);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    StartUnit(false);
    StartApp({"enu"});
    ConnectIP();
    TessarineApp& app = App();
    wxCommandEvent e;
    Frame()->OnNVRAM(e);
    Frame()->OnWrenlo(e);
    Frame()->OnDisp(e);
    const std::string calls = bin + "/calls";
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(calls);
        int n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n == 6;
    }));
    ::setenv("PATH", oldPath.c_str(), 1);
    const std::string key = app.m_RelayV7.m_Key.GetString().ToStr();
    const std::string v7 = std::to_string(app.m_RelayV7.BoundPort());
    const std::string disp = std::to_string(app.m_RelayDisp.BoundPort());
    std::vector<std::string> lines;
    std::ifstream in(calls);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> want = {
        bin + "/Kordale enu -e::1 -h" + v7 + " -g1234",
        bin + "/Sorvane enu -e::1 -h" + v7 + " -g1234",
        bin + "/Wrenlo -i1 enu -v" + disp,
        "key=",
        "key=" + key,
        "key=" + key,
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lines, want);
    EXPECT_EQ(key.size(), 32u);
}

TEST_F(TessRelayRun, TheV7RelayLooksOnlyAtLoopbackSenders)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    EXPECT_TRUE(app.m_RelayV7.AcceptSender(in6addr_loopback, 1));
    EXPECT_TRUE(app.m_RelayV7.AcceptSender(IP6FromStr("127.0.0.1"), 1));
    EXPECT_FALSE(app.m_RelayV7.AcceptSender(IP6FromStr("192.168.1.20"), 1));
    EXPECT_FALSE(app.m_RelayV7.AcceptSender(IP6FromStr("fe80::1"), 1));
}

// A stranger on this machine sends, from one port, copies of packets naming thirty tools
// that do not run. None of them is proven, so none takes a relay place or gets the unit's
// packets, and the links waiting for a proof stay bounded; a genuine tool still gets a place
// at once, and one silent for a minute gives its place to a new tool.
TEST_F(TessRelayRun, CopiesOfToolsPacketsNeverHoldTheV7RelaysPlaces)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    tavrtest::ManualV7Clock clock;
    tavrtest::LoopbackSocket stranger;
    const unsigned char read[4] = {0x00, 0x06, 16, 0};
    auto copy = [&](int node) {
        CPackV7 p(CIdentV7(node, 0), CIdentV7(tesstest::kUnitNode, 0));
        p.SetAsk(CPackV7::typAskCmd, 1, CPackV7::dirToLU, read, 4);
        p.SetIdent(3);
        std::vector<unsigned char> out(1024);
        out.resize(static_cast<size_t>(p.ChanCod(out.data(), 1024, app.m_RelayV7.m_Key.Data())));
        const std::uint64_t dropped = app.m_RelayV7.Drops().Total();
        stranger.Send(out, app.m_RelayV7.BoundPort());
        EXPECT_TRUE(WaitFor([&] { return app.m_RelayV7.Drops().Total() > dropped; })) << node;
    };
    for (int i = 0; i < 30; ++i)
        copy(13000000 + i);
    EXPECT_LE(app.m_RelayV7Links.Running(), CListSendUtilV7::s_MaxProving);
    EXPECT_EQ(app.m_RelayV7Links.Placed(), 0);

    // Past a challenge's life the copies' links give way to new senders.
    clock.Advance(CChallengeV7::s_Life + 1);
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
    tool.AskRead(1536, 64);
    ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1536).empty(); })) << ErrorLog();
    EXPECT_EQ(app.m_RelayV7Links.Placed(), 1);
    ASSERT_NE(app.m_RelayV7Links.Find(tool.Ident()), nullptr);
    EXPECT_TRUE(app.m_RelayV7Links.Find(tool.Ident())->Placed());

    // The stranger got challenges only, never the unit's answer.
    for (std::vector<unsigned char> d = stranger.Recv(200); !d.empty(); d = stranger.Recv(200))
    {
        CPackV7 got;
        ASSERT_TRUE(got.ChanDecod(d.data(), static_cast<int>(d.size()), app.m_RelayV7.m_Key.Data()));
        EXPECT_NE(got.Type(), 3) << "a read answer reached the stranger";
    }
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// The relay's challenge to a new tool speaks for the unit, under idents of the unit's run;
// the tool takes a second packet under an ident it received lately as a repeat and never
// handles it. Tools one after another, each challenged wherever the unit's idents stand
// by then, get the answer to every read they ask, and no challenge ident is one the unit
// gave the tool after it.
TEST_F(TessRelayRun, ToolsOneAfterAnotherGetEveryAnswerThroughTheV7Relay)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    const std::vector<unsigned char> img = tesstest::ProgrammedImage();
    for (int t = 0; t < CListSendUtilV7::s_MaxLinks - 1; ++t)
    {
        ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
        for (int r = 0; r < 14; ++r)
        {
            const int offset = 1536 + 4 * r;
            tool.AskRead(offset, 4);
            ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(offset).empty(); }))
                << "tool " << t << " read " << r << ErrorLog();
            EXPECT_EQ(tool.ReadAnswer(offset), std::vector<unsigned char>(img.begin() + offset, img.begin() + offset + 4));
        }
        // The challenge came before anything of the unit, and nothing after it reused its idents.
        std::set<int> asked, later;
        for (const CPackV7& p : tool.Got())
            (p.Class() == CPackV7::classData && p.Type() == 3 && p.Ask() == 1 ? later : asked).insert(p.Ident());
        for (int id : asked)
            EXPECT_EQ(later.count(id), 0u) << "tool " << t << ": ident " << id << " of the challenge came again";
    }
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// Eight tools hold the relay's places; a ninth is told so by a busy notice naming it and the
// unit, and the configurator's log names the relay, not the unit. A minute later, a tool
// silent all that time gives its place to a new one.
TEST_F(TessRelayRun, ANinthToolIsToldTheV7RelaysPlacesAreTaken)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    tavrtest::ManualV7Clock clock;
    std::vector<std::unique_ptr<ToolV7>> tools;
    auto newTool = [&] {
        tools.push_back(std::make_unique<ToolV7>(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(),
                                                 tesstest::kUnitNode));
        tools.back()->AskRead(1536, 64);
        return tools.back().get();
    };
    for (int i = 0; i < CListSendUtilV7::s_MaxLinks; ++i)
    {
        ToolV7* t = newTool();
        ASSERT_TRUE(WaitFor([&] { return !t->ReadAnswer(1536).empty(); })) << i << ErrorLog();
    }
    EXPECT_EQ(app.m_RelayV7Links.Placed(), CListSendUtilV7::s_MaxLinks);

    ToolV7* ninth = newTool();
    auto busy = [](ToolV7& t) {
        for (const CPackV7& p : t.Got())
            if (p.Class() == CPackV7::classLink && p.Type() == CPackV7::typLink5 && p.PayloadLen() >= 9 &&
                p.Payload()[0] == 1)
            {
                CIdentV7 who, unit;
                who.SetValue(p.Payload() + 1);
                unit.SetValue(p.Payload() + 5);
                return who.FullEQ(t.Ident()) && unit.GetNode() == tesstest::kUnitNode;
            }
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return busy(*ninth); })) << ErrorLog();
    EXPECT_TRUE(ninth->ReadAnswer(1536).empty());
    const std::string relay = "places of the relay at ::1|" + std::to_string(app.m_RelayV7.BoundPort());
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), relay)) << ErrorLog();
    EXPECT_EQ(app.m_RelayV7Links.Placed(), CListSendUtilV7::s_MaxLinks);

    // A minute on, the first tool is still at work; the others have been silent.
    clock.Advance(CListSendUtilV7::s_Idle);
    tools.front()->AskRead(1600, 32);
    ASSERT_TRUE(WaitFor([&] { return !tools.front()->ReadAnswer(1600).empty(); })) << ErrorLog();
    ToolV7* tenth = newTool();
    ASSERT_TRUE(WaitFor([&] { return !tenth->ReadAnswer(1536).empty(); })) << ErrorLog();
    EXPECT_EQ(app.m_RelayV7Links.Placed(), CListSendUtilV7::s_MaxLinks);
    ASSERT_NE(app.m_RelayV7Links.Find(tools.front()->Ident()), nullptr);
    EXPECT_TRUE(app.m_RelayV7Links.Find(tools.front()->Ident())->IsRunning());
    // The silent tool whose place went to the tenth is told at once, with the relay's notice
    // naming it and the unit (it used to learn nothing until its next packet went unanswered),
    // and the log says so, naming the relay.
    const auto toldGone = [&] {
        int told = 0;
        for (int i = 1; i < CListSendUtilV7::s_MaxLinks; ++i)
            told += busy(*tools[static_cast<size_t>(i)]);
        return told;
    };
    ASSERT_TRUE(WaitFor([&] { return toldGone() == 1; })) << toldGone() << ErrorLog();
    EXPECT_FALSE(busy(*tools.front()));
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), "UtilV7 place given up Port=")) << ErrorLog();
    EXPECT_TRUE(tavrtest::FileComesToHold(ErrorLogPath(), relay + " taken; the place went to Ident=" +
                                                              std::to_string(tenth->Ident().GetNode())))
        << ErrorLog();
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// The unit moves to another port while a tool works through the relay, and from there
// writes to the tool alone (the last to speak to it). The unit link challenges the new port
// from the unit's packet to the tool and follows the unit once it acknowledges there; the
// tool's read asked while the unit was away is answered, and so is its next. Copies of the
// unit's answers to the tool, and of an acknowledgement of every ident, from a stranger's
// port move nothing, before the move or after it, and reach no tool.
TEST_F(TessRelayRun, AUnitThatMovesWhileAToolWorksIsFollowedOnceItProvesThere)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    m_Boxes.Clear();
    CKeySys key;
    key.Create(kPhrase);
    const std::vector<unsigned char> img = tesstest::ProgrammedImage();
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
    auto read = [&](int offset, int count) {
        EXPECT_TRUE(WaitFor([&] { return !tool.ReadAnswer(offset).empty(); })) << offset << ErrorLog() << UnitLog();
        EXPECT_EQ(tool.ReadAnswer(offset), std::vector<unsigned char>(img.begin() + offset, img.begin() + offset + count));
    };
    tool.AskRead(1536, 64);
    read(1536, 64);
    const int home = m_Unit->Port();
    ASSERT_EQ(tavrtest::LinkPort(app.m_Net), home);

    tavrtest::LoopbackSocket stranger;
    auto copies = [&] {
        const size_t got = tool.Got().size();
        std::vector<std::vector<unsigned char>> out;
        for (const CPackV7& p : tool.Got())
            if (p.Class() == CPackV7::classData && p.Type() == 3 && p.Ask() == 1)
                out.push_back(tavrtest::CodeV7(p, key));
        ASSERT_FALSE(out.empty());
        for (int ident = 1; ident <= 127; ++ident)
            out.push_back(tavrtest::UnitAck(app.m_Net.m_Ident, tool.Ident(), key, ident));
        for (const std::vector<unsigned char>& d : out)
        {
            const std::uint64_t dropped = app.m_Receiv.Drops().Total();
            stranger.Send(d, app.m_Receiv.BoundPort());
            ASSERT_TRUE(WaitFor([&] { return app.m_Receiv.Drops().Total() > dropped; })) << ErrorLog();
        }
        EXPECT_EQ(tool.Got().size(), got) << "a copy reached the tool";
    };
    copies();
    EXPECT_EQ(tavrtest::LinkPort(app.m_Net), home);

    // The unit on a new port; the tool's read goes where the unit was, and the unit writes
    // to the tool from where it is now.
    const int moved = m_Unit->ChangePort();
    ASSERT_NE(moved, home);
    tool.AskRead(1600, 32);
    m_Unit->SetProgram(in6addr_loopback, app.m_Receiv.BoundPort(), tool.Ident());
    ASSERT_TRUE(m_Unit->SendReport({2}));
    ASSERT_TRUE(WaitFor([&] { return tavrtest::LinkPort(app.m_Net) == moved; })) << ErrorLog() << UnitLog();
    read(1600, 32);
    EXPECT_TRUE(WaitFor([&] {
        for (const CPackV7& p : tool.Got())
            if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typState && p.Dir() == 0 && p.Ask() == 0)
                return true;
        return false;
    })) << "the report that asked for the challenge was not carried";

    copies();
    EXPECT_EQ(tavrtest::LinkPort(app.m_Net), moved);
    tool.AskRead(1664, 16);
    read(1664, 16);
    EXPECT_FALSE(app.m_Net.IsLost());
    EXPECT_EQ(Page()->ErrText(), wxString()) << Page()->ErrText().utf8_string();
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// The unit stops answering while only a tool talks to it: the configurator's own window has
// nothing in flight, but the unit link sees that the unit took up none of what it carried
// for the tool, and the connection page says the link is lost. Back again, the unit answers
// what the link asks where it was, the page no longer says it is lost, and the tool's next
// read is answered.
TEST_F(TessRelayRun, AUnitThatStopsAnsweringWhileAToolWorksIsShownLost)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    m_Boxes.Clear();
    tavrtest::ManualV7Clock clock;
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
    tool.AskRead(1536, 64);
    ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1536).empty(); })) << ErrorLog();
    EXPECT_EQ(Page()->ErrText(), wxString());

    m_Unit->SetSilent(true);
    const int received = m_Unit->GetStats().received;
    tool.AskRead(1600, 32);
    ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().received > received; }));
    const int horizon = app.m_Net.m_MaxSend * app.m_Net.m_TimeRepeat / 1000;
    clock.Advance(horizon + 1);
    // The window gives the unit up; the loss is told once the link's probes of the unit's
    // proven places have had their time unanswered.
    ASSERT_TRUE(WaitFor([&] { return app.m_Net.IsLost(); })) << ErrorLog();
    clock.Advance(CSendV7::s_TellLossAfter);
    ASSERT_TRUE(WaitFor([&] { return Page()->ErrText() == _W_(IDS_LOST_LINK); }))
        << Page()->ErrText().utf8_string() << ErrorLog();
    EXPECT_TRUE(app.m_Net.IsLost());
    // The loss is a line of the error log too, naming the unit.
    EXPECT_TRUE(WaitFor([&] { return ErrorLog().find("counted lost") != std::string::npos; })) << ErrorLog();

    m_Unit->SetSilent(false);
    clock.Advance(2 * CChallengeV7::s_Life + 1);
    ASSERT_TRUE(WaitFor([&] { return !app.m_Net.IsLost(); })) << ErrorLog() << UnitLog();
    // The page takes the loss back once the unit is linked again.
    EXPECT_TRUE(WaitFor([&] { return Page()->ErrText().empty(); })) << Page()->ErrText().utf8_string();
    tool.AskRead(1664, 16);
    ASSERT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1664).empty(); })) << ErrorLog() << UnitLog();
    EXPECT_EQ(tavrtest::LinkPort(app.m_Net), m_Unit->Port());
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

TEST_F(TessRelayRun, AToolThatLeavesGivesItsV7RelayPlaceToTheNextAtOnceOverIP)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    ALeavingToolsPlaceGoesToTheNext(tesstest::kUnitNode, true);
}

TEST_F(TessRelayRun, AToolThatLeavesGivesItsV7RelayPlaceToTheNextAtOnceOverTheSerialLine)
{
    StartUnit(true);
    StartApp();
    ConnectSerial();
    ALeavingToolsPlaceGoesToTheNext(1, false);
}

TEST_F(TessRelayRun, TheV7RelaysCloseNamesTheRelayOverIP)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TheRelaysCloseNamesTheRelay(tesstest::kUnitNode);
}

TEST_F(TessRelayRun, TheV7RelaysCloseNamesTheRelayOverTheSerialLine)
{
    StartUnit(true);
    StartApp();
    ConnectSerial();
    TheRelaysCloseNamesTheRelay(1);
}

}  // namespace
