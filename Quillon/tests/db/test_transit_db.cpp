// The report queries in transit mode, through the link and the stand-in server's half on the
// seeded PostgreSQL, against the same queries on the program's own connections: row for
// row the same. Also a connect in each mode and selects of the lengths where requests split.
#include "support/QuillonTestSupport.h"

#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace qtest;
using namespace TAVRCloud;

namespace {

const DBTime kBeg(2024, 3, 1, 0, 0, 0);
const DBTime kEnd(2024, 3, 3, 23, 59, 59);
const DBTime kMonthEnd(2024, 3, 31, 23, 59, 59);

class TransitDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's core first: it is the SQL layer's application (PostgreSQL dialect).
        m_Core = std::make_unique<TestCore>();
        m_Core->SetPostgreSQL(true);
        m_Seed = &dbtest::SeededDatabase::Get("test");
        const dbtest::PgServer& pg = dbtest::PgServer::Get();
        m_Stand = std::make_unique<StandIn>();
        m_Stand->Sql().SetCanned(-1, 0);
        m_Stand->Sql().SetDatabase({pg.Server(), DBString(pg.user), DBString(pg.password), DBString(m_Seed->m_Name)});
        Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
        ASSERT_TRUE(m_Core->m_Cloud.Connect(0, L"oper", L"secret-7", L"Main"));
        // The program's own connections, for the same queries in direct mode.
        ASSERT_TRUE(dbtest::OpenConnect(m_Core->m_SQL0, m_Seed->m_Name));
        ASSERT_TRUE(dbtest::OpenConnect(m_Core->m_SQL1, m_Seed->m_Name));
        m_Core->m_UserTeam = 1;
    }
    void TearDown() override
    {
        m_Core->m_Cloud.Disconnect();
        m_Stand.reset();
        m_Core.reset();
    }
    std::vector<int> Lifts() const
    {
        std::vector<int> r;
        for (const LiftA& l : m_Seed->m_Data.Lifts)
            r.push_back(l.CodLift);
        return r;
    }
    static std::string RowText(SDBOper& q)
    {
        std::string s;
        for (int i = 0; SDBField* f = q.allField(i); ++i)
            s += f->SymValue().ToStr() + "|";
        return s;
    }
    // The rows a started select gives, then whether it ended by a failure.
    template <class Q>
    static std::vector<std::string> Rows(Q& q, bool started)
    {
        std::vector<std::string> r{started ? "started" : "not started"};
        while (started && q.GetSel())
            r.push_back(RowText(q));
        if (q.RmtFailed())
            r.push_back("failed");
        return r;
    }
    // The same work directly and in transit: equal results, and some rows at all.
    void Same(const char* what, const std::function<std::vector<std::string>()>& run)
    {
        SCOPED_TRACE(what);
        m_Core->m_Transit = false;
        const auto direct = run();
        const int before = m_Stand->Sql().Answered(CMesDisp::askSelect);
        m_Core->m_Transit = true;
        const auto transit = run();
        EXPECT_GT(m_Stand->Sql().Answered(CMesDisp::askSelect), before) << "went through the server";
        EXPECT_EQ(direct, transit);
        m_Rows += direct.size();
    }

    KeysHome m_Home;
    const dbtest::SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<StandIn> m_Stand;
    std::unique_ptr<TestCore> m_Core;
    size_t m_Rows = 0;
};

}  // namespace

TEST_F(TransitDb, EveryReportQueryGivesTheSameRowsThroughTheServer)
{
    QuillonCore& h = *m_Core;
    Same("first events of the appendices", [&] {
        std::vector<std::string> r;
        CPril1Frs p1(h);
        CPril2Frs p2(h);
        CPril3Frs p3(h);
        CPril4Frs p4(h);
        CPril5Frs p5(h);
        CPril6Frs p6(h);
        CIdleFrs idle(h, IdleOptions{});
        const int call = EventA::ConvNum(CSostDev::bitCall);
        for (int lift : Lifts()) {
            auto add = [&r](bool found, const DBTime& t) {
                r.push_back(std::to_string(found) + "@" + std::to_string(t.GetTime()));
            };
            for (bool flag : {true, false}) {
                const bool f = p1.Find(kBeg, lift, flag);
                add(f, p1.DataEvent);
            }
            add(p2.Find(kBeg, lift), p2.DataEvent);
            add(p3.Find(kBeg, lift), p3.DataEvent);
            add(p4.Find(kBeg, lift, call), p4.DataEvent);
            add(p5.Find(kBeg, lift), p5.DataEvent);
            add(p6.Find(kBeg, lift, 7), p6.DataEvent);
            add(idle.Find(kBeg, lift), idle.DataEvent);
        }
        return r;
    });
    Same("events of the appendices in a period", [&] {
        std::vector<std::string> r;
        CPril1Msg m1(h);
        CPril2Msg m2(h);
        CPril3Msg m3(h);
        CPril4Msg m4(h);
        CPril5Msg m5(h);
        CPril6Msg m6(h);
        CPril6Err err(h);
        CIdleMsg idle(h);
        for (int lift : Lifts()) {
            for (bool flag : {true, false}) {
                const bool s = m1.Find(kBeg, kMonthEnd, lift, flag);
                for (auto& x : Rows(m1, s))
                    r.push_back(x);
            }
            for (auto* q : std::initializer_list<CEventMsg*>{&m2, &m3, &m5, &m6, &idle}) {
                const bool s = q == &m2   ? m2.Find(kBeg, kMonthEnd, lift)
                               : q == &m3 ? m3.Find(kBeg, kMonthEnd, lift)
                               : q == &m5 ? m5.Find(kBeg, kMonthEnd, lift)
                               : q == &m6 ? m6.Find(kBeg, kMonthEnd, lift)
                                          : idle.Find(kBeg, kMonthEnd, lift);
                for (auto& x : Rows(*q, s))
                    r.push_back(x);
            }
            const bool s = m4.Find(kBeg, kMonthEnd, lift, EventA::ConvNum(CSostDev::bitCall));
            for (auto& x : Rows(m4, s))
                r.push_back(x);
            r.push_back("faults " + std::to_string(err.Find(kBeg, kMonthEnd, lift)));
        }
        return r;
    });
    Same("pulse check on the second connection while a select is open", [&] {
        std::vector<std::string> r;
        CIdleMsg msg(h);
        CIdlePulse pulse(h);
        for (int lift : {1, 2, 5}) {
            if (!msg.Find(kBeg, kMonthEnd, lift))
                continue;
            int n = 0;
            while (msg.GetSel() && n++ < 20) {
                const DBTime limit(msg.DataEvent.GetTime() + 60);
                r.push_back(RowText(msg) + std::to_string(pulse.Find(msg.CodEvent, limit, lift, CSostDev::bitCall)));
            }
            msg.Cancel();
        }
        return r;
    });
    Same("drive statistics", [&] {
        std::vector<std::string> r;
        StatDrivFrs frs(h);
        StatDrivSelect sel(h);
        for (int lift : Lifts()) {
            r.push_back(std::to_string(frs.Find(kBeg, lift)) + RowText(frs));
            for (auto& x : Rows(sel, sel.Find(lift, kBeg, kMonthEnd)))
                r.push_back(x);
        }
        return r;
    });
    Same("saved conversations", [&] {
        std::vector<std::string> r;
        CSavedVoiceHdr hdr(h);
        CSavedVoiceFrame frames(h);
        for (int lift : Lifts())
            for (auto& x : Rows(hdr, hdr.Find(DBTime(2024, 1, 1, 0, 0, 0), kMonthEnd, lift, 0, 0)))
                r.push_back(x);
        const HdrVoiceA& first = m_Seed->m_Data.Conversations.front();
        for (auto& x : Rows(frames, frames.Find(first.CodHdrVoice)))
            r.push_back(x);
        return r;
    });
    Same("users and service keys", [&] {
        std::vector<std::string> r;
        UserSelect users(h);
        for (auto& x : Rows(users, users.InitSelRmt()))
            r.push_back(x);
        FindSrvKeyByNum key(h);
        for (int n : {7, 8, 10, 0})
            r.push_back(std::to_string(key.Find(n)));
        return r;
    });
    Same("the event journal", [&] {
        std::vector<std::string> r;
        const std::vector<std::function<void(EventSelect&)>> cases = {
            [](EventSelect& q) { q.m_Lift = 1; },
            [](EventSelect& q) { q.m_Lift = 0, q.m_AccessMask = 3; },
            [](EventSelect& q) { q.m_Lift = -1; },
            [](EventSelect& q) { q.m_Lift = 1, q.m_NameText = L"'дверь'"; },
            [](EventSelect& q) { q.m_Lift = 1, q.m_Options = EventSelect::optState; },
            [](EventSelect& q) { q.m_Lift = 4, q.m_Options = EventSelect::optTbl; },
        };
        for (const auto& set : cases) {
            EventSelect q(h);
            q.m_From = kBeg;
            q.m_To = kMonthEnd;
            set(q);
            // The journal's select has no order: the server may give rows of one moment in
            // either order, so each case's rows are compared as a set.
            std::vector<std::string> rows = Rows(q, q.InitSelRmt());
            const auto end = !rows.empty() && rows.back() == "failed" ? rows.end() - 1 : rows.end();
            if (!rows.empty())
                std::sort(rows.begin() + 1, end);
            for (auto& x : rows)
                r.push_back(x);
        }
        return r;
    });
    EXPECT_GT(m_Rows, 500u);
}

TEST_F(TransitDb, SelectsOfTheSplittingLengthsRunOnTheServer)
{
    for (int bytes : {481, 482, 963}) {
        SCOPED_TRACE(bytes);
        const int n = (bytes - 2) / 2;
        std::vector<unsigned char> req(static_cast<size_t>(bytes), 0);
        req[0] = static_cast<unsigned char>(n & 0xFF);
        req[1] = static_cast<unsigned char>(n >> 8);
        const std::string text = "select 1" + std::string(static_cast<size_t>(n - 8), ' ');
        for (int i = 0; i < n; ++i)
            req[static_cast<size_t>(2 + 2 * i)] = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        EXPECT_TRUE(m_Core->RemoteInitSel(0, bytes, req.data()));
        EXPECT_EQ(m_Stand->Sql().LastRequest(), req);
        EXPECT_TRUE(m_Core->RemoteCancelSel(0));
    }
    // Anything but one select is refused by the server half, and the refusal is a failure.
    const std::u16string bad = u"delete from Events";
    std::vector<unsigned char> req{static_cast<unsigned char>(bad.size()), 0};
    for (char16_t c : bad)
        req.insert(req.end(), {static_cast<unsigned char>(c), 0});
    EXPECT_FALSE(m_Core->RemoteInitSel(1, static_cast<int>(req.size()), req.data()));
    EXPECT_NE(m_Core->LogText("bad").find("not one select statement"), std::string::npos);
}

TEST(DirectDb, ADirectConnectOpensTheProgramsOwnConnectionsAndStopsTheLink)
{
    const dbtest::PgServer& pg = dbtest::PgServer::Get();
    // The program's database of a domain server, empty: only opened here.
    pg.Psql("postgres", "select 1");
    const std::string exists = pg.Psql("postgres", "select 1 from pg_database where datname='tavrdomain'");
    if (exists.empty())
        pg.Psql("postgres", "create database tavrdomain");
    KeysHome home;
    StandIn stand;
    TestCore core;
    CServerCFG* e = Entry(core, "Direct", {"::1"}, stand.Port(), false);
    core.m_SQLServer = pg.Server();
    core.m_SQLUser = DBString(pg.user);
    core.m_SQLPassword = DBString(pg.password);
    (void)e;
    ASSERT_TRUE(core.m_Cloud.Connect(0, L"oper", L"secret-7", L"Direct"));
    EXPECT_TRUE(core.m_SQL0.IsOpen());
    EXPECT_TRUE(core.m_SQL1.IsOpen());
    EXPECT_EQ(stand.Sql().Answered(CMesDisp::askOpenSQLConn), 0);
    EXPECT_FALSE(core.m_Cloud.m_Sender.IsStarted()) << "no link without transit";
    // The log-in's last datagram (an acknowledgement, the link's end) may still be on its way:
    // count from when the traffic has settled, then nothing more may come.
    int sent = -1;
    for (int i = 0; i < 50 && sent != static_cast<int>(stand.Server().Received().size()); ++i) {
        sent = static_cast<int>(stand.Server().Received().size());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(static_cast<int>(stand.Server().Received().size()), sent) << "nothing sent after connecting";
    EXPECT_NE(pg.Psql("postgres", "select count(*) from pg_stat_activity where application_name like 'Quillon%' and "
                                  "datname='tavrdomain'"),
              "0\n");
}

// The server reads a select's rows ahead of the fetches: a select left after a few rows,
// cancelled or replaced by another on the same channel, gives none of its rows to the next
// one, and a select read to its end gives exactly its rows.
TEST_F(TransitDb, ASelectLeftMidwayLeavesNoRowsToTheNext)
{
    QuillonCore& h = *m_Core;
    const int lift = Lifts().front();
    auto read = [&](int upTo, bool cancel) {
        std::vector<std::string> r;
        CPril2Msg a(h);
        a.Find(kBeg, kMonthEnd, lift);
        for (int i = 0; i < upTo && a.GetSel(); ++i)
            r.push_back(RowText(a));
        if (cancel)
            a.Cancel();
        // The other select on the same channel (connection 0), read to its end.
        CPril5Msg b(h);
        r.push_back(b.Find(kBeg, kMonthEnd, lift) ? "started" : "not started");
        while (b.GetSel())
            r.push_back(RowText(b));
        if (b.RmtFailed())
            r.push_back("failed");
        return r;
    };
    for (bool cancel : {true, false})
        Same(cancel ? "cancelled after three rows" : "replaced after three rows", [&] { return read(3, cancel); });
    EXPECT_GT(m_Rows, 20u);
}
