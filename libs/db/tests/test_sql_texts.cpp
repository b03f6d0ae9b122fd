// Golden statement texts in both dialects: the report queries, the state filters, the table
// texts and the schema statements that run in MS SQL Server (where no server is at hand).
#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"
#include "tables/EventB.h"
#include "tables/LiftB.h"
#include "tables/PlaceB.h"
#include "tables/UserB.h"

#include <gtest/gtest.h>

using namespace dbtest;
using namespace TAVRCloud;

namespace {

// The report program's side without a database: the queries' texts are built, not run.
class TextHost : public ReportHost
{
public:
    // The queries get a pointer to a member of this host, so the host has to outlive each query
    // built on it. Any nonzero number picks m_C1.
    SDBConnect* ReportConnect(int number) override { return number ? &m_C1 : &m_C0; }
    bool IsTransit() override { return false; }
    // The two codes differ on purpose for the expected texts: a query that took the wrong one
    // would read CodTeam=2 where CodTeam=1 is wanted, or the reverse. Changing either number
    // changes the golden strings below.
    int32_t TeamCode() override { return 1; }
    int32_t UserTeamCode() override { return 2; }
    bool RemoteInitSel(int, int, const unsigned char*) override { return false; }
    bool RemoteGetSel(int, int&, unsigned char*, int) override { return false; }
    bool RemoteCancelSel(int) override { return false; }
    SDBConnect m_C0{0}, m_C1{1};
};

// Each time constant has a literal twin below, and the two must be changed together. kTs30 is kT
// less 30 days: 29 days back from 1 March 2024 is 1 February, as the year is a leap year, and one
// more is 31 January.
const DBTime kT(2024, 3, 1, 0, 0, 0);
const DBTime kT2(2024, 3, 3, 23, 59, 59);
const wchar_t* const kTs = L"{ts '2024-03-01 00:00:00'}";
const wchar_t* const kTs2 = L"{ts '2024-03-03 23:59:59'}";
const wchar_t* const kTs30 = L"{ts '2024-01-31 00:00:00'}";

// Joins the pieces in order with nothing between them, so each piece brings its own blanks. It is
// needed because the time literals are pointers, which the compiler cannot join to neighbouring
// string literals. A null piece is not allowed.
DBString S(std::initializer_list<const wchar_t*> parts)
{
    DBString r;
    for (const wchar_t* p : parts)
        r += p;
    return r;
}

// The PostgreSQL state test of bytes 0 to 3 (decoded from the stored digits, read only
// where the value is long enough).
DBString PgFirst(const wchar_t* col, unsigned mask)
{
    // The column holds the bytes as hex digits, so they are turned into text and then decoded; the
    // length test and get_byte below therefore count decoded bytes, not digits.
    const DBString dec = L"decode(encode(" + DBString(col) + L",'escape'),'hex')";
    // get_byte counts from 0 and yields a 32-bit integer. The cast to bigint keeps a first byte of
    // 0x80 or more positive once it is shifted left by 24.
    auto gb = [&](int i) {
        DBString t;
        t.Format(L"cast(get_byte(%ls, %d) as bigint)", dec.c_str(), i);
        return t;
    };
    DBString r;
    // Byte 0 ends up highest, so the mask reads like the bytes written from left to right:
    // 0x01000000 tests the lowest bit of byte 0, and 1 tests the lowest bit of byte 3. The case
    // keeps get_byte from failing on a short value, which then counts as having no bit set.
    r.Format(L"(case when length(%ls)>=4 then (((%ls<<24)|(%ls<<16)|(%ls<<8)|%ls)&cast(%u as bigint)) else 0 end)<>0",
             dec.c_str(), gb(0).c_str(), gb(1).c_str(), gb(2).c_str(), gb(3).c_str(), mask);
    return r;
}

// Gives each test a database name and a host of its own. The name lives in a static member that
// the table classes share, so it is cleared after each test, or it would leak into the table names
// of later tests. It shows only in MS SQL Server texts.
class Texts : public ::testing::Test
{
protected:
    void SetUp() override { RootB::s_Base = L"TAVRSERVER"; }
    void TearDown() override { RootB::s_Base.clear(); }
    // Being a fixture member, the host is destroyed after the queries, which are locals of the
    // test bodies.
    TextHost m_Host;
};

}  // namespace

TEST_F(Texts, AppendixQueriesInPostgreSQL)
{
    // The flag chooses the dialect for the statements built while this object is in force: true
    // for PostgreSQL, false for MS SQL Server.
    LogApp app(true);
    CPril2Frs p2(m_Host);
    p2.m_Beg = kT;
    p2.m_Lift = 17;
    p2.select();
    // The example of the appendix queries, word for word (two blanks before one "and").
    EXPECT_EQ(p2.GetSQL(), S({L"select max(t.DataEvent) from Events t where t.CodLift=17 and t.DataEvent<", kTs,
                               L" and ((t.Flags&(1))=0)  and ((t.Flags&(2))<>0) and ((t.Flags&(16))<>0)"}));
    // Only the lift code and the time are bound as parameters. The flag masks are written as plain
    // text and stay in the bound form too.
    EXPECT_EQ(p2.GetSQLText().Bound(), L"select max(t.DataEvent) from Events t where t.CodLift=? and t.DataEvent<? "
                                       L"and ((t.Flags&(1))=0)  and ((t.Flags&(2))<>0) and ((t.Flags&(16))<>0)");

    // The select is held back in a callback and the text is read through a second one, because two
    // cases may share a query object: f1 and m1 are each run with m_Flag true and then false, and
    // the second select replaces the text of the first.
    struct Case
    {
        const char* what;
        std::function<void()> build;
        std::function<DBString()> got;
        DBString want;
    };
    CPril1Frs f1(m_Host);
    CPril1Msg m1(m_Host);
    CPril3Frs f3(m_Host);
    CPril3Msg m3(m_Host);
    CPril4Frs f4(m_Host);
    CPril4Msg m4(m_Host);
    CPril6Frs f6(m_Host);
    CPril6Msg m6(m_Host);
    CPril2Msg m2(m_Host);
    CPril5Msg m5(m_Host);
    // The Frs queries look back from m_Beg and need no end; the Msg queries below read the period
    // itself and need both ends.
    for (CEventFrs* f : std::initializer_list<CEventFrs*>{&f1, &f3, &f4, &f6}) {
        f->m_Beg = kT;
        f->m_Lift = 5;
    }
    for (CEventMsg* m : std::initializer_list<CEventMsg*>{&m1, &m2, &m3, &m4, &m5, &m6}) {
        m->m_Beg = kT;
        m->m_End = kT2;
        m->m_Lift = 5;
    }
    // The number 138 must show up in both texts of query 4, while m_KeySrvNum narrows only the Frs
    // query of 6; its Msg partner selects the KeySrv column instead.
    f4.m_NumEvent = 138;
    m4.m_NumEvent = 138;
    f6.m_KeySrvNum = 7;
    // The period includes both ends, while the Frs texts ask for times strictly before kT. An
    // event exactly at kT is thus found by the Msg query and not by the Frs one.
    const DBString between = S({L"t.CodLift=5 and t.DataEvent between ", kTs, L" and ", kTs2});
    // The event code breaks ties, so events with the same time come in a fixed order.
    const DBString order = L" order by t.DataEvent,t.CodEvent";
    const std::vector<Case> cases = {
        {"1 Frs flag", [&] { f1.m_Flag = true, f1.select(); }, [&] { return f1.GetSQL(); },
         S({L"select max(t.DataEvent) from Events t where t.CodLift=5 and t.DataEvent<", kTs,
            L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and ((t.Flags&(4))=0)  and t.Num>128"})},
        {"1 Frs no flag", [&] { f1.m_Flag = false, f1.select(); }, [&] { return f1.GetSQL(); },
         S({L"select max(t.DataEvent) from Events t where t.CodLift=5 and t.DataEvent<", kTs,
            L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and ((t.Flags&(2))<>0)  and t.Num>=128"})},
        {"1 Msg flag", [&] { m1.m_Flag = true, m1.select(); }, [&] { return m1.GetSQL(); },
         L"select t.DataEvent,t.Sost,t.Flags,t.Num from Events t where " + between +
             L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and t.Num>128" + order},
        {"1 Msg no flag", [&] { m1.m_Flag = false, m1.select(); }, [&] { return m1.GetSQL(); },
         L"select t.DataEvent,t.Sost,t.Flags,t.Num from Events t where " + between +
             L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and t.Num>=128" + order},
        {"2 Msg", [&] { m2.select(); }, [&] { return m2.GetSQL(); },
         L"select t.DataEvent,t.Sost,t.Num,t.Name,t.Flags from Events t where " + between +
             L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0)" + order},
        {"3 Frs", [&] { f3.select(); }, [&] { return f3.GetSQL(); },
         S({L"select max(t.DataEvent) from Events t where t.CodLift=5 and t.DataEvent>", kTs30, L" and t.DataEvent<", kTs,
            L" and ((t.Flags&(1))=0)  and ((t.Flags&(2))<>0) and ((t.Flags&(4))<>0) and t.Num=128"})},
        {"3 Msg", [&] { m3.select(); }, [&] { return m3.GetSQL(); },
         L"select t.DataEvent,t.Name,t.Flags from Events t where " + between + L" and ((t.Flags&(1))=0)  and t.Num=128" +
             order},
        {"4 Frs", [&] { f4.select(); }, [&] { return f4.GetSQL(); },
         S({L"select max(t.DataEvent) from Events t where t.CodLift=5 and t.DataEvent>", kTs30, L" and t.DataEvent<", kTs,
            L" and ((t.Flags&(2))<>0) and t.Num=138"})},
        {"4 Msg", [&] { m4.select(); }, [&] { return m4.GetSQL(); },
         L"select t.DataEvent,t.Name,t.Flags from Events t where " + between + L" and t.Num=138" + order},
        {"5 Msg", [&] { m5.select(); }, [&] { return m5.GetSQL(); },
         L"select t.DataEvent,t.Sost,t.Flags from Events t where " + between +
             L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0)" + order},
        {"6 Frs", [&] { f6.select(); }, [&] { return f6.GetSQL(); },
         S({L"select max(t.DataEvent) from Events t where t.CodLift=5 and t.DataEvent>", kTs30, L" and t.DataEvent<", kTs,
            L" and ((t.Flags&(1))=0)  and ((t.Flags&(2))<>0) and ((t.Flags&(4))<>0) and t.Num=128 and t.KeySrv=7"})},
        {"6 Msg", [&] { m6.select(); }, [&] { return m6.GetSQL(); },
         L"select t.DataEvent,t.KeySrv,t.Flags from Events t where " + between + L" and ((t.Flags&(1))=0)  and t.Num=128" +
             order},
    };
    for (const auto& c : cases) {
        // Build first, then read: got() returns whatever the last select on that object left
        // behind.
        c.build();
        EXPECT_EQ(c.got(), c.want) << c.what;
    }
}

TEST_F(Texts, StateFiltersInBothDialects)
{
    {
        LogApp app(false);
        // Drops the name set by the fixture, so that the columns read Events.Sost without a
        // database in front.
        RootB::s_Base.clear();
        EventB e(nullptr, nullptr);
        e.GetSQLText().Clear();
        // With all three masks zero there is nothing to test: no text is written, not even a
        // where, and the result is null.
        EXPECT_EQ(e.AddFiltrSost(0, 0, 0), nullptr);
        EXPECT_EQ(e.GetSQL(), L"");
        // The first mask covers bytes 1 to 4 of the state; substring counts from 1 in MS SQL
        // Server.
        e.AddFiltrSost(1, 0, 0);
        EXPECT_EQ(e.GetSQL(), L" where ((substring(Events.Sost,1,4)&cast(1 as bigint))<>0)");
        // The third mask covers the last two bytes, which start at 5 in a state of 6 bytes and at
        // 9 in one of 10, hence the two length tests. Separate calls are joined by "and", since
        // the where is already open.
        e.AddFiltrSost(0, 0, 304);
        EXPECT_EQ(e.GetSQL(), L" where ((substring(Events.Sost,1,4)&cast(1 as bigint))<>0) and "
                              L"(((len(Events.Sost)= 6 and (substring(Events.Sost,5,2)&cast(304 as bigint))<>0) or "
                              L"(len(Events.Sost)=10 and (substring(Events.Sost,9,2)&cast(304 as bigint))<>0)))");
        // The fault masks: 3C 2F 3F 07, 01 00 06 00 and 01 30.
        EventB f(nullptr, nullptr);
        // Within one call the masks are joined by "or", so one fault bit is enough. The bytes are
        // read with the first one highest: 01 00 06 00 gives 16777216 + 1536 = 16778752. The
        // middle mask applies only to states of 10 bytes.
        f.AddFiltrErr();
        EXPECT_EQ(f.GetSQL(), L" where ((substring(Events.Sost,1,4)&cast(1009729287 as bigint))<>0 or "
                              L"(len(Events.Sost)=10 and (substring(Events.Sost,5,4)&cast(16778752 as bigint))<>0) or "
                              L"((len(Events.Sost)= 6 and (substring(Events.Sost,5,2)&cast(304 as bigint))<>0) or "
                              L"(len(Events.Sost)=10 and (substring(Events.Sost,9,2)&cast(304 as bigint))<>0)))");
    }
    {
        LogApp app(true);
        EventB e(nullptr, nullptr);
        e.AddFiltrSost(1, 0, 0);
        EXPECT_EQ(e.GetSQL(), L" where (" + PgFirst(L"Events.Sost", 1) + L")");
        // Appendix 5: bits 14, 7, 9 and 11 fall in bytes 0 to 3 only (00 2A 04 00).
        CPril5Frs p5(m_Host);
        // The masks in this test fit six state bits to a byte: bit n is bit n % 6 of byte n / 6.
        // Bits 7, 9 and 11 give 02, 08 and 20 in byte 1, together 2A, and bit 14 gives 04 in byte
        // 2.
        p5.m_Beg = kT;
        p5.m_Lift = 3;
        p5.select();
        EXPECT_EQ(p5.GetSQL(), S({L"select max(t.DataEvent) from Events t where t.CodLift=3 and t.DataEvent>", kTs30,
                                  L" and t.DataEvent<", kTs,
                                  L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and ((t.Flags&(4))=0) and ("}) +
                                   PgFirst(L"t.Sost", 0x002A0400) + L")");
        // Default options add no condition on the state, and this query, unlike the one above, has
        // no 30-day lower limit.
        CIdleFrs idle(m_Host, IdleOptions{});
        idle.m_Beg = kT;
        idle.m_Lift = 3;
        idle.select();
        // No fault chosen: no state condition.
        EXPECT_EQ(idle.GetSQL(), S({L"select max(t.DataEvent) from Events t where t.CodLift=3 and t.DataEvent<", kTs,
                                    L" and ((t.Flags&(1))=0) and ((t.Flags&(16))<>0)"}));
        IdleOptions o;
        // Both options together add two conditions, flag 4 clear and the negated state test.
        // Because a state shorter than four bytes counts as 0 in that test, the negation keeps
        // such rows.
        o.IgnoreSK = o.IgnoreASK = true;
        CIdleFrs idle2(m_Host, o);
        idle2.m_Beg = kT;
        idle2.m_Lift = 3;
        idle2.select();
        // The call (bit 10) is left out through the negated filter of its one bit: 00 10 00 00.
        EXPECT_EQ(idle2.GetSQL(), S({L"select max(t.DataEvent) from Events t where t.CodLift=3 and t.DataEvent<", kTs,
                                     L" and ((t.Flags&(1))=0) and ((t.Flags&(16))<>0) and((t.Flags&(4))=0) and not ("}) +
                                      PgFirst(L"t.Sost", 0x00100000) + L")");
    }
}

TEST_F(Texts, OtherReportQueriesInPostgreSQL)
{
    LogApp app(true);
    CIdlePulse pulse(m_Host);
    // The code does not fit in 32 bits, which is why the text carries a bigint cast. The
    // comparison is strict, so the event with this very code is not read again, whereas m_Limit is
    // inclusive.
    pulse.m_Code = 3000000000LL;
    pulse.m_Limit = kT;
    pulse.m_Lift = 4;
    pulse.m_Bit = CSostDev::bitKeyServ;
    pulse.select();
    const DBString head = S({L"select t.CodEvent,t.CodLift,t.CodUser,t.DataEvent,t.Sost,t.Tbl,t.KeySrv,t.Flags,t.Num,"
                             L"t.Icon,t.Name,t.Mode,t.Floor from Events t where t.CodEvent>cast(3000000000 as bigint) "
                             L"and t.CodLift=4 and t.DataEvent<=",
                             kTs, L" and ((t.Flags&(1))=0)  and ((t.Flags&(16))<>0) and ("});
    // State bit 0 is bit 0 of the first stored byte: the big-endian mask 01 00 00 00.
    EXPECT_EQ(pulse.GetSQL(), head + PgFirst(L"t.Sost", 0x01000000) + L")");
    // The driver statistics use the same 30-day look back, but on DataRec and with no flag
    // conditions.
    StatDrivFrs sf(m_Host);
    sf.m_Beg = kT;
    sf.m_Lift = 2;
    sf.select();
    EXPECT_EQ(sf.GetSQL(), S({L"select max(t.DataRec) from StatDriv t where t.CodLift=2 and t.DataRec>", kTs30,
                              L" and t.DataRec<", kTs}));
    StatDrivSelect ss(m_Host);
    ss.m_Lift = 2;
    ss.m_Beg = kT;
    ss.m_End = kT2;
    ss.select();
    EXPECT_EQ(ss.GetSQL(), S({L"select t.DataRec,t.NumOnMain,t.TimOnMain,t.NumOnDoor,t.TimOnDoor from StatDriv t where "
                              L"t.CodLift=2 and t.DataRec between ",
                              kTs, L" and ", kTs2, L" order by t.DataRec,t.CodRec"}));
    // The user's name comes from a join with UserTeam, so a recording whose CodUser has no match
    // there is not listed. m_MinFrames is inclusive: 83 frames are enough.
    CSavedVoiceHdr hdr(m_Host);
    hdr.m_Beg = kT;
    hdr.m_End = kT2;
    hdr.m_Lift = 5;
    hdr.m_User = 3;
    hdr.m_MinFrames = 83;
    hdr.select();
    EXPECT_EQ(hdr.GetSQL(), S({L"select t.CodHdrVoice,t.CodLift,t.DatBeg,t.TotFrame,t.CodUser,u.Name from HdrVoice "
                               L"t,UserTeam u where t.CodLift=5 and t.CodUser=u.CodUser and t.DatBeg between ",
                               kTs, L" and ", kTs2,
                               L" and t.TotFrame>=83 and t.CodUser=3 order by t.DatBeg,t.CodHdrVoice"}));
    // Zero means any user. The join on CodUser stays in the text, so the check looks for the
    // comparison with 3 and not for the column name.
    hdr.m_User = 0;
    hdr.select();
    EXPECT_EQ(hdr.GetSQL().find(L"t.CodUser=3"), std::wstring::npos);
    // Frames are put in order by their number, as a select without an order promises none.
    CSavedVoiceFrame fr(m_Host);
    fr.m_Code = 9;
    fr.select();
    EXPECT_EQ(fr.GetSQL(), L"select t.Frame from FrameVoice t where t.CodHdrVoice=9 order by t.NumFrame");
    // The team here and in the key search below is the host's TeamCode(), 1, and not its
    // UserTeamCode(), 2.
    UserSelect us(m_Host);
    us.select();
    EXPECT_EQ(us.GetSQL(), L"select t.CodUser,t.Name from UserTeam t where t.CodTeam=1");
    FindSrvKeyByNum key(m_Host);
    key.m_KeyNumber = 7;
    key.select();
    EXPECT_EQ(key.GetSQL(), L"select t.CodKey,t.CodTeam,t.Level,t.Prefix,t.Number,t.Owner,t.Comm from SrvKey t where "
                            L"t.Number=7 and t.CodTeam=1");
}

TEST_F(Texts, EventJournalInBothDialects)
{
    LogApp app(true);
    EventSelect all(m_Host);
    // m_Lift chooses one of three shapes of the query. Zero takes all lifts and has to join Lift,
    // House, Street and Punct to reach the team, and it also applies the access mask; a positive
    // code and -1 follow below.
    all.m_Lift = 0;
    all.m_From = kT;
    all.m_To = kT2;
    all.m_AccessMask = 6;
    all.select();
    const DBString cols = L"select u.Name,t.CodEvent,t.CodLift,t.CodUser,t.DataEvent,t.Sost,t.Tbl,t.KeySrv,t.Flags,"
                          L"t.Num,t.Icon,t.Name,t.Mode,t.Floor from ";
    EXPECT_EQ(all.GetSQL(), cols + S({L"Events t,UserTeam u,Lift l,House h,Street s,Punct p where t.CodLift=l.CodLift "
                                      L"and (l.Flags&(1073741824))!=0 and h.CodHouse=l.CodHouse and "
                                      L"s.CodStreet=h.CodStreet and p.CodPunct=s.CodPunct and p.CodTeam=1 and "
                                      L"(l.Access&(cast(6 as bigint)))!=0 and t.CodUser=u.CodUser and t.DataEvent "
                                      L"between ",
                                      kTs, L" and ", kTs2}));
    EventSelect one(m_Host);
    // With a single lift the joins to House, Street and Punct and the access mask fall away; Lift
    // itself stays joined.
    one.m_Lift = 7;
    one.m_From = kT;
    one.m_To = kT2;
    // The count tells how many entries of m_Nums are used; they are written in array order, giving
    // in(128,5).
    one.m_NumCount = 2;
    one.m_Nums[0] = 128;
    one.m_Nums[1] = 5;
    // The text is searched for anywhere in the name, hence the outer percent signs. Its own %, _
    // and backslash get a backslash in front so that they match literally, and the quote is
    // doubled: a'b%c_d\e becomes a''b\%c\_d\\e.
    one.m_NameText = L"a'b%c_d\\e";
    // The operator limits only events with flag 1 set; those with it clear pass whoever the user
    // is.
    one.m_Operator = 3;
    one.m_Options = EventSelect::optState | EventSelect::optKey | EventSelect::optTbl;
    // Only optState is negated, yet all three flag tests in the text read <>0, so a negation does
    // not simply turn <>0 into =0.
    one.m_Negations = EventSelect::optState;
    one.m_TblValue = 2;
    one.m_KeyNum = 8;
    // The owner is a column of Lift and depends on that join. The quotes inside the value are
    // doubled in the literal.
    one.m_Owner = L"ООО 'Лифт'";
    one.select();
    EXPECT_EQ(one.GetSQL(),
              cols + S({L"Events t,UserTeam u,Lift l where t.CodLift=7 and t.CodLift=l.CodLift and t.CodUser=u.CodUser "
                        L"and t.DataEvent between ",
                        kTs, L" and ", kTs2,
                        L" and t.Num in(128,5) and t.Name like N'%a''b\\%c\\_d\\\\e%' escape N'\\' and ( "
                        L"((t.Flags&(1))=0) or ((t.Flags&(1))<>0 and t.CodUser=3) ) and(t.Flags&(2)<>0) and(t.Flags&(4)<>0) "
                        L"and(t.Flags&(8)<>0) and t.Tbl=2 and t.KeySrv=8 and l.OwnerLift=N'ООО ''Лифт'''"}));
    EventSelect none(m_Host);
    // With -1 the query asks for events whose lift code is 0. There is no lift to reach a team
    // through, so the team test moves to the user and takes UserTeamCode(), 2.
    none.m_Lift = -1;
    none.m_From = kT;
    none.m_To = kT2;
    none.m_Options = EventSelect::optKind;
    none.m_Negations = EventSelect::optKind;
    none.select();
    EXPECT_EQ(none.GetSQL(), cols + S({L"Events t,UserTeam u where t.CodLift=0 and u.CodTeam=2 and t.CodUser=u.CodUser "
                                       L"and t.DataEvent between ",
                                       kTs, L" and ", kTs2, L" and(t.Flags&(1)<>0)"}));
    // The same in MS SQL Server: database-qualified tables with the hint.
    app.SetPostgreSQL(false);
    EventSelect ms(m_Host);
    ms.m_Lift = 7;
    ms.m_From = kT;
    ms.m_To = kT2;
    ms.m_Mehan = L"Петров";
    ms.select();
    EXPECT_EQ(ms.GetSQL(), cols + S({L"TAVRSERVER.dbo.Events t(NOLOCK),TAVRSERVER.dbo.UserTeam u(NOLOCK),"
                                     L"TAVRSERVER.dbo.Lift l(NOLOCK) where t.CodLift=7 and t.CodLift=l.CodLift and "
                                     L"t.CodUser=u.CodUser and t.DataEvent between ",
                                     kTs, L" and ", kTs2, L" and l.Mehan=N'Петров'"}));
    // Same inputs as in the first test of this group: the conditions match the PostgreSQL text,
    // and only the table name and its hint differ.
    CPril2Frs p2(m_Host);
    p2.m_Beg = kT;
    p2.m_Lift = 17;
    p2.select();
    EXPECT_EQ(p2.GetSQL(), S({L"select max(t.DataEvent) from TAVRSERVER.dbo.Events t(NOLOCK) where t.CodLift=17 and "
                              L"t.DataEvent<",
                              kTs, L" and ((t.Flags&(1))=0)  and ((t.Flags&(2))<>0) and ((t.Flags&(16))<>0)"}));
}

TEST_F(Texts, TableTextsPerDialect)
{
    {
        LogApp app(true);
        // An alias replaces the table name in front of the columns; without one they carry the
        // full table name.
        LiftB l(nullptr, L"l");
        EXPECT_EQ(l.table(), L"Lift l");
        EXPECT_EQ(l.m_Name.Name(), L"l.Name");
        LiftB bare(nullptr, nullptr);
        EXPECT_EQ(bare.table(), L"Lift");  // no database name in PostgreSQL
        // There is nothing to switch off in PostgreSQL, so the call succeeds without a connection
        // and writes no statement.
        EXPECT_TRUE(bare.SetAutoCloseOff());
        EXPECT_EQ(bare.GetSQL(), L"");
    }
    {
        LogApp app(false);
        HouseB h(nullptr, L"h");
        EXPECT_EQ(h.table(), L"TAVRSERVER.dbo.House h");
        EXPECT_EQ(h.m_Name.Name(), L"h.Name");
        // An index name cannot carry the database and owner, so this form drops them along with
        // the alias.
        EXPECT_EQ(h.tableForIndex(), L"House");
        LiftB l(nullptr, nullptr);
        EXPECT_EQ(l.table(), L"TAVRSERVER.dbo.Lift");
        EXPECT_EQ(l.m_Name.Name(), L"TAVRSERVER.dbo.Lift.Name");
        // Has to come before the next object is built, which then shows the table without any
        // prefix.
        RootB::s_Base.clear();
        LiftB plain(nullptr, nullptr);
        EXPECT_EQ(plain.table(), L"Lift");
    }
}

TEST_F(Texts, SchemaStatementsOfMSSqlServer)
{
    LogApp app(false);
    // A short name in place of the fixture's; TearDown clears it all the same.
    RootB::s_Base = L"D";
    // Level 1 also logs selects, and the existence tests further down are checked through the log.
    // The level is static, so it is set back at the end; otherwise the line counts of other tests
    // would change.
    SDBOper::Init(1);
    // The key statement of a table's creation: named after the bare table, nonclustered.
    LiftB lift(nullptr, nullptr);
    EXPECT_FALSE(lift.Create());  // no server: the first statement is built and refused
    // The expected text is 91 characters long, so the cut at 90 drops only its last blank and the
    // comparison ends with the column name Ident.
    EXPECT_EQ(lift.GetSQL().substr(0, 90),
              DBString(L"create table D.dbo.Lift (CodLift integer IDENTITY NOT NULL,CodHouse integer NOT NULL,Ident ")
                  .substr(0, 90));
    // The commas on both sides pin down the whole column definition, so a longer type or a missing
    // NOT NULL would fail.
    EXPECT_NE(lift.GetSQL().find(L",KeyLU varbinary(34) NOT NULL,"), std::wstring::npos);
    EXPECT_NE(lift.GetSQL().find(L",Name nvarchar(255) NOT NULL,"), std::wstring::npos);
    // The constraint is named from the bare table and the column, while both tables in the
    // statement keep their database prefix.
    EXPECT_FALSE(lift.ForeignKeyTo<HouseB>(lift.m_CodHouse, &HouseB::m_CodHouse));
    EXPECT_EQ(lift.GetSQL(), L"alter table D.dbo.Lift add constraint FK_Lift_CodHouse foreign key (CodHouse) "
                             L"references D.dbo.House(CodHouse)");
    TermDevB td(nullptr, nullptr);
    EXPECT_FALSE(td.AddIndex());
    EXPECT_EQ(td.GetSQL(), L"create index TermDev_CodLift on D.dbo.TermDev (CodLift)");
    UserB users(nullptr, nullptr);
    // The added columns allow NULL because rows already in the table have no value for them.
    EXPECT_FALSE(users.AddNotifyFields());
    EXPECT_EQ(users.GetSQL(), L"alter table D.dbo.UserTeam add BegNotify datetime NULL,EndNotify datetime NULL,Phone "
                              L"nvarchar(255) NULL,EMail nvarchar(255) NULL");
    EXPECT_FALSE(lift.AddDrvAndPro());
    EXPECT_EQ(lift.GetSQL(), L"alter table D.dbo.Lift add Subnet integer NULL,Um integer NULL,Slot integer NULL,Addr "
                             L"integer NULL,IDPro integer NULL");
    // The existence tests read the system tables of the table's own database.
    app.ClearLines();
    // The statement is longer than one 110-character piece of the log, so the lines are joined
    // before the search.
    EXPECT_FALSE(lift.isExistTable());
    EXPECT_TRUE(app.SawJoined(L"select D.dbo.sysobjects.sysstat from D.dbo.sysobjects(NOLOCK) where "
                        L"id=object_id('D.dbo.Lift')and D.dbo.sysobjects.sysstat&0xf=3"));
    // Without this the lines of the previous check would still be there to search.
    app.ClearLines();
    // -1 reports that no length could be read. The column is looked up by its bare name, not the
    // qualified one.
    EXPECT_EQ(lift.LenField(lift.m_Name), -1);
    EXPECT_TRUE(app.SawJoined(L"select D.dbo.syscolumns.length from D.dbo.syscolumns(NOLOCK) where "
                        L"id=object_id('D.dbo.Lift') and name='Name'"));
    EXPECT_FALSE(lift.SetAutoCloseOff());
    EXPECT_EQ(lift.GetSQL(), L"alter database D set auto_close off");
    SrvKeyB key(nullptr, nullptr);
    EXPECT_FALSE(key.PutIdentity());
    EXPECT_EQ(key.GetSQL(), L"SET IDENTITY_INSERT D.dbo.SrvKey ON ");
    // False here does not mean a refused statement, unlike the calls above. The two settings after
    // it succeed without a server.
    EXPECT_FALSE(key.SetMaxIdentity());  // MS SQL Server: nothing sent
    EXPECT_TRUE(key.SetStandardConformingStrings());
    EXPECT_TRUE(key.SetAppName(L"x"));
    // The database is named by the argument, not taken from s_Base.
    EXPECT_FALSE(key.ClearLog(L"D"));
    EXPECT_EQ(key.GetSQL(), L"DUMP TRANSACTION D WITH TRUNCATE_ONLY");
    SDBOper::Init(0);
}
