// Record round trips for every table of the schema on PostgreSQL: a record written through
// its table class reads back equal, and the bindings that are more than a plain copy keep
// their rules on the way.
#include "dbtest/DbTestSupport.h"

#include "seed/Schema.h"
#include "tables/AlertB.h"
#include "tables/CustomB.h"
#include "tables/EventB.h"
#include "tables/GroupB.h"
#include "tables/LiftB.h"
#include "tables/PlaceB.h"
#include "tables/StatB.h"
#include "tables/UserB.h"
#include "tables/VoiceB.h"

#include "base/Utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace dbtest;
using namespace TAVRCloud;

namespace {

// Texts that make a statement change when pasted carelessly, and characters beyond the
// 16-bit plane.
const wchar_t* const kHostile = L"O'Brien \\ 100% _x_ ; -- \U00010027 \U0001F600 Ёж № 5";

// Each test gets a new database, so the first generated key in a table is 1; several queries below
// rely on that number.
class TablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenConnect(m_C, m_Db.Name()));
        // The schema comes with zero rows, which is why records may leave references such as
        // CodLift or CodTeam at 0 and still satisfy their foreign keys.
        ASSERT_TRUE(CreateReportSchema(&m_C));
    }
    std::string Psql(const std::string& sql) { return PgServer::Get().Psql(m_Db.Name(), sql); }

    // Every column of two objects after copying their records into them: equal literals.
    template <class B>
    void ExpectSameColumns(B& written, B& read)
    {
        // What is compared is the columns, not the records. A value that the binding changes on
        // the way in, such as a switch set to 5, gives equal columns although the two records
        // differ. Rules of that kind need checks on the record itself, as in the tests below.
        written.Link();
        read.Link();
        for (int i = 0;; ++i) {
            SDBField* w = written.allField(i);
            SDBField* r = read.allField(i);
            // Both lists must end at the same index. ASSERT works only in functions returning
            // void, and it leaves just this helper, so the calling test goes on after a failure.
            ASSERT_EQ(w == nullptr, r == nullptr);
            if (!w)
                break;
            EXPECT_EQ(w->SymValue(), r->SymValue()) << w->Name().ToStr();
        }
    }

    // Writes a record (a generated key when the table has one), reads it back by its key
    // and compares.
    template <class B, class A, class K>
    void RoundTrip(K A::*key, const std::function<void(B&)>& fill, bool identity = true)
    {
        // B has to be named at each call, because a lambda does not let the compiler deduce it
        // through std::function. A and K follow from the member pointer, which points into the
        // record type that B derives from.
        B w(&m_C, nullptr);
        fill(w);
        ASSERT_TRUE(w.Put()) << w.GetSQL().ToStr();
        // The branch is compiled for integer keys alone. A key of class type, such as Ident, could
        // not be assigned from GetIdentity and would break the build.
        if constexpr (std::is_same_v<K, int32_t> || std::is_same_v<K, int64_t>) {
            if (identity)
                w.*key = w.GetIdentity();
        }
        B r(&m_C, nullptr);
        // Only the key is carried over, so equal columns afterwards can come from nowhere but the
        // database, apart from values that both objects have by default.
        r.*key = w.*key;
        ASSERT_TRUE(r.GetKeyFul()) << r.GetSQL().ToStr();
        ExpectSameColumns(w, r);
    }

    LogApp m_App{true};
    TestDatabase m_Db;
    SDBConnect m_C{0};
};

}  // namespace

TEST_F(TablesTest, StructureTables)
{
    RoundTrip<TeamB>(&TeamA::CodTeam, [](TeamB& t) {
        t.Name = kHostile;
        t.TimeDriv = 30;
        t.TimeGGS = -2;
        t.Timer = DBTime(2024, 3, 1, 12, 0, 0);
        t.IntervSTAT = 15;
        t.TeamA::NameLock = L"lock";
        t.Flags = 0x40000001;
        t.ID.Generate();
        t.Note = L"note";
        t.Registr = DBTime(2023, 12, 31, 23, 59, 59);
        t.EMail = L"x@y";
        t.PassWD = L"p'w";
        t.Language = 20;
        t.DaySavEvents = 365;
        t.HourSecondTestMove = 18;
        t.LastModify = DBTime(2024, 2, 29, 1, 2, 3);
        t.DomainSIP = L"sip.example";
        t.PassWDSIP = L"s;i}p";
        t.DelaySIP = 7;
    });
    RoundTrip<PunctB>(&PunctA::CodPunct, [](PunctB& p) {
        p.Name = L"Пульт № 1";
        // X and Y share the column SizeLiftGrp, with Y in the upper 16 bits: 5 * 65536 + 3 =
        // 327683.
        p.SizeLiftGrpX = 3;
        p.SizeLiftGrpY = 5;
        p.FonGrp = 0x123456;
        p.TypViewLift = 1;
        p.Flags = 9;
    });
    RoundTrip<StreetB>(&StreetA::CodStreet, [](StreetB& s) {
        s.Name = L"Ёлочная  улица";
        s.FonStreet = 255;
        s.Flags = 2;
    });
    RoundTrip<HouseB>(&HouseA::CodHouse, [](HouseB& h) {
        h.Name = L"House № 12";
        h.Latitude = 55.7558;
        h.Longitude = -37.61734567;
        h.Flags = 1;
    });
    // The derived and packed columns as stored.
    EXPECT_EQ(Psql("select SizeLiftGrp from Punct where CodPunct=1"), std::to_string(5 * 65536 + 3) + "\n");
    // Sort is derived from Name: the spaces are dropped and № becomes N, so "Пульт № 1" is stored
    // as "ПультN1".
    EXPECT_EQ(Psql("select Sort from Punct where CodPunct=1"), "ПультN1\n");
    // Ё becomes Е, and both of the adjoining spaces go.
    EXPECT_EQ(Psql("select Sort from Street where CodStreet=1"), "Елочнаяулица\n");
    EXPECT_EQ(Psql("select Sort, Latitude from House where CodHouse=1"), "HouseN12|55.7558\n");
}

TEST_F(TablesTest, ControlRoomSizeAndStreetColourRules)
{
    PunctB p(&m_C, nullptr);
    // Only the low 16 bits of X are kept, so -1 comes back as 65535. Y must still be 2, which
    // shows that the sign bits of X do not spill into the upper half.
    p.SizeLiftGrpX = -1;
    p.SizeLiftGrpY = 2;
    ASSERT_TRUE(p.Put());
    PunctB r(&m_C, nullptr);
    r.CodPunct = p.GetIdentity();
    ASSERT_TRUE(r.GetKeyFul());
    EXPECT_EQ(r.SizeLiftGrpX, 65535);
    EXPECT_EQ(r.SizeLiftGrpY, 2);
    StreetB s(&m_C, nullptr);
    // A street colour of 0 does not survive: it reads back as 0xFFFFFF. A caller cannot use 0 to
    // mean a stored black.
    s.FonStreet = 0;
    ASSERT_TRUE(s.Put());
    StreetB sr(&m_C, nullptr);
    sr.CodStreet = s.GetIdentity();
    ASSERT_TRUE(sr.GetKeyFul());
    EXPECT_EQ(sr.FonStreet, 0xFFFFFF);
}

TEST_F(TablesTest, LiftAndEquipmentTables)
{
    RoundTrip<LiftB>(&LiftA::CodLift, [](LiftB& l) {
        // The largest node number that a read accepts; LiftIdentityAndKeyBindings shows that one
        // more is ignored.
        l.Ident.SetNode(16711422);
        l.Subnet = 1;
        l.Um = 2;
        l.Slot = 3;
        l.Addr = 4;
        l.IDPro = 5;
        // Zero bytes inside the key would cut it short if it were handled as a C string, and 0xDE,
        // 0xAD and 0xFF would show a mistake with signed characters.
        const unsigned char key[16] = {0xDE, 0xAD, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF};
        l.KeyLU.Set(key);
        l.ID.Generate();
        l.Name = kHostile;
        // The top bit is set, so the value is negative in the signed field and has to come back
        // with its sign.
        l.Access = static_cast<int32_t>(0x80000001u);
        l.Flags = 1073741824;
        l.TypLift = 2;
        l.TotLvlUnder = 1;
        l.Latitude = 59.93863;
        l.Longitude = 30.31413;
        l.OwnerLift = L"ООО \"Лифт\"";
        l.Mehan = L"Петров";
        l.NameFloor = L"-1;1;2;3";
        l.SIPPasswd = L"s}ip;pw";
        l.VideoPhone = L"phone %1";
    });
    RoundTrip<TermDevB>(&TermDevA::CodTermDev, [](TermDevB& t) {
        t.CodLift = 0;
        t.Name = L"Терминал";
        t.Address = 12;
        t.TypTerm = -1;
        t.VersSoft = 258;
    });
    RoundTrip<SrvKeyB>(&SrvKeyA::CodKey, [](SrvKeyB& k) {
        k.Level = 2;
        k.Prefix = 7;
        k.Number = 1234;
        k.Owner = kHostile;
    });
    // LiftUnit and SoftUnit are keyed by Ident, which the caller supplies. There is no generated
    // key to fetch, hence the false as last argument.
    RoundTrip<UnitB>(
        &UnitA::Ident,
        [](UnitB& u) {
            u.Ident.SetBigNode(5000000000LL);  // above 2^32
            u.IPAddr = 0x0100007F;
            u.UDPPort = 4996;
            u.DataSet = DBTime(2024, 1, 2, 3, 4, 5);
            u.Sost.m_Len = 8;
            u.Sost.m_Info.m_Len = 2;
            u.Sost.setBit(14);
            u.Sost.setBit(40);
            u.CodServKey = 9;
            u.Note = L"note";
            u.IPv6 = IP6FromStr("fd00::5");
        },
        false);
    RoundTrip<ProB>(
        &ProA::Ident,
        [](ProB& p) {
            p.Ident.SetNode(777);
            p.UDPPort = 1;
            p.IPv6 = IP6FromStr("10.0.0.1");
        },
        false);
}

TEST_F(TablesTest, LiftIdentityAndKeyBindings)
{
    // A node number outside the checked range leaves the record's number as it was.
    Psql("insert into Lift (CodHouse,Ident,Subnet,Um,Slot,Addr,IDPro,KeyLU,ID,Name,ShortName,Access,Flags,TypLift,"
         "TotLvlUnder,Latitude,Longitude,NameLock,OwnerLift,ServBrig,Mehan,RegNum,ModelLift,WightLift,SpeedLift,"
         "TotlStop,JobYear,DatTO,ManufLift,Reduct,ElDriver,Kanat,SkafManag,NameFloor,Comment,VideoCmd,VideoPhone,"
         "SignalMan,FactoryNumLU,SIPAddr,SIPLogin,SIPPasswd) select 0, v, 0,0,0,0,0,'','','','',0,0,0,0,0,0,'','','','',"
         "'','','','','','','','','','','','','','','','','','','','','' from unnest(array[16711423,-5,16711422]) v");
    int seen = 0;
    class Lifts : public LiftB
    {
    public:
        using LiftB::LiftB;
        // Leaves out the zero row of the schema, so the three inserted rows are the only ones
        // read.
        void filtr() override
        {
            BegWhere();
            *this << m_CodLift << L">" << 0;
        }
        // The expected numbers depend on the order of reading, so the rows are sorted by their
        // generated key.
        void order() override
        {
            BegOrder();
            *this << m_CodLift;
        }
    } l(&m_C, nullptr);
    ASSERT_TRUE(l.InitSel());
    // Row by row: 16711423 is out of range and leaves the initial 0; the loop then sets 42, which
    // -5 in the second row leaves alone; 16711422 is in range and replaces it.
    const int expect[] = {0, 42, 16711422};
    while (l.GetSel()) {
        EXPECT_EQ(l.Ident.GetNode(), expect[seen]);
        l.Ident.SetNode(42);  // the value the next row must leave alone
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    // A new lift object holds a zero key that counts as no change.
    LiftB fresh(&m_C, nullptr);
    // The key column has its full 16 bytes from the start. If it began empty, the first copy of a
    // zero key into it would count as a change.
    EXPECT_EQ(fresh.m_KeyLU.Count(), 16);
    EXPECT_FALSE(fresh.TestMod());
}

TEST_F(TablesTest, UnitStateLengths)
{
    struct Case
    {
        int len;         // state bytes given to the record
        int stored;      // bytes the column holds
    };
    // The column holds the state bytes and two bytes of m_Info: 4 + 2 = 6 and 8 + 2 = 10. An empty
    // state stores nothing at all.
    for (const Case c : {Case{4, 6}, Case{8, 10}, Case{0, 0}}) {
        UnitB u(&m_C, nullptr);
        u.Ident.SetBigNode(100 + c.len);
        u.Sost.m_Len = c.len;
        u.Sost.m_Info.m_Len = c.len ? 2 : 0;
        if (c.len)
            u.Sost.setBit(3);
        ASSERT_TRUE(u.Put());
        // The bytes are stored as hexadecimal digits, so length gives twice their number: 12, 20
        // and 0.
        EXPECT_EQ(Psql("select length(Sost) from LiftUnit where Ident=" + std::to_string(100 + c.len)),
                  std::to_string(2 * c.stored) + "\n");
        UnitB r(&m_C, nullptr);
        r.Ident.SetBigNode(100 + c.len);
        ASSERT_TRUE(r.GetKeyFul());
        // The state length is not stored separately, so it has to be recovered from the size of
        // the column, for example 6 - 2 = 4.
        EXPECT_EQ(r.Sost.m_Len, c.len);
        EXPECT_EQ(r.Sost.tstBit(3), c.len != 0);
    }
    // A stored value of 7 bytes leaves the state cleared.
    Psql("update LiftUnit set Sost='01020304050607' where Ident=104");
    UnitB r(&m_C, nullptr);
    r.Ident.SetBigNode(104);
    ASSERT_TRUE(r.GetKeyFul());
    // Seven bytes match neither layout, so the state is emptied instead of being filled in part;
    // the read itself still succeeds.
    EXPECT_EQ(r.Sost.m_Len, 0);
    // A second unit of one node number is refused.
    UnitB twice(&m_C, nullptr);
    // Node 104 was written by the first case of the loop, and Ident is the primary key of
    // LiftUnit.
    twice.Ident.SetBigNode(104);
    EXPECT_FALSE(twice.Put());
}

TEST_F(TablesTest, UserTables)
{
    RoundTrip<UserB>(&UserA::CodUser, [](UserB& u) {
        u.CodTeam = 0;
        u.Name = L"Ольга O'Hara";
        u.PassWd = L"pw";
        u.Comment = kHostile;
        u.Flags = 2;
        // Each mask gets a bit of its own, so masks bound to the wrong columns would show.
        // Access[0] is 1 and Access[1] is 2, the values the query below finds in AccessRead and
        // AccessModif.
        for (int t = 0; t < RootA::TotAccess; ++t)
            u.Access[t] = 1u << t;
        // Replaces one mask by the top bit alone, which does not fit a signed 32-bit number as a
        // positive value.
        u.Access[RootA::AccessClear] = 0x80000000u;
        u.Token = L"tok";
        u.TypCliGCM = 9;
        u.BegNotify = DBTime(2000, 1, 1, 8, 0, 0);
        u.EndNotify = DBTime(2000, 1, 1, 20, 0, 0);
        // Needs 64 bits and a sign; a 32-bit binding would cut it.
        u.IDTelegram = -1234567890123LL;
        u.LastConnect = DBTime(2024, 5, 6, 7, 8, 9);
    });
    // Masks 1 and 0 sit in the 9th and 10th columns.
    EXPECT_EQ(Psql("select AccessModif, AccessRead from UserTeam where CodUser=1"), "2|1\n");
    RoundTrip<GroupUserB>(&GroupUserA::CodGroupUser, [](GroupUserB& g) {
        g.Number = 32;
        g.Name = L"Группа";
        g.Comm = kHostile;
        g.Flags = 1;
    });
    RoundTrip<ConnUserB>(&ConnUserA::CodConnUser, [](ConnUserB& c) {
        c.CodUser = 0;
        c.Flags = 3;
        c.Token = L"t";
        c.Profil = L"p";
        c.IPAddr = -1;
        c.UDPPort = 65535;
        c.IdConnect.Generate();
        for (int i = 0; i < 16; ++i)
            c.IdKey[i] = static_cast<unsigned char>(255 - i);
        c.IPv6 = IP6FromStr("::1");
    });
    // Two users of one name in one team are refused; in two teams they are not.
    UserB a(&m_C, nullptr), b(&m_C, nullptr);
    a.CodTeam = 0;
    a.Name = L"dup";
    ASSERT_TRUE(a.Put());
    b.CodTeam = 0;
    b.Name = L"dup";
    // The unique index Name covers CodTeam and Name together. The refused insert must also leave
    // the connection usable, since the same object is written again below.
    EXPECT_FALSE(b.Put());
    TeamB team(&m_C, nullptr);
    team.Name = L"second";
    ASSERT_TRUE(team.Put());
    // The key of the new team is needed here because of the foreign key from UserTeam to Team; a
    // made-up number would be refused for another reason than the one tested.
    b.CodTeam = team.GetIdentity();
    EXPECT_TRUE(b.Put());
}

TEST_F(TablesTest, GroupAndProfileTables)
{
    RoundTrip<GroupB>(&GroupA::CodGroup, [](GroupB& g) {
        g.CodOwnGroup = 0;
        g.Number = 3;
        g.Name = kHostile;
        g.RectLeft = -10;
        g.RectBottom = 100;
        g.Fon = 0xABCDEF;
        g.FileMap = L"map.png";
        g.Switch3 = 1;
    }, true);
    // Flags are rebuilt from the four switches alone.
    GroupB g(&m_C, nullptr, L"GroupLift");
    // 0x30 belongs to none of the switches and is lost on writing. Switch3 stands for bit value 4,
    // so the column gets 4 and not 0x34.
    g.Flags = 0x30;
    g.Switch3 = 1;
    ASSERT_TRUE(g.Put());
    const int id = g.GetIdentity();
    EXPECT_EQ(Psql("select Flags from GroupLift where CodGroup=" + std::to_string(id)), "4\n");
    // 11 is 1 + 2 + 8, so switches 1, 2 and 4 must be on after reading and switch 3 off. The
    // record's Flags keep the whole number.
    Psql("update GroupLift set Flags=11 where CodGroup=" + std::to_string(id));
    GroupB r(&m_C, nullptr, L"GroupLift");
    r.CodGroup = id;
    ASSERT_TRUE(r.GetKeyFul());
    EXPECT_EQ(r.Flags, 0x0B);
    EXPECT_TRUE(r.Switch1 && r.Switch2 && !r.Switch3 && r.Switch4);

    RoundTrip<LiftInGroupB>(&LiftInGroupA::CodLiftInGroup, [](LiftInGroupB& l) {
        l.X = 10;
        l.Y = -20;
        l.Flags = 5;
    });
    RoundTrip<ProfileB>(&ProfileA::CodProfile, [](ProfileB& p) {
        p.Name = kHostile;
        p.Win = L"w";
        p.LogCol = L"1;2;3";
        p.Flags = 6;
    });
    RoundTrip<ProfilePunctB>(&ProfilePunctA::CodProfilePunct, [](ProfilePunctB& p) {
        p.SizeLiftGrpX = 48;
        p.FonGrp = 0;
    });
}

TEST_F(TablesTest, EventsAndHistoryTables)
{
    RoundTrip<EventB>(&EventA::CodEvent, [](EventB& e) {
        e.DataEvent = DBTime(2024, 3, 1, 0, 0, 1);
        e.Sost.m_Len = 8;
        e.Sost.m_Info.m_Len = 2;
        e.Sost.setBit(9);
        e.Sost.setBit(42);
        e.Tbl = 3;
        e.KeySrv = 7;
        e.Flags = 2;
        e.Num = EventA::ConvNum(CSostDev::bitChainShort);
        e.Icon = 4;
        e.Name = kHostile;
        e.Mode = 1;
        e.Floor = -1;
    });
    // A state-bit event says so in its stored flags; the record is left as it was.
    EventB e(&m_C, nullptr);
    // 0x83 is 0x80 plus 3. The row comes back with BitSost 3, and bit 16 is added to the stored
    // Flags on writing.
    e.Num = 0x83;
    e.Flags = 0;
    ASSERT_TRUE(e.Put());
    // The extra bit goes into the column alone, so writing the same record twice does not build on
    // a changed value.
    EXPECT_EQ(e.Flags, 0);
    // CodEvent is a bigint, so its key is kept in 64 bits, unlike the other generated keys here.
    const int64_t id = e.GetIdentity();
    EXPECT_EQ(Psql("select Flags, length(Sost) from Events where CodEvent=" + std::to_string(id)), "16|0\n");
    EventB r(&m_C, nullptr);
    r.CodEvent = id;
    ASSERT_TRUE(r.GetKeyFul());
    EXPECT_EQ(r.Flags & 16, 16);
    EXPECT_EQ(r.BitSost, 3);
    EXPECT_TRUE(r.Sost.IsEmpty());

    RoundTrip<StatDrivB>(&StatDrivA::CodRec, [](StatDrivB& s) {
        s.DataRec = DBTime(2024, 3, 1, 10, 0, 0);
        s.NumOnMain = 100;
        s.TimOnMain = 3600;
        s.NumOnDoor = 5;
        s.TimOnDoor = 20;
    });
    // The two ends of the range: no bytes at all, and the 255 that the loop fills.
    for (int count : {0, 255}) {
        CheckPointB c(&m_C, nullptr);
        c.DataLen = count;
        for (int i = 0; i < 255; ++i)
            c.ChckPoint[i] = static_cast<unsigned char>(i);
        c.Flags = count;
        ASSERT_TRUE(c.Put());
        CheckPointB r2(&m_C, nullptr);
        // Filling the buffer with 0xEE first makes untouched bytes visible; with zeros, the first
        // byte of the data could not be told from one never written.
        std::memset(r2.ChckPoint, 0xEE, sizeof r2.ChckPoint);
        r2.CodRec = c.GetIdentity();
        ASSERT_TRUE(r2.GetKeyFul());
        EXPECT_EQ(r2.DataLen, count);
        EXPECT_EQ(r2.ChckPoint[0], count ? 0 : 0xEE);  // bytes past the count keep theirs
        EXPECT_EQ(r2.ChckPoint[254], count ? 254 : 0xEE);
    }
}

TEST_F(TablesTest, CustomConversationAndAlertTables)
{
    RoundTrip<CustomInpB>(&CustomInpA::CodInp, [](CustomInpB& c) {
        c.Number = 3;
        c.ShortName = L"Вход";
        c.MesForLog = kHostile;
        c.GroupSost = 2;
        c.Switch1 = 1;
        // A value other than 0 counts as set, so Switch1 and Switch3 give Flags 1 + 4 = 5. The 5
        // itself is not kept: a read gives Switch3 as 1.
        c.Switch3 = 5;
    });
    EXPECT_EQ(Psql("select Flags from CustomInp"), "5\n");
    Psql("update CustomInp set Flags=13");
    CustomInpB in(&m_C, nullptr);
    in.CodInp = 1;
    ASSERT_TRUE(in.GetKeyFul());
    // 13 is 8 + 4 + 1. The 8 belongs to no switch but stays in the record's Flags after reading;
    // the update below rebuilds the column from the switches and so drops it.
    EXPECT_EQ(in.Flags, 13);
    EXPECT_EQ(in.Switch1, 1);
    EXPECT_EQ(in.Switch2, 0);
    EXPECT_EQ(in.Switch3, 1);
    in.ModClear();
    ASSERT_TRUE(in.Update());  // written again unchanged: only the settings count
    EXPECT_EQ(Psql("select Flags from CustomInp"), "5\n");

    RoundTrip<CustomOutB>(&CustomOutA::CodOut, [](CustomOutB& c) {
        c.ShortOn = L"вкл";
        c.LongOff = kHostile;
        c.Switch2 = 1;  // the first setting
        c.Switch1 = 0;
    });
    EXPECT_EQ(Psql("select Flags from CustomOut"), "2\n");

    RoundTrip<HdrVoiceB>(&HdrVoiceA::CodHdrVoice, [](HdrVoiceB& h) {
        h.DatBeg = DBTime(2024, 3, 2, 9, 30, 0);
        h.TotFrame = 500;
    });
    // FrameVoice has a key of two columns and no generated number, so RoundTrip, which takes a
    // single key member, does not fit.
    FrameVoiceB f(&m_C, nullptr);
    // Refers to the header written just above, the first in this database; without it the foreign
    // key would refuse the frame.
    f.CodHdrVoice = 1;
    f.NumFrame = 2;
    // i * 3 goes past 255 from i = 86 on, where 258 is kept as 2, so high and low byte values both
    // occur.
    for (int i = 0; i < 96; ++i)
        f.Frame[i] = static_cast<unsigned char>(i * 3);
    ASSERT_TRUE(f.Put());
    EXPECT_EQ(Psql("select length(Frame) from FrameVoice"), "192\n");  // 96 bytes as hexadecimal digits
    FrameVoiceB fr(&m_C, nullptr);
    fr.CodHdrVoice = 1;
    fr.NumFrame = 2;
    ASSERT_TRUE(fr.GetKeyFul());
    EXPECT_EQ(std::memcmp(fr.Frame, f.Frame, 96), 0);
    // Both key columns must be in the condition; with the header alone, any frame of the
    // conversation could be returned.
    EXPECT_EQ(fr.GetSQL().find(L"FrameVoice.CodHdrVoice=1 and FrameVoice.NumFrame=2") != std::wstring::npos, true);

    RoundTrip<AlertMsgB>(&AlertMsgA::CodAlertMsg, [](AlertMsgB& a) {
        a.NumMsg = 130;
        a.Comment = L"c";
        a.Filter = L"filter text";
        a.Annot = L"annotation";
        a.Flags = 0x21;
        a.GroupMask = 0xFFFFFFFFu;
        a.Test = 99;  // no column
        a.DelayNext = 60;
    });
    AlertMsgB am(&m_C, nullptr);
    am.CodAlertMsg = 1;
    ASSERT_TRUE(am.GetKeyFul());
    EXPECT_EQ(am.Filter, L"filter text");
    EXPECT_EQ(am.Annot, L"annotation");
    EXPECT_EQ(am.Test, 0);
    // Had the two texts changed places both on writing and on reading, the record would still look
    // right. The query on the column itself rules that out.
    EXPECT_EQ(Psql("select Annot from AlertMsg"), "annotation\n");
    RoundTrip<AlertLiftB>(&AlertLiftA::CodAlertLift, [](AlertLiftB& a) {
        a.Filter = kHostile;
        a.Annot = L"a";
        // The alert message written above has key 1, and FK_AlertLift_CodAlertMsg requires it to
        // exist first.
        a.CodAlertMsg = 1;
    });
}
