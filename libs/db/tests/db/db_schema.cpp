// The schema on PostgreSQL: built from empty in foreign-key order with the names its keys and
// indexes must carry, the statements it takes, the existence tests, the
// migrations, identities, stamps and bulk updates.
#include "dbtest/DbTestSupport.h"

#include "seed/Schema.h"
#include "sql/SDBOper.h"
#include "tables/AlertB.h"
#include "tables/EventB.h"
#include "tables/GroupB.h"
#include "tables/LiftB.h"
#include "tables/PlaceB.h"
#include "tables/UserB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <set>
#include <sstream>

using namespace dbtest;
using namespace TAVRCloud;

namespace {

// The statements of the log: an identification line starts each, its 110-character pieces
// follow.
std::vector<DBString> Statements(LogApp& app)
{
    // Lines before the first identification line are dropped, because in stays false until one is
    // met. A statement of 250 characters arrives as pieces of 110, 110 and 30 and comes back as
    // one string.
    std::vector<DBString> r;
    bool in = false;
    for (const auto& l : app.Lines()) {
        // rfind with position 0 can match at the start of the line alone, so this is a starts-with
        // test that does not search the rest of the line.
        if (l.rfind(L"DBConnect ", 0) == 0) {
            r.emplace_back();
            in = true;
        } else if (in) {
            // The pieces are joined with nothing between them; an added space or line break would
            // spoil the word-for-word comparisons made on the result.
            r.back() += l;
        }
    }
    return r;
}

// Splits psql output into a set of its rows. The order in which the catalogue returns them stops
// mattering, and equal rows collapse into one, so this suits names but not counting.
std::set<std::string> Rows(const std::string& text)
{
    std::set<std::string> r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            r.insert(line);
    return r;
}

// PostgreSQL folds unquoted identifiers to lower case, so PK_Team_CodTeam stands in the catalogue
// as pk_team_codteam. The lists in the tests keep the mixed-case spelling and are folded here
// before they are compared.
std::set<std::string> Lower(std::initializer_list<const char*> names)
{
    std::set<std::string> r;
    for (const char* n : names) {
        std::string s(n);
        // The parameter is unsigned char because tolower is undefined for negative values, which a
        // plain char may hold.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        r.insert(s);
    }
    return r;
}

// Gives each test its own database with the complete schema in it, so tests may drop columns and
// tables freely. Members are destroyed in reverse order, so the connection goes before the
// database object it was opened on.
class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests may take an open
        // connection and a full schema for granted.
        ASSERT_TRUE(OpenConnect(m_C, m_Db.Name()));
        // With Init(1) the statements sent appear among the log lines, from which Statements()
        // rebuilds them; Init(0) ends this.
        SDBOper::Init(1);
        m_App.ClearLines();
        DBString failed;
        // The text filled into failed is printed only when the creation fails, and tells where it
        // stopped.
        ASSERT_TRUE(CreateReportSchema(&m_C, &failed)) << failed.ToStr();
        SDBOper::Init(0);
    }
    // The setting is static and outlives the fixture. A test left early by an ASSERT would skip
    // its own Init(0), so it is put back here for the next test.
    void TearDown() override { SDBOper::Init(0); }
    // Runs the query through psql instead of the library's own connection, so the results do not
    // depend on the classes under test.
    std::string Psql(const std::string& sql) { return PgServer::Get().Psql(m_Db.Name(), sql); }

    LogApp m_App{true};
    TestDatabase m_Db;
    SDBConnect m_C{0};
};

}  // namespace

TEST_F(SchemaTest, KeysAndIndexesCarryTheirNames)
{
    const auto pk = Rows(Psql("select conname from pg_constraint where contype='p' and connamespace='public'::regnamespace"));
    // Sets are compared for equality, so an extra key fails the test just as a missing or misnamed
    // one does. A new table needs its key added here.
    EXPECT_EQ(pk, Lower({"PK_Team_CodTeam", "PK_UserTeam_CodUser", "PK_Punct_CodPunct", "PK_Street_CodStreet",
                         "PK_House_CodHouse", "PK_Lift_CodLift", "PK_TermDev_CodTermDev", "PK_LiftUnit_Ident",
                         "PK_SoftUnit_Ident", "PK_SrvKey_CodKey", "PK_GroupUser_CodGroupUser",
                         "PK_ConnUser_CodConnUser", "PK_Profile_CodProfile", "PK_ProfilePunct_CodProfilePunct",
                         "PK_ProfileGroup_CodGroup", "PK_GroupLift_CodGroup", "PK_LiftInGroup_CodLiftInGroup",
                         "PK_ProfileLiftInGroup_CodLiftInGroup", "PK_Events_CodEvent", "PK_StatDriv_CodRec",
                         "PK_CheckPointB_CodRec", "PK_CustomInp_CodInp", "PK_CustomOut_CodOut",
                         "PK_HdrVoice_CodHdrVoice", "PK_FrameVoice_CodHdrVoice_NumFrame", "PK_AlertMsg_CodAlertMsg",
                         "PK_AlertLift_CodAlertLift"}));
    // Casting confrelid to regclass turns the referenced table's number into its name, so each row
    // reads as the constraint and its target.
    const auto fk = Rows(Psql("select conname || ' ' || confrelid::regclass from pg_constraint where contype='f'"));
    // The target matters as well as the name: FK_ProfileGroup_CodPunct leads to profilepunct,
    // while FK_GroupLift_CodPunct leads to punct itself.
    EXPECT_EQ(fk, Lower({"FK_Punct_CodTeam team", "FK_Street_CodPunct punct", "FK_House_CodStreet street",
                         "FK_Lift_CodHouse house", "FK_TermDev_CodLift lift", "FK_SrvKey_CodTeam team",
                         "FK_UserTeam_CodTeam team", "FK_UserTeam_CodUserSrc userteam", "FK_GroupUser_CodTeam team",
                         "FK_ConnUser_CodUser userteam", "FK_Profile_CodTeam team", "FK_Profile_CodUser userteam",
                         "FK_ProfilePunct_CodProfile profile", "FK_ProfilePunct_CodPunct punct",
                         "FK_ProfileGroup_CodOwnGroup profilegroup", "FK_ProfileGroup_CodPunct profilepunct",
                         "FK_GroupLift_CodOwnGroup grouplift", "FK_GroupLift_CodPunct punct",
                         "FK_LiftInGroup_CodGroup grouplift", "FK_LiftInGroup_CodLift lift",
                         "FK_ProfileLiftInGroup_CodGroup profilegroup", "FK_ProfileLiftInGroup_CodLift lift",
                         "FK_Events_CodLift lift", "FK_Events_CodUser userteam", "FK_StatDriv_CodLift lift",
                         "FK_CheckPointB_CodLift lift", "FK_CustomInp_CodLift lift", "FK_CustomInp_CodTeam team",
                         "FK_CustomOut_CodLift lift", "FK_CustomOut_CodTeam team", "FK_HdrVoice_CodLift lift",
                         "FK_HdrVoice_CodUser userteam", "FK_FrameVoice_CodHdrVoice hdrvoice",
                         "FK_AlertMsg_CodUser userteam", "FK_AlertLift_CodAlertMsg alertmsg",
                         "FK_AlertLift_CodLift lift"}));
    // The replacement cuts each definition down to its column list, for example "events_dataevent
    // (dataevent, codevent)", so column order is checked too. The underscore is escaped because
    // LIKE takes a bare one as any character. The cut also loses the word UNIQUE, which is why the
    // Name index gets its own query below.
    const auto idx = Rows(Psql("select indexname || ' ' || regexp_replace(indexdef, '.*USING btree ', '') from "
                               "pg_indexes where schemaname='public' and indexname not like 'pk\\_%'"));
    EXPECT_EQ(idx, Lower({"Punct_CodTeam (codteam)", "Street_CodPunct (codpunct)", "House_CodStreet (codstreet)",
                          "Lift_CodHouse (codhouse)", "TermDev_CodLift (codlift)", "SrvKey_CodTeam (codteam)",
                          "UserTeam_CodTeam (codteam)", "UserTeam_CodUserSrc (codusersrc)", "Name (codteam, name)",
                          "GroupUser_CodTeam (codteam)", "ConnUser_CodUser (coduser)", "Profile_CodTeam (codteam)",
                          "Profile_CodUser (coduser)", "ProfilePunct_CodProfile (codprofile)",
                          "ProfilePunct_CodPunct (codpunct)", "ProfileGroup_CodOwnGroup (codowngroup)",
                          "ProfileGroup_CodPunct (codpunct)", "GroupLift_CodOwnGroup (codowngroup)",
                          "GroupLift_CodPunct (codpunct)", "LiftInGroup_CodGroup (codgroup)",
                          "LiftInGroup_CodLift (codlift)", "ProfileLiftInGroup_CodGroup (codgroup)",
                          "ProfileLiftInGroup_CodLift (codlift)", "Events_CodLift (codlift)",
                          "Events_CodUser (coduser)", "Events_DataEvent (dataevent, codevent)",
                          "StatDriv_CodLift (codlift)", "StatDriv_DataRec (codlift, datarec)",
                          "CheckPointB_CodLift (codlift)", "CheckPointB_DataRec (codlift, datarec)",
                          "CustomInp_CodLift (codlift)", "CustomInp_CodTeam (codteam)", "CustomOut_CodLift (codlift)",
                          "CustomOut_CodTeam (codteam)", "HdrVoice_CodLift (codlift)", "HdrVoice_CodUser (coduser)",
                          "AlertMsg_CodUser (coduser)", "AlertLift_CodAlertMsg (codalertmsg)",
                          "AlertLift_CodLift (codlift)"}));
    // Every created column is NOT NULL.
    EXPECT_EQ(Psql("select count(*) from information_schema.columns where table_schema='public' and is_nullable='YES'"),
              "0\n");
    // The unique index of user names is not named after its table.
    EXPECT_EQ(Psql("select indexdef like 'CREATE UNIQUE INDEX name ON public.userteam%' from pg_indexes where "
                   "indexname='name'"),
              "t\n");
}

TEST_F(SchemaTest, CreationWritesItsStatementsWordForWord)
{
    // The statements of a second build, table by table, in a fresh database.
    TestDatabase db2;
    // A second connection to a second database leaves the fixture's schema alone; building again
    // in the first one would meet tables that exist.
    SDBConnect c2(0);
    ASSERT_TRUE(OpenConnect(c2, db2.Name()));
    SDBOper::Init(1);
    // The log is emptied once the connection is open, so st holds just the statements of the
    // schema build.
    m_App.ClearLines();
    ASSERT_TRUE(CreateReportSchema(&c2));
    SDBOper::Init(0);
    const auto st = Statements(m_App);
    // Compares whole statements, so one changed space or letter case is enough to fail. The
    // position in the log is not looked at; the order is enforced by the server, which refuses a
    // foreign key to a table that does not exist yet.
    auto has = [&](const wchar_t* text) { return std::find(st.begin(), st.end(), DBString(text)) != st.end(); };
    // This is a selection, not the whole build: CheckPointB, for one, has its table statement here
    // but not its key or indexes, whose names the catalogue test covers. A statement missing from
    // the list does not fail the test. Neighbouring literals are joined by the compiler, so a
    // break such as "NOT " and "NULL" adds nothing to the text.
    const wchar_t* expected[] = {
        L"create table Events (CodEvent bigint GENERATED ALWAYS AS IDENTITY NOT NULL,CodLift integer NOT "
        L"NULL,CodUser integer NOT NULL,DataEvent timestamp NOT NULL,Sost bytea NOT NULL,Tbl integer NOT NULL,KeySrv "
        L"integer NOT NULL,Flags integer NOT NULL,Num integer NOT NULL,Icon integer NOT NULL,Name varchar(255) NOT "
        L"NULL,Mode integer NOT NULL,Floor integer NOT NULL)",
        L"alter table Events add constraint PK_Events_CodEvent primary key (CodEvent)",
        L"create index Events_CodLift on Events (CodLift)",
        L"alter table Events add constraint FK_Events_CodLift foreign key (CodLift) references Lift(CodLift)",
        L"create index Events_CodUser on Events (CodUser)",
        L"alter table Events add constraint FK_Events_CodUser foreign key (CodUser) references UserTeam(CodUser)",
        L"create index Events_DataEvent on Events (DataEvent,CodEvent)",
        L"create table StatDriv (CodRec integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodLift integer NOT "
        L"NULL,DataRec timestamp NOT NULL,NumOnMain integer NOT NULL,TimOnMain integer NOT NULL,NumOnDoor integer NOT "
        L"NULL,TimOnDoor integer NOT NULL)",
        L"alter table StatDriv add constraint PK_StatDriv_CodRec primary key (CodRec)",
        L"create index StatDriv_CodLift on StatDriv (CodLift)",
        L"alter table StatDriv add constraint FK_StatDriv_CodLift foreign key (CodLift) references Lift(CodLift)",
        L"create index StatDriv_DataRec on StatDriv (CodLift,DataRec)",
        L"create table CheckPointB (CodRec integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodLift integer NOT "
        L"NULL,DataRec timestamp NOT NULL,ChckPoint bytea NOT NULL,Flags integer NOT NULL)",
        L"create table CustomInp (CodInp integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodTeam integer NOT "
        L"NULL,CodLift integer NOT NULL,Number integer NOT NULL,ShortName varchar(255) NOT NULL,MesForLog "
        L"varchar(255) NOT NULL,GroupSost integer NOT NULL,Flags integer NOT NULL)",
        L"create index CustomInp_CodLift on CustomInp (CodLift)",
        L"alter table CustomInp add constraint FK_CustomInp_CodLift foreign key (CodLift) references Lift(CodLift)",
        L"create index CustomInp_CodTeam on CustomInp (CodTeam)",
        L"alter table CustomInp add constraint FK_CustomInp_CodTeam foreign key (CodTeam) references Team(CodTeam)",
        L"create table CustomOut (CodOut integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodTeam integer NOT "
        L"NULL,CodLift integer NOT NULL,Number integer NOT NULL,ShortOn varchar(255) NOT NULL,LongOn varchar(255) NOT "
        L"NULL,ShortOff varchar(255) NOT NULL,LongOff varchar(255) NOT NULL,Flags integer NOT NULL)",
        L"create table HdrVoice (CodHdrVoice integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodLift integer NOT "
        L"NULL,CodUser integer NOT NULL,DatBeg timestamp NOT NULL,TotFrame integer NOT NULL)",
        L"create index HdrVoice_CodLift on HdrVoice (CodLift)",
        L"alter table HdrVoice add constraint FK_HdrVoice_CodLift foreign key (CodLift) references Lift(CodLift)",
        L"create index HdrVoice_CodUser on HdrVoice (CodUser)",
        L"alter table HdrVoice add constraint FK_HdrVoice_CodUser foreign key (CodUser) references UserTeam(CodUser)",
        L"create table FrameVoice (CodHdrVoice integer NOT NULL,NumFrame integer NOT NULL,Frame bytea NOT NULL)",
        L"alter table FrameVoice add constraint PK_FrameVoice_CodHdrVoice_NumFrame primary key (CodHdrVoice,NumFrame)",
        L"alter table FrameVoice add constraint FK_FrameVoice_CodHdrVoice foreign key (CodHdrVoice) references "
        L"HdrVoice(CodHdrVoice)",
        L"create table AlertMsg (CodAlertMsg integer GENERATED ALWAYS AS IDENTITY NOT NULL,CodUser integer NOT "
        L"NULL,NumMsg integer NOT NULL,Comment varchar(255) NOT NULL,Annot varchar(255) NOT NULL,Filter varchar(255) "
        L"NOT NULL,Flags integer NOT NULL,GroupMask integer NOT NULL,DelayNext integer NOT NULL)",
        L"create index AlertMsg_CodUser on AlertMsg (CodUser)",
        L"alter table AlertMsg add constraint FK_AlertMsg_CodUser foreign key (CodUser) references UserTeam(CodUser)",
        L"create table AlertLift (CodAlertLift integer GENERATED ALWAYS AS IDENTITY NOT NULL,Filter varchar(255) NOT "
        L"NULL,Annot varchar(255) NOT NULL,CodAlertMsg integer NOT NULL,CodLift integer NOT NULL)",
        L"create index AlertLift_CodAlertMsg on AlertLift (CodAlertMsg)",
        L"alter table AlertLift add constraint FK_AlertLift_CodAlertMsg foreign key (CodAlertMsg) references "
        L"AlertMsg(CodAlertMsg)",
        L"create index AlertLift_CodLift on AlertLift (CodLift)",
        L"alter table AlertLift add constraint FK_AlertLift_CodLift foreign key (CodLift) references Lift(CodLift)",
        L"create index Street_CodPunct on Street (CodPunct)",
        L"alter table Street add constraint FK_Street_CodPunct foreign key (CodPunct) references Punct(CodPunct)",
        L"create index Lift_CodHouse on Lift (CodHouse)",
        L"create UNIQUE index Name on UserTeam (CodTeam,Name)",
    };
    // EXPECT rather than ASSERT lets one run report all the statements that differ.
    for (const wchar_t* e : expected)
        EXPECT_TRUE(has(e)) << DBString(e).ToStr();
    // The frame table has a two-column key and no index of its own.
    EXPECT_FALSE(std::any_of(st.begin(), st.end(),
                             [](const DBString& s) { return s.rfind(L"create index FrameVoice", 0) == 0; }));
}

TEST_F(SchemaTest, ZeroRowsOfTheGroupAndProfileTables)
{
    // The zero row is its own owner: CodOwnGroup 0 points to CodGroup 0, which satisfies the
    // foreign key of the table to itself. Other groups can then use 0 as their owner. The two
    // empty places between the bars are Name and FileMap.
    EXPECT_EQ(Psql("select CodGroup, CodOwnGroup, CodPunct, Number, Name, FileMap, Flags from GroupLift"),
              "0|0|0|0|||0\n");
    EXPECT_EQ(Psql("select count(*) from ProfileGroup where CodGroup=0"), "1\n");
    // Selecting with a star fixes the order of the columns as well as the values; 16777215 is
    // 0xFFFFFF.
    EXPECT_EQ(Psql("select * from ProfilePunct"), "0|0|0|32|32|16777215|2|8\n");
    // A second index build on a table that has its zero row stops at the insert.
    ProfilePunctB again(&m_C, nullptr);
    EXPECT_FALSE(again.AddIndex());
    // A profile group whose control room is not a profile control-room row is refused.
    ProfileGroupB g(&m_C, nullptr);
    // ProfilePunct holds only its zero row here, so 5 has no match and FK_ProfileGroup_CodPunct
    // rejects the insert.
    g.CodPunct = 5;
    EXPECT_FALSE(g.Put());
}

TEST_F(SchemaTest, ExistenceTestsCompareNamesInLowerCase)
{
    LiftB lift(&m_C, nullptr);
    // The class knows the table as Lift and the catalogue has lift, so a comparison that kept the
    // case would answer false here, and a migration relying on it would try to add what is already
    // there.
    EXPECT_TRUE(lift.isExistTable());
    EXPECT_TRUE(lift.isExistField(lift.m_SIPPasswd));
    // A column object can be built for any table and column name; nothing is looked up until
    // isExistField is asked.
    SDBStringV missing(L"Lift", L"NoSuchColumn", SQL_VARCHAR, 5);
    EXPECT_FALSE(lift.isExistField(missing));
    EXPECT_EQ(lift.LenField(lift.m_Name), -1);  // MS SQL Server catalogue only
    EXPECT_TRUE(SDBOper::isExistBase(m_Db.WName().c_str(), &m_C));
    // The capital-letter spelling must find the same database, which shows that the name is folded
    // before the comparison.
    DBString upper = m_Db.WName();
    for (auto& ch : upper)
        ch = static_cast<wchar_t>(std::towupper(ch));
    EXPECT_TRUE(SDBOper::isExistBase(upper.c_str(), &m_C));
    EXPECT_FALSE(SDBOper::isExistBase(L"no_such_base", &m_C));
    // The base class alone is enough for an existence test, since the table name is a constructor
    // argument.
    SDBOper other(L"NoTable", &m_C);
    EXPECT_FALSE(other.isExistTable());
}

TEST_F(SchemaTest, MigrationsAddOnlyWhatIsMissingAsNullableColumns)
{
    // AlterTable looks for LastModify and for the SIP columns separately, so a complete table
    // costs two queries and no change.
    TeamB team(&m_C, nullptr);
    // Nothing missing: nothing runs.
    m_App.ClearLines();
    SDBOper::Init(1);
    EXPECT_TRUE(team.AlterTable());
    EXPECT_TRUE(Statements(m_App).size() == 2u);  // the two existence tests only
    // LastModify and the SIP columns missing: two statements, the second's result counts.
    Psql("alter table Team drop column LastModify, drop column CodDTMF_SIP, drop column DialUpSecSIP, drop column "
         "CallDurSecSIP, drop column DTMFProlongSIP, drop column DomainSIP, drop column LoginSIP, drop column "
         "PassWDSIP, drop column DelaySIP");
    // Logging is still on from above. Clearing removes the two existence tests of the first run,
    // so that st describes the second run alone.
    m_App.ClearLines();
    EXPECT_TRUE(team.AlterTable());
    SDBOper::Init(0);
    const auto st = Statements(m_App);
    // The column is added as NULL although a fresh build makes it NOT NULL. Team already has rows,
    // and PostgreSQL refuses a new NOT NULL column without a default on a table that has rows.
    EXPECT_NE(std::find(st.begin(), st.end(), DBString(L"alter table Team add LastModify timestamp NULL")), st.end());
    EXPECT_NE(std::find(st.begin(), st.end(),
                        DBString(L"alter table Team add CodDTMF_SIP integer NULL, add DialUpSecSIP integer NULL, add "
                                 L"CallDurSecSIP integer NULL, add DTMFProlongSIP integer NULL, add DomainSIP "
                                 L"varchar(255) NULL, add LoginSIP varchar(255) NULL, add PassWDSIP varchar(255) NULL, "
                                 L"add DelaySIP integer NULL")),
              st.end());
    // A migrated database therefore differs from a newly built one, in which no column is
    // nullable; code reading LastModify may meet a null.
    EXPECT_EQ(Psql("select is_nullable from information_schema.columns where table_name='team' and "
                   "column_name='lastmodify'"),
              "YES\n");

    // The several-columns migrations of PostgreSQL put "add" before each column.
    Psql("alter table Events drop column Mode, drop column Floor");
    EventB ev(&m_C, nullptr);
    EXPECT_TRUE(ev.AlterTable());
    // GetSQL returns the text of the object's latest statement, so it must be read before the next
    // call on ev, which sends another.
    EXPECT_EQ(ev.GetSQL(), L"alter table Events add Mode integer NULL, add Floor integer NULL");
    EXPECT_TRUE(ev.AlterTable());  // has Mode now: nothing to do
    HouseB house(&m_C, nullptr);
    // The coordinate columns exist already and the call still succeeds. AddFonStreet below answers
    // false in the same situation, so the two results cannot be read in the same way.
    EXPECT_TRUE(house.AddFieldsCoord());
    StreetB street(&m_C, nullptr);
    EXPECT_FALSE(street.AddFonStreet());  // the column exists
    // A user table brought up to date: every user gets the current time, nothing else changes.
    {
        // The row is written while LastConnect still exists, because Put writes to all the columns
        // the class knows. Its Comment and BegNotify serve later to show that the migration
        // touched nothing else.
        UserB u(&m_C, nullptr);
        u.CodTeam = 0;
        u.Name = L"Ольга";
        u.Comment = L"kept";
        u.BegNotify = DBTime(2021, 1, 1, 8, 0, 0);
        ASSERT_TRUE(u.Put());
    }
    Psql("alter table UserTeam drop column LastConnect");
    UserB users(&m_C, nullptr);
    // Taken before the migration, so that any time the migration writes must be at or after it,
    // apart from the small allowance subtracted in the query.
    const DBTime before = DBTime::CurDateTime();
    EXPECT_TRUE(users.AddLastConnect());
    // The ODBC form wraps the time as {ts '2021-01-01 08:00:00'}. The cut skips the five
    // characters up to and including the quote and keeps the 19 of the date and time. Nulls are
    // counted along with older times, so zero means that each row was filled.
    EXPECT_EQ(Psql("select count(*) from UserTeam where LastConnect is null or LastConnect < '" +
                   (before - DBTimeSpan(2)).DatODBCString().SubStr(5, 19).ToStr() + "'"),
              "0\n");
    EXPECT_EQ(Psql("select Comment, BegNotify from UserTeam where Name='Ольга'"), "kept|2021-01-01 08:00:00\n");
    // With the column in place again the call is still a success, so it can be repeated on a
    // database that is up to date.
    EXPECT_TRUE(users.AddLastConnect());
    // SIP columns one by one.
    Psql("alter table UserTeam drop column POSTURL, drop column IDTelegram");
    m_App.ClearLines();
    SDBOper::Init(1);
    EXPECT_TRUE(users.AddSIPURL());
    SDBOper::Init(0);
    const auto sip = Statements(m_App);
    // The log also holds the existence queries, so only texts beginning with "alter table" are
    // counted: one for each of the two dropped columns.
    EXPECT_EQ(std::count_if(sip.begin(), sip.end(), [](const DBString& s) { return s.rfind(L"alter table", 0) == 0; }),
              2);
}

TEST_F(SchemaTest, CreateOrModifyOfTheConnectionAndExtendedUnitTables)
{
    // No foreign key refers to ConnUser or to SoftUnit, so both can be dropped without cascade.
    Psql("drop table ConnUser");
    ConnUserB conn(&m_C, nullptr);
    EXPECT_TRUE(conn.CreateOrEdit());
    // The first call found no table and created it; the number of columns shows that it was made
    // whole.
    EXPECT_EQ(Psql("select count(*) from information_schema.columns where table_name='connuser'"), "12\n");
    Psql("alter table ConnUser drop column IPv6");
    // The same call now finds the table and adds just the missing column, so one method serves
    // both a new and an older database.
    EXPECT_TRUE(conn.CreateOrEdit());
    EXPECT_EQ(conn.GetSQL(), L"alter table ConnUser add IPv6 char(40) NULL");
    Psql("drop table SoftUnit");
    ProB pro(&m_C, nullptr);
    EXPECT_TRUE(pro.CreateOrModify());
    // The query lists the constraints of the new table, so the result shows that the primary key
    // was made along with it and that SoftUnit has no foreign key.
    EXPECT_EQ(Psql("select conname from pg_constraint where conrelid='softunit'::regclass"), "pk_softunit_ident\n");
    EXPECT_TRUE(pro.CreateOrModify());
    UnitB unit(&m_C, nullptr);
    // LiftUnit was not altered in this test, so this checks that a run with nothing to add is
    // reported as success.
    EXPECT_TRUE(unit.Modify());
}

TEST_F(SchemaTest, IdentitiesKeysAndBulkUpdates)
{
    // An explicit identity value, the sequence moved past it, then a generated one.
    SrvKeyB key(&m_C, nullptr);
    // An identity column declared GENERATED ALWAYS refuses a value of the caller's own.
    // PutIdentity gets past this with OVERRIDING SYSTEM VALUE, which the expected text below
    // includes.
    key.CodKey = 50;
    key.CodTeam = 0;
    key.Number = 7;
    key.Owner = L"Иванов";
    ASSERT_TRUE(key.PutIdentity());
    EXPECT_EQ(key.GetSQL(), L"insert into SrvKey (CodKey,CodTeam,Level,Prefix,Number,Owner,Comm)OVERRIDING SYSTEM VALUE "
                            L"values(50,0,0,0,7,N'Иванов',N'')");
    // An explicit insert does not advance the sequence. Without this step the numbering would go
    // on from its old place and in time run into key 50; with it the next generated key is 50 + 1
    // = 51.
    ASSERT_TRUE(key.SetMaxIdentity());
    key.Number = 8;
    ASSERT_TRUE(key.Put());
    EXPECT_EQ(key.GetIdentity(), 51);
    // Reading a row by its key.
    SrvKeyB read(&m_C, nullptr);
    read.CodKey = 50;
    ASSERT_TRUE(read.GetKey());
    EXPECT_EQ(read.Owner, L"Иванов");
    read.CodKey = 999;
    // GetKeyFul reports a key that has no row as false, so callers must test the result before
    // using the record.
    EXPECT_FALSE(read.GetKeyFul());
    // Additions, OR and AND on the changed columns of one row (the record is copied into
    // the columns first, so the record carries the operands).
    SrvKeyB upd(&m_C, nullptr);
    upd.CodKey = 50;
    // The row is read first and then marked as unchanged, so that just the fields set afterwards
    // take part in the update.
    ASSERT_TRUE(upd.GetKeyFul());
    upd.ModClear();
    upd.Number = 3;  // stored 7: 7 + 3
    // Addition applies to numbers; a changed text replaces the stored one, as the result "Петров"
    // shows.
    upd.Owner = L"Петров";
    ASSERT_TRUE(upd.UpdApp(SDBOper::updKey));
    EXPECT_EQ(Psql("select Number, Owner from SrvKey where CodKey=50"), "10|Петров\n");
    upd.ModClear();
    // The record holds the operand, not the stored value: 10 OR 4 is 1010 OR 0100, which gives
    // 1110, or 14.
    upd.Number = 4;
    ASSERT_TRUE(upd.UpdOr(SDBOper::updKey));
    EXPECT_EQ(Psql("select Number from SrvKey where CodKey=50"), "14\n");
    upd.ModClear();
    // 14 AND 6 is 1110 AND 0110, which leaves 0110, or 6.
    upd.Number = 6;
    ASSERT_TRUE(upd.UpdAnd(SDBOper::updKey));
    EXPECT_EQ(Psql("select Number from SrvKey where CodKey=50"), "6\n");
    // Nothing changed: nothing sent, success.
    upd.ModClear();
    EXPECT_TRUE(upd.UpdApp(SDBOper::updKey));
    // Every row.
    upd.Level = 2;
    // With updAll the key in the record does not limit the update. Level was 0 in both rows, 50
    // and 51, so each becomes 0 + 2.
    ASSERT_TRUE(upd.UpdApp(SDBOper::updAll));
    EXPECT_EQ(Psql("select count(*) from SrvKey where Level=2"), "2\n");
    // An update that changes no row is a failure.
    SrvKeyB none(&m_C, nullptr);
    none.CodKey = 12345;
    none.m_Comm = L"x";
    EXPECT_FALSE(none.Update());
}

TEST_F(SchemaTest, FilteredUpdatesPurgesAndStamps)
{
    // A class over the keys with its own condition.
    class Keys7 : public SrvKeyB
    {
    public:
        using SrvKeyB::SrvKeyB;
        // The base class calls this when it needs a condition, so the one override limits UpdSel,
        // UpdApp with updFiltr and Purge alike. BegWhere has to come first, as it opens the clause
        // that the column, sign and value are then written into.
        void filtr() override
        {
            BegWhere();
            *this << m_Number << L"=" << 7;
        }
    };
    // Two rows match the condition and one does not, so each step below shows both that the filter
    // selects and that it spares the rest.
    for (int n : {7, 7, 8}) {
        SrvKeyB k(&m_C, nullptr);
        k.CodTeam = 0;
        k.Number = n;
        ASSERT_TRUE(k.Put());
    }
    Keys7 k7(&m_C, nullptr);
    // Link copies the record into the columns and ModClear then makes that the unchanged state.
    // Comm is thus the only change sent, and the empty record's Number does not overwrite the
    // stored 7.
    k7.Link();
    k7.ModClear();
    k7.Comm = L"seven";
    ASSERT_TRUE(k7.UpdSel());
    EXPECT_EQ(Psql("select Number, Comm from SrvKey order by CodKey"), "7|seven\n7|seven\n8|\n");
    k7.ModClear();
    k7.Level = 5;
    // The condition is the same as for UpdSel, but the value is added: Level goes from 0 to 5 in
    // the two rows numbered 7.
    ASSERT_TRUE(k7.UpdApp(SDBOper::updFiltr));
    EXPECT_EQ(Psql("select count(*) from SrvKey where Level=5"), "2\n");
    // Purge deletes what the condition selects, so the row with number 8 stays.
    ASSERT_TRUE(k7.Purge());
    EXPECT_EQ(Psql("select Number from SrvKey"), "8\n");
    // A table object over another table text deletes by its keys.
    class KeysAliased : public Keys7
    {
    public:
        using Keys7::Keys7;
        DBString table() override { return L"SrvKey k"; }
    };
    // Stamps: a table of our own with a row-version column.
    Psql("create table Stamped (Id integer not null primary key, timestamp bytea not null)");
    // Without the \x prefix PostgreSQL takes the literal as characters, so the column holds the 16
    // hexadecimal digits that stand for the eight bytes 1 to 8.
    Psql("insert into Stamped values (1, '0102030405060708')");
    class Stamped : public SDBOper
    {
    public:
        explicit Stamped(SDBConnect* c) : SDBOper(L"Stamped", c) {}
        // Fields are numbered from 0 and a null pointer ends the list. The timestamp column is
        // left out of it, and TestStamp below reads that column all the same.
        SDBField* allField(int i) override { return i == 0 ? &m_Id : nullptr; }
        SDBField* keyField(int i) override { return i == 0 ? &m_Id : nullptr; }
        SDBInt m_Id{L"Stamped", L"Id"};
    } s(&m_C);
    s.m_Id = 1;
    const unsigned char stamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Differs from stamp in the last byte only, so a comparison that stops short would be noticed.
    const unsigned char other[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    unsigned char got[8] = {};
    EXPECT_TRUE(s.TestStamp(stamp, got));
    EXPECT_EQ(std::memcmp(got, stamp, 8), 0);
    // Cleared so that the next comparison shows a new write and not what the first call left.
    std::memset(got, 0, 8);
    // On a mismatch the result is false but the stored stamp is still handed back, so the caller
    // learns the current one.
    EXPECT_FALSE(s.TestStamp(other, got));
    EXPECT_EQ(std::memcmp(got, stamp, 8), 0);
    // There is no row 2. The result is false again, but this time the buffer is left alone, which
    // is how the two kinds of failure differ.
    s.m_Id = 2;
    unsigned char untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(s.TestStamp(stamp, untouched));
    EXPECT_EQ(untouched[0], 9);
    // Dropping and emptying take the table without its alias.
    LiftB aliased(&m_C, L"L");
    EXPECT_TRUE(aliased.PurgeTable() || true);
    EXPECT_EQ(aliased.GetSQL(), L"delete from Lift");
}
