// The Disp client classes against the stand-in dispatch server over loopback.

#include "DispServer.h"
#include "support/DispTestSupport.h"

#include "base/ErrorXML.h"
#include "bus/EventA.h"
#include "base/Utils.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>

using namespace disptest;

namespace {

// A client program's link: its receiving end and one session with the server.
struct Client
{
    // The receiver and the session hold raw pointers to each other, so both are built and linked
    // before either is started. Login, the optional GenIDConnect and the hand-tick switch also
    // come first, so no thread meets a half-prepared session.
    Client(int serverPort, const wchar_t* login, const wchar_t* password, int kind = 2, bool handTicks = false)
    {
        receiver = std::make_unique<TestReceiver>(&pool);
        session = std::make_unique<TestSession>(&pool, LocalHostIPv6(), serverPort, kind);
        session->m_Receiver = receiver.get();
        receiver->m_Session = session.get();
        session->Login(login, password);
        if (kind == 2)
            session->GenIDConnect();
        // With hand ticks on, a test calls CDispWind::TimerProc itself and so decides exactly how
        // many timer steps pass.
        session->Window().m_HandTicks = handTicks;
        receiver->Start();
        session->Start();
    }
    // The session stops while the receiver is still running, then both are freed in the order
    // opposite to their creation, since the session points at the receiver. The pool both were
    // given stops last.
    ~Client()
    {
        session->Stop();
        receiver->Stop();
        session.reset();
        receiver.reset();
        pool.Stop();
    }

    // Declared first, so it is destroyed after the receiver and the session, which were
    // constructed with its address.
    BasePoolThread pool{"client"};
    std::unique_ptr<TestReceiver> receiver;
    std::unique_ptr<TestSession> session;
};

// Runs a blocking request on its own thread and turns the outcome into text: "ok" on return, the
// error's text on ErrorXML. Any other exception is kept in the future and rethrown by get(). The
// future's destructor waits for the thread, so whatever the request captured by reference must
// outlive the future.
std::future<std::wstring> RunAsync(std::function<void()> request)
{
    return std::async(std::launch::async, [request] {
        try {
            request();
        } catch (const ErrorXML& e) {
            return std::wstring(e.m_Text);
        }
        return std::wstring(L"ok");
    });
}

// A plain substring search: false for an empty list, and the match may lie anywhere in a line.
bool HasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class DispNetTest : public ::testing::Test
{
protected:
    // The keys are written before the server is constructed, and the whole script is executed
    // before Start, so the first client already finds its users and answers in place.
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Server = std::make_unique<CDispServer>();
        // The tests' expected values come from these lines, so changing one means changing the
        // matching check. For instance, "group id=5 state=9" is why GetGroupErr(5) must give 9,
        // and the two nextstate lines for lift 11 are handed out in this order by successive
        // NextSost calls.
        const char* script[] = {
            "user login=disp password=\"pa ss\"",
            "user login=oper password=secret",
            "parcfg lifts=12 crc=0xDEADBEEF flags=2 bias=180 list=1,2,3",
            "reconnect number=4 number2=5 list=7,8",
            "group id=5 state=9",
            "nextstate lift=11 bit=6 group=2 name=\"Дверь кабины\"",
            "nextstate lift=11 bit=10 group=1 name=Вызов",
            "statecar lift=11 text=\"Стоит\"",
            "typlu lift=11 text=\"УЛ-7\"",
            "paramstat lift=11 interval=30.5",
            "statlunode node=300 selector=2 values=1,2,3,4,5,6,7",
            "openlog result=0 count=3",
            "openstatist result=0 count=2",
            "openerr result=0 count=2",
            "tcpdata result=0 number=4096",
            "verdict struct=0 profil=6",
            "profile text=\"<profile a=\\\"1\\\"/>\"",
        };
        // A refused line is a fatal failure: Start is skipped and the test body does not run,
        // while TearDown still does.
        for (const char* line : script)
            ASSERT_EQ(m_Server->Execute(line), "OK") << line;
        m_Server->Start();
    }
    // The client goes first because stopping its session sends a CloseLink, which needs a server
    // still listening.
    void TearDown() override
    {
        m_Client.reset();
        m_Server.reset();
    }
    // The defaults match the first scripted user. The port is known only from the running server,
    // so this is called after SetUp. The returned reference dies with m_Client, at the next
    // Connect or in TearDown.
    Client& Connect(const wchar_t* login = L"disp", const wchar_t* password = L"pa ss", int kind = 2,
                    bool handTicks = false)
    {
        m_Client = std::make_unique<Client>(m_Server->BoundPort(), login, password, kind, handTicks);
        return *m_Client;
    }

    // Constructed before SetUp writes the keys and, being declared first, destroyed after the
    // server and the client.
    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CDispServer> m_Server;
    std::unique_ptr<Client> m_Client;
};

TEST_F(DispNetTest, LoginWithTheRightPasswordGetsTheParameters)
{
    Client& c = Connect();
    int lifts = 0, flags = 0, bias = 0, count = 0, list[23] = {};
    unsigned crc = 0;
    // The last argument is the capacity of list; count comes back as the number of entries filled,
    // here 3. That is asserted before list[2] is read.
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    EXPECT_EQ(lifts, 12);
    EXPECT_EQ(crc, 0xDEADBEEFu);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(bias, 180);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[2], 3);
    EXPECT_TRUE(HasLine(m_Server->LogLines(), "login disp"));
}

TEST_F(DispNetTest, LoginWithAWrongPasswordGetsNoParameters)
{
    Client& c = Connect(L"disp", L"wrong");
    FastDispClock clock;
    // The substitute clock is installed before the request starts, so the request's whole wait is
    // measured by it.
    c.session->SetClock(&clock);
    auto r = RunAsync([&] {
        int lifts, flags, bias, count, list[23];
        unsigned crc;
        c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    });
    // A bound in real time, so that a request which never gives up is reported here before get()
    // would block on it.
    ASSERT_EQ(r.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(r.get(), L"Not receive param config");
    EXPECT_TRUE(HasLine(m_Server->LogLines(), "matches no user, dropped"));
    // The refused login must leave no session behind, not merely an unanswered one.
    EXPECT_EQ(m_Server->Sessions(), 0);
    // The session lives until TearDown but the clock is a local of this test, so the pointer is
    // taken back before the clock goes out of scope.
    c.session->SetClock(nullptr);
}

TEST_F(DispNetTest, EveryRequestKindIsAnswered)
{
    Client& c = Connect();
    CSendDisp& s = *c.session;
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    // The cases run in this order over one link and share its state. Each lambda captures by
    // reference, and an ASSERT that fails inside one leaves only that lambda, so the remaining
    // cases still run.
    const std::vector<Case> cases = {
        {"ReConnect", [&] {
             int n = 0, n2 = 0, count = 0, list[10];
             s.ReConnect(n, n2, count, list, 10);
             EXPECT_EQ(n, 4);
             EXPECT_EQ(n2, 5);
             EXPECT_EQ(count, 2);
             EXPECT_EQ(list[1], 8);
         }},
        {"GetGroupErr", [&] {
             int state = 0;
             s.GetGroupErr(5, state);
             EXPECT_EQ(state, 9);
         }},
        {"NextSost", [&] {
             int group = 0;
             DBString name;
             CSostDev::bitLB bit{};
             CMesDisp open;
             open.Create_OpenScanState(11);
             // The scan of lift 11 is opened first; the NextSost calls then walk through its
             // states.
             s.SendMes(open);
             EXPECT_TRUE(s.NextSost(11, group, name, bit));
             EXPECT_EQ(name, L"Дверь кабины");
             EXPECT_EQ(bit, CSostDev::bitCabinDoor);
             // The second scripted state makes the call return false, yet its data is still
             // delivered: group becomes 1, from "bit=10 group=1". A caller must therefore use the
             // outputs of the false call too.
             EXPECT_FALSE(s.NextSost(11, group, name, bit));
             EXPECT_EQ(group, 1);
         }},
        {"StateCar", [&] {
             DBString text;
             DBTime a, b;
             s.StateCar(11, text, a, b);
             EXPECT_EQ(text, L"Стоит");
         }},
        {"TypLU", [&] {
             DBString type;
             s.TypLU(11, type);
             EXPECT_EQ(type, L"УЛ-7");
         }},
        {"ParamStatistic", [&] {
             DBTime first;
             double interval = 0;
             s.ParamStatistic(11, first, interval);
             EXPECT_DOUBLE_EQ(interval, 30.5);
         }},
        {"OpenLog", [&] {
             int count = 0;
             s.OpenLog(count, DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 2, 1, 0, 0, 0), 0, -1, 0, 0, 0, 0, L"", L"",
                       L"");
             EXPECT_EQ(count, 3);
         }},
        {"EventLog", [&] {
             TAVRCloud::EventA ev;
             ev.CodUser = 77;
             // The expected fields follow the requested number 2: event 1002, lift 102, second 02,
             // "Event 2". An answer belonging to another record would not pass.
             s.EventLog(2, ev);
             EXPECT_EQ(ev.CodEvent, 1002);
             EXPECT_EQ(ev.CodLift, 102);
             EXPECT_EQ(ev.DataEvent, DBTime(2026, 3, 1, 12, 0, 2));
             EXPECT_EQ(ev.Flags, 1);
             EXPECT_EQ(ev.Icon, 2);
             EXPECT_EQ(ev.Num, 3);
             EXPECT_EQ(ev.Tbl, 4);
             EXPECT_EQ(ev.KeySrv, 5);
             EXPECT_EQ(ev.Extra, 6);
             EXPECT_EQ(ev.Name, L"Event 2");
             EXPECT_EQ(ev.CodUser, 77);  // fields the answer does not carry are left alone
         }},
        {"OpenStatistic and GetStatistic", [&] {
             int count = 0;
             // The statistics are opened before a record is asked for, and count tells how many
             // there are; record 2 is then the last.
             s.OpenStatistic(count, 11, DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 2, 1, 0, 0, 0));
             EXPECT_EQ(count, 2);
             int lift = 11, value, numOnMain = 0, timOnMain, numOnDoor, timOnDoor;
             DBTime time;
             s.GetStatistic(2, lift, value, time, numOnMain, timOnMain, numOnDoor, timOnDoor);
             EXPECT_EQ(lift, 11);
             EXPECT_EQ(numOnMain, 20);
             EXPECT_EQ(timOnDoor, 80);
         }},
        {"OpenCheckPoint and GetCheckPoint", [&] {
             int count = 0;
             s.OpenCheckPoint(count, 11, DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 2, 1, 0, 0, 0));
             EXPECT_EQ(count, 2);
             int lift = 11, value = 0, value2 = 0, n = 0;
             unsigned char data[256];
             DBTime time;
             s.GetCheckPoint(1, lift, value, value2, time, n, data, sizeof(data));
             EXPECT_EQ(value, 7);
             ASSERT_EQ(n, 3);
             EXPECT_EQ(data[1], 0xAB);
         }},
        {"ChangeUser", [&] {
             int result = -1;
             s.ChangeUser(L"", L"oper", L"", L"secret", result);
             EXPECT_EQ(result, 0);
             // A wrong password is an ordinary answer with result 1, not an exception; result 0
             // above means accepted.
             s.ChangeUser(L"", L"oper", L"", L"guess", result);
             EXPECT_EQ(result, 1);
         }},
        {"StatLUNode", [&] {
             int v[7] = {};
             s.StatLUNode(300, 2, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
             EXPECT_EQ(v[0], 1);
             EXPECT_EQ(v[6], 7);
         }},
        {"TCPData", [&] {
             DBGUID guid;
             guid.Generate();
             int result = -1, value = 0;
             s.TCPData(guid, CMesDisp::tcpStruct, 0, result, value);
             EXPECT_EQ(result, 0);
             EXPECT_EQ(value, 4096);
         }},
        {"GetProfile", [&] {
             DBString text;
             s.GetProfile(1, text);
             EXPECT_EQ(text, L"<profile a=\"1\"/>");
         }},
        {"SaveStruct", [&] {
             // The text is 700 non-ASCII letters, and the server's copy is compared whole, so a
             // truncated or wrongly converted upload shows up.
             DBString text(std::wstring(700, L'ё'));
             int result = -1;
             s.SaveStruct(text.c_str(), result);
             EXPECT_EQ(result, 0);
             EXPECT_EQ(m_Server->UploadedStruct(), text);
         }},
        {"SaveProfile", [&] {
             int result = -1, number = 0;
             s.SaveProfile(3, L"<p/>", result);
             EXPECT_EQ(result, 6);
             // UploadedProfile also fills number with the profile's number, so this line has to
             // come before the check of number. The result 6 above is the script's "profil=6".
             EXPECT_EQ(m_Server->UploadedProfile(number), L"<p/>");
             EXPECT_EQ(number, 3);
         }},
    };
    // This c is the table entry and hides the client of the same name. The trace puts the case's
    // name into each failure, and a thrown ErrorXML becomes a failure of that case alone instead
    // of ending the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
        } catch (const ErrorXML& e) {
            ADD_FAILURE() << e.m_Text.ToStr();
        }
    }
    EXPECT_FALSE(HasLine(m_Server->LogLines(), "bad message"));
    // The ChangeUser proof (its enciphered block is the same for the same credentials)
    // never reaches a packet log.
    unsigned char proof[CPackDisp::ImageSize];
    CSendDisp::MakeChangeUserProof(L"", L"oper", L"", L"secret", proof);
    char hex[32];
    // Six bytes printed as " XX" take 18 characters plus the terminator, which fits the buffer.
    // The leading space and upper-case digits matter, since the log is searched for exactly this
    // text.
    std::snprintf(hex, sizeof(hex), " %02X %02X %02X %02X %02X %02X", proof[0], proof[1], proof[2], proof[3],
                  proof[4], proof[5]);
    // Shows that the request was logged at all; without it the absence of the bytes below would
    // prove nothing.
    EXPECT_TRUE(HasLine(m_Server->LogLines(), "ChangeUser"));
    EXPECT_FALSE(HasLine(m_Server->LogLines(), hex));
}

TEST_F(DispNetTest, ConfigPartsOutOfOrderDuplicatedAndWithGapsAreAssembled)
{
    DBString doc;
    // The letters cycle with period 32 from U+0410, so "АБ" returns every 32 characters. In
    // little-endian 16-bit form that pair is the bytes 10 04 11 04, the pattern searched for in
    // the logs below.
    for (int i = 0; i < 1000; ++i)
        doc += static_cast<wchar_t>(L'А' + i % 32);
    m_Server->Change([&](CDispScenario& sc) {
        sc.m_Config = doc;
        sc.m_ConfigOrder = {3, 1, 1, 5};  // 5 parts: 3 before 1, 1 twice, 2 and 4 missing
    });
    Client& c = Connect();
    DBString text;
    c.session->GetConfig(text);
    EXPECT_EQ(text, doc);
    EXPECT_EQ(m_Server->CountReceived(CMesDisp::mesGetConfig), 3);  // all, then 2 and 4
    // The document's text never reaches a log: its parts show as type and length.
    for (const std::string& line : m_Server->LogLines())
        EXPECT_EQ(line.find(" 10 04 11 04"), std::string::npos) << line;
    for (const std::string& line : c.session->m_LogReceive)
        EXPECT_EQ(line.find(" 10 04 11 04"), std::string::npos) << line;
}

TEST_F(DispNetTest, MutedServerLeadsToTheDisconnect)
{
    // Kind 1 skips GenIDConnect. The server is muted only after the link is set up, and the hand
    // ticks make the count of timer steps independent of the machine's speed.
    Client& c = Connect(L"disp", L"pa ss", 1, true);
    ASSERT_EQ(m_Server->Execute("fault mute=1"), "OK");
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i)
            CDispWind::TimerProc(&c.session->Window());
    };
    // Seven messages wait through 17 ticks, then four more join them for another 17. By the end
    // the first batch has seen 34 ticks and the second 17, and the test expects one disconnect
    // from all of it.
    for (int batch : {7, 4}) {
        for (int i = 0; i < batch; ++i) {
            CMesDisp m;
            m.Create_Refresh();
            int before = c.session->Window().InFlight();
            c.session->SendMes(m);
            // SendMes returns before the message is in the window, so each one is awaited; the
            // number in flight then grows by exactly one per message.
            ASSERT_TRUE(WaitUntil([&] { return c.session->Window().InFlight() == before + 1; }));
        }
        tick(17);
    }
    ASSERT_EQ(c.session->m_Disconnects, 1);
    // The address and port follow the fixed text directly, with no separator.
    DBString expected(L"CDispWind::TimerProc - Disconnect");
    expected += IPv6PortToStrW(LocalHostIPv6(), m_Server->BoundPort());
    ASSERT_EQ(c.session->Bad().size(), 1u);
    EXPECT_EQ(c.session->Bad()[0], expected);
}

TEST_F(DispNetTest, InjectedLossAndDuplicationLoseNoRequestAndTakeNoEventTwice)
{
    // Every sixth acknowledgement lost: the server repeats packets the client has taken,
    // often after more than fourteen newer ones got through.
    ASSERT_EQ(m_Server->Execute("fault loss=5 dup=5 inloss=15 indup=5 seed=7"), "OK");
    Client& c = Connect();
    // The first datagram logs in; keep trying until the server knows the session.
    int lifts = 0, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    ASSERT_EQ(lifts, 12);
    constexpr int kEvents = 60;
    // Sixty events 5 ms apart keep the pusher busy for at least 300 ms, so events and request
    // answers compete for the same link. If an ASSERT below returns early, the future's destructor
    // still waits for the thread, and the server is not torn down under it.
    auto pusher = std::async(std::launch::async, [&] {
        for (int i = 1; i <= kEvents; ++i) {
            m_Server->PushEvent(11, L"событие", static_cast<unsigned long long>(i));
            std::this_thread::sleep_for(5ms);
        }
    });
    for (int i = 0; i < 30; ++i) {
        int state = -1;
        c.session->GetGroupErr(5, state);
        ASSERT_EQ(state, 9) << i;
    }
    pusher.get();
    CServerSession* s = m_Server->FindSession(L"disp");
    ASSERT_NE(s, nullptr);
    // Until the server has nothing left to repeat, every copy that may come has come.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A set counts distinct events, so a duplicate cannot stand in for a missing one;
            // duplicates are judged separately below.
            std::set<unsigned long long> got;
            for (unsigned long long e : c.session->Events())
                got.insert(e);
            return got.size() == static_cast<size_t>(kEvents) && s->Window().InFlight() == 0 &&
                   s->QueueSize() == 0;
        },
        60s));
    // Counted as they came: none twice.
    auto events = c.session->Events();
    std::map<unsigned long long, int> times;
    for (unsigned long long e : events)
        ++times[e];
    for (const auto& [event, n] : times)
        EXPECT_EQ(n, 1) << "event " << event;
    // Together with the checks above: 60 distinct events and 60 in total leave no room for a
    // repeat.
    EXPECT_EQ(events.size(), static_cast<size_t>(kEvents));
}

// The stand-in's reordering: what it sends while a hold is set is passed by what it sends
// once the hold is off.
TEST_F(DispNetTest, HeldDatagramsArePassedByThoseSentAfterTheHold)
{
    Client& c = Connect();
    int lifts = 0, flags, bias, count, list[23];
    unsigned crc;
    // The answered request proves that the server has accepted the login, so FindSession can find
    // the session.
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    ASSERT_EQ(lifts, 12);
    CServerSession* s = m_Server->FindSession(L"disp");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_Server->Execute("fault hold=1500"), "OK");
    m_Server->PushEvent(11, L"first", 1);
    m_Server->PushEvent(11, L"second", 2);
    // The session's window sends on its own thread: the hold ends once both have left.
    ASSERT_TRUE(WaitUntil([&] { return s->QueueSize() == 0 && s->Window().InFlight() > 0; }, 30s));
    ASSERT_EQ(m_Server->Execute("fault hold=0"), "OK");
    m_Server->PushEvent(11, L"third", 3);
    ASSERT_TRUE(WaitUntil([&] { return c.session->Events().size() == 3; }, 30s));
    // The third event overtakes the held ones, while those two keep their own order: 3, 1, 2.
    EXPECT_EQ(c.session->Events(), (std::vector<unsigned long long>{3, 1, 2}));
}

TEST_F(DispNetTest, StampedSessionStampsEveryDatagram)
{
    Client& c = Connect();
    for (int i = 0; i < 5; ++i) {
        int state = 0;
        c.session->GetGroupErr(5, state);
    }
    // The event gives the client something to acknowledge, so the count covers more than requests.
    m_Server->PushEvent(11, L"x", 1);
    ASSERT_TRUE(WaitUntil([&] { return c.session->Events().size() == 1; }));
    CServerSession* s = m_Server->FindSession(L"disp");
    ASSERT_NE(s, nullptr);
    // Every datagram the client sent has come, the event's acknowledgement the last (an
    // acknowledgement rides on the next request where it can, so their number varies).
    ASSERT_TRUE(WaitUntil([&] {
        // Both halves are needed: no acknowledgement may still be owed, and the server must have
        // taken as many datagrams as the client sent. Otherwise one still on its way could blur
        // the comparison of the counters.
        return !c.session->Replies().ExistNoSendReply() &&
               s->m_Received.load() == static_cast<int>(c.session->SentCount());
    }));
    // The five requests alone would give 5, so a greater number shows that other datagrams were
    // counted as well.
    EXPECT_GT(s->m_Received.load(), 5);
    EXPECT_EQ(s->m_Stamped.load(), s->m_Received.load());
}

TEST_F(DispNetTest, WrongKeyAndMalformedDatagramsAreDropped)
{
    Client& c = Connect();
    int state = 0;
    c.session->GetGroupErr(5, state);
    ASSERT_EQ(m_Server->PushWrongKey(), 1);
    m_Server->PushEvent(11, L"после", 5);
    ASSERT_TRUE(WaitUntil([&] { return c.session->Events().size() == 1; }));
    EXPECT_EQ(c.session->Events()[0], 5u);  // the wrong-key event (1) was dropped

    // Garbage from the logged-in client's address, and from an unknown sender.
    unsigned char junk[24];
    // A fixed pattern reduced modulo 256: i = 6 gives 222, i = 7 gives 259 and so 3. The run is
    // the same each time.
    for (int i = 0; i < 24; ++i)
        junk[i] = static_cast<unsigned char>(i * 37);
    // Sent through the client's own receiver, so it carries the address of a known session and is
    // reported as malformed.
    c.receiver->Send(junk, sizeof(junk), LocalHostIPv6(), m_Server->BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return HasLine(m_Server->LogLines(), "malformed datagram of 24 bytes"); }));
    // A second receiver has its own port, so the same bytes come from a sender with no session and
    // get the other log line. It borrows the client's pool and is stopped before it goes out of
    // scope.
    TestReceiver other(&c.pool);
    other.Start();
    other.Send(junk, sizeof(junk), LocalHostIPv6(), m_Server->BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return HasLine(m_Server->LogLines(), "24 bytes from ::1|" + std::to_string(other.BoundPort()) + " matches no user"); }));
    other.Stop();
    // The link still works.
    c.session->GetGroupErr(5, state);
    EXPECT_EQ(state, 9);
}

// The one real-time request limit: an unanswered request fails after 15-16.5 s.
TEST_F(DispNetTest, UnansweredRequestFailsAfterFifteenSeconds)
{
    // The script does hold a type for lift 11, so the failure comes from the silence and not from
    // missing data.
    ASSERT_EQ(m_Server->Execute("silent types=31"), "OK");
    Client& c = Connect();
    // A monotonic clock, unaffected by changes of the system time. No substitute clock is
    // installed here, so the wait is real.
    auto start = std::chrono::steady_clock::now();
    DBString type;
    try {
        c.session->TypLU(11, type);
        ADD_FAILURE() << "answered";
    } catch (const ErrorXML& e) {
        EXPECT_EQ(e.m_Text, L"Not receive TypLU");
    }
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound allows 100 ms of timing slack below the 15 s limit; the upper one leaves
    // room for a loaded machine.
    EXPECT_GE(took, 14900ms);
    EXPECT_LT(took, 25s);  // about 16.5 s at most on an idle machine
    EXPECT_EQ(m_Server->CountReceived(CMesDisp::mesGetTypLU), 1);  // acknowledged, not repeated
}

TEST_F(DispNetTest, ClientStopSendsOneCloseLink)
{
    Client& c = Connect();
    int state = 0;
    // A completed request ensures there is a session on the server to be closed.
    c.session->GetGroupErr(5, state);
    // The Client destructor calls Stop again in TearDown, so Stop has to tolerate a second call.
    c.session->Stop();
    ASSERT_TRUE(WaitUntil([&] { return m_Server->CountReceived(CMesDisp::mesCloseLink) == 1; }));
    // The server counts the message as it takes it and lets the session go after.
    EXPECT_TRUE(WaitUntil([&] { return m_Server->Sessions() == 0; }));
    // Gives a possible second CloseLink time to arrive before the count is checked again.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_Server->CountReceived(CMesDisp::mesCloseLink), 1);
}

TEST_F(DispNetTest, ControlChannelTakesCommands)
{
    int port = m_Server->StartControl();
    ASSERT_GT(port, 0);
    int s = ::socket(AF_INET6, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    to.sin6_port = htons(static_cast<uint16_t>(port));
    // Without this limit a command that got no reply would block recv forever; with it, ask
    // returns "(none)" after 5 s.
    timeval tv{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    // One datagram out, one back. The replies carry no identifier, so the pairing relies on each
    // answer being read before the next command is sent.
    auto ask = [&](const std::string& cmd) {
        ::sendto(s, cmd.data(), cmd.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        char buf[256];
        ssize_t n = ::recv(s, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("(none)");
    };
    EXPECT_EQ(ask("typlu lift=12 text=\"УЛ-9\""), "OK");
    EXPECT_EQ(ask("bogus"), "ERR unknown command bogus");
    EXPECT_EQ(ask("user login=\"x"), "ERR unterminated quote for login");
    // No client connects in this test, so both counters stay at zero; the control datagrams are
    // not counted as received.
    EXPECT_EQ(ask("stats"), "OK sessions=0 received=0");
    // An empty datagram carries no command and does not end the channel.
    ::sendto(s, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    // Had the empty datagram been answered, recv would return that reply here first, so this also
    // shows that it was passed over in silence.
    EXPECT_EQ(ask("stats"), "OK sessions=0 received=0");
    ::close(s);
    // The command reached the live scenario, adding lift 12 beside the scripted lift 11.
    EXPECT_EQ(m_Server->Scenario().m_TypLU[12], L"УЛ-9");
}

}  // namespace
