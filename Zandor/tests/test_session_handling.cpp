// The server session: its key per server kind, what it does with every kind of server
// message, the three selections, and which senders it listens to.
#include "test_session_support.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/Utils.h"
#include "cmodel/CloudStrPult.h"
#include "journal/JourFile.h"

#include <set>

using namespace sessiontest;

namespace {

// A session whose datagrams are deciphered and kept instead of sent.
class CapturingSession : public CSendRemoteDisp
{
public:
    using CSendRemoteDisp::CSendRemoteDisp;

    int Send(const u8* data, int length, const in6_addr&, int) override
    {
        std::lock_guard lk(m_Lock);
        CPackDisp p;
        p.Decoding(data, length, &m_Peer);
        if (p.IsValid())
        {
            p.BegGet();
            CMesDisp m;
            while (p.GetMes(m))
                m_Sent.push_back(m);
        }
        return length;
    }
    std::vector<CMesDisp> Sent(int type)
    {
        std::lock_guard lk(m_Lock);
        std::vector<CMesDisp> out;
        for (const CMesDisp& m : m_Sent)
            if (m.TypMes() == type)
                out.push_back(m);
        return out;
    }
    CIdeaCtx m_Peer;

private:
    std::mutex m_Lock;
    std::vector<CMesDisp> m_Sent;
};

struct SessionFixture : ::testing::Test
{
    zandortest::TempHome home;
    FakeHost host;
    PoolThread pool{"ZandorApp", nullptr};

    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        LoadTables();
    }

    // A started session keyed by the plain login, with the peer's cipher alongside.
    std::unique_ptr<CapturingSession> Started()
    {
        auto s = std::make_unique<CapturingSession>(&host, &pool);
        s->Connect(L"", L"disp", L"123", L"");
        unsigned char key[16];
        CSendDisp::MakeKey(L"disp", L"123", L"", key);
        s->m_Peer.Key(key);
        s->SetPeer(LocalHostIPv6(), 5000);
        s->Start();
        return s;
    }
};

// The session key as a block enciphered under it.
std::string Probe(CSendRemoteDisp& s)
{
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s.EncryptBlocks(block, 1);
    return std::string(reinterpret_cast<char*>(block), 8);
}

std::string Probe(const unsigned char key[16])
{
    CIdeaCtx c;
    c.Key(key);
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    c.Encrypt(block, block, 1);
    return std::string(reinterpret_cast<char*>(block), 8);
}

CMesDisp Event(int record, unsigned long long cod, int lift, const wchar_t* name)
{
    CMesDisp m;
    CSostDev sost;
    m.Create_Event(record, cod, lift, DBTime(2026, 3, 5, 14, 7, 9), 0x10, 4, 2, 0x85, 1, 0, sost, name);
    return m;
}

CMesDisp Notif(int kind, int cod, std::vector<unsigned char> data)
{
    CMesDisp m;
    m.Create_Notif(kind, cod, static_cast<int>(data.size()), data.data());
    return m;
}

}  // namespace

// ---------------------------------------------------------------- key per server kind

TEST_F(SessionFixture, KeyPerServerKindAsciiAndCyrillic)
{
    struct Case
    {
        const wchar_t* prefix;
        const wchar_t* user;
        const wchar_t* profile;
        const wchar_t* password;
        bool sameAcrossKinds;  // cloud (UTF-8) and other kinds (CP1251) give one key
    };
    const Case cases[] = {
        {L"team", L"disp", L"", L"123", true},
        {L"team", L"disp", L"prof", L"pass", true},
        {L"team", L"диспетчер", L"", L"123", false},
        {L"команда", L"disp", L"", L"123", false},
        {L"team", L"disp", L"профиль", L"123", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(DBString(c.user).ToStr() + "/" + DBString(c.prefix).ToStr());
        host.typServer = 2;
        CSendRemoteDisp cloud(&host, &pool);
        ASSERT_TRUE(cloud.Connect(c.prefix, c.user, c.password, c.profile));
        host.typServer = 3;
        CSendRemoteDisp domain(&host, &pool);
        ASSERT_TRUE(domain.Connect(c.prefix, c.user, c.password, c.profile));
        host.typServer = 4;
        CSendRemoteDisp server(&host, &pool);
        ASSERT_TRUE(server.Connect(c.prefix, c.user, c.password, c.profile));
        EXPECT_EQ(Probe(domain), Probe(server));
        EXPECT_EQ(Probe(cloud) == Probe(domain), c.sameAcrossKinds);

        // Independent of the session: the documented derivation over the same texts.
        DBString first(c.prefix);
        first += c.user;
        DBString digest = DBString(c.password).Md5Hash();
        CIdeaKey k;
        k.SetUtf8(first.c_str(), c.profile, digest.c_str(), CSendDisp::Mask());
        EXPECT_EQ(Probe(cloud), Probe(k.m_Key));
        k.Set2(first.c_str(), c.profile, digest.c_str(), CSendDisp::Mask());
        EXPECT_EQ(Probe(domain), Probe(k.m_Key));
    }
}

TEST_F(SessionFixture, EmptyPrefixIsThePlainLogin)
{
    for (int kind : {1, 2, 3})
    {
        host.typServer = kind;
        CSendRemoteDisp s(&host, &pool);
        s.Connect(L"", L"оператор", L"пароль", L"prof");
        unsigned char key[16];
        CSendDisp::MakeKey(L"оператор", L"пароль", L"prof", key);
        EXPECT_EQ(Probe(s), Probe(key)) << kind;
        EXPECT_EQ(s.User().ToStr(), "оператор");
    }
}

// ---------------------------------------------------------------- message handling

TEST_F(SessionFixture, LiveEventsIntoTheQueueInPacketOrder)
{
    CSendRemoteDisp s(&host, &pool);
    CPackDisp p = Pack({Event(0, 11, 1001, L"first"), Event(5, 12, 1001, L"journal page"), Event(0, 0, 1001, L"no id"),
                        Event(0, 13, 1002, L"second")});
    s.HandlingData(p);
    // A journal page is answered elsewhere; an event without a key is taken like any other.
    ASSERT_EQ(host.queue.Size(), 3u);
    EventPult a, keyless, b, none;
    ASSERT_TRUE(host.queue.Read(a));
    ASSERT_TRUE(host.queue.Read(keyless));
    ASSERT_TRUE(host.queue.Read(b));
    EXPECT_FALSE(host.queue.Read(none));
    EXPECT_EQ(keyless.Event.CodEvent, 0);
    EXPECT_EQ(keyless.Event.Name.ToStr(), "no id");
    EXPECT_EQ(a.Event.CodEvent, 11);
    EXPECT_EQ(a.Event.CodLift, 1001);
    EXPECT_EQ(a.Event.Name.ToStr(), "first");
    EXPECT_EQ(a.Event.Flags, 0x10);
    EXPECT_EQ(a.Event.Extra, 4);
    EXPECT_EQ(a.Event.Icon, 2);
    EXPECT_EQ(a.Event.Num, 0x85);
    EXPECT_EQ(a.Event.Tbl, 1);
    EXPECT_EQ(a.Event.CodUser, 0);
    EXPECT_EQ(a.NotifKind, 0);
    EXPECT_EQ(b.Event.CodEvent, 13);
    EXPECT_EQ(b.Event.CodLift, 1002);
}

TEST_F(SessionFixture, NotificationsAndRefusals)
{
    CSendRemoteDisp s(&host, &pool);
    std::vector<unsigned char> big(200);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i);
    CPackDisp p = Pack({Notif(0, 1, {1}), Notif(13, 1, {1}), Notif(5, 1001, big), Notif(1, 1002, {3, 6}),
                        Notif(14, 1, {'a', 'd', 'm', '1'}), Notif(14, 7, {})});
    s.HandlingData(p);

    ASSERT_EQ(host.queue.Size(), 2u);
    EventPult r;
    ASSERT_TRUE(host.queue.Read(r));
    EXPECT_EQ(r.NotifKind, 5);
    EXPECT_EQ(r.Event.CodLift, 1001);
    EXPECT_EQ(r.NotifLen, 128);
    EXPECT_EQ(r.NotifData[127], 127);
    EXPECT_EQ(r.Event.CodEvent, 0);
    ASSERT_TRUE(host.queue.Read(r));
    EXPECT_EQ(r.NotifKind, 1);
    EXPECT_EQ(r.NotifLen, 2);
    EXPECT_EQ(r.NotifData[1], 6);

    ASSERT_EQ(host.refused.size(), 2u);
    EXPECT_EQ(host.refused[0], _S_(34194).ToStr() + " - adm1");
    DBString second;
    second.Format(_S_(34195).c_str(), 7);
    EXPECT_EQ(host.refused[1], second.ToStr());
    EXPECT_NE(host.refused[1].find('7'), std::string::npos);
}

TEST_F(SessionFixture, CloseLinkAndOpenLinkEx)
{
    auto s = Started();
    CMesDisp close;
    close.Create_CloseLink();
    CPackDisp pc = Pack({close});
    s->HandlingData(pc);
    EXPECT_TRUE(host.serverClosed);
    ASSERT_EQ(host.clr, std::vector<int>{3});

    // Before the connect has completed: the parameters are taken, nothing is asked.
    unsigned values[3] = {7, 8, 9};
    CMesDisp open;
    open.Create_OpenLinkEx(3, values, 1, 2);
    CPackDisp po = Pack({open});
    s->HandlingData(po);
    EXPECT_EQ(host.params[0], 7);
    EXPECT_EQ(host.params[2], 9);
    EXPECT_EQ(host.params[3], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(s->Sent(CMesDisp::mesGetParCfg).empty());
    EXPECT_TRUE(s->Sent(CMesDisp::mesRefresh).empty());

    // Connected: a parameter request and the refresh (no data port: no status fetch).
    host.connected = true;
    s->HandlingData(po);
    ASSERT_TRUE(WaitFor([&] { return !s->Sent(CMesDisp::mesRefresh).empty(); }));
    EXPECT_EQ(s->Sent(CMesDisp::mesGetParCfg).size(), 1u);
    EXPECT_EQ(host.calls, std::vector<std::string>{"renew"});

    // An administrator's session is not refreshed by the server's reopening.
    host.admin = true;
    host.calls.clear();
    s->HandlingData(po);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s->Sent(CMesDisp::mesGetParCfg).size(), 1u);
    EXPECT_TRUE(host.calls.empty());
    s->Stop();
}

TEST_F(SessionFixture, BusPacketsAndVoiceRouting)
{
    CSendRemoteDisp s(&host, &pool);
    std::vector<unsigned char> bus(80, 1);
    CMesDisp msg;
    msg.Create_Msg(1001, static_cast<int>(bus.size()), bus.data());
    unsigned char voice[97] = {};
    DBGUID mine, other;
    mine.Generate();
    other.Generate();
    host.team = mine;
    CMesDisp plain, plainShort, plainKind1, extMine, extOther, endMine;
    plain.Create_Voice(1001, 0, 97, voice);
    plainShort.Create_Voice(1001, 0, 96, voice);
    plainKind1.Create_Voice(1001, 1, 97, voice);
    extMine.Create_VoiceExt(1001, 0, 97, voice, 0, mine);
    extOther.Create_VoiceExt(1002, 0, 97, voice, 0, other);
    endMine.Create_VoiceExt(1001, 1, 0, voice, 1, mine);

    CPackDisp p1 = Pack({msg});
    s.HandlingData(p1);
    for (const CMesDisp& m : {plain, plainShort, plainKind1, extMine, extOther, endMine})
    {
        CPackDisp p = Pack({m});
        s.HandlingData(p);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"relay 1001 63", "intercom 1001 97", "intercom 1001 97", "busy"}));

    // Playback or recording take every frame, whatever team it belongs to.
    host.calls.clear();
    host.recording = true;
    for (const CMesDisp& m : {extOther, endMine})
    {
        CPackDisp p = Pack({m});
        s.HandlingData(p);
    }
    host.playing = true;
    for (const CMesDisp& m : {extOther, endMine})
    {
        CPackDisp p = Pack({m});
        s.HandlingData(p);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"record 97", "record 0", "play 97", "stopplay"}));
}

TEST_F(SessionFixture, NothingIsHandledWhileClosing)
{
    CSendRemoteDisp s(&host, &pool);
    host.closing = true;
    CMesDisp close;
    close.Create_CloseLink();
    CPackDisp p = Pack({Event(0, 1, 1, L"x"), close});
    s.HandlingData(p);
    EXPECT_EQ(host.queue.Size(), 0u);
    EXPECT_TRUE(host.clr.empty());
}

// ---------------------------------------------------------------- selections

TEST_F(SessionFixture, StatisticsSelectionAsksAgainForTheGaps)
{
    auto s = Started();
    auto reply = [&](int n, int query) {
        CMesDisp m;
        m.Create_Statist(n, query, 1, DBTime(2026, 1, 1, 0, 0, 0), 1, 2, 3, 4);
        CPackDisp p = Pack({m});
        s->HandlingData(p);
    };
    std::atomic<bool> done{false};
    std::string error;
    std::thread t([&] {
        try
        {
            s->GetStaticticSelect(1001, 5, nullptr);
        }
        catch (const ErrorXML& e)
        {
            error = e.m_Text.ToStr();
        }
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return !s->Sent(CMesDisp::mesGetStatist).empty(); }));
    reply(1, 1001);
    reply(2, 1001);
    reply(2, 999);  // another query: ignored
    reply(5, 1001);
    ASSERT_TRUE(WaitFor([&] { return s->Sent(CMesDisp::mesGetStatist).size() >= 3; }));
    std::set<int> asked;
    for (CMesDisp& m : s->Sent(CMesDisp::mesGetStatist))
    {
        int record = -1, lift = 0;
        ASSERT_TRUE(m.Parse_GetStatist(record, lift));
        EXPECT_EQ(lift, 1001);
        asked.insert(record);
    }
    EXPECT_EQ(asked, (std::set<int>{0, 3, 4}));
    reply(4, 1001);
    EXPECT_FALSE(done);
    reply(3, 1001);
    t.join();
    EXPECT_TRUE(error.empty()) << error;
    auto sel = s->Selection();
    EXPECT_EQ(sel.size(), 5u);
    std::lock_guard lk(host.lock);
    ASSERT_EQ(host.progress.size(), 5u);
    EXPECT_EQ(host.progress[2], 5LL | (5LL << 32));
    s->Stop();
}

TEST_F(SessionFixture, SelectionsTimeOutAndEndOnRecordZero)
{
    auto s = Started();
    s->SetSelectionLimit(1);
    std::string error;
    std::thread t([&] {
        try
        {
            s->GetErrSelect(1001, 2, nullptr);
        }
        catch (const ErrorXML& e)
        {
            error = e.m_Text.ToStr();
        }
    });
    ASSERT_TRUE(WaitFor([&] { return !s->Sent(CMesDisp::mesGetErr).empty(); }));
    unsigned char data[4] = {1, 2, 3, 4};
    CMesDisp wrong;
    wrong.Create_Err(1, 77, 0, 0, DBTime(2026, 1, 1, 0, 0, 0), 4, data);
    CPackDisp pw = Pack({wrong});
    s->HandlingData(pw);
    t.join();
    EXPECT_EQ(error, _S_(34117).ToStr());

    // Saved conversations: the reply numbered 0 ends the list, whatever its query.
    s->SetSelectionLimit(15);
    error.clear();
    std::thread v([&] {
        try
        {
            s->GetVoiceSelect(DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 1, 2, 0, 0, 0), 1001, 0,
                              nullptr);
        }
        catch (const ErrorXML& e)
        {
            error = e.m_Text.ToStr();
        }
    });
    ASSERT_TRUE(WaitFor([&] { return !s->Sent(CMesDisp::mesSelSaveVoice).empty(); }));
    CMesDisp one, end;
    one.Create_ParSaveVoice(1, DBTime(2026, 1, 1, 10, 0, 0), 3, 4, 5);
    end.Create_ParSaveVoice(0, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 0);
    CPackDisp pv = Pack({one, end});
    s->HandlingData(pv);
    v.join();
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(s->Selection().size(), 1u);
    s->Stop();
}

// ---------------------------------------------------------------- senders

TEST_F(SessionFixture, OnlyThePeerSpeaksForTheServer)
{
    CSendRemoteDisp s(&host, &pool);
    CReceivRemoteDisp r(&s, &pool);
    s.SetPeer(LocalHostIPv6(), 5000);
    EXPECT_EQ(r.GetSendRemote(LocalHostIPv6(), 5000), &s);
    EXPECT_EQ(r.GetSendRemote(LocalHostIPv6(), 5001), nullptr);
    EXPECT_EQ(r.GetSendRemote(IP6FromStr("::ffff:10.0.0.1"), 5000), nullptr);
    EXPECT_EQ(r.Foreign(), 2);
}

TEST_F(SessionFixture, LossAndCancelHooks)
{
    CSendRemoteDisp s(&host, &pool);
    s.Disconnect(LocalHostIPv6(), 5000);
    EXPECT_EQ(host.clr, std::vector<int>{2});
    // While a connect is being abandoned nothing leaves, and the send counts as done.
    host.cancel = true;
    const long long before = s.LastSend;
    unsigned char data[8] = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(s.Send(data, 8, LocalHostIPv6(), 5000), 8);
    EXPECT_GT(s.LastSend, before);
}

namespace {
// The session's wall clock, set by hand.
class HandWall : public CDispClock
{
public:
    std::atomic<time_t> now{1'700'000'000};
    time_t Time() override { return now; }
};

// Both clocks of a session driven by hand, for its lifetime.
struct HandClocks
{
    HandWall wall;
    std::atomic<std::chrono::steady_clock::time_point> steady{
        std::chrono::steady_clock::time_point(std::chrono::seconds(100000))};
    CSendRemoteDisp& session;

    explicit HandClocks(CSendRemoteDisp& s) : session(s)
    {
        s.SetClock(&wall);
        s.SetSteadyClock([this] { return steady.load(); });
    }
    ~HandClocks() { session.SetClock(nullptr); }
    // Both run on by this many seconds.
    void Pass(int seconds)
    {
        steady = steady.load() + std::chrono::seconds(seconds);
        wall.now += seconds;
    }
};

TAVRCloud::EventA LiveEvent(int key, std::time_t raised)
{
    TAVRCloud::EventA e;
    e.Clear();
    e.CodEvent = key;
    e.CodLift = 1001;
    e.DataEvent = DBTime(raised);
    e.Name = DBString(L"call");
    return e;
}
}  // namespace

// Silences are measured on the monotonic clock: the console's wall clock stepped back or
// forward five minutes under a running session, a silence of 25 s after it is still seen,
// from where the server was last heard.
TEST_F(SessionFixture, ASilenceIsSeenWhateverTheWallClockDoes)
{
    for (const int step : {-300, 300})
    {
        SCOPED_TRACE(step);
        auto s = Started();
        HandClocks clocks(*s);
        HandWall& wall = clocks.wall;
        const auto pass = [&](int seconds) { clocks.Pass(seconds); };
        s->Alive();
        const CStalePicture::Moment heard = s->Now();
        pass(2);
        wall.now += step;
        s->CheckStale();
        EXPECT_FALSE(s->Stale().GetShown().m_On);
        pass(10);
        s->CheckStale();
        EXPECT_FALSE(s->Stale().GetShown().m_On) << "12 s is not yet a silence";
        pass(13);
        s->CheckStale();
        const CStalePicture::Shown shown = s->Stale().GetShown();
        EXPECT_TRUE(shown.m_On);
        EXPECT_EQ(shown.m_Sign, CStalePicture::signSilence);
        EXPECT_EQ(shown.m_Since, heard);
        // Dated by the wall clock as it now runs.
        EXPECT_EQ(s->DateOf(shown.m_Since), wall.now - 25);
        EXPECT_FALSE(s->StaleText().empty());
        s->Stop();
    }
}

// A live event raised longer ago than the bound, by the server's clock as the least delayed
// events showed it, comes marked late and marks the picture from when it was raised; one
// within the bound comes as it is. Before any event taught the clock nothing is told.
TEST_F(SessionFixture, ALiveEventHeldBackLongerThanTheBoundComesMarkedLate)
{
    auto s = Started();
    HandClocks clocks(*s);
    const int bound = static_cast<int>(CStalePicture::s_Late.count());
    // The server's clock stands far from the console's: only the learnt offset tells.
    std::time_t server = 2'000'000'000;
    const auto taken = [&] {
        EventPult rec;
        EXPECT_TRUE(host.queue.Read(rec));
        return rec.Away;
    };
    s->TakeEvent(LiveEvent(1, server - 600));  // the first: nothing to judge it by
    EXPECT_EQ(taken(), CJour::awayNone);
    struct Row
    {
        int age;   // how long ago the server raised it
        int away;  // the journal's mark
    };
    const Row rows[] = {
        {0, CJour::awayNone},  {bound, CJour::awayNone}, {bound + 1, CJour::awayLate},
        {3, CJour::awayNone},  {90, CJour::awayLate},    {bound - 1, CJour::awayNone},
    };
    int key = 2;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.age);
        clocks.Pass(1);
        ++server;
        const bool markedBefore = s->Stale().GetShown().m_On;
        s->TakeEvent(LiveEvent(key++, server - r.age));
        EXPECT_EQ(taken(), r.away);
        const CStalePicture::Shown shown = s->Stale().GetShown();
        if (r.away == CJour::awayLate)
        {
            EXPECT_TRUE(shown.m_On);
            EXPECT_TRUE(markedBefore || shown.m_Sign == CStalePicture::signLate);
        }
        else
        {
            EXPECT_TRUE(markedBefore || !shown.m_On);
        }
    }
    s->Stop();
}

// A lift whose order of states cannot be told (the pump asks the session for its state)
// marks the picture from where the server was last heard, with its own cause, until a status
// document asked for after it has been loaded. It opens no span: nothing is asked of the
// server's journal and no row of an unreliable link follows.
TEST_F(SessionFixture, ALiftsStateInDoubtMarksThePictureUntilItsDocumentIsLoaded)
{
    auto s = Started();
    HandClocks clocks(*s);
    s->Alive();
    clocks.Pass(3);
    const unsigned long long before = s->Stale().BeginState();
    s->AskStatus();
    CStalePicture::Shown shown = s->Stale().GetShown();
    EXPECT_TRUE(shown.m_On);
    EXPECT_EQ(shown.m_Sign, CStalePicture::signState);
    EXPECT_EQ(shown.m_Since, s->Now() - std::chrono::seconds(3)) << "from where the server was last heard";
    EXPECT_TRUE(s->Stale().StateInDoubt());
    // A document asked for before the doubt settles nothing; a refresh's end neither.
    s->Stale().StateCame(before);
    s->Stale().Came(s->Stale().Begin());
    EXPECT_TRUE(s->Stale().GetShown().m_On);
    s->Alive();
    for (int i = 0; i < 25; ++i)
    {
        clocks.Pass(1);
        s->Alive();
        const CStalePicture::Action a = s->Stale().Tick(s->Now());
        EXPECT_FALSE(a.m_Ask || a.m_Mark || a.m_Tell != CStalePicture::tellNone) << "no span at " << i;
    }
    s->Stale().StateCame(s->Stale().BeginState());
    EXPECT_FALSE(s->Stale().GetShown().m_On);
    EXPECT_FALSE(s->Stale().StateInDoubt());
    s->Stop();
}
