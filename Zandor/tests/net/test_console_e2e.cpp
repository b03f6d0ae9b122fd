// The console's connection core end to end, without a window, against the stand-in
// dispatch server in this process: a connection list in a temporary HOME, login, the
// structure (fetched and cached, or taken from the cache), the status and live events,
// the keep-alive, losses, the server's CloseLink with the restart that follows, and the
// orderly stop.
#include "DispServer.h"

#include "ZandorPaths.h"
#include "ZandorStrings.h"
#include "connect/ConnectRules.h"
#include "drivlift/DrivLiftRules.h"
#include "frame/EventPump.h"
#include "frame/FrameHostCore.h"
#include "session/ConsoleCore.h"
#include "support/ZandorTestSupport.h"
#include "test_session_support.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "support/PeerProcess.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

bool WaitFor(const std::function<bool()>& cond, int ms = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Request waits run ten times faster: a silent address costs under two seconds.
class FastClock : public CDispClock
{
public:
    time_t Time() override
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start);
        return m_Base + static_cast<time_t>(ms.count() / 100);
    }

private:
    time_t m_Base = ::time(nullptr);
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

// Request waits that never run out: a case about what the server answers, however long a
// loaded machine (or a sanitizer) takes the server to give it.
class StillClock : public CDispClock
{
public:
    time_t Time() override { return m_Base; }

private:
    time_t m_Base = ::time(nullptr);
};

struct Events : IConsoleEvents
{
    std::mutex lock;
    std::vector<int> clr;
    std::atomic<int> redraw{0};
    void PostClrConnect(int reason) override
    {
        std::lock_guard lk(lock);
        clr.push_back(reason);
    }
    void PostRedraw() override { ++redraw; }
    void PostProgress(void*, long long) override {}
    std::vector<std::string> notices;
    int PostInfoMsg(const DBString& text, bool red, int) override
    {
        std::lock_guard lk(lock);
        notices.push_back(text.ToStr() + (red ? " [red]" : ""));
        return static_cast<int>(notices.size());
    }
    std::vector<int> Clr()
    {
        std::lock_guard lk(lock);
        return clr;
    }
};

struct Titles : IConnectObserver
{
    std::mutex lock;
    std::vector<std::string> titles;
    int refused = 0;
    void PostTitle(const DBString& text) override
    {
        std::lock_guard lk(lock);
        titles.push_back(text.ToStr());
    }
    void PostRefused() override { ++refused; }
};

std::string AllLogs(const std::string& home)
{
    std::string all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(home + "/TAVR/logs/Zandor/bad"))
        if (f.is_regular_file())
            all += zandortest::ReadFile(f.path().string());
    return all;
}

int Count(const std::vector<std::string>& lines, const std::string& part)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(part) != std::string::npos;
    return n;
}

// One console: the start-up objects, the connection core, the answers to its questions.
struct Console
{
    std::unique_ptr<CZandorCore> zc;
    Events events;
    std::unique_ptr<CConsoleCore> core;

    explicit Console(std::vector<std::string> argv)
    {
        zandortest::ResetStringTables();
        std::vector<const char*> ptrs;
        for (const std::string& a : argv)
            ptrs.push_back(a.c_str());
        zc = std::make_unique<CZandorCore>();
        zc->Start(static_cast<int>(ptrs.size()), ptrs.data(), "C.UTF-8");
        core = std::make_unique<CConsoleCore>(*zc, &events);
        core->SetCommandLine(argv);
        CModelHost::Set(core.get());
        core->SetFetchWait(10000);
        core->SetModelPost(modelWork.Post());
    }
    ~Console()
    {
        core.reset();
        zc.reset();
    }
    // The entry and the credentials, as the connect page hands them over.
    void Request(const DBString& user, const DBString& password)
    {
        CServerCFG* entry = zc->Connects->FindServer(0);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->ConvertToIP());
        core->SetConnectRequest(ConnectPageRules::BuildRequest(*entry, 0, user, password));
    }
    CTeam* Team() { return core->Model()->m_team; }
    size_t RunPosted() { return modelWork.Run(); }

    // This thread stands for the window thread.
    zandortest::ModelWork modelWork;
};

class ConsoleE2E : public ::testing::Test
{
protected:
    zandortest::TempHome home;
    std::unique_ptr<CDispServer> server;
    unsigned crc = 0;

    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        ::unsetenv(CConsoleCore::s_PasswordEnv);
        ::unsetenv(CConsoleCore::s_HeardEnv);
        server = std::make_unique<CDispServer>();
        for (const char* line : {"user login=disp password=\"Pass-12\"", "user login=chief password=\"Chief-34\" admin=1"})
            ASSERT_EQ(server->Execute(line).substr(0, 2), "OK") << line;
        Generate(60);
        ASSERT_EQ(server->Execute("lift id=1007 icon=7 quality=0 floor=4"), "OK");
        server->Start();
    }
    void TearDown() override { server.reset(); }

    void Generate(int lifts)
    {
        const std::string gen = server->Execute("gen teams=1 rooms=2 streets=6 houses=20 lifts=" + std::to_string(lifts));
        ASSERT_EQ(gen.rfind("OK lifts=" + std::to_string(lifts), 0), 0u) << gen;
        crc = static_cast<unsigned>(std::stoul(gen.substr(gen.find("crc=") + 4)));
    }

    // Writes the connection list: one TAVRDisp entry with the given addresses.
    // dataChannel false: an entry without a data port, so the structure comes in Config parts.
    void WriteList(const std::vector<std::string>& addresses, int reconnect = 0, bool reload = false,
                   bool dataChannel = true)
    {
        std::filesystem::remove(ZandorPaths::NameFileListConnects());
        zandortest::ResetStringTables();
        CZandorCore zc;
        const char* argv[] = {"Zandor"};
        zc.Start(1, argv, "C.UTF-8");
        CServerCFG* e = zc.Connects->AddServer();
        e->Name = L"Main";
        e->TypServer = typServerDisp;
        e->PortServ = server->BoundPort();
        e->PortData = dataChannel ? server->DataPort() : 0;
        for (const std::string& a : addresses)
            e->IPorDNS.push_back(DBString(a));
        zc.Connects->Reconnect = reconnect;
        zc.Connects->ReLoad = reload;
        zc.Connects->XMLUpdateAll();
        zc.Connects->XMLSaveFile(ZandorPaths::NameFileListConnects());
    }

    int StructFetches() { return Count(server->LogLines(), "transfer of kind 1,"); }
    // Calls of three lifts from `first` on, their texts the mark and 0, 1, 2.
    void RaiseThree(const std::string& mark, int first)
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(server->Execute("call lift=" + std::to_string(first + i) + " text=\"" + mark + std::to_string(i) +
                                      "\""),
                      "OK");
    }
};

// A console logged in as disp (see IsConnected for the outcome).
std::unique_ptr<Console> Connected()
{
    auto c = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-udisp"});
    c->Request(L"disp", L"Pass-12");
    c->core->Connect(nullptr);
    return c;
}

}  // namespace

TEST_F(ConsoleE2E, LoginCacheStatusEventsLossCloseLinkRestartAndExit)
{
    WriteList({"::1"});
    EXPECT_EQ(zandortest::FileMode(ZandorPaths::NameFileListConnects()), 0600);

    // ---- first start: no cache, the structure comes over the bulk channel
    auto console = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-udisp"});
    console->Request(L"disp", L"Pass-12");
    Titles titles;
    ASSERT_TRUE(console->core->Connect(&titles));
    EXPECT_EQ(titles.titles, (std::vector<std::string>{"::1", "Zandor"}));
    EXPECT_EQ(StructFetches(), 1);
    EXPECT_EQ(console->Team()->TotalLift(nullptr, nullptr, nullptr), 60);
    EXPECT_EQ(static_cast<unsigned>(console->Team()->CRC), crc);
    const std::string cache = console->core->NameFileStruct();
    EXPECT_EQ(zandortest::FileMode(cache), 0600);
    EXPECT_EQ(zandortest::FileMode(ZandorPaths::PathEtc().substr(0, ZandorPaths::PathEtc().size() - 1)), 0700);
    static_cast<CLift*>(console->Team()->FindLift(1001))->m_onlyCall = true;
    ASSERT_TRUE(console->Team()->SaveLiftsStatus());
    EXPECT_EQ(zandortest::FileMode(console->Team()->NameFileStatus()), 0600);
    // The operator's start record.
    EXPECT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesEvent) == 1; }));

    // A datagram from anyone but the server is dropped.
    {
        int sock = ::socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_addr = in6addr_loopback;
        to.sin6_port = htons(static_cast<uint16_t>(console->core->Receiver().BoundPort()));
        unsigned char junk[40] = {40, 0, 0, 0x10};
        ::sendto(sock, junk, sizeof(junk), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        ::close(sock);
        EXPECT_TRUE(WaitFor([&] { return console->core->Receiver().Foreign() == 1; }));
    }

    // The refresh brings the status document and asks for the current states. The refresh
    // thread never loads the document into the model it does not own: it hands it over, and
    // the owner's thread (here the test's) loads it and asks for the redraw.
    ASSERT_TRUE(WaitFor([&] { return console->RunPosted() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return console->events.redraw > 0; }));
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    // The status document (it carries the units' keys) reaches the log by its size only.
    {
        // Other redraws can come first: wait for the fetch itself.
        EXPECT_TRUE(WaitFor([&] { return AllLogs(home.Path()).find("Status document: ") != std::string::npos; }));
        const std::string logs = AllLogs(home.Path());
        const std::string status = server->StatusDocument();
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(logs.find(status.substr(0, std::min<size_t>(status.size(), 120))), std::string::npos);
    }
    auto* lift7 = static_cast<CLift*>(console->Team()->FindLift(1007));
    ASSERT_NE(lift7, nullptr);
    EXPECT_EQ(lift7->m_numIcon, 7);
    EXPECT_EQ(lift7->m_iconGood, 0);

    // ---- live events, also through a lossy link
    ASSERT_EQ(server->Execute("call lift=1003"), "OK");
    ASSERT_EQ(server->Execute("fault loss=30 inloss=30 seed=5"), "OK");
    ASSERT_EQ(server->Execute("alarm lift=1004 icon=6 text=\"Дверь\""), "OK");
    ASSERT_EQ(server->Execute("move lift=1005 floor=6"), "OK");
    // The main frame's pump over the console's objects, without a frame.
    CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    auto journalHas = [&](const std::string& text, int lift) {
        CJourFile& j = console->core->Journal();
        for (int i = 0; i < j.TotRecord(); ++i)
            if (j.Get(i) && j.m_Event.Name.ToStr().find(text) != std::string::npos)
                return j.m_Lift == console->Team()->FindLift(lift);
        return false;
    };
    // A lost packet comes again later: the call may arrive after the alarm.
    auto* lift3 = static_cast<CLift*>(console->Team()->FindLift(1003));
    EXPECT_TRUE(WaitFor([&] {
        pump.Tick();
        return journalHas("Дверь", 1004) && lift3->Icon() == 1;
    }));
    ASSERT_EQ(server->Execute("fault loss=0 inloss=0"), "OK");

    // ---- keep-alive: a quiet link gets an empty message, the server acknowledges it
    EXPECT_FALSE(console->core->KeepAlive());
    console->core->SessionObj().LastSend = console->core->SessionObj().Now().time_since_epoch().count() - 9;
    CServerSession* peer = server->FindSession(L"disp");
    ASSERT_NE(peer, nullptr);
    const int before = peer->m_Received;
    EXPECT_FALSE(console->core->KeepAlive());
    ASSERT_TRUE(WaitFor([&] { return peer->m_Received > before; }));
    EXPECT_EQ(console->core->SessionObj().m_Loss, 0);

    // ---- the server closes the link: one reconnect dialog, then the restart
    ASSERT_EQ(server->Execute("push what=closelink"), "OK 1");
    ASSERT_TRUE(WaitFor([&] { return !console->events.Clr().empty(); }));
    EXPECT_EQ(console->events.Clr()[0], 3);
    EXPECT_TRUE(console->core->ServerClosed());
    DBString text;
    ASSERT_TRUE(console->core->OnClrConnect(3, text));
    EXPECT_FALSE(console->core->OnClrConnect(2, text));
    RestartPlan plan = CConsoleCore::RestartArgs({"/opt/Zandor", "-udisp"}, L"Pass-12", L"disp", L"Main", L"",
                                                 false);
    EXPECT_EQ(plan.Args, (std::vector<std::string>{"/opt/Zandor", "-udisp", "-r\"Main\""}));
    console->core->Exit();
    EXPECT_NE(AllLogs(home.Path()).find("Stop exit"), std::string::npos);
    console.reset();

    // ---- the restarted console: password from the environment, the cache is used
    ::setenv(CConsoleCore::s_PasswordEnv, plan.Password.c_str(), 1);
    auto again = std::make_unique<Console>(plan.Args);
    EXPECT_TRUE(again->zc->Args.PasswordGiven);
    again->Request(again->zc->Args.User, again->zc->Args.Password);
    ASSERT_TRUE(again->core->Connect(nullptr));
    EXPECT_EQ(StructFetches(), 1);
    EXPECT_EQ(again->Team()->TotalLift(nullptr, nullptr, nullptr), 60);
    const std::string logs = AllLogs(home.Path());
    EXPECT_EQ(logs.find("Pass-12"), std::string::npos);
    EXPECT_NE(logs.find("Connect .disp"), std::string::npos);

    // ---- the server stops acknowledging: the keep-alive finds it lost, once
    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    ASSERT_TRUE(WaitFor(
        [&] {
            again->core->KeepAlive();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return !again->events.Clr().empty();
        },
        90000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int> reasons = again->events.Clr();
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), 1), 1);
    DBString lost;
    EXPECT_TRUE(again->core->OnClrConnect(reasons[0], lost));
    again->core->Exit();
    EXPECT_NE(AllLogs(home.Path()).find("Stop exit"), std::string::npos);
}

TEST_F(ConsoleE2E, CacheQuestionsAdministratorAndCancel)
{
    WriteList({"::1"});
    {
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        c.core->Exit();
    }
    EXPECT_EQ(StructFetches(), 1);

    // The number of lifts changed: the operator is asked; No keeps the cache.
    Generate(61);
    {
        TavrMessageBoxScript answers({wxNO});
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        ASSERT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.LastText(), wxString(_S_(34127).c_str()));
        EXPECT_EQ(StructFetches(), 1);
        EXPECT_EQ(c.Team()->TotalLift(nullptr, nullptr, nullptr), 60);
        c.core->Exit();
    }
    // Cancel fails the connect with its text; Yes fetches and rewrites the cache.
    {
        TavrMessageBoxScript answers({wxCANCEL});
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        EXPECT_FALSE(c.core->Connect(nullptr));
        ASSERT_EQ(answers.Count(), 2u);
        EXPECT_EQ(answers.LastText(), wxString(_S_(34128).c_str()));
    }
    {
        TavrMessageBoxScript answers({wxYES});
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        EXPECT_EQ(StructFetches(), 2);
        EXPECT_EQ(c.Team()->TotalLift(nullptr, nullptr, nullptr), 61);
        c.core->Exit();
    }
    // The password given and ReLoad set: fetched without a question.
    Generate(62);
    WriteList({"::1"}, 0, true);
    {
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor", "-wPass-12", "-udisp"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        EXPECT_EQ(answers.Count(), 0u);
        EXPECT_EQ(StructFetches(), 3);
        c.core->Exit();
    }

    // An administrator always fetches and never writes the cache.
    {
        Console c({"/opt/Zandor"});
        c.Request(L"chief", L"Chief-34");
        const std::string cache = c.core->NameFileStruct();
        ASSERT_TRUE(c.core->Connect(nullptr));
        EXPECT_TRUE(c.core->IsAdmin());
        EXPECT_EQ(c.zc->Mode, 3);
        EXPECT_EQ(StructFetches(), 4);
        EXPECT_FALSE(zandortest::FileExists(cache));
        DBString text;
        EXPECT_FALSE(c.core->OnClrConnect(3, text));  // reason 3 is no loss for an administrator
        c.core->Exit();
    }
}

TEST_F(ConsoleE2E, DeadAddressesWrongPasswordAndDamagedCache)
{
    FastClock fast;
    // The first two addresses do not answer; each failure stops the session first.
    WriteList({"127.0.0.2", "127.0.0.3", "::1"});
    {
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor"});
        c.core->SessionObj().SetClock(&fast);
        c.Request(L"disp", L"Pass-12");
        Titles titles;
        ASSERT_TRUE(c.core->Connect(&titles));
        EXPECT_EQ(titles.titles, (std::vector<std::string>{"::ffff:127.0.0.2", "::ffff:127.0.0.3", "::1", "Zandor"}));
        EXPECT_EQ(answers.Count(), 0u);
        const std::string logs = AllLogs(home.Path());
        EXPECT_NE(logs.find("::ffff:127.0.0.2 - "), std::string::npos);
        c.core->Exit();
    }

    // A wrong password: nobody answers; after the last address the operator is told.
    {
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor"});
        c.core->SessionObj().SetClock(&fast);
        c.Request(L"disp", L"wrong");
        EXPECT_FALSE(c.core->Connect(nullptr));
        ASSERT_EQ(answers.Count(), 1u);
        const std::string box = std::string(answers.LastText().utf8_str());
        EXPECT_EQ(box.rfind(_S_(34123).ToStr() + _S_(34126).ToStr(), 0), 0u) << box;
        EXPECT_NE(box.find("::ffff:127.0.0.2, ::ffff:127.0.0.3, ::1"), std::string::npos);
        EXPECT_TRUE(c.events.Clr().empty());
    }
    // With the password given and Reconnect set the same failure leads to the restart.
    WriteList({"::1"}, 30);
    {
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor", "-wwrong"});
        c.core->SessionObj().SetClock(&fast);
        c.Request(L"disp", L"wrong");
        EXPECT_FALSE(c.core->Connect(nullptr));
        EXPECT_EQ(answers.Count(), 0u);
        EXPECT_EQ(c.events.Clr(), std::vector<int>{1});
    }

    // A damaged cache is reported and taken for none; a cache with a bad user record
    // does not bring the console down.
    WriteList({"::1"});
    std::string cache;
    {
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        cache = c.core->NameFileStruct();
    }
    const int fetched = StructFetches();
    for (const std::string& bad : {std::string("<PULT Name=\"T\"><DISP"),
                                   std::string("<?xml version=\"1.0\"?><PULT Name=\"T\" CRC=\"") + std::to_string(crc) +
                                       "\"><TabUserDisp><User Name=\"u\" Access=\"?\"/></TabUserDisp></PULT>"})
    {
        zandortest::WriteFile(cache, bad, 0600);
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        EXPECT_TRUE(c.core->Connect(nullptr));
        EXPECT_EQ(answers.Count(), 0u);  // no question: the cache counts as none
        EXPECT_EQ(c.Team()->TotalLift(nullptr, nullptr, nullptr), 60);
        c.core->Exit();
    }
    EXPECT_EQ(StructFetches(), fetched + 2);
}

TEST_F(ConsoleE2E, CancelEndsTheConnectWithoutWaitingForIt)
{
    // During the login, with addresses that never answer: the worker ends at once and
    // tries no further address; the window thread never waits for it.
    WriteList({"127.0.0.2", "127.0.0.3", "::1"});
    {
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        Titles titles;
        std::atomic<bool> done{false};
        bool result = true;
        std::thread worker([&] {
            result = c.core->Connect(&titles);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto t0 = std::chrono::steady_clock::now();
        c.core->CancelConnect();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, 5000));
        worker.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(titles.titles, (std::vector<std::string>{"::ffff:127.0.0.2", "Zandor"}));
        EXPECT_EQ(answers.Count(), 0u);
    }
    // During the structure fetch over a data channel that stays silent.
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("datafault mode=silent"), "OK");
    {
        Console c({"/opt/Zandor"});
        c.core->SetFetchWait(60000);
        c.Request(L"disp", L"Pass-12");
        std::atomic<bool> done{false};
        bool result = true;
        std::thread worker([&] {
            result = c.core->Connect(nullptr);
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return StructFetches() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        c.core->CancelConnect();
        EXPECT_TRUE(WaitFor([&] { return done.load(); }, 10000));
        worker.join();
        EXPECT_FALSE(result);
        EXPECT_FALSE(zandortest::FileExists(c.core->NameFileStruct()));
    }
}

TEST_F(ConsoleE2E, FetchedStructureWithABadUserRecord)
{
    // A user without readable rights: the connect fails with a report, nothing is cached.
    // In Config parts the load refuses the record at the text's start while the download
    // of the lifts after it goes on beside the load: the connect still ends, with the one
    // report, once the download has.
    std::string lifts;
    for (int i = 1; i <= 400; ++i)
        lifts += "<LIFT Name=\"" + std::to_string(i) + "\" IdDB=\"" + std::to_string(1000 + i) + "\"/>";
    const std::string doc = home.Path() + "/bad.xml";
    zandortest::WriteFile(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"T\" IdDB=\"1\" CRC=\"" +
                                   std::to_string(crc) +
                                   "\"><TabUserDisp><User Name=\"u\" Access=\"?\"/></TabUserDisp><DISP Name=\"R\" "
                                   "IdDB=\"2\"><STREET Name=\"S\" IdDB=\"3\"><HOME Name=\"1\" IdDB=\"4\">" +
                                   lifts + "</HOME></STREET></DISP></PULT>\n");
    ASSERT_GT(CSendDisp::CutParts(DBString(zandortest::ReadFile(doc))).size(), 20u);
    ASSERT_EQ(server->Execute("config file=" + doc), "OK");
    for (const bool dataChannel : {true, false})
    {
        SCOPED_TRACE(dataChannel ? "over the bulk channel" : "in Config parts");
        WriteList({"::1"}, 0, false, dataChannel);
        TavrMessageBoxScript answers;
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        EXPECT_FALSE(c.core->Connect(nullptr));
        EXPECT_EQ(answers.Count(), 1u);
        EXPECT_FALSE(zandortest::FileExists(c.core->NameFileStruct()));
        EXPECT_FALSE(c.core->IsConnected());
        EXPECT_EQ(StructFetches(), 1);  // the bulk channel's one, then none
    }
}

// In Config parts the model is loaded as the parts come: the same model and the same cache
// file as over the bulk channel. A part that never comes (sent neither at first nor when
// asked for again) fails the connect with the download's text: nothing of the parts that
// came is loaded, and the cache file stays as it was.
TEST_F(ConsoleE2E, AStructureInConfigPartsIsLoadedAsItComesOrNotAtAll)
{
    WriteList({"::1"});
    std::string overBulk;
    {
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        EXPECT_EQ(StructFetches(), 1);
        overBulk = zandortest::ReadFile(c.core->NameFileStruct());
        std::filesystem::remove(c.core->NameFileStruct());
        c.core->Exit();
    }
    WriteList({"::1"}, 0, false, false);
    {
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        ASSERT_TRUE(c.core->Connect(nullptr));
        EXPECT_EQ(StructFetches(), 1);  // not over the bulk channel
        EXPECT_EQ(c.Team()->TotalLift(nullptr, nullptr, nullptr), 60);
        EXPECT_EQ(zandortest::ReadFile(c.core->NameFileStruct()), overBulk);
        c.core->Exit();
    }

    // One more lift, and its structure's middle part held back for good.
    Generate(61);
    const int parts = static_cast<int>(CSendDisp::CutParts(DBString(server->StructureDocument())).size());
    ASSERT_GT(parts, 4);
    std::string order;
    for (int i = 1; i <= parts; ++i)
        if (i != parts / 2)
            order += (order.empty() ? "" : ",") + std::to_string(i);
    ASSERT_EQ(server->Execute("config order=" + order + " norepeat=" + std::to_string(parts / 2)), "OK");
    {
        TavrMessageBoxScript answers({wxYES});
        Console c({"/opt/Zandor"});
        c.Request(L"disp", L"Pass-12");
        EXPECT_FALSE(c.core->Connect(nullptr));
        EXPECT_FALSE(c.core->IsConnected());
        ASSERT_GE(answers.Count(), 2u);  // the question, then the failure
        EXPECT_NE(std::string(answers.LastText().utf8_str()).find("Not receive configuration"), std::string::npos)
            << answers.LastText();
        EXPECT_EQ(zandortest::ReadFile(c.core->NameFileStruct()), overBulk);
    }
}

// A team of 75,000 lifts: too large for the bulk channel's 9,999,999 bytes and needing
// more Config parts than the 16-bit count carries. The stand-in refuses it, and the
// operator is told the limit, in the console's language, instead of a configuration that
// did not come; nothing is cached and the console is not connected.
TEST_F(ConsoleE2E, TeamAboveThePartCountIsRefusedWithTheLimit)
{
    Generate(75000);
    WriteList({"::1"});
    TavrMessageBoxScript answers;
    // The server counts the parts of 75,000 lifts before it refuses: under the thread
    // sanitizer on a loaded machine that took longer than the request's fifteen seconds.
    StillClock still;
    Console c({"/opt/Zandor"});
    c.core->SessionObj().SetClock(&still);
    c.Request(L"disp", L"Pass-12");
    EXPECT_FALSE(c.core->Connect(nullptr));
    ASSERT_EQ(answers.Count(), 1u);
    const std::string box = std::string(answers.LastText().utf8_str());
    EXPECT_NE(box.find(CSendDisp::OverLimitText(true).ToStr()), std::string::npos) << box;
    EXPECT_NE(box.find("65535"), std::string::npos) << box;
    EXPECT_EQ(box.find("Not receive configuration"), std::string::npos) << box;
    EXPECT_FALSE(zandortest::FileExists(c.core->NameFileStruct()));
    EXPECT_FALSE(c.core->IsConnected());
}

// A settings document larger than both the bulk channel and the part count carry: nothing is
// sent, and the console's notice names the limit beside its headline.
TEST_F(ConsoleE2E, AnUploadAboveThePartCountIsRefusedWithTheLimit)
{
    WriteList({"::1"});
    TavrMessageBoxScript answers;
    Console c({"/opt/Zandor"});
    c.Request(L"disp", L"Pass-12");
    ASSERT_TRUE(c.core->Connect(nullptr));
    const int before = server->CountReceived(CMesDisp::mesAcceptProfil);
    const std::string huge = "<P a=\"" + std::string(static_cast<size_t>(CSendDisp::s_MaxParts) * CSendDisp::s_PartChars, 'x') + "\"/>";
    EXPECT_FALSE(c.Team()->SaveProfile(8, huge));
    std::vector<std::string> notices;
    {
        std::lock_guard lk(c.events.lock);
        notices = c.events.notices;
    }
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().find(CSendDisp::OverLimitText(false).ToStr()), std::string::npos) << notices.back();
    EXPECT_NE(notices.back().find("65535"), std::string::npos) << notices.back();
    EXPECT_NE(notices.back().find("[red]"), std::string::npos) << notices.back();
    EXPECT_EQ(server->CountReceived(CMesDisp::mesAcceptProfil), before) << "nothing was announced";
    EXPECT_TRUE(c.core->IsConnected());
}

namespace {

// What the console's journal and status view show of the calls raised with one mark.
struct CallsShown
{
    std::map<std::string, int> rows;  // call text, journal rows with it
    int away = 0;                      // of them, marked as come while away
    bool ordered = true;               // the whole journal in the server's time order
};

CallsShown Shown(CJourFile& j, const std::string& mark)
{
    CallsShown s;
    DBTime last;
    for (int i = 0; i < j.TotRecord(); ++i)
    {
        if (!j.Get(i))
            continue;
        if (i > 0 && j.m_Event.DataEvent < last)
            s.ordered = false;
        last = j.m_Event.DataEvent;
        const std::string name = j.m_Event.Name.ToStr();
        const size_t at = name.find(mark);
        if (at == std::string::npos)
            continue;
        ++s.rows[name.substr(at, name.find(' ', at) - at)];
        s.away += j.m_Away != CJour::awayNone ? 1 : 0;
    }
    return s;
}

}  // namespace

// The server's own faults as a dispatcher's shift meets them. Each case raises calls with
// texts of their own and looks at the console's journal and status view as they are, no
// copy removed: every call is shown, once, in the server's order; what the link lost is
// fetched again once it is back, marked as come while away, and the error log says from
// when the picture was stale.
TEST_F(ConsoleE2E, EveryCallIsShownOnceWhateverTheLinkDoes)
{
    struct Case
    {
        const char* name;
        const char* fault;
        int muteMs;  // the link silent this long while the calls are raised
    };
    const Case cases[] = {
        {"loss50", "fault loss=50 seed=3", 0},
        {"loss60inloss60", "fault loss=60 inloss=60 seed=4", 0},
        {"inloss20", "fault inloss=20 seed=5", 0},
        {"inloss40", "fault inloss=40 seed=6", 0},
        {"delay2500", "fault delay=2500", 0},
        {"mute12s", "fault mute=1", 12000},
    };
    constexpr int kCalls = 50;
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);  // the server keeps its journal
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto console = Connected();
        ASSERT_TRUE(console->core->IsConnected());
        CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
        CEventPump pump(frameHost);
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));

        ASSERT_EQ(server->Execute(c.fault), "OK");
        const std::string mark = std::string("#") + c.name + "-";
        for (int i = 0; i < kCalls; ++i)
        {
            const std::string cmd =
                "call lift=" + std::to_string(1001 + i) + " text=\"" + mark + std::to_string(i) + "\"";
            ASSERT_EQ(server->Execute(cmd), "OK") << cmd;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.muteMs > 0 ? c.muteMs / kCalls : 20));
            pump.Tick();
        }
        ASSERT_EQ(server->Execute("fault loss=0 inloss=0 delay=0 mute=0"), "OK");

        auto allShown = [&] {
            console->RunPosted();
            pump.Tick();
            const CallsShown s = Shown(console->core->Journal(), mark);
            if (static_cast<int>(s.rows.size()) < kCalls)
                return false;
            for (int i = 0; i < kCalls; ++i)
                if (static_cast<CLift*>(console->Team()->FindLift(1001 + i))->Icon() != 1)
                    return false;
            return true;
        };
        // A call the server gave up is known after the resend horizon; the journal is asked
        // at the next look once the server is heard.
        // Generous: on a loaded machine the journal of the earlier cases, fetched at the
        // connect, and the requests of the fetch take their time.
        EXPECT_TRUE(WaitFor(allShown, 180000)) << [&] {
            const CallsShown now = Shown(console->core->Journal(), mark);
            std::string missing;
            for (int i = 0; i < kCalls; ++i)
                if (now.rows.count(mark + std::to_string(i)) == 0)
                    missing += " " + std::to_string(i);
            std::string idle;
            for (int i = 0; i < kCalls; ++i)
                if (static_cast<CLift*>(console->Team()->FindLift(1001 + i))->Icon() != 1)
                    idle += " " + std::to_string(1001 + i) + ":" +
                            std::to_string(static_cast<CLift*>(console->Team()->FindLift(1001 + i))->Icon());
            return std::to_string(now.rows.size()) + " of " + std::to_string(kCalls) + " calls journaled (" +
                   std::to_string(now.away) + " away), missing:" + missing + "; not calling:" + idle;
        }();
        // Nothing is left for the server to repeat: every copy that may come has come.
        CServerSession* peer = server->FindSession(L"disp");
        ASSERT_NE(peer, nullptr);
        EXPECT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pump.Tick();
        const CallsShown s = Shown(console->core->Journal(), mark);
        EXPECT_EQ(static_cast<int>(s.rows.size()), kCalls);
        for (const auto& [text, n] : s.rows)
            EXPECT_EQ(n, 1) << text;
        EXPECT_TRUE(s.ordered);
        if (s.away > 0 || c.muteMs > 0)
        {
            EXPECT_TRUE(WaitFor([&] { return AllLogs(home.Path()).find("ненадёжна с") != std::string::npos; }));
            // The time stands in the sentence as a word: no blank of its own before the colon.
            EXPECT_EQ(AllLogs(home.Path()).find(" : пакеты"), std::string::npos);
        }

        console.reset();
        for (int i = 0; i < kCalls; ++i)
            server->Execute("clear lift=" + std::to_string(1001 + i));
    }
}

// Calls raised while the console is down or reconnecting come into its journal once it is
// back, marked as such: before, they showed on the status view only and its journal began
// empty.
TEST_F(ConsoleE2E, CallsRaisedWhileTheConsoleWasAwayAreJournaledMarked)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto connect = [&] {
        auto console = Connected();
        EXPECT_TRUE(console->core->IsConnected());
        return console;
    };
    auto first = connect();
    ASSERT_EQ(server->Execute("call lift=1002 text=\"#before-1\""), "OK");
    {
        CFrameHostCore frameHost(*first->zc, *first->core, nullptr, [](int) {});
        CEventPump pump(frameHost);
        ASSERT_TRUE(WaitFor([&] {
            pump.Tick();
            return Shown(first->core->Journal(), "#before-").rows.size() == 1;
        }));
        EXPECT_EQ(Shown(first->core->Journal(), "#before-").away, 0);
    }
    first.reset();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1010 + i) + " text=\"#away-" + std::to_string(i) + "\""),
                  "OK");

    auto again = connect();
    CFrameHostCore frameHost(*again->zc, *again->core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    ASSERT_TRUE(WaitFor([&] {
        pump.Tick();
        return Shown(again->core->Journal(), "#away-").rows.size() == 5 &&
               Shown(again->core->Journal(), "#before-").rows.size() == 1;
    }));
    const CallsShown s = Shown(again->core->Journal(), "#away-");
    EXPECT_EQ(s.away, 5);
    for (const auto& [text, n] : s.rows)
        EXPECT_EQ(n, 1) << text;
    EXPECT_TRUE(s.ordered);
    // A call raised now is live, not away.
    ASSERT_EQ(server->Execute("call lift=1020 text=\"#live-1\""), "OK");
    ASSERT_TRUE(WaitFor([&] {
        pump.Tick();
        return Shown(again->core->Journal(), "#live-").rows.size() == 1;
    }));
    EXPECT_EQ(Shown(again->core->Journal(), "#live-").away, 0);
}

// Two consoles of one control room after the server fell silent while calls came: each is
// stale, asks again once the server is back, and they show the same calling lifts.
TEST_F(ConsoleE2E, TwoConsolesShowTheSameCallsAfterASilence)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto console = Connected();
    ASSERT_TRUE(console->core->IsConnected());
    CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
    CEventPump pump(frameHost);

    // The second console: its session over a socket of its own, with a host that keeps what
    // reaches its input queue.
    sessiontest::FakeHost host;
    PoolThread pool{"ZandorApp", nullptr};
    CSendRemoteDisp other(&host, &pool);
    CReceivRemoteDisp receiver(&other, &pool);
    other.SetReceiver(&receiver);
    other.SetPeer(LocalHostIPv6(), server->BoundPort());
    receiver.Start();
    ASSERT_TRUE(other.Connect(L"", L"disp", L"Pass-12", L""));
    other.GenIDConnect();
    other.Start();
    int lifts = 0, flags = 0, bias = 0, count = 0, list[CSendRemoteDisp::s_ParamCount] = {};
    unsigned crc2 = 0;
    other.GetParCfg(lifts, crc2, flags, CSendRemoteDisp::s_ClientKind, bias, count, list, CSendRemoteDisp::s_ParamCount);
    other.StartRefresh();
    std::map<std::string, int> otherRows;
    auto drain = [&] {
        EventPult rec;
        while (host.queue.Read(rec))
        {
            const std::string name = rec.Event.Name.ToStr();
            if (name.rfind("#two-", 0) == 0)
                ++otherRows[name.substr(0, name.find(' '))];
        }
    };

    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1030 + i) + " text=\"#two-" + std::to_string(i) + "\""),
                  "OK");
    std::this_thread::sleep_for(std::chrono::milliseconds(12000));
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");

    EXPECT_TRUE(WaitFor(
        [&] {
            pump.Tick();
            console->RunPosted();
            drain();
            return Shown(console->core->Journal(), "#two-").rows.size() == 5 && otherRows.size() == 5;
        },
        60000));
    const CallsShown mine = Shown(console->core->Journal(), "#two-");
    EXPECT_EQ(mine.rows, otherRows);
    for (const auto& [text, n] : otherRows)
        EXPECT_EQ(n, 1) << text;
    // Which of them came live (still in the server's window when it spoke again) and which
    // were fetched differs between the two; that each came once does not.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WaitFor([&] {
            console->RunPosted();
            pump.Tick();
            return static_cast<CLift*>(console->Team()->FindLift(1030 + i))->Icon() == 1;
        })) << 1030 + i;
    other.Stop();
    receiver.Stop();
}

// The status line's mark of a stale picture, end to end: the server falls silent while a
// call comes; the mark goes on with its cause and since when, and off only once the server
// is back and the states and events were asked again and came, the call shown by then.
TEST_F(ConsoleE2E, AStalePictureIsMarkedUntilTheStatesCameAgain)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto console = Connected();
    ASSERT_TRUE(console->core->IsConnected());
    CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    EXPECT_EQ(frameHost.StaleMark(), DBString());

    const std::time_t muted = ::time(nullptr);
    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    ASSERT_EQ(server->Execute("call lift=1040 text=\"#stale-1\""), "OK");
    ASSERT_TRUE(WaitFor([&] { return !frameHost.StaleMark().empty(); }, 60000));
    const CStalePicture::Shown shown = console->core->SessionObj().Stale().GetShown();
    // The first sign is the silence, or one of the console's own packets long unanswered or
    // given up in it (which comes first depends on when the console last sent).
    EXPECT_TRUE(shown.m_Sign == CStalePicture::signSilence || shown.m_Sign == CStalePicture::signGivenUp ||
                shown.m_Sign == CStalePicture::signBacklog)
        << shown.m_Sign;
    EXPECT_LE(console->core->SessionObj().DateOf(shown.m_Since), muted + 1);
    EXPECT_EQ(frameHost.StaleMark(), console->core->SessionObj().StaleText());
    auto called = [&] {
        return static_cast<CLift*>(console->Team()->FindLift(1040))->Icon() == 1 &&
               Shown(console->core->Journal(), "#stale-").rows.size() == 1;
    };
    pump.Tick();
    EXPECT_FALSE(called()) << "the silent server's call came";
    EXPECT_FALSE(frameHost.StaleMark().empty()) << "the mark went while the server was silent";

    ASSERT_EQ(server->Execute("fault mute=0"), "OK");
    ASSERT_TRUE(WaitFor(
        [&] {
            console->RunPosted();
            pump.Tick();
            return frameHost.StaleMark().empty();
        },
        60000));
    EXPECT_TRUE(WaitFor([&] {
        console->RunPosted();
        pump.Tick();
        return called();
    }));
    EXPECT_EQ(Shown(console->core->Journal(), "#stale-").rows.begin()->second, 1);
}

namespace {
// A console with the frame's host and event pump over it, as the main frame runs them.
struct Watched
{
    std::unique_ptr<Console> console;
    CFrameHostCore frameHost;
    CEventPump pump;

    explicit Watched(std::unique_ptr<Console> c)
        : console(std::move(c)), frameHost(*console->zc, *console->core, nullptr, [](int) {}), pump(frameHost)
    {
    }
    void Tick()
    {
        console->RunPosted();
        pump.Tick();
    }
    CallsShown Calls(const std::string& mark) { return Shown(console->core->Journal(), mark); }
    CLift* Lift(int id) { return static_cast<CLift*>(console->Team()->FindLift(id)); }
};

// A busy room's server, a call every few seconds: looked at in a wait, it keeps the link
// heard.
struct BusyRoom
{
    CDispServer& server;
    std::time_t last = 0;
    int calls = 0;

    void Tick()
    {
        if (::time(nullptr) - last < 3)
            return;
        last = ::time(nullptr);
        server.Execute("call lift=" + std::to_string(1040 + calls % 10) + " text=\"#busy-" + std::to_string(calls) + "\"");
        ++calls;
    }
};
}  // namespace

// A status document the window thread never loaded (its windows closed with it posted)
// settles nothing: the session asks it again and the mark goes off once one is loaded, not
// at the next doubt.
TEST_F(ConsoleE2E, AStatusDocumentDroppedUnloadedIsAskedAgain)
{
    WriteList({"::1"});
    Watched w(Connected());
    ASSERT_TRUE(w.console->core->IsConnected());
    auto& session = w.console->core->SessionObj();
    auto statusFetches = [&] { return Count(server->LogLines(), "transfer of kind 2,"); };
    // The connect's refresh has fetched its document and it is loaded: the refresh sends its
    // Refresh once its document is handed over.
    ASSERT_TRUE(WaitFor([&] {
        const bool refreshed = server->CountReceived(CMesDisp::mesRefresh) > 0;
        w.Tick();
        return refreshed && w.console->modelWork.Waiting() == 0 && w.frameHost.StaleMark().empty() &&
               !session.Stale().StateInDoubt();
    }));
    // The session's clock stands still: no silence, keep-alive or span comes to ask for a
    // document on its own.
    const auto still = std::chrono::steady_clock::now();
    session.SetSteadyClock([still] { return still; });
    const int before = statusFetches();
    session.AskStatus();
    ASSERT_TRUE(WaitFor([&] { return statusFetches() > before && w.console->modelWork.Waiting() > 0; }));
    w.console->modelWork.Clear();
    EXPECT_TRUE(session.Stale().StateInDoubt());
    // Only the window thread's loads run: nothing else here raises a doubt that would ask.
    ASSERT_TRUE(WaitFor([&] {
        w.console->RunPosted();
        return !session.Stale().StateInDoubt() && !session.Stale().GetShown().m_On;
    }, 15000)) << "the mark " << session.StaleText().ToStr();
    w.Tick();
    EXPECT_TRUE(w.frameHost.StaleMark().empty());
    EXPECT_GE(statusFetches(), before + 2) << "asked once more";
}

// A console whose session was lost to a silent server restarts itself. The new one shows
// the calls the one before had shown as they were, marks as come while away only those raised
// after the server was last heard, and tells the outage as a span of doubt; before, every
// call of the last ten minutes came marked away. Calls of before the first console came up,
// which it showed as come while away, stay so.
TEST_F(ConsoleE2E, ARestartAfterASilenceShowsTheCallsShownBeforeAsTheyWere)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto raise = [&](const std::string& mark, int first) { RaiseThree(mark, first); };
    std::time_t heard = 0;
    std::string handOver;
    // Calls of before the first console came up: it shows them as come while away, and so
    // does every console after it.
    raise("#old-", 1018);
    const std::time_t raisedOld = ::time(nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::time(nullptr) > raisedOld; }));
    {
        Watched before(Connected());
        ASSERT_TRUE(before.console->core->IsConnected());
        raise("#shown-", 1021);
        ASSERT_TRUE(WaitFor([&] {
            before.Tick();
            return before.Calls("#shown-").rows.size() == 3 && before.Calls("#old-").rows.size() == 3;
        }));
        EXPECT_EQ(before.Calls("#shown-").away, 0);
        EXPECT_EQ(before.Calls("#old-").away, 3);
        ASSERT_EQ(server->Execute("fault mute=1"), "OK");
        // What was on its way when the server fell silent has come once a second has passed.
        CSendRemoteDisp& session = before.console->core->SessionObj();
        ASSERT_TRUE(WaitFor([&] { return session.Now() > session.Stale().LastHeard() + std::chrono::seconds(1); }));
        heard = session.DateOf(session.Stale().LastHeard());
        raise("#silent-", 1024);
        // The session is lost; the restart hands over when the server was last heard.
        handOver = before.console->core->HeardHandOver();
        before.console->core->Exit();
    }
    ASSERT_EQ(handOver.rfind(std::to_string(static_cast<long long>(heard)) + " ", 0), 0u) << handOver;
    // A silence over two restarts: the console between them never reaches the server, and
    // hands on what it was handed.
    // hands on what it was handed, whatever stray packet of the server it heard in its try.
    ::setenv(CConsoleCore::s_HeardEnv, handOver.c_str(), 1);
    {
        Console middle(std::vector<std::string>{"/opt/Zandor", "-udisp"});
        middle.core->SessionObj().Stale().Heard(middle.core->SessionObj().Now());
        EXPECT_EQ(middle.core->HeardHandOver(), handOver);
    }
    // Then one that comes up for a moment: it shows the silence's calls as come while away
    // and new ones as they come, and loses the server again before the outage is over.
    // (The journal keys its events by whole seconds: each step starts in a second of its own.)
    const std::time_t silentAt = ::time(nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::time(nullptr) > silentAt; }));
    ::setenv(CConsoleCore::s_HeardEnv, handOver.c_str(), 1);
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");
    {
        Watched brief(Connected());
        ASSERT_TRUE(brief.console->core->IsConnected());
        const std::time_t upAt = ::time(nullptr);
        ASSERT_TRUE(WaitFor([&] { return ::time(nullptr) > upAt; }));
        raise("#brief-", 1027);
        ASSERT_TRUE(WaitFor([&] {
            brief.Tick();
            return brief.Calls("#brief-").rows.size() == 3 && brief.Calls("#silent-").rows.size() == 3;
        }));
        EXPECT_EQ(brief.Calls("#brief-").away, 0);
        EXPECT_EQ(brief.Calls("#silent-").away, 3);
        ASSERT_EQ(server->Execute("fault mute=1"), "OK");
        CSendRemoteDisp& session = brief.console->core->SessionObj();
        ASSERT_TRUE(WaitFor([&] { return session.Now() > session.Stale().LastHeard() + std::chrono::seconds(1); }));
        raise("#again-", 1030);
        handOver = brief.console->core->HeardHandOver();
        brief.console->core->Exit();
    }
    // The outage it came up in was not over: it is still told from where the first console
    // last heard the server.
    ASSERT_EQ(handOver.rfind(std::to_string(static_cast<long long>(heard)) + " ", 0), 0u) << handOver;
    ::setenv(CConsoleCore::s_HeardEnv, handOver.c_str(), 1);
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");

    Watched after(Connected());
    ASSERT_TRUE(after.console->core->IsConnected());
    EXPECT_EQ(::getenv(CConsoleCore::s_HeardEnv), nullptr);
    ASSERT_TRUE(WaitFor([&] {
        after.Tick();
        return after.Calls("#shown-").rows.size() == 3 && after.Calls("#silent-").rows.size() == 3 &&
               after.Calls("#old-").rows.size() == 3 && after.Calls("#brief-").rows.size() == 3 &&
               after.Calls("#again-").rows.size() == 3;
    }));
    std::map<std::string, int> marks;  // call: its journal mark
    bool span = false;
    CJourFile& j = after.console->core->Journal();
    DBString heardText = DBTime(heard).DatTimString();
    heardText.Trim();
    const std::string spanStart = "ненадёжной с " + heardText.ToStr();
    std::string told;  // the journal's rows of spans, for a failure's message
    auto look = [&] {
        marks.clear();
        span = false;
        for (int i = 0; i < j.TotRecord(); ++i)
        {
            if (!j.Get(i))
                continue;
            const std::string name = j.m_Event.Name.ToStr();
            if (name.rfind("#shown-", 0) == 0 || name.rfind("#silent-", 0) == 0 || name.rfind("#old-", 0) == 0 ||
                name.rfind("#brief-", 0) == 0 || name.rfind("#again-", 0) == 0)
                marks[name.substr(0, name.find(' '))] = j.m_Away;
            else if (name.find("ненадёжной с") != std::string::npos)
            {
                told += name + "\n";
                span = span || name.find(spanStart) != std::string::npos;
            }
        }
    };
    const CallsShown all = after.Calls("#");
    EXPECT_TRUE(all.ordered);
    for (const auto& [text, n] : all.rows)
        EXPECT_EQ(n, 1) << text;
    look();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(marks["#shown-" + std::to_string(i)], CJour::awayNone) << i;
        EXPECT_EQ(marks["#silent-" + std::to_string(i)], CJour::awayGone) << i;
        EXPECT_EQ(marks["#old-" + std::to_string(i)], CJour::awayGone) << i;
        EXPECT_EQ(marks["#brief-" + std::to_string(i)], CJour::awayNone) << i;
        EXPECT_EQ(marks["#again-" + std::to_string(i)], CJour::awayGone) << i;
    }
    // The outage is told once the link has stayed clean, from where the server was last
    // heard: a busy room, whose server speaks every few seconds.
    BusyRoom busy{*server};
    EXPECT_TRUE(WaitFor(
        [&] {
            busy.Tick();
            after.Tick();
            look();
            return span;
        },
        60000))
        << spanStart << "\n" << told;
}

// A server holds what it could not send through a silence and sends it to the new session
// once the restarted console logs in; the first event to come may be such an old one, so
// the console judges it by the server's clock the console before knew: raised before the
// console came up and not shown live before the restart, it came while the console was
// away (it came unmarked); shown live before, or raised since, it is not marked.
TEST_F(ConsoleE2E, AnEventTheServerHeldThroughTheSilenceComesMarkedAsAway)
{
    WriteList({"::1"});
    const std::time_t now = ::time(nullptr);
    // The console before showed events live from 120 to 60 s ago and then heard no more;
    // the clocks alike.
    const std::string handOver = std::to_string(static_cast<long long>(now - 60)) + " 0 " +
                                 std::to_string(static_cast<long long>(now - 120)) + ":" +
                                 std::to_string(static_cast<long long>(now - 60));
    ::setenv(CConsoleCore::s_HeardEnv, handOver.c_str(), 1);
    Watched console(Connected());
    ASSERT_TRUE(console.console->core->IsConnected());
    const std::time_t up = ::time(nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::time(nullptr) > up; }));
    auto event = [](unsigned code, std::time_t t, int lift, const char* name) {
        TAVRCloud::EventA e;
        e.Clear();
        e.CodEvent = static_cast<int>(code);
        e.CodLift = lift;
        e.DataEvent = DBTime(t);
        e.Name = DBString(name);
        return e;
    };
    CSendRemoteDisp& session = console.console->core->SessionObj();
    session.TakeEvent(event(900001, up - 5, 1021, "#held-0"));   // the first to come, and old
    session.TakeEvent(event(900002, now - 90, 1022, "#seen-0"));  // shown live before the restart
    session.TakeEvent(event(900003, ::time(nullptr), 1023, "#fresh-0"));
    session.TakeEvent(event(900004, up - 30, 1024, "#held-1"));  // old, after a fresh one
    ASSERT_TRUE(WaitFor([&] {
        console.Tick();
        return console.Calls("#held-").rows.size() == 2 && console.Calls("#seen-").rows.size() == 1 &&
               console.Calls("#fresh-").rows.size() == 1;
    }));
    EXPECT_EQ(console.Calls("#held-").away, 2);
    EXPECT_EQ(console.Calls("#seen-").away, 0);
    EXPECT_EQ(console.Calls("#fresh-").away, 0);
}

// The server killed and started again on the same ports numbers its idents and its events
// from 1 again. The console takes that for a restart, not for copies of what it saw: its
// picture is marked stale, the states and the events of the span are asked again, every new
// call is journaled once (those raised before the server knew of the console too), and the
// status view follows the new server's states.
TEST_F(ConsoleE2E, AServerRestartedOnItsPortsIsNoticedAndEveryNewCallShown)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    Watched w(Connected());
    ASSERT_TRUE(w.console->core->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1001 + i) + " text=\"#old-" + std::to_string(i) + "\""),
                  "OK");
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        return w.Calls("#old-").rows.size() == 8;
    }));
    ASSERT_EQ(w.Lift(1001)->Icon(), 1);
    // The new run's events fall two seconds or more after the old run's of the same keys.
    const std::time_t oldRun = ::time(nullptr);
    ASSERT_TRUE(WaitFor([&] { return ::time(nullptr) > oldRun + 1; }));

    const int port = server->BoundPort(), data = server->DataPort();
    server.reset();
    server = std::make_unique<CDispServer>(CDispScenario{}, port, data);
    for (const char* line : {"user login=disp password=\"Pass-12\"", "user login=chief password=\"Chief-34\" admin=1",
                             "journal"})
        ASSERT_EQ(server->Execute(line).substr(0, 2), "OK") << line;
    Generate(60);
    server->Start();
    // Raised before the console's next packet: the new server does not know it yet.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1011 + i) + " text=\"#new-" + std::to_string(i) + "\""),
                  "OK");
    ASSERT_TRUE(WaitFor([&] { return server->FindSession(L"disp") != nullptr; }, 30000));
    for (int i = 2; i < 10; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1011 + i) + " text=\"#new-" + std::to_string(i) + "\""),
                  "OK");

    EXPECT_TRUE(WaitFor(
        [&] {
            w.Tick();
            return w.Calls("#new-").rows.size() == 10 &&
                   w.Lift(1001)->Icon() != 1;
        },
        90000))
        << w.Calls("#new-").rows.size() << " of 10 new calls journaled";
    // The error log is written behind the journal.
    EXPECT_TRUE(WaitFor([&] {
        const std::string logs = AllLogs(home.Path());
        return logs.find("it was restarted") != std::string::npos && logs.find("ненадёжна с") != std::string::npos;
    })) << AllLogs(home.Path());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w.Lift(1011 + i)->Icon(), 1) << 1011 + i;
    CServerSession* peer = server->FindSession(L"disp");
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
    w.Tick();
    const CallsShown s = w.Calls("#new-");
    for (const auto& [text, n] : s.rows)
        EXPECT_EQ(n, 1) << text;
    EXPECT_TRUE(s.ordered);
    EXPECT_EQ(w.Calls("#old-").away, 0);
}

namespace {
// The console's clock five minutes behind the server's.
class BehindClock : public CDispClock
{
public:
    time_t Time() override { return ::time(nullptr) - 300; }
};
}  // namespace

// The server's clock five minutes ahead of the console's: what a silence hid is asked for in
// the server's time and shown, the dispatcher is told the calls came, and the console's own
// row of it stands among the server's rows in one time order.
TEST_F(ConsoleE2E, CallsASilenceHidAreFetchedInTheServersTime)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    BehindClock behind;
    auto console = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-udisp"});
    console->core->SessionObj().SetClock(&behind);
    console->Request(L"disp", L"Pass-12");
    console->core->Connect(nullptr);
    ASSERT_TRUE(console->core->IsConnected());
    Watched w(std::move(console));
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    ASSERT_EQ(server->Execute("call lift=1030 text=\"#skew-live\""), "OK");
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        return w.Calls("#skew-").rows.size() == 1;
    }));

    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1031 + i) + " text=\"#skew-m" + std::to_string(i) + "\""),
                  "OK");
    const auto raised = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !w.frameHost.StaleMark().empty(); }, 60000));
    // The silence outlasts the bound of a late call: the console's own unanswered packet may
    // mark the picture sooner than that, and calls the server sends a few seconds late are
    // not late.
    ASSERT_TRUE(WaitFor([&] {
        return std::chrono::steady_clock::now() - raised > CStalePicture::s_Late + std::chrono::seconds(3);
    }, 60000));
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");
    // A busy room: the server speaks every few seconds, so the link is heard clean after it.
    BusyRoom busy{*server};
    EXPECT_TRUE(WaitFor(
        [&] {
            busy.Tick();
            w.Tick();
            bool tell = false;
            CJourFile& j = w.console->core->Journal();
            for (int i = 0; i < j.TotRecord() && !tell; ++i)
                tell = j.Get(i) && j.m_Event.Name.ToStr().find("ненадёжной с") != std::string::npos;
            return Shown(j, "#skew-").rows.size() == 4 && tell;
        },
        90000))
        << w.Calls("#skew-").rows.size() << " of 4 calls journaled";
    const CallsShown s = w.Calls("#skew-");
    EXPECT_EQ(s.away, 3);
    EXPECT_TRUE(s.ordered) << "the console's own rows stand apart from the server's";
    // The error log is written behind the journal: its line is waited for.
    std::string logs;
    EXPECT_TRUE(WaitFor([&] {
        logs = AllLogs(home.Path());
        return logs.find("Связь с сервером была ненадёжной с") != std::string::npos;
    }));
    EXPECT_NE(logs.find("пропущенные вызовы показаны"), std::string::npos);
    EXPECT_EQ(logs.find("пропущенных вызовов нет"), std::string::npos);
    w.console->core->SessionObj().SetClock(nullptr);
}

namespace {
// The console's wall clock, stepped by the test under a running session.
class SteppedClock : public CDispClock
{
public:
    std::atomic<time_t> shift{0};
    time_t Time() override { return ::time(nullptr) + shift; }
};

// The session's monotonic clock, run ahead by the test where a case only waits for time to
// pass (a silence to be seen, a link to stay clean): the steady clock plus what was added.
struct AheadClock
{
    std::shared_ptr<std::atomic<long long>> ms = std::make_shared<std::atomic<long long>>(0);
    std::function<std::chrono::steady_clock::time_point()> Clock() const
    {
        return [ms = ms] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms->load()); };
    }
    void Add(std::chrono::milliseconds d) { *ms += d.count(); }
};

struct SummaryCase
{
    const char* name;
    const char* fault;
    int calls;
    int gapMs;   // between two calls
    int holdMs;  // the fault on this long at least, on the steady clock
    int step;    // the console's wall clock stepped by this many seconds before the fault
    bool mute;   // the fault is a silence: held until the console has marked its picture
};

void PrintTo(const SummaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConsoleSummaries : public ConsoleE2E, public ::testing::WithParamInterface<SummaryCase>
{
};

const SummaryCase s_SummaryCases[] = {
    {"loss50", "fault loss=50 seed=11", 200, 20, 5000, 0, false},
    {"inloss30", "fault inloss=30 seed=12", 1000, 4, 6000, 0, false},
    {"delay5000loss20", "fault delay=5000 loss=20 seed=13", 40, 50, 4000, 0, false},
    {"back300", "fault mute=1", 5, 100, 0, -300, true},
    {"ahead300", "fault mute=1", 5, 100, 0, 300, true},
};
}  // namespace

// On the stand-in's own faults, and with the console's wall clock stepped back and forward
// five minutes mid-session, every summary of a span is true when it is written ("no call was
// missed" only with every call there and none of them marked; "shown marked" with every call
// there), and every call that comes longer than the bound after the server raised it is
// marked late as it comes. Where a case only waits for time (a silence to be seen, the link
// to stay clean), the session's monotonic clock runs ahead of the steady one, in steps short
// enough for the keep-alive to be answered within each.
TEST_P(ConsoleSummaries, EverySummaryIsTrueWhenWrittenAndEveryLateCallIsMarked)
{
    const SummaryCase& c = GetParam();
    // Seen by the test at most this long after the console took it (a loaded machine).
    constexpr int kSlack = 5;
    const int bound = static_cast<int>(CStalePicture::s_Late.count());
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    constexpr int kFirst = 1001, kLifts = 30;  // clear of the lift that moves
    SteppedClock clock;
    AheadClock ahead;
    Watched w(Connected());
    ASSERT_TRUE(w.console->core->IsConnected());
    auto& session = w.console->core->SessionObj();
    session.SetClock(&clock);
    session.SetSteadyClock(ahead.Clock());
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        return w.frameHost.StaleMark().empty();
    }));
    clock.shift = c.step;
    const std::string mark = std::string("#") + c.name + "-";
    std::map<std::string, bool> marked;  // call: marked when first seen
    int markedSince = 0;                  // calls first seen marked since the last summary
    std::set<std::string> summaries;      // rows of spans, as written
    std::string told;                     // the same, in the order seen
    std::vector<std::string> faults;
    bool summed = false;                  // a summary written once every call had come
    auto look = [&] {
        w.Tick();
        CJourFile& j = w.console->core->Journal();
        std::vector<std::string> fresh;
        for (int i = 0; i < j.TotRecord(); ++i)
        {
            if (!j.Get(i))
                continue;
            const std::string name = j.m_Event.Name.ToStr();
            const size_t at = name.find(mark);
            if (at != std::string::npos)
            {
                const std::string call = name.substr(at, name.find(' ', at) - at);
                if (marked.count(call) != 0)
                    continue;
                marked[call] = j.m_Away != CJour::awayNone;
                markedSince += marked[call] ? 1 : 0;
                const std::time_t late = ::time(nullptr) - j.m_Event.DataEvent.GetTime();
                if (late > bound + kSlack && j.m_Away == CJour::awayNone)
                    faults.push_back(call + " came " + std::to_string(late) + " s late unmarked");
            }
            else if (name.find("ненадёжной с") != std::string::npos && summaries.insert(name).second)
            {
                fresh.push_back(name);
                told += name + "\n";
            }
        }
        for (const std::string& row : fresh)
        {
            const bool none = row.find("пропущенных вызовов нет") != std::string::npos;
            const bool shown = row.find("пропущенные вызовы показаны") != std::string::npos;
            if (!none && !shown)
                continue;  // under way or failed: said as such
            // A call marked late is a sign of its own: one that came marked after a span was
            // told is of the next span.
            const bool all = static_cast<int>(marked.size()) == c.calls;
            if (!all)
                faults.push_back("written with " + std::to_string(marked.size()) + " of " + std::to_string(c.calls) +
                                 " calls: " + row);
            else if (none && markedSince > 0)
                faults.push_back("no call missed, beside " + std::to_string(markedSince) +
                                 " calls marked since the last summary: " + row);
            markedSince = 0;
            summed = summed || all;
        }
    };
    // A lift of the house moves every two seconds of the session's clock: the server speaks,
    // with nothing that carries its time (a live event would come as late as the clock ran
    // ahead), so the link is heard clean after the fault.
    CStalePicture::Moment movedAt{};
    int moves = 0;
    auto busy = [&] {
        const CStalePicture::Moment now = session.Now();
        if (now - movedAt < std::chrono::seconds(2))
            return;
        movedAt = now;
        server->Execute("move lift=1040 floor=" + std::to_string(2 + moves++ % 5));
    };
    // Runs the session's clock ahead by a second at most, once the server has answered what
    // the console had sent: a quiet link is never held for a silent one.
    auto runAhead = [&] {
        if (session.Window().InFlight() == 0)
            ahead.Add(std::chrono::milliseconds(500));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    ASSERT_EQ(server->Execute(c.fault), "OK");
    const auto faultOn = std::chrono::steady_clock::now();
    for (int i = 0; i < c.calls; ++i)
    {
        const std::string cmd =
            "call lift=" + std::to_string(kFirst + i % kLifts) + " text=\"" + mark + std::to_string(i) + "\"";
        ASSERT_EQ(server->Execute(cmd), "OK") << cmd;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        look();
    }
    while (std::chrono::steady_clock::now() - faultOn < std::chrono::milliseconds(c.holdMs))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        look();
    }
    // A silence lasts until the console has seen it (its clock runs through the keep-alive's
    // wait and the silence rule's) and the server has given up every call it hid: those
    // come only from its journal.
    if (c.mute)
    {
        CServerSession* peer = server->FindSession(L"disp");
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(WaitFor(
            [&] {
                if (w.frameHost.StaleMark().empty())
                    ahead.Add(std::chrono::milliseconds(500));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                look();
                return !w.frameHost.StaleMark().empty() && peer->Window().InFlight() == 0 && peer->QueueSize() == 0;
            },
            60000));
    }
    ASSERT_EQ(server->Execute("fault loss=0 inloss=0 delay=0 mute=0"), "OK");
    // Every call come first, on the real clock (the server sends again on its own); then the
    // session's clock runs ahead while the link stays clean, until the mark is off and no span
    // is left untold.
    EXPECT_TRUE(WaitFor(
        [&] {
            busy();
            look();
            return static_cast<int>(marked.size()) == c.calls;
        },
        90000))
        << marked.size() << " of " << c.calls << " calls";
    EXPECT_TRUE(WaitFor(
        [&] {
            busy();
            runAhead();
            look();
            return w.frameHost.StaleMark().empty() && session.Stale().DoubtedFrom() == CStalePicture::Moment{};
        },
        90000))
        << marked.size() << " of " << c.calls << " calls, " << summaries.size() << " rows of spans, mark "
        << w.frameHost.StaleMark().ToStr();
    // The span's row told as it closed is in the input queue yet: the journal takes it at
    // the next look.
    WaitFor(
        [&] {
            look();
            return c.step == 0 || summed;
        },
        10000);
    for (const std::string& f : faults)
        ADD_FAILURE() << f << "\nrows of spans:\n" << told;
    const CallsShown shown = w.Calls(mark);
    for (const auto& [text, n] : shown.rows)
        EXPECT_EQ(n, 1) << text;
    // A silence is seen however the wall clock was stepped, and what it hid is told.
    EXPECT_TRUE(c.step == 0 || summed) << "no summary of the silence";
    session.SetClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(FaultsAndClockSteps, ConsoleSummaries, ::testing::ValuesIn(s_SummaryCases),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// An event without a key (0) cannot be told from another: it is taken, never dropped.
TEST_F(ConsoleE2E, AKeylessEventIsJournaled)
{
    WriteList({"::1"});
    Watched w(Connected());
    ASSERT_TRUE(w.console->core->IsConnected());
    // An Event message as the server sends it, with key 0: record 0, key 0, lift 1003.
    CMesDisp ev;
    ASSERT_TRUE(ev.Create_Event(0, 0, 1003, DBTime::CurDateTime(), 0, 0, 1, 2, 0, 0, CSostDev(), L"#keyless-1"));
    CPackDisp pack;
    ASSERT_TRUE(pack.AddMes(ev));
    for (int copy = 0; copy < 2; ++copy)
        w.console->core->SessionObj().HandlingData(pack);
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        return !w.Calls("#keyless-").rows.empty();
    }));
    EXPECT_EQ(w.Calls("#keyless-").rows.begin()->second, 2);
}

// A talk leaves its rows in the console's own journal: who answered and when, and when it
// ended, as the records the console sends to the server say; other records of the dispatcher
// stay the server's.
TEST_F(ConsoleE2E, ATalkIsJournaledWithWhoAndWhen)
{
    WriteList({"::1"});
    auto console = Connected();
    ASSERT_TRUE(console->core->IsConnected());
    CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    // The console's own start record may go before or after this count.
    const int sent = server->CountReceived(CMesDisp::mesEvent);
    struct Row
    {
        int num;
        const char* text;
        bool journaled;
    };
    const Row rows[] = {
        {CDrivLiftRules::mesGgsLift, "#talk-on", true},
        {CDrivLiftRules::mesOperMsg, "#talk-note", false},
        {CDrivLiftRules::mesGgsOff, "#talk-off", true},
    };
    const DBTime before = DBTime::CurDateTime();
    for (const Row& r : rows)
        ASSERT_TRUE(console->core->PutLogMes(3, 0, 1001, r.num, DBString(r.text), CSostDev()));
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesEvent) >= sent + 3; }));
    ASSERT_TRUE(WaitFor([&] {
        pump.Tick();
        return Shown(console->core->Journal(), "#talk-").rows.size() == 2;
    }));
    CJourFile& j = console->core->Journal();
    std::vector<std::string> got;
    for (int i = 0; i < j.TotRecord(); ++i)
    {
        ASSERT_TRUE(j.Get(i));
        const std::string name = j.m_Event.Name.ToStr();
        if (name.rfind("#talk-", 0) != 0)
            continue;
        got.push_back(name);
        EXPECT_EQ(j.m_Event.CodLift, 1001);
        EXPECT_NE(j.m_Event.Flags & 1, 0) << "an operator's record";
        EXPECT_EQ(j.MesRec(), _S_(33122));
        EXPECT_FALSE(j.LiftID().empty());
        EXPECT_GE(j.m_Event.DataEvent.GetTime(), before.GetTime());
    }
    std::vector<std::string> expected;
    for (const Row& r : rows)
        if (r.journaled)
            expected.push_back(std::string(r.text) + " - disp");
    EXPECT_EQ(got, expected);
}

namespace {

// A console in a process of its own: this test program again, running ConsoleHost.Serve in
// its own HOME. It answers "dump" on its standard input with what its journal and status
// view show ("row <text>", "calling <lift>", "counted <calls>", "stale 0|1", then "end") and
// ends when its input closes.
class ConsoleChild
{
public:
    // `login`: the user it logs in as, with its password after a colon (disp by default).
    explicit ConsoleChild(const std::string& home, const std::string& login = "")
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("HOME=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
                env.emplace_back(*e);
        env.push_back("HOME=" + home);
        env.push_back("ZANDOR_TEST_SERVE=" + (login.empty() ? std::string("1") : login));
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ConsoleHost.Serve";
        char* argv[] = {self.data(), filter.data(), nullptr};
        if (::posix_spawn(&m_Pid, self.c_str(), &fa, nullptr, argv, envp.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        m_In = in[1];
        m_Out = ::fdopen(out[0], "r");
    }
    ~ConsoleChild()
    {
        if (m_In >= 0)
            ::close(m_In);
        if (m_Pid > 0)
        {
            // A child that does not end on its closed input within a while is ended.
            for (int i = 0; i < 500; ++i)
            {
                int status = 0;
                if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                {
                    m_Pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (m_Pid > 0)
            {
                ::kill(m_Pid, SIGKILL);
                ::waitpid(m_Pid, nullptr, 0);
            }
        }
        if (m_Out != nullptr)
            std::fclose(m_Out);
    }
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    struct Picture
    {
        std::map<std::string, int> rows;  // marked call text, rows with it
        std::vector<std::string> texts;   // every row's whole text
        std::set<int> calling;
        int counted = -1;  // the calls its status view counts
        bool stale = false;
        bool ok = false;  // the child answered
    };
    Picture Dump(const std::string& mark)
    {
        Picture p;
        if (m_In < 0 || m_Out == nullptr || tavrtest::WriteNoPipeSignal(m_In, "dump\n", 5) != 5)
            return p;
        char line[4096];
        while (std::fgets(line, sizeof line, m_Out) != nullptr)
        {
            std::string l(line);
            if (!l.empty() && l.back() == '\n')
                l.pop_back();
            if (l == "end")
            {
                p.ok = true;
                break;
            }
            if (l.rfind("row ", 0) == 0)
            {
                p.texts.push_back(l.substr(4));
                const size_t at = l.find(mark);
                if (at != std::string::npos)
                    ++p.rows[l.substr(at, l.find(' ', at) - at)];
            }
            else if (l.rfind("calling ", 0) == 0)
                p.calling.insert(std::atoi(l.c_str() + 8));
            else if (l.rfind("counted ", 0) == 0)
                p.counted = std::atoi(l.c_str() + 8);
            else if (l == "stale 1")
                p.stale = true;
        }
        return p;
    }

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    FILE* m_Out = nullptr;
};

}  // namespace

// A child console's own HOME under `home`: the test keys and the connection list written
// there.
static std::string ChildHome(const std::string& home, int n)
{
    const std::string list = ZandorPaths::NameFileListConnects();
    const std::string own = home + "/console" + std::to_string(n);
    tavrtest::WriteTestKeys(own);
    const std::string ownList = own + list.substr(home.size());
    std::filesystem::create_directories(std::filesystem::path(ownList).parent_path());
    std::filesystem::copy_file(list, ownList, std::filesystem::copy_options::overwrite_existing);
    return own;
}

// The child's side of ConsoleChild: skipped when run as a test of its own.
TEST(ConsoleHost, Serve)
{
    if (std::getenv("ZANDOR_TEST_SERVE") == nullptr)
        GTEST_SKIP() << "the console of a child process; the process cases start it";
    const std::string login = std::getenv("ZANDOR_TEST_SERVE");
    ::unsetenv("ZANDOR_TEST_SERVE");
    std::unique_ptr<Console> console;
    if (const size_t colon = login.find(':'); colon != std::string::npos)
    {
        const std::string user = login.substr(0, colon);
        console = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-u" + user});
        console->Request(DBString(user), DBString(login.substr(colon + 1)));
        console->core->Connect(nullptr);
    }
    else
        console = Connected();
    ASSERT_TRUE(console->core->IsConnected());
    CFrameHostCore frameHost(*console->zc, *console->core, nullptr, [](int) {});
    CEventPump pump(frameHost);
    std::string pending;
    for (;;)
    {
        pollfd pfd{0, POLLIN, 0};
        const int n = ::poll(&pfd, 1, 20);
        console->RunPosted();
        pump.Tick();
        if (n <= 0)
            continue;
        char buf[256];
        const ssize_t got = ::read(0, buf, sizeof buf);
        if (got <= 0)
            break;
        pending.append(buf, static_cast<size_t>(got));
        for (size_t at = pending.find('\n'); at != std::string::npos; at = pending.find('\n'))
        {
            pending.erase(0, at + 1);
            std::ostringstream out;
            CJourFile& j = console->core->Journal();
            for (int i = 0; i < j.TotRecord(); ++i)
                if (j.Get(i))
                    out << "row " << j.m_Event.Name.ToStr() << "\n";
            for (TAVRCloud::CLiftB* l : console->Team()->m_LiftList)
                if (static_cast<CLift*>(l)->Icon() == 1)
                    out << "calling " << l->m_IdDB << "\n";
            int calls = 0, faults = 0;
            console->Team()->TotalLift(&calls, &faults, nullptr);
            out << "counted " << calls << "\n";
            out << "stale " << (frameHost.StaleMark().empty() ? 0 : 1) << "\nend\n";
            const std::string text = out.str();
            if (::write(1, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                return;
        }
    }
}

// Three consoles of one room, each a process of its own, on one server that falls silent
// while calls come: each marks its picture stale, and once the server is back each shows
// every call once and the three show the same calling lifts.
TEST_F(ConsoleE2E, ConsolesInProcessesOfTheirOwnShowTheSameCallsAfterASilence)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    const std::string list = ZandorPaths::NameFileListConnects();
    ASSERT_EQ(list.rfind(home.Path(), 0), 0u);
    std::vector<std::unique_ptr<ConsoleChild>> consoles;
    for (int i = 0; i < 3; ++i)
        consoles.push_back(std::make_unique<ConsoleChild>(ChildHome(home.Path(), i)));
    const std::string mark = "#proc-";
    // Each is connected and has taken the states once it answers.
    for (auto& c : consoles)
        ASSERT_TRUE(c->Dump(mark).ok);
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) >= 3; }));

    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    constexpr int kCalls = 5;
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1050 + i) + " text=\"" + mark + std::to_string(i) + "\""),
                  "OK");
    // The silence lasts until every console has noticed it.
    EXPECT_TRUE(WaitFor(
        [&] {
            return std::all_of(consoles.begin(), consoles.end(), [&](auto& c) { return c->Dump(mark).stale; });
        },
        60000));
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");

    std::vector<ConsoleChild::Picture> seen(consoles.size());
    EXPECT_TRUE(WaitFor(
        [&] {
            for (size_t i = 0; i < consoles.size(); ++i)
            {
                seen[i] = consoles[i]->Dump(mark);
                if (seen[i].rows.size() < kCalls || seen[i].stale)
                    return false;
                for (int k = 0; k < kCalls; ++k)
                    if (seen[i].calling.count(1050 + k) == 0)
                        return false;
            }
            return true;
        },
        90000));
    for (size_t i = 0; i < consoles.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].rows.size(), static_cast<size_t>(kCalls));
        for (const auto& [text, n] : seen[i].rows)
            EXPECT_EQ(n, 1) << text;
        EXPECT_EQ(seen[i].calling, seen[0].calling);
    }
}

// Datagrams that leave the server in one order and come in another: a lift calls, is
// cleared and calls again, and the clear comes last (a clear lost and sent again comes so).
// The console shows every lift as the server holds it, calling, on its own model and status
// count, journals the late clears as history, and asks the server for the states it could
// not order.
TEST_F(ConsoleE2E, AClearThatComesAfterTheNewerCallLeavesTheLiftCalling)
{
    constexpr int kFirst = 1011, kLifts = 10;
    WriteList({"::1"});
    Watched w(Connected());
    ASSERT_TRUE(w.console->core->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    auto stateRows = [&](int lift) {
        CJourFile& j = w.console->core->Journal();
        int n = 0;
        for (int i = 0; i < j.TotRecord(); ++i)
            if (j.Get(i) && j.m_Event.CodLift == lift && (j.m_Event.Flags & 0x10) != 0)
                ++n;
        return n;
    };
    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(kFirst + i)), "OK");
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        for (int i = 0; i < kLifts; ++i)
            if (w.Lift(kFirst + i)->Icon() != 1 || stateRows(kFirst + i) != 1)
                return false;
        return true;
    }));
    const int statusBefore = Count(server->LogLines(), "transfer of kind 2,");

    CServerSession* peer = server->FindSession(L"disp");
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
    ASSERT_EQ(server->Execute("fault hold=1500"), "OK");
    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("clear lift=" + std::to_string(kFirst + i)), "OK");
    // The session's window sends on its own thread: the hold ends once the clears have left.
    ASSERT_TRUE(WaitFor([&] { return peer->QueueSize() == 0 && peer->Window().InFlight() > 0; }));
    ASSERT_EQ(server->Execute("fault hold=0"), "OK");
    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(kFirst + i)), "OK");
    // Every clear and every second call has come (the clears last).
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        for (int i = 0; i < kLifts; ++i)
            if (stateRows(kFirst + i) != 3)
                return false;
        return true;
    }));
    ASSERT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
    w.Tick();
    std::string calm;
    for (int i = 0; i < kLifts; ++i)
        if (w.Lift(kFirst + i)->Icon() != 1)
            calm += " " + std::to_string(kFirst + i);
    EXPECT_EQ(calm, "") << "drawn calm while the server holds them calling";
    const std::string held = server->Execute("lifts");
    int calls = 0, faults = 0;
    w.console->Team()->TotalLift(&calls, &faults, nullptr);
    EXPECT_NE(held.find(" calls=" + std::to_string(calls) + " "), std::string::npos)
        << held << " against the console's call " << calls;
    // The notifications of the clears could not be ordered: the server was asked, and its
    // document, asked for after every event had come, stands after them all.
    EXPECT_TRUE(WaitFor([&] { return Count(server->LogLines(), "transfer of kind 2,") > statusBefore; }));
    long long lastKey = 0;
    CJourFile& j = w.console->core->Journal();
    for (int i = 0; i < j.TotRecord(); ++i)
        if (j.Get(i) && j.m_Event.CodLift >= kFirst && j.m_Event.CodLift < kFirst + kLifts)
            lastKey = std::max<long long>(lastKey, j.m_Event.CodEvent);
    EXPECT_TRUE(WaitFor([&] {
        w.Tick();
        for (int i = 0; i < kLifts; ++i)
        {
            const CLift* l = w.Lift(kFirst + i);
            if (l->Icon() != 1 || l->m_Order.m_Source != CLiftOrder::srcStatus ||
                l->m_Order.m_Key < static_cast<unsigned long long>(lastKey) || l->m_Order.m_From == 0)
                return false;
        }
        return true;
    }));
    // Asking the server which state is newer is no span of an unreliable link: the mark goes
    // off once the document asked for after the doubt is in, and the link is never said to
    // be unreliable (nothing was lost).
    EXPECT_TRUE(WaitFor([&] {
        w.Tick();
        return w.frameHost.StaleMark().empty();
    }));
    EXPECT_FALSE(w.console->core->SessionObj().Stale().StateInDoubt());
    const std::string unreliable = _S_(36790).ToStr();
    EXPECT_EQ(AllLogs(home.Path()).find(unreliable.substr(0, unreliable.find('%'))), std::string::npos);
}

// Two consoles of one control room, each with its own user. First the datagrams are
// reordered on purpose: lifts call, are cleared and half of them call again, and the clears
// come last; once all came, each console shows calling exactly the lifts the server holds
// calling. Then a link losing datagrams both ways with the same pattern: what a lost
// datagram is sent again comes after newer ones; once the link is clean, the same holds.
TEST_F(ConsoleE2E, TwoConsolesShowTheServersCallingLiftsOnceTheLinkIsClean)
{
    constexpr int kFirst = 1021, kLifts = 20;
    ASSERT_EQ(server->Execute("user login=disp2 password=\"Pass-56\""), "OK");
    Generate(60);
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    // The model's host is one per process: each console's work on its model runs with its own.
    Watched one(Connected());
    Watched two([] {
        auto c = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-udisp2"});
        c->Request(L"disp2", L"Pass-56");
        c->core->Connect(nullptr);
        return c;
    }());
    struct HostBack
    {
        Console& c;
        ~HostBack() { CModelHost::Set(c.core.get()); }
    } hostBack{*one.console};
    ASSERT_TRUE(one.console->core->IsConnected());
    ASSERT_TRUE(two.console->core->IsConnected());
    auto tick = [](Watched& w) {
        CModelHost::Set(w.console->core.get());
        w.Tick();
    };
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) >= 2; }));
    CServerSession* peers[] = {server->FindSession(L"disp"), server->FindSession(L"disp2")};
    ASSERT_NE(peers[0], nullptr);
    ASSERT_NE(peers[1], nullptr);
    auto sent = [&](bool held) {
        for (CServerSession* p : peers)
            if (p->QueueSize() != 0 || (held ? p->Window().InFlight() == 0 : p->Window().InFlight() != 0))
                return false;
        return true;
    };
    auto wrong = [&](Watched& w) {
        std::string out;
        for (int i = 0; i < kLifts; ++i)
            if ((w.Lift(kFirst + i)->Icon() == 1) != (i % 2 == 0))
                out += " " + std::to_string(kFirst + i) + ":" + std::to_string(w.Lift(kFirst + i)->Icon());
        return out;
    };
    auto sameCalls = [&](Watched& w) {
        int calls = 0, faults = 0;
        w.console->Team()->TotalLift(&calls, &faults, nullptr);
        const std::string held = server->Execute("lifts");
        return held.find(" calls=" + std::to_string(calls) + " ") != std::string::npos;
    };

    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(kFirst + i)), "OK");
    ASSERT_TRUE(WaitFor([&] { return sent(false); }));
    ASSERT_EQ(server->Execute("fault hold=1500"), "OK");
    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("clear lift=" + std::to_string(kFirst + i)), "OK");
    ASSERT_TRUE(WaitFor([&] { return sent(true); }));
    ASSERT_EQ(server->Execute("fault hold=0"), "OK");
    for (int i = 0; i < kLifts; i += 2)
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(kFirst + i)), "OK");
    ASSERT_TRUE(WaitFor([&] { return sent(false); }));
    for (Watched* w : {&one, &two})
    {
        tick(*w);
        EXPECT_EQ(wrong(*w), "") << "reordered, " << (w == &one ? "first" : "second") << " console";
        EXPECT_TRUE(sameCalls(*w)) << (w == &one ? "first" : "second") << " console";
    }

    for (int i = 0; i < kLifts; ++i)
        ASSERT_EQ(server->Execute("clear lift=" + std::to_string(kFirst + i)), "OK");
    ASSERT_EQ(server->Execute("fault loss=30 inloss=30 seed=11"), "OK");
    for (int i = 0; i < kLifts; ++i)
    {
        const std::string lift = " lift=" + std::to_string(kFirst + i);
        ASSERT_EQ(server->Execute("call" + lift), "OK");
        ASSERT_EQ(server->Execute("clear" + lift), "OK");
        if (i % 2 == 0)
        {
            ASSERT_EQ(server->Execute("call" + lift), "OK");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tick(one);
        tick(two);
    }
    ASSERT_EQ(server->Execute("fault loss=0 inloss=0"), "OK");
    // Within the server's resend horizon and a refresh after it.
    EXPECT_TRUE(WaitFor(
        [&] {
            tick(one);
            tick(two);
            return wrong(one).empty() && wrong(two).empty();
        },
        120000))
        << "lossy, first console:" << wrong(one) << "; second:" << wrong(two);
    EXPECT_TRUE(sameCalls(one));
    EXPECT_TRUE(sameCalls(two));
}

// A console of a user whose rights reach control room 2 only: the server tells it of room
// 2's lifts alone, so room 1's calls never reach its journal, neither live nor fetched
// after a silence, and its status view holds room 2's lifts only. (Lifts 1001..1033 stand in
// room 1, 1034..1060 in room 2.) A stand-in that told it of every lift would let a console
// that shows another room's calls pass.
TEST_F(ConsoleE2E, AConsoleOfOneRoomJournalsNoneOfAnotherRoomsCalls)
{
    ASSERT_EQ(server->Execute("user login=room2 password=\"Pass-56\" rooms=2"), "OK");
    Generate(60);
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto c = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", "-uroom2"});
    c->Request(L"room2", L"Pass-56");
    c->core->Connect(nullptr);
    ASSERT_TRUE(c->core->IsConnected());
    Watched w(std::move(c));
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
    EXPECT_EQ(w.Lift(1001), nullptr);
    ASSERT_NE(w.Lift(1050), nullptr);

    // Live: room 1's calls go to the consoles that may see them, room 2's to this one too.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1001 + i) + " text=\"#room1-" + std::to_string(i) + "\""), "OK");
        ASSERT_EQ(server->Execute("call lift=" + std::to_string(1050 + i) + " text=\"#room2-" + std::to_string(i) + "\""), "OK");
    }
    ASSERT_TRUE(WaitFor([&] {
        w.Tick();
        return w.Calls("#room2-").rows.size() == 3;
    }));

    // Through a silence: what it hid is fetched from the server's journal once it is back.
    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    ASSERT_EQ(server->Execute("call lift=1004 text=\"#room1-away\""), "OK");
    ASSERT_EQ(server->Execute("call lift=1053 text=\"#room2-away\""), "OK");
    std::this_thread::sleep_for(std::chrono::milliseconds(12000));
    ASSERT_EQ(server->Execute("fault mute=0"), "OK");
    ASSERT_TRUE(WaitFor(
        [&] {
            w.Tick();
            return w.Calls("#room2-").rows.size() == 4 && w.frameHost.StaleMark().empty();
        },
        60000));
    CServerSession* peer = server->FindSession(L"room2");
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
    w.Tick();
    EXPECT_TRUE(w.Calls("#room1-").rows.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.Lift(1050 + i)->Icon(), 1) << 1050 + i;
    // Nor a row of any lift the console does not hold.
    CJourFile& journal = w.console->core->Journal();
    for (int i = 0; i < journal.TotRecord(); ++i)
    {
        if (journal.Get(i) && journal.m_Event.CodLift != 0)
        {
            EXPECT_GE(journal.m_Event.CodLift, 1034) << journal.m_Event.Name.ToStr();
        }
    }
}

// The administrator's console runs no event pump, so nothing would take what reaches its
// input queue: a burst of calls and clears (as a busy shift brings) leaves it empty, where a
// dispatcher's console holds them for its pump.
TEST_F(ConsoleE2E, TheAdministratorsInputQueueHoldsNothingThroughABurst)
{
    WriteList({"::1"});
    Console admin({"/opt/Zandor", "-uchief"});
    admin.Request(L"chief", L"Chief-34");
    ASSERT_TRUE(admin.core->Connect(nullptr));
    ASSERT_TRUE(admin.core->IsAdmin());
    auto dispatcher = Connected();
    ASSERT_TRUE(dispatcher->core->IsConnected());
    constexpr int kLifts = 50, kRounds = 20;
    for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kLifts; ++i)
            ASSERT_EQ(server->Execute((r % 2 == 0 ? "call lift=" : "clear lift=") + std::to_string(1001 + i)), "OK");
    for (const wchar_t* login : {L"chief", L"disp"})
    {
        CServerSession* peer = server->FindSession(login);
        ASSERT_NE(peer, nullptr);
        EXPECT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }, 120000));
    }
    // Each change is a state event and an icon notification.
    EXPECT_GE(dispatcher->core->Queue().Size(), static_cast<size_t>(2 * kLifts * kRounds));
    EXPECT_EQ(admin.core->Queue().Size(), 0u);
    EventPult rec;
    EXPECT_FALSE(admin.core->Queue().Read(rec));
}

// A restart hands the journal over: the console that follows shows every row the one
// before showed, as it showed it, once: the calls shown live unmarked, the ones that came
// late still marked late (they came marked as come while away), and the console's own row
// of the unreliable span (it was gone, being in no server's journal).
TEST_F(ConsoleE2E, ARestartKeepsTheJournalsRowsAndMarksAsTheConsoleWroteThem)
{
    WriteList({"::1"});
    ASSERT_EQ(server->Execute("journal").rfind("OK", 0), 0u);
    auto raise = [&](const std::string& mark, int first) { RaiseThree(mark, first); };
    struct Row
    {
        int away = 0;
        bool own = false;
        int count = 0;
    };
    // The rows by their text (what the journal shows of each).
    auto rows = [](CJourFile& j) {
        std::map<std::string, Row> out;
        for (int i = 0; i < j.TotRecord(); ++i)
            if (j.Get(i))
            {
                Row& r = out[j.m_Event.Name.ToStr()];
                r.away = j.m_Away;
                r.own = j.m_Own;
                ++r.count;
            }
        return out;
    };
    std::map<std::string, Row> shown;
    std::string heard, journal;
    {
        Watched before(Connected());
        ASSERT_TRUE(before.console->core->IsConnected());
        ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) > 0; }));
        raise("#live-", 1021);
        ASSERT_TRUE(WaitFor([&] {
            before.Tick();
            return before.Calls("#live-").rows.size() == 3;
        }));
        ASSERT_EQ(server->Execute("fault mute=1"), "OK");
        auto& session = before.console->core->SessionObj();
        ASSERT_TRUE(WaitFor([&] { return session.Now() > session.Stale().LastHeard() + std::chrono::seconds(1); }));
        raise("#late-", 1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(12000));
        ASSERT_EQ(server->Execute("fault mute=0"), "OK");
        // The span is told once the link has stayed clean: a busy room's server speaks.
        BusyRoom busy{*server};
        ASSERT_TRUE(WaitFor(
            [&] {
                busy.Tick();
                before.Tick();
                const std::map<std::string, Row> now = rows(before.console->core->Journal());
                return before.Calls("#late-").rows.size() == 3 &&
                       std::any_of(now.begin(), now.end(), [](const auto& r) { return r.second.own; });
            },
            90000));
        CServerSession* peer = server->FindSession(L"disp");
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(WaitFor([&] { return peer->Window().InFlight() == 0 && peer->QueueSize() == 0; }));
        before.Tick();
        shown = rows(before.console->core->Journal());
        EXPECT_GT(before.Calls("#late-").away, 0) << "no call came late: the case shows nothing";
        heard = before.console->core->HeardHandOver();
        journal = before.console->core->JournalHandOver();
        before.console->core->Exit();
    }
    ASSERT_FALSE(journal.empty());
    ::setenv(CConsoleCore::s_HeardEnv, heard.c_str(), 1);
    ::setenv(CConsoleCore::s_JournalEnv, journal.c_str(), 1);
    Watched after(Connected());
    ASSERT_TRUE(after.console->core->IsConnected());
    EXPECT_EQ(::getenv(CConsoleCore::s_JournalEnv), nullptr);
    // What the new console fetches of the span (and of the last minutes) has come.
    ASSERT_TRUE(WaitFor([&] {
        after.Tick();
        return after.frameHost.StaleMark().empty() && after.console->core->SessionObj().Window().InFlight() == 0;
    }, 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    after.Tick();
    const std::map<std::string, Row> now = rows(after.console->core->Journal());
    for (const auto& [text, was] : shown)
    {
        SCOPED_TRACE(text);
        auto it = now.find(text);
        ASSERT_NE(it, now.end());
        EXPECT_EQ(it->second.count, was.count);
        EXPECT_EQ(it->second.away, was.away);
        EXPECT_EQ(it->second.own, was.own);
    }
    EXPECT_TRUE(after.Calls("#").ordered);
}

// The link's faults against the patterns of a lift's calls, one row a run of its own: lifts of
// control room 1 call, are answered a moment later, call again, or change two thousand times
// in twenty seconds, while the stand-in loses, delays and reorders datagrams. Within the bound
// after the fault ends, both consoles of room 1 in this process and one in a process of its own
// draw calling exactly the lifts the server holds calling, and the status views count them
// alike; a console of room 2 holds none of room 1's lifts and journals none of their rows.
// Every row of an unreliable span a console writes is true when it is written.
namespace {

enum CallPattern
{
    patCall = 1,          // a call
    patCallClear = 2,     // a call, then its clear
    patCallClearCall = 3, // a call, its clear, a call again
    patBurst = 4,         // 2,000 calls and clears over room 1's lifts in 20 s
};

struct LinkRow
{
    const char* name;
    const char* fault;
    CallPattern pattern;
};

void PrintTo(const LinkRow& row, std::ostream* os)
{
    *os << row.fault << ", pattern " << row.pattern;
}

class ConsoleLinkTable : public ConsoleE2E, public ::testing::WithParamInterface<LinkRow>
{
};

std::vector<LinkRow> LinkRows()
{
    struct Fault
    {
        const char* name;
        const char* fault;
    };
    const Fault faults[] = {
        {"Loss10BothWays", "loss=10 inloss=10"},  {"Loss30BothWays", "loss=30 inloss=30"},
        {"Loss50FromTheServer", "loss=50"},        {"Loss70FromTheServer", "loss=70"},
        {"Loss30ToTheServer", "inloss=30"},        {"Delay2500Loss20", "delay=2500 loss=20 inloss=20"},
        {"Delay5000Loss20", "delay=5000 loss=20 inloss=20"},
    };
    const std::pair<const char*, CallPattern> patterns[] = {
        {"Call", patCall}, {"CallClear", patCallClear}, {"CallClearCall", patCallClearCall}, {"Burst", patBurst}};
    // The names outlive the rows: gtest keeps the parameters for the whole run.
    static std::vector<std::string> names;
    std::vector<LinkRow> rows;
    names.reserve(std::size(faults) * std::size(patterns));
    for (const Fault& f : faults)
        for (const auto& [p, pattern] : patterns)
        {
            // A burst goes with the faults that lose the consoles' acknowledgements: the server
            // sends its events again into the burst that follows them.
            if (pattern == patBurst && std::string(f.fault).find("inloss") == std::string::npos)
                continue;
            names.push_back(std::string(f.name) + "_" + p);
            rows.push_back({names.back().c_str(), f.fault, pattern});
        }
    return rows;
}

// The rows of unreliable spans a console has written, each looked at once, as it is first seen.
struct SpanRows
{
    std::set<std::string> seen;
    // The rows new since the last look that tell what came (nothing missed, or shown marked).
    std::vector<std::string> Told(const std::vector<std::string>& rows)
    {
        std::vector<std::string> told;
        for (const std::string& r : rows)
            if (r.find("ненадёжной с") != std::string::npos && seen.insert(r).second &&
                (r.find("пропущенных вызовов нет") != std::string::npos ||
                 r.find("пропущенные вызовы показаны") != std::string::npos))
                told.push_back(r);
        return told;
    }
};

std::vector<std::string> JournalTexts(CJourFile& j)
{
    std::vector<std::string> out;
    for (int i = 0; i < j.TotRecord(); ++i)
        if (j.Get(i))
            out.push_back(j.m_Event.Name.ToStr());
    return out;
}

}  // namespace

TEST_P(ConsoleLinkTable, EveryConsoleOfTheRoomShowsTheServersCallsWithinTheBound)
{
    const LinkRow& row = GetParam();
    const bool burst = row.pattern == patBurst;
    // Room 1 holds 1001..1033; a burst goes over all of them.
    const int kFirst = burst ? 1001 : 1011, kLifts = burst ? 33 : 12;
    const char* logins[] = {"room1a", "room1b", "room2", "room1c"};
    for (const char* line : {"user login=room1a password=\"Pass-56\" rooms=1",
                             "user login=room1b password=\"Pass-56\" rooms=1",
                             "user login=room2 password=\"Pass-56\" rooms=2",
                             "user login=room1c password=\"Pass-56\" rooms=1"})
        ASSERT_EQ(server->Execute(line), "OK") << line;
    Generate(60);
    WriteList({"::1"});
    auto connect = [](const char* login) {
        auto c = std::make_unique<Console>(std::vector<std::string>{"/opt/Zandor", std::string("-u") + login});
        c->Request(DBString(login), L"Pass-56");
        c->core->Connect(nullptr);
        return c;
    };
    // The fourth console of the table is a process of its own, read through what it shows.
    ConsoleChild child(ChildHome(home.Path(), 0), std::string(logins[3]) + ":Pass-56");
    ASSERT_TRUE(child.Dump("#").ok);
    // The model's host is one per process: each console's work on its model runs with its own.
    Watched one(connect(logins[0])), two(connect(logins[1])), other(connect(logins[2]));
    Watched* all[] = {&one, &two, &other};
    struct HostBack
    {
        Console& c;
        ~HostBack() { CModelHost::Set(c.core.get()); }
    } hostBack{*one.console};
    for (Watched* w : all)
        ASSERT_TRUE(w->console->core->IsConnected());
    auto tick = [&] {
        for (Watched* w : all)
        {
            CModelHost::Set(w->console->core.get());
            w->Tick();
        }
    };
    ASSERT_TRUE(WaitFor([&] { return server->CountReceived(CMesDisp::mesRefresh) >= 4; }));
    std::vector<CServerSession*> peers;
    for (const char* login : logins)
    {
        peers.push_back(server->FindSession(DBString(login)));
        ASSERT_NE(peers.back(), nullptr) << login;
    }
    // Each step leaves the server in a datagram of its own, so that the link can reorder them.
    auto left = [&] {
        for (CServerSession* p : peers)
            if (p->QueueSize() != 0)
                return false;
        return true;
    };
    auto held = [&](const char* login) {
        std::set<int> s;
        for (const CDispLift& l : server->Lifts())
            if (l.m_Icon == 1 && server->Sees(DBString(login), l.m_IdDB))
                s.insert(l.m_IdDB);
        return s;
    };
    auto drawn = [](Watched& w) {
        std::set<int> s;
        for (TAVRCloud::CLiftB* l : w.console->Team()->m_LiftList)
            if (static_cast<CLift*>(l)->Icon() == 1)
                s.insert(l->m_IdDB);
        return s;
    };
    auto counted = [](Watched& w) {
        int calls = 0, faults = 0;
        w.console->Team()->TotalLift(&calls, &faults, nullptr);
        return calls;
    };
    auto text = [](const std::set<int>& s) {
        std::string out;
        for (int id : s)
            out += " " + std::to_string(id);
        return out;
    };
    // Whether the server has nothing in flight to or queued for a console's session.
    auto idle = [&](int i) { return peers[i]->Window().InFlight() == 0 && peers[i]->QueueSize() == 0; };

    // Every row of a span that tells what came says the picture is whole: written while the
    // server had nothing left for that console, the console draws what the server holds. A
    // row written with the server's datagrams still on their way tells of its span, not of
    // them, and is not held to the picture.
    SpanRows spans[4];
    std::vector<std::string> untrue;
    int judged = 0;
    auto lookAtRows = [&](int i, const std::set<int>& drawnNow, bool wasIdle, const std::set<int>& heldNow,
                          const std::vector<std::string>& rows) {
        for (const std::string& r : spans[i].Told(rows))
        {
            if (!wasIdle)
                continue;
            ++judged;
            if (drawnNow != heldNow)
                untrue.push_back(std::string(logins[i]) + " wrote \"" + r + "\" drawing" + text(drawnNow) +
                                 " while the server held calling" + text(heldNow));
        }
    };
    // One look at the consoles in this process: ticked, their new rows judged against what the
    // server held and had sent just before.
    auto look = [&] {
        bool wasIdle[3];
        std::set<int> heldNow[3];
        for (int i = 0; i < 3; ++i)
        {
            wasIdle[i] = idle(i);
            heldNow[i] = held(logins[i]);
        }
        tick();
        for (int i = 0; i < 3; ++i)
        {
            Watched& w = *all[i];
            lookAtRows(i, drawn(w), wasIdle[i], heldNow[i], JournalTexts(w.console->core->Journal()));
        }
    };
    // The child answers with every row it holds: its new rows are judged as it shows them.
    auto lookAtChild = [&] {
        const bool wasIdle = idle(3);
        const std::set<int> heldNow = held(logins[3]);
        ConsoleChild::Picture p = child.Dump("#");
        lookAtRows(3, p.calling, wasIdle, heldNow, p.texts);
        return p;
    };

    const int givenUpBefore[] = {peers[0]->m_GivenUp.load(), peers[1]->m_GivenUp.load(), 0,
                                 peers[3]->m_GivenUp.load()};
    ASSERT_EQ(server->Execute(std::string("fault ") + row.fault + " seed=17"), "OK");
    if (burst)
    {
        // Each lift's state changes at every step that comes to it, calls and clears in turn,
        // one step every 10 ms; the consoles and the server work meanwhile.
        constexpr int kSteps = 2000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps;)
        {
            if (std::chrono::steady_clock::now() < start + std::chrono::milliseconds(10 * i))
            {
                look();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const int lift = i % kLifts, round = i / kLifts;
            ASSERT_EQ(server->Execute(((round + lift) % 2 == 0 ? "call" : "clear") + std::string(" lift=") +
                                      std::to_string(kFirst + lift)),
                      "OK");
            ++i;
        }
    }
    else
        for (int i = 0; i < kLifts; ++i)
        {
            const std::string lift = " lift=" + std::to_string(kFirst + i);
            for (int step = 0; step < row.pattern; ++step)
            {
                ASSERT_EQ(server->Execute((step % 2 == 0 ? "call" : "clear") + lift), "OK");
                ASSERT_TRUE(WaitFor([&] {
                    look();
                    return left();
                }));
            }
        }
    ASSERT_EQ(server->Execute("fault loss=0 inloss=0 delay=0"), "OK");
    const auto clean = std::chrono::steady_clock::now();
    const std::set<int> room1 = held(logins[0]);
    if (burst)
        ASSERT_FALSE(room1.empty() || room1.size() == static_cast<size_t>(kLifts)) << text(room1);
    else
        ASSERT_EQ(room1.size(), row.pattern == patCallClear ? 0u : static_cast<size_t>(kLifts));
    ASSERT_EQ(held(logins[1]), room1);
    ASSERT_EQ(held(logins[3]), room1);
    const std::set<int> room2 = held(logins[2]);

    // Once the server's session has nothing in flight, the console has everything it was
    // sent: a picture other than the server's then is a doubt the console knows of and
    // marks, unless the server gave a packet up (the console learns of it only once its
    // ident is overdue).
    std::string silent;
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(CStalePicture::s_Converge);
    ConsoleChild::Picture apart;
    auto childAt = std::chrono::steady_clock::time_point{};
    const bool converged = WaitFor(
        [&] {
            bool quiet[2] = {};
            for (int i = 0; i < 2; ++i)
                quiet[i] = idle(i) && peers[i]->m_GivenUp.load() == givenUpBefore[i];
            const bool childQuiet = idle(3) && peers[3]->m_GivenUp.load() == givenUpBefore[3];
            look();
            for (int i = 0; i < 2; ++i)
            {
                Watched& w = i == 0 ? one : two;
                if (quiet[i] && drawn(w) != room1 && w.frameHost.StaleMark().empty() && silent.empty())
                    silent = std::string(logins[i]) + " draws" + text(drawn(w)) + " with no mark";
            }
            // The child is asked a few times a second: each answer is a round through its pipe.
            if (std::chrono::steady_clock::now() - childAt > std::chrono::milliseconds(200))
            {
                childAt = std::chrono::steady_clock::now();
                apart = lookAtChild();
                if (childQuiet && apart.calling != room1 && !apart.stale && silent.empty())
                    silent = std::string(logins[3]) + " draws" + text(apart.calling) + " with no mark";
            }
            return drawn(one) == room1 && drawn(two) == room1 && drawn(other) == room2 && apart.calling == room1;
        },
        static_cast<int>(bound.count()));
    EXPECT_EQ(silent, "") << "the server holds calling" << text(room1);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clean);
    EXPECT_TRUE(converged) << "after " << took.count() << " ms; the server holds calling" << text(room1)
                           << "; the first console draws" << text(drawn(one)) << "; the second" << text(drawn(two))
                           << "; the one of its own" << text(apart.calling) << "; room 2's console"
                           << text(drawn(other));
    EXPECT_EQ(counted(one), static_cast<int>(room1.size()));
    EXPECT_EQ(counted(two), static_cast<int>(room1.size()));
    EXPECT_EQ(counted(other), static_cast<int>(room2.size()));
    EXPECT_EQ(apart.counted, static_cast<int>(room1.size()));
    EXPECT_EQ(other.Lift(kFirst), nullptr);

    // Every span the fault opened is told once the link has stayed clean, each row judged as
    // it comes; the marks are off by then.
    const auto told = std::chrono::duration_cast<std::chrono::milliseconds>(CStalePicture::s_Clean +
                                                                            CStalePicture::s_Converge) +
                      std::chrono::seconds(30);
    // The server of a busy house speaks every few seconds to each room (a lift that moves, its
    // calls left as they are): a quiet server is a silence of its own.
    std::time_t moved = 0;
    int moves = 0;
    auto busy = [&] {
        if (::time(nullptr) - moved < 3)
            return;
        moved = ::time(nullptr);
        const std::string floor = " floor=" + std::to_string(2 + moves++ % 5);
        server->Execute("move lift=1001" + floor);
        server->Execute("move lift=1050" + floor);
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            busy();
            look();
            for (Watched* w : all)
                if (!w->frameHost.StaleMark().empty() ||
                    w->console->core->SessionObj().Stale().DoubtedFrom() != CStalePicture::Moment{})
                    return false;
            return true;
        },
        static_cast<int>(told.count())))
        << "marks: " << one.frameHost.StaleMark().ToStr() << " | " << two.frameHost.StaleMark().ToStr() << " | "
        << other.frameHost.StaleMark().ToStr() << "; spans open: "
        << (one.console->core->SessionObj().Stale().DoubtedFrom() != CStalePicture::Moment{})
        << (two.console->core->SessionObj().Stale().DoubtedFrom() != CStalePicture::Moment{})
        << (other.console->core->SessionObj().Stale().DoubtedFrom() != CStalePicture::Moment{});
    // The span's row told as it closed is in the input queue yet: the journal takes it at the
    // next look. The child is asked until it shows no mark.
    look();
    EXPECT_TRUE(WaitFor(
        [&] {
            busy();
            apart = lookAtChild();
            return !apart.stale;
        },
        static_cast<int>(told.count())));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    look();
    lookAtChild();
    for (const std::string& u : untrue)
        ADD_FAILURE() << u;
    RecordProperty("SpanRowsJudged", judged);
    CJourFile& journal = other.console->core->Journal();
    for (int i = 0; i < journal.TotRecord(); ++i)
        if (journal.Get(i) && journal.m_Event.CodLift != 0)
        {
            EXPECT_GE(journal.m_Event.CodLift, 1034) << journal.m_Event.Name.ToStr();
        }
}

INSTANTIATE_TEST_SUITE_P(FaultsAndPatterns, ConsoleLinkTable, ::testing::ValuesIn(LinkRows()),
                         [](const ::testing::TestParamInfo<LinkRow>& info) { return std::string(info.param.name); });
