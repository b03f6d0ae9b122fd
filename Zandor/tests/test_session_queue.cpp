// The input queue, the pending calls and the in-memory journal.
#include "test_session_support.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"

#include <fstream>
#include <sstream>

using namespace sessiontest;

namespace {

std::string Fixture()
{
    std::ifstream f(std::string(TAVR_TEST_DATA) + "/model/struct.xml");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct QueueFixture : ::testing::Test
{
    zandortest::TempHome home;
    std::unique_ptr<CCloud> root;
    CTeam* team = nullptr;

    void SetUp() override
    {
        LoadTables();
        root = std::make_unique<CCloud>();
        root->XMLLoadDispStructStr(Fixture());
        CCloud::s_Main = root.get();
        team = root->m_team;
        ASSERT_NE(team, nullptr);
    }
    void TearDown() override { CCloud::s_Main = nullptr; }
    CLift* Lift(int id) { return static_cast<CLift*>(team->FindLift(id)); }
};

TAVRCloud::EventA Ev(int lift, int flags, const char* name)
{
    TAVRCloud::EventA e;
    e.Clear();
    e.CodLift = lift;
    e.Flags = flags;
    e.Name = DBString(name);
    return e;
}

}  // namespace

TEST(SessionQueue, FirstInFirstOutAndEmptyRead)
{
    CInpEventQueue q;
    EventPult none;
    none.NotifKind = 42;
    EXPECT_FALSE(q.Read(none));
    EXPECT_EQ(none.NotifKind, 42);
    for (const char* n : {"A", "B", "C"})
    {
        EventPult r;
        r.Event.Name = DBString(n);
        q.Put(r);
    }
    for (const char* n : {"A", "B", "C"})
    {
        EventPult r;
        ASSERT_TRUE(q.Read(r));
        EXPECT_EQ(r.Event.Name.ToStr(), n);
    }
    EXPECT_FALSE(q.Read(none));

    // One writer thread and one reader lose and reorder nothing.
    std::thread w([&] {
        for (int i = 1; i <= 2000; ++i)
        {
            EventPult r;
            r.Event.CodLift = i;
            q.Put(r);
        }
    });
    int next = 1;
    while (next <= 2000)
    {
        EventPult r;
        if (q.Read(r))
        {
            ASSERT_EQ(r.Event.CodLift, next++);
        }
    }
    w.join();
}

TEST_F(QueueFixture, PendingCallsWaitTheirDelay)
{
    time_t now = 1000;
    PendingCalls calls([&] { return now; });
    CLiftWarn warn;
    CLift* a = Lift(1001);
    CLift* b = Lift(1002);
    a->m_numIcon = 1;
    b->m_numIcon = 1;

    calls.AddCall(a, 0);
    calls.AddCall(a, -5);
    EXPECT_EQ(calls.Size(), 0u);

    calls.AddCall(a, 10);
    calls.AddCall(b, 10);
    now = 1005;
    calls.AddCall(a, 10);  // already pending: its delay runs from 1000
    now = 1009;
    calls.Processing(warn);
    EXPECT_EQ(calls.Size(), 2u);
    EXPECT_FALSE(warn.IsExist(a));

    b->m_numIcon = 3;  // b's call ended in time
    now = 1010;
    calls.Processing(warn);
    EXPECT_TRUE(warn.IsExist(a));
    EXPECT_FALSE(warn.IsExist(b));
    EXPECT_EQ(calls.Size(), 0u);
}

TEST_F(QueueFixture, JournalKeepsItsLimitPlusOne)
{
    CJourFile j;
    j.SetTeam(team);
    j.SetLimit(5000);
    for (int i = 1; i <= 5002; ++i)
    {
        TAVRCloud::EventA e = Ev(i % 2 ? 1001 : 0, 0, "x");
        e.CodEvent = i;
        j.Put(e);
    }
    EXPECT_EQ(j.TotRecord(), 5001);
    ASSERT_TRUE(j.Get(0));
    EXPECT_EQ(j.m_Event.CodEvent, 2);
    EXPECT_EQ(j.m_Lift, nullptr);
    ASSERT_TRUE(j.Get(5000));
    EXPECT_EQ(j.m_Event.CodEvent, 5002);
    EXPECT_FALSE(j.Get(j.TotRecord()));
    EXPECT_FALSE(j.Get(-1));
    ASSERT_TRUE(j.Get(1));
    EXPECT_EQ(j.m_Lift, Lift(1001));
    j.Clear();
    EXPECT_EQ(j.TotRecord(), 0);
}

TEST_F(QueueFixture, JournalColumns)
{
    CJourFile j;
    j.SetTeam(team);
    j.Put(Ev(1001, 1, "operator on a known lift"));
    j.Put(Ev(1002, 0, "escalator"));
    j.Put(Ev(99999, 0, "unknown lift"));

    ASSERT_TRUE(j.Get(0));
    EXPECT_EQ(j.MesRec().ToStr(), _S_(33122).ToStr());
    EXPECT_EQ(j.MesRec().ToStr(), "Оператор");
    ASSERT_TRUE(j.Get(1));
    EXPECT_EQ(j.MesRec().ToStr(), TAVRCloud::CLiftB::nameTypDev(Lift(1002)->m_TypLift).ToStr());
    EXPECT_EQ(j.LiftID().ToStr(), Lift(1002)->RAdr().ToStr());
    team->AdrLift = 0;
    EXPECT_EQ(j.LiftID().ToStr(), "12a");
    ASSERT_TRUE(j.Get(2));
    EXPECT_EQ(j.MesRec().ToStr(), "Лифт");
    EXPECT_EQ(j.LiftID().ToStr(), "");

    CJour k(Ev(1001, 0, "key"));
    k.m_Event.Sost.setBit(static_cast<CSostDev::bitLB>(0));
    for (int keySrv : {0, 1, 65279, 65280})
    {
        k.m_Event.KeySrv = keySrv;
        EXPECT_EQ(k.IsKeyServ(), keySrv != 0 && keySrv <= 65279) << keySrv;
    }
    k.m_Event.Sost.Clear();
    k.m_Event.KeySrv = 5;
    EXPECT_FALSE(k.IsKeyServ());
}
