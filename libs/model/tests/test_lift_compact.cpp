// The lift's rarely set texts and its own tables take room only when the lift has them:
// a lift that has them keeps every one through load, update, save and copy; a lift without
// them holds nothing for them, and reading them allocates nothing.

#include "ModelTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

using namespace TAVRCloud;
using modeltest::Attr;
using modeltest::Fragment;
using modeltest::ReadFixture;
using modeltest::Serialise;
using modeltest::TestCloud;

// The sanitizers bring allocators of their own: under them the counting one is left out
// and only what the lift holds is checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LIFT_COMPACT_COUNTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LIFT_COMPACT_COUNTS 0
#endif
#endif
#ifndef LIFT_COMPACT_COUNTS
#define LIFT_COMPACT_COUNTS 1
#endif

namespace {

// Allocations through operator new made by this thread.
thread_local long t_Allocations = 0;

}  // namespace

#if LIFT_COMPACT_COUNTS
// The counting allocator hands out malloc's blocks, so its delete frees them (the compiler
// cannot see that pairing once the operators are inlined into their callers).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++t_Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop
#endif

namespace {

struct RareText
{
    DBRareString CLiftB::*member;
    const char* attr;
};

const RareText s_RareTexts[] = {
    {&CLiftB::m_NameLock, "NameLock"},     {&CLiftB::m_Owner, "Owner"},
    {&CLiftB::m_ServBrig, "ServBrig"},     {&CLiftB::m_Mehan, "Mehan"},
    {&CLiftB::m_RegNum, "RegNum"},         {&CLiftB::m_Model, "Model"},
    {&CLiftB::m_Wight, "Wight"},           {&CLiftB::m_Speed, "Speed"},
    {&CLiftB::m_TotlStop, "TotlStop"},     {&CLiftB::m_JobYear, "JobYear"},
    {&CLiftB::m_DatTO, "DatTO"},           {&CLiftB::m_Manuf, "Manuf"},
    {&CLiftB::m_Reduct, "Reduct"},         {&CLiftB::m_ElDriver, "ElDriver"},
    {&CLiftB::m_Kanat, "Kanat"},           {&CLiftB::m_SkafManag, "SkafManag"},
    {&CLiftB::m_SignalMan, "SignalMan"},   {&CLiftB::m_FactoryNumLU, "FactoryNumLU"},
    {&CLiftB::m_NameFloor, "NameFloor"},   {&CLiftB::m_Comment, "Comment"},
    {&CLiftB::m_VideoCmd, "VideoCmd"},     {&CLiftB::m_VideoPhone, "VideoPhone"},
    {&CLiftB::m_SIPAddr, "SIPAddr"},       {&CLiftB::m_SIPLogin, "SIPLogin"},
    {&CLiftB::m_SIPPasswd, "SIPPasswd"},
};

// Every attribute a lift's writer knows, for comparing a copy with its original.
const char* const s_LiftAttrs[] = {
    "Name", "ID", "GUID", "Key", "InsContr", "Typ", "TotLvlUnder", "Access", "Ident", "IDPro", "SubNet",
    "UM",   "Slot", "Addr", "Lat", "Long", "ExclStat", "IdDB"};

struct Loaded
{
    TestCloud cloud;
    CLiftB* full = nullptr;   // every rare text and all three tables
    CLiftB* plain = nullptr;  // none of them

    Loaded()
    {
        cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
        CHomeB* house = cloud.Team(0)->Punct(0)->Street(0)->Home(0);
        full = house->Lift(0);
        plain = house->Lift(1);
    }
};

}  // namespace

TEST(LiftCompact, EveryRareTextAndTableSurvivesUpdateSaveAndCopy)
{
    const std::string original = ReadFixture("full_structure.xml");
    Loaded m;
    CLiftB& lift = *m.full;
    ASSERT_TRUE(lift.HasRareData());
    for (const RareText& t : s_RareTexts)
    {
        EXPECT_FALSE((lift.*t.member).empty()) << t.attr << " missing from the fixture";
        DBString stored = (lift.*t.member);
        if (std::string(t.attr) == "Comment")
            stored.Replace(L"\r\n", L"\\r\\n");
        EXPECT_EQ(stored.ToStr(), Attr(lift.XMLNodeG(), t.attr)) << t.attr;
    }
    ASSERT_NE(lift.FindTabState(), nullptr);
    ASSERT_NE(lift.FindTabOut(), nullptr);
    ASSERT_NE(lift.FindTabDev(), nullptr);

    // Writing the lift and its entries back leaves the document as it was read.
    lift.XMLUpdateG();
    for (auto& [n, s] : lift.TabState())
        s->XMLUpdateG();
    for (auto& [n, o] : lift.TabOut())
        o->XMLUpdateG();
    for (auto& [a, d] : lift.TabDev())
        d->XMLUpdateG();
    EXPECT_EQ(Serialise(m.cloud), original);

    // The copy carries every field: written into an element of its own it gives the same
    // attributes, and its tables hold their own entries with the same content.
    CLiftB copy(lift);
    Fragment f("<LIFT/>");
    copy.XMLBind(f.Root());
    copy.XMLUpdateG();
    for (const RareText& t : s_RareTexts)
    {
        EXPECT_EQ(copy.*t.member, lift.*t.member) << t.attr;
        EXPECT_EQ(Attr(f.Root(), t.attr), Attr(lift.XMLNodeG(), t.attr)) << t.attr;
    }
    for (const char* a : s_LiftAttrs)
        EXPECT_EQ(Attr(f.Root(), a), Attr(lift.XMLNodeG(), a)) << a;
    copy.XMLBind(nullptr);

    ASSERT_NE(copy.FindTabState(), nullptr);
    ASSERT_NE(copy.FindTabOut(), nullptr);
    ASSERT_NE(copy.FindTabDev(), nullptr);
    const CStateB* state = copy.TabState().Find(33);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state, lift.TabState().Find(33));
    EXPECT_EQ(state->m_Parent, copy.FindTabState());
    EXPECT_EQ(state->m_ShortName, L"Door");
    EXPECT_EQ(state->m_IdDB, 401);
    const COutB* out = copy.TabOut().Find(1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->m_Parent, copy.FindTabOut());
    EXPECT_EQ(out->m_LongOn, L"Switched on");
    EXPECT_EQ(out->m_IdDB, 402);
    const CTermDevB* dev = copy.TabDev().Find(1);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->m_Parent, copy.FindTabDev());
    EXPECT_EQ(dev->m_Name, L"Cabin terminal");
    EXPECT_EQ(dev->m_Vers, 5);
    EXPECT_EQ(dev->m_IdDB, 403);
}

TEST(LiftCompact, ALiftWithoutRareDataHoldsNothingAndReadingItAllocatesNothing)
{
    Loaded m;
    CLiftB* plain = m.plain;
    EXPECT_FALSE(plain->HasRareData());
    EXPECT_EQ(plain->FindTabState(), nullptr);
    EXPECT_EQ(plain->FindTabOut(), nullptr);
    EXPECT_EQ(plain->FindTabDev(), nullptr);

    // Empty or blank attributes are no texts either.
    Fragment f("<LIFT Name=\"C\" Owner=\"\" Comment=\"  \" SIPPasswd=\" \"><TabOut/></LIFT>");
    CLiftB blank(nullptr);
    blank.XMLLoadG(f.Root());
    for (const RareText& t : s_RareTexts)
        EXPECT_FALSE((blank.*t.member).IsAllocated()) << t.attr;
    EXPECT_NE(blank.FindTabOut(), nullptr) << "a table element gives the lift its table, empty or not";

    const CLiftB& lift = *plain;
    size_t length = 0;
    int found = 0;
    const long before = t_Allocations;
    for (const RareText& t : s_RareTexts)
    {
        const DBString& text = lift.*t.member;
        length += text.size() + (lift.*t.member).size() + std::wcslen((lift.*t.member).c_str());
        found += (lift.*t.member) == L"" ? 0 : 1;
    }
    found += lift.TabState().Find(33) != nullptr;
    found += lift.TabState().IsExistAndDefine(33);
    found += lift.TabOut().Find(1) != nullptr;
    found += lift.TabDev().Find(1) != nullptr;
    for (const auto& entry : lift.TabDev())
        found += entry.first;
    found += static_cast<int>(lift.TabState().size() + lift.TabOut().size() + lift.TabDev().size());
    found += lift.FindUserOut(1) != nullptr;
    found += plain->IsModify();
    plain->ClearModify();
    const long allocated = t_Allocations - before;

    if (LIFT_COMPACT_COUNTS)
    {
        EXPECT_EQ(allocated, 0);
    }
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(found, 0);
    EXPECT_FALSE(plain->HasRareData()) << "reading made no table or text";

    CLiftB copy(*plain);
    EXPECT_FALSE(copy.HasRareData());
}

// Whatever changes a table, an entry's mark or the table's own, marks the lift modified, and
// clearing the lift clears them, for tables the lift had and tables it gained by the edit.
TEST(LiftCompact, EditsThroughTheTablesMarkTheLiftModified)
{
    struct Case
    {
        const char* what;
        CModifyMark& (*edit)(CLiftB& lift);
    };
    const Case cases[] = {
        {"input entry",
         [](CLiftB& l) -> CModifyMark& {
             CStateB* s = l.CreateState(40);
             l.EditTabState().Insert(s);
             return s->m_Modify;
         }},
        {"output entry",
         [](CLiftB& l) -> CModifyMark& {
             COutB* o = l.CreateOut(3);
             l.EditTabOut().Insert(o);
             return o->m_Modify;
         }},
        {"terminal device",
         [](CLiftB& l) -> CModifyMark& {
             auto* d = new CTermDevB(&l.EditTabDev());
             d->m_Address = 7;
             l.EditTabDev().Insert(d);
             return d->m_Modify;
         }},
        {"input table", [](CLiftB& l) -> CModifyMark& { return l.EditTabState().m_Modify; }},
        {"output table", [](CLiftB& l) -> CModifyMark& { return l.EditTabOut().m_Modify; }},
        {"device table", [](CLiftB& l) -> CModifyMark& { return l.EditTabDev().m_Modify; }},
    };
    for (bool loaded : {false, true})
        for (const Case& c : cases)
        {
            Loaded m;
            CLiftB* lift = loaded ? m.full : m.plain;
            m.cloud.ClearModify();
            ASSERT_FALSE(lift->IsModify()) << c.what;
            CModifyMark& mark = c.edit(*lift);
            EXPECT_FALSE(lift->IsModify()) << c.what << ": nothing marked yet";
            mark = true;
            EXPECT_TRUE(lift->IsModify()) << c.what << (loaded ? " of a lift with tables" : " of a plain lift");
            EXPECT_TRUE(m.cloud.IsModify()) << c.what;
            m.cloud.ClearModify();
            EXPECT_FALSE(mark) << c.what;
            EXPECT_FALSE(lift->IsModify()) << c.what;
        }
}

// A lift reads its attributes in one walk over them: every attribute, also in the forms the
// shared loaders copy out (a value built from an entity of the document's own DTD) and a
// default the DTD gives an absent attribute, reads as CNodeXML's loaders read it.
TEST(LiftCompact, EveryAttributeReadsAsTheSharedLoadersReadIt)
{
    const std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE LIFT [\n<!ENTITY who \"Housing &amp; Co\">\n"
                            "<!ATTLIST LIFT Model CDATA \"PP-0411\" Access CDATA \"3\">\n]>\n";
    const char* lifts[] = {
        "<LIFT Name=\" Entrance 1 \" ID=\" 7 \" GUID=\"0000000A000000000000000000000001\" "
        "Key=\"0123456789ABCDEF0123456789ABCDEF\" InsContr=\"1\" NameLock=\"L\" Owner=\" O \" ServBrig=\"S\" "
        "Mehan=\"M\" RegNum=\"R\" Model=\"PP\" Wight=\"400\" Speed=\"1\" TotlStop=\"9\" JobYear=\"1990\" "
        "DatTO=\"01.02.2020\" Manuf=\"F\" Reduct=\"Rd\" ElDriver=\"E\" Kanat=\"K\" SkafManag=\"Sk\" "
        "SignalMan=\"Sg\" FactoryNumLU=\"123\" Typ=\"1\" TotLvlUnder=\"2\" NameFloor=\"-2;-1;1;2\" Access=\"5\" "
        "Comment=\"a\\r\\nb\" VideoCmd=\"v\" VideoPhone=\"p\" SIPAddr=\"sip:1@h\" SIPLogin=\"l\" SIPPasswd=\"pw\" "
        "Ident=\"12\" IDPro=\"13\" SubNet=\"1\" UM=\"2\" Slot=\"3\" Addr=\"4\" Lat=\"55.75\" Long=\"37.62\" "
        "ExclStat=\"1\" IdDB=\"99\"/>",
        "<LIFT Name=\"\" Typ=\"x\" IdDB=\"-5\" Ident=\"12345678901\" Lat=\"\" ExclStat=\"0\"/>",
        "<LIFT/>",
    };
    const char* const strings[] = {"Name",   "ID",     "GUID",     "Key",          "NameLock", "Owner",
                                   "ServBrig", "Mehan", "RegNum",   "Model",        "Wight",    "Speed",
                                   "TotlStop", "JobYear", "DatTO",  "Manuf",        "Reduct",   "ElDriver",
                                   "Kanat",  "SkafManag", "SignalMan", "FactoryNumLU", "NameFloor", "VideoCmd",
                                   "VideoPhone", "SIPAddr", "SIPLogin", "SIPPasswd"};
    auto check = [&](const std::string& text, const char* what) {
        Fragment f(text);
        ASSERT_NE(f.Root(), nullptr) << what;
        xmlNode* e = f.Root();
        CLiftB lift(nullptr);
        lift.XMLLoadG(e);
        const DBString name = CNodeXML::XMLLoadString(e, "LIFT", "Name", false);
        EXPECT_EQ(lift.m_Name, name) << what;
        for (const char* a : strings)
        {
            if (std::strcmp(a, "Name") == 0)
                continue;
            DBString expected = CNodeXML::XMLLoadString(e, "LIFT", a, true);
            DBString got;
            if (std::strcmp(a, "ID") == 0)
                got = lift.m_ID;
            else if (std::strcmp(a, "GUID") == 0)
            {
                got = lift.m_GUID.ToString();
                DBGUID guid;
                guid = expected.c_str();
                expected = guid.ToString();
            }
            else if (std::strcmp(a, "Key") == 0)
                got = lift.m_Key.IsEmpty() ? DBString() : lift.m_Key.GetString();
            else
                for (const RareText& t : s_RareTexts)
                    if (std::strcmp(t.attr, a) == 0)
                        got = lift.*t.member;
            EXPECT_EQ(got, expected) << what << ": " << a;
        }
        struct Number
        {
            const char* attr;
            int value;
        };
        const Number numbers[] = {{"InsContr", lift.m_InsContr}, {"Typ", lift.m_TypLift},
                                  {"TotLvlUnder", lift.m_TotLvlUnder}, {"Access", lift.m_Access},
                                  {"Ident", lift.m_Ident.GetNode()}, {"IDPro", lift.m_IDPro},
                                  {"SubNet", lift.m_SubNet}, {"UM", lift.m_UM}, {"Slot", lift.m_Slot},
                                  {"Addr", lift.m_Addr}, {"IdDB", lift.m_IdDB}};
        for (const Number& n : numbers)
        {
            CIdentV7 ident;
            int expected = CNodeXML::XMLLoadInteger(e, "LIFT", n.attr, 0);
            if (std::strcmp(n.attr, "Ident") == 0)
            {
                ident.Set(expected, 0);
                expected = ident.GetNode();
            }
            EXPECT_EQ(n.value, expected) << what << ": " << n.attr;
        }
        EXPECT_EQ(lift.m_Lat, CNodeXML::XMLLoadDouble(e, "LIFT", "Lat", 0.0)) << what;
        EXPECT_EQ(lift.m_Long, CNodeXML::XMLLoadDouble(e, "LIFT", "Long", 0.0)) << what;
        EXPECT_EQ(lift.m_ExclStat, CNodeXML::XMLLoadBool(e, "LIFT", "ExclStat", false)) << what;
    };
    for (const char* l : lifts)
    {
        check(l, l);
        check(dtd + l, "with a DTD");
    }
    // A value made of an entity is no single text node: it is copied out, then read alike.
    Fragment f(dtd + "<LIFT Owner=\"&who;!\" Name=\"&who;\"/>");
    CLiftB lift(nullptr);
    lift.XMLLoadG(f.Root());
    EXPECT_EQ(DBString(lift.m_Owner), DBString(L"Housing & Co!"));
    EXPECT_EQ(lift.m_Name, DBString(L"Housing & Co"));
    EXPECT_EQ(DBString(lift.m_Model), DBString(L"PP-0411")) << "the DTD's default of an absent attribute";
    EXPECT_EQ(lift.m_Access, 3);
}
