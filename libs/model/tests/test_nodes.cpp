// Node binding rules: defaults of new and loaded nodes, what each writer writes or removes,
// lookups, sorting, fault aggregation and the small tables.

#include "ModelTest.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using modeltest::Attr;
using modeltest::Fragment;

namespace {

// One expected attribute. The text "<absent>" is compared like a real value, so a table can state
// that a writer removed an attribute or left it out.
struct AttrCase
{
    const char* attr;
    const char* value;  // "<absent>" when the writer removes it
};

// Compares with EXPECT, so one wrong attribute doesn't hide the rest of the table. Attributes that
// a table leaves out are not checked.
void ExpectAttrs(xmlNode* e, const std::vector<AttrCase>& cases, const char* what)
{
    for (const auto& c : cases)
        EXPECT_EQ(Attr(e, c.attr), c.value) << what << " " << c.attr;
}

// Writes a node into a fresh element of its own.
template <class Node>
void WriteInto(Node& n, Fragment& f)
{
    // The node is bound but not loaded, so the update writes the values its constructor gave it.
    // That is how the tests tell a new node's defaults from a loaded node's.
    n.XMLBind(f.Root());
    n.XMLUpdateG();
}

}  // namespace

// A team has two sets of defaults: those of its constructor, and those that loading gives for
// attributes the element lacks. TimeDriv is 180 in a new team but 0 after loading an empty
// element.
TEST(ModelNodes, TeamWritesNewAndLoadedDefaults)
{
    modeltest::TestCloud cloud;
    {
        CTeamB fresh(&cloud);
        Fragment f("<PULT/>");
        WriteInto(fresh, f);
        ExpectAttrs(f.Root(),
                    {{"TimeAsk", "1"}, {"TimeDriv", "180"}, {"TimeGGS", "180"}, {"MaxVisibleRec", "5000"},
                     {"IntervSTAT", "1"}, {"AvtoCloseNewErr", "1"}, {"AdrLift", "1"}, {"Language", "20"},
                     {"DaySavCheck", "366"}, {"DaySavStat", "366"}, {"FirstTestMove", "8"},
                     {"SecondTestMove", "18"}, {"Timer", "00:00:00"}, {"OnLift", "<absent>"},
                     {"CRC", "<absent>"}, {"Name", "<absent>"}, {"IdDB", "<absent>"}},
                    "new team");
        // A new team gets an identifier of its own, 32 characters and not all zeros. A team loaded
        // without one is written with 32 zeros below.
        EXPECT_EQ(Attr(f.Root(), "GUID").size(), 32u);
        EXPECT_NE(Attr(f.Root(), "GUID"), std::string(32, '0'));
    }
    {
        CTeamB loaded(&cloud);
        Fragment f("<PULT/>");
        // Loading from an empty element replaces the constructor's values with the absent ones, so
        // this block doesn't repeat the one above.
        loaded.XMLLoadG(f.Root());
        EXPECT_EQ(loaded.TimeAsk, 1);
        // The attribute holds only the hour, and the loaded span is half an hour past it: 8 gives
        // 8 * 3600 + 1800 = 30600 seconds, or 8:30. The update below writes the hour 8 again.
        EXPECT_EQ(loaded.FirstTestMove.GetTotalSeconds(), 8 * 3600 + 1800);
        EXPECT_EQ(loaded.SecondTestMove.GetTotalSeconds(), 18 * 3600 + 1800);
        loaded.XMLUpdateG();
        // The writer treats empty values differently by attribute: TimeDriv and AdrLift are
        // written as 0, while Language and MaxVisibleRec are left out.
        ExpectAttrs(f.Root(),
                    {{"TimeDriv", "0"}, {"TimeGGS", "0"}, {"IntervSTAT", "0"}, {"AvtoCloseNewErr", "0"},
                     {"AdrLift", "0"}, {"DaySavCheck", "0"}, {"DaySavEvents", "0"}, {"DaySavVoice", "0"},
                     {"DaySavStat", "0"}, {"Timer", "00:00:00"}, {"GUID", "00000000000000000000000000000000"},
                     {"FirstTestMove", "8"}, {"SecondTestMove", "18"}, {"Language", "<absent>"},
                     {"MaxVisibleRec", "<absent>"}},
                    "loaded team");
    }
    {
        CTeamB t(&cloud);
        // 4294967295 is 2^32 - 1, which becomes -1 in a signed 32-bit field and is written back in
        // that form. Timer "7:5" is 7 hours 5 minutes, and is written back padded as 07:05:00.
        Fragment f("<PULT CRC=\"4294967295\" SecondTestMove=\"0\" Timer=\"7:5\"/>");
        t.XMLLoadG(f.Root());
        EXPECT_EQ(t.CRC, -1);
        t.XMLUpdateG();
        EXPECT_EQ(Attr(f.Root(), "CRC"), "-1");
        EXPECT_EQ(Attr(f.Root(), "SecondTestMove"), "<absent>");  // hour 0: loads back as 18
        EXPECT_EQ(Attr(f.Root(), "Timer"), "07:05:00");
    }
    // A time whose parts lie outside a day's is no time, never the one they wrap into; it is
    // told in the log with the element and the text that was refused, and a save keeps the
    // text as written until the team is given a time (it was saved back as 00:00:00).
    if (g_StringLocaleENU.count(41417) == 0)
        TAVRLibENU_rc();
    // The expected log text is English, so the language flag is switched for this part and its
    // earlier value is kept for putting back.
    const bool english = g_StringENU;
    g_StringENU = true;
    // The refused forms are an hour past 23, a minute past 59, a number past 32 bits, a trailing
    // letter and a negative hour. 4294967303 is 2^32 + 7, so a reader that let it wrap would take
    // it for 7:05.
    for (const char* wrapped : {"25:00:00", "7:75", "4294967303:05", "7:05:00x", "-1:00"}) {
        CTeamB t(&cloud);
        Fragment f((std::string("<PULT Name=\"North\" Timer=\"") + wrapped + "\"/>").c_str());
        // The log is emptied before the load, so the size of 1 checked below shows that load and
        // save together report the refused text once.
        cloud.m_Log.clear();
        t.XMLLoadG(f.Root());
        t.XMLUpdateG();
        EXPECT_EQ(Attr(f.Root(), "Timer"), wrapped);
        ASSERT_EQ(cloud.m_Log.size(), 1u) << wrapped;
        EXPECT_EQ(DBString(cloud.m_Log[0].c_str()).ToStr(),
                  std::string("Element PULT \"North\", attribute Timer: the value \"") + wrapped +
                      "\" is no time of day (h:m:s) and was not read")
            << wrapped;
        // Only the time of day reaches the attribute; the date 1 January 1990 is just there to
        // build a DBTime.
        t.Timer = DBTime(1990, 1, 1, 6, 30, 0);
        t.XMLUpdateG();
        EXPECT_EQ(Attr(f.Root(), "Timer"), "06:30:00") << wrapped;
    }
    g_StringENU = english;
}

// A team's number past its field (an hour of day past 23, an interval past a day, a kind of
// SIP connection past 2) or with letters after it is told in the log with the team and the
// text refused, read as the field's absent value (never the 25th hour, a day and an hour on),
// and left in the element as written until the field is given a value.
TEST(ModelNodes, TeamNumbersPastTheirFieldAreToldAndKeptAsWritten)
{
    modeltest::TestCloud cloud;
    if (g_StringLocaleENU.count(41404) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    // One row for each numeric field: the largest value accepted, the value read when the text is
    // absent or refused, and a way to read and set the field. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Row
    {
        const char* attribute;
        int hi;
        int absent;
        int (*get)(const CTeamB&);
        void (*set)(CTeamB&);
    } rows[] = {
        {"FirstTestMove", 23, 8, [](const CTeamB& t) { return t.FirstTestMove.GetHours(); },
         [](CTeamB& t) { t.FirstTestMove = DBTimeSpan(0, 9, 30, 0); }},
        {"SecondTestMove", 23, 18, [](const CTeamB& t) { return t.SecondTestMove.GetHours(); },
         [](CTeamB& t) { t.SecondTestMove = DBTimeSpan(0, 19, 30, 0); }},
        {"IntervSTAT", 24, 0, [](const CTeamB& t) { return t.IntervSTAT; }, [](CTeamB& t) { t.IntervSTAT = 6; }},
        {"DivIntSTAT", 6, 0, [](const CTeamB& t) { return t.DivIntSTAT; }, [](CTeamB& t) { t.DivIntSTAT = 2; }},
        {"TypConnSIP", 2, 0, [](const CTeamB& t) { return t.TypConnSIP; }, [](CTeamB& t) { t.TypConnSIP = 1; }},
    };
    for (const Row& r : rows) {
        {
            // The upper limit itself must still be accepted, for example 23 for an hour and 24 for
            // IntervSTAT. Without this check a limit set one too low would pass the refusals
            // below.
            CTeamB t(&cloud);
            Fragment f((std::string("<PULT ") + r.attribute + "=\"" + std::to_string(r.hi) + "\"/>").c_str());
            t.XMLLoadG(f.Root());
            EXPECT_EQ(r.get(t), r.hi) << r.attribute;
        }
        // Four ways to be refused: one past the limit, letters after digits, a negative number,
        // and a number past 32 bits. 4294967299 is 2^32 + 3, so wrapping would turn it into 3,
        // which lies within the limit of every row but TypConnSIP.
        for (const std::string& text : {std::to_string(r.hi + 1), std::string("3x"), std::string("-1"),
                                        std::string("4294967299")}) {
            SCOPED_TRACE(std::string(r.attribute) + "=" + text);
            CTeamB t(&cloud);
            Fragment f((std::string("<PULT Name=\"North\" ") + r.attribute + "=\"" + text + "\"/>").c_str());
            cloud.m_Log.clear();
            t.XMLLoadG(f.Root());
            EXPECT_EQ(r.get(t), r.absent);
            ASSERT_EQ(cloud.m_Log.size(), 1u);
            // Calling rfind with position 0 and expecting 0 is a test for a prefix. The rest of
            // the message after "is " is left open, as this one check serves all the rows.
            EXPECT_EQ(DBString(cloud.m_Log[0].c_str()).ToStr().rfind(std::string("Element PULT \"North\", attribute ") +
                                                                       r.attribute + ": the value \"" + text + "\" is ",
                                                                   0),
                      0u)
                << DBString(cloud.m_Log[0].c_str()).ToStr();
            t.XMLUpdateG();
            EXPECT_EQ(Attr(f.Root(), r.attribute), text) << "kept as the server held it";
            // The refused text stays only while the field is left alone. Once a value is set, the
            // next update writes that value over it.
            r.set(t);
            t.XMLUpdateG();
            EXPECT_NE(Attr(f.Root(), r.attribute), text) << "a value given replaces it";
        }
    }
    g_StringENU = english;
}

// These nodes follow the same split as the team: a new room writes its constructor's values, a
// loaded one the values for missing attributes.
TEST(ModelNodes, ControlRoomStreetAndHouseWriters)
{
    modeltest::Chain ch;
    {
        Fragment f("<DISP/>");
        WriteInto(*ch.room, f);
        ExpectAttrs(f.Root(),
                    {{"TypViewLift", "2"}, {"SizeLiftGrp", "32,32"}, {"SpeakGDP", "1"}, {"FonGrp", "255,255,255"},
                     {"AvtoGGS", "1"}, {"TestMoveLift", "<absent>"}, {"AskLift", "<absent>"}, {"TwoCol", "<absent>"}},
                    "new room");
    }
    {
        CPunctB loaded(ch.team);
        // The loaded NameLock is cut to "n", yet the save leaves " n " in the element. Loading and
        // saving an unchanged room therefore doesn't alter that text.
        Fragment f("<DISP NameLock=\" n \" DisGrad=\"1\"/>");
        loaded.XMLLoadG(f.Root());
        EXPECT_EQ(loaded.NameLock, L"n");
        EXPECT_EQ(loaded.DisGrad, 1);
        loaded.XMLUpdateG();
        ExpectAttrs(f.Root(),
                    {{"TypViewLift", "<absent>"}, {"SizeLiftGrp", "0,0"}, {"SpeakGDP", "0"}, {"FonGrp", "0,0,0"},
                     {"AvtoGGS", "0"}, {"NameLock", " n "}, {"DisGrad", "1"}},
                    "loaded room");
    }
    {
        // The lowest byte of the colour is red: 0x00F0FBFF splits into FF, FB and F0, written in
        // that order as 255,251,240.
        ch.street->Fon = 0x00F0FBFF;
        Fragment f("<STREET/>");
        WriteInto(*ch.street, f);
        EXPECT_EQ(Attr(f.Root(), "Fon"), "255,251,240");
    }
    {
        // Coordinates are written with six decimals. 0.0000000001 would come out as 0.000000, and
        // the writer removes the attribute in that case. Unlike NameLock above, the house name
        // keeps its outer blanks in memory as well.
        Fragment f("<HOME Lat=\"56.5\" Long=\"0.0000000001\" Name=\"  7 \"/>");
        CHomeB h(ch.street);
        h.XMLLoadG(f.Root());
        EXPECT_EQ(h.m_Name, L"  7 ");
        h.XMLUpdateG();
        EXPECT_EQ(Attr(f.Root(), "Lat"), "56.500000");
        EXPECT_EQ(Attr(f.Root(), "Long"), "<absent>");
    }
}

// A lift is written either with its four address parts or with its Ident. The blocks below take a
// lift without an Ident, one with it, and one whose Ident is refused.
TEST(ModelNodes, LiftWritersFollowTheAddressAndKeyRules)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(0);
    {
        Fragment f("<LIFT/>");
        WriteInto(*l, f);
        // Without an Ident all four address parts are written, even when they are 0. The new
        // lift's GUID is all zeros, where a new team makes one of its own.
        ExpectAttrs(f.Root(),
                    {{"InsContr", "1"}, {"Key", "<absent>"}, {"Typ", "<absent>"}, {"ExclStat", "<absent>"},
                     {"SubNet", "0"}, {"UM", "0"}, {"Slot", "0"}, {"Addr", "0"},
                     {"GUID", "00000000000000000000000000000000"}},
                    "new lift");
    }
    {
        // Once the lift has an Ident, the save drops the address parts, including the SubNet="2"
        // that the element came with. Owner is trimmed on load, while Name keeps its leading
        // blanks.
        Fragment f("<LIFT Ident=\"1234\" SubNet=\"2\" Owner=\"  Own \" Name=\"  A\"/>");
        CLiftB m(ch.house);
        m.XMLLoadG(f.Root());
        EXPECT_EQ(m.m_InsContr, 0);
        EXPECT_EQ(m.m_Owner, L"Own");
        EXPECT_EQ(m.m_Name, L"  A");
        // The line break goes into the attribute as the four characters \r\n spelled out, and the
        // member keeps the real break. The next block shows loading turn the spelled form back
        // into a break.
        m.m_Comment = L"one\r\ntwo";
        m.XMLUpdateG();
        ExpectAttrs(f.Root(),
                    {{"SubNet", "<absent>"}, {"UM", "<absent>"}, {"Slot", "<absent>"}, {"Addr", "<absent>"},
                     {"Ident", "1234"}, {"InsContr", "0"}, {"Comment", "one\\r\\ntwo"}},
                    "identity lift");
        EXPECT_EQ(m.m_Comment, L"one\r\ntwo");
    }
    {
        // A refused Ident leaves the lift's own at its starting value and doesn't stop the rest of
        // the load: the comment is still read.
        Fragment f("<LIFT Ident=\"16711423\" Comment=\"a\\r\\nb\"/>");
        CLiftB m(ch.house);
        m.XMLLoadG(f.Root());
        EXPECT_EQ(m.m_Ident.GetNode(), 0);  // out of range: unchanged
        EXPECT_EQ(m.m_Comment, L"a\r\nb");
    }
}

TEST(ModelNodes, LiftFloorsAddressesAndKinds)
{
    modeltest::Chain ch;
    ch.room->m_Name = L"R";
    ch.street->m_Name = L"Main";
    ch.house->m_Name = L"5";
    CLiftB* l = ch.AddLift(1, L"A");
    l->m_ID = L"17";
    // The three address forms differ in order and content. Adr runs from street to lift and adds
    // the ID in brackets, FullAdr puts the room in front and leaves the ID out, and RAdr runs from
    // the lift outwards.
    EXPECT_EQ(l->Adr(), L"Main,5,A (17)");
    EXPECT_EQ(l->FullAdr(), L"R,Main,5,A");
    EXPECT_EQ(l->RAdr(), L"A,5,Main");
    // A lift without a parent has no chain to build an address from, and must give an empty text.
    CLiftB orphan(nullptr);
    EXPECT_EQ(orphan.FullAdr(), L"");
    // Levels count from 1 at the bottom. With two underground levels, 1 and 2 are -2 and -1,
    // because their entries in ";;G;1" are empty. Levels 3 and 4 take the names G and 1, and level
    // 6 lies past the list, so it is numbered 6 - 2 = 4.
    l->m_TotLvlUnder = 2;
    l->m_NameFloor = L";;G;1";
    const std::pair<int, const wchar_t*> floors[] = {{1, L"-2"}, {2, L"-1"}, {3, L"G"}, {4, L"1"}, {6, L"4"}};
    for (auto& [level, name] : floors)
        EXPECT_EQ(l->NameFloor(level), name) << level;
    l->m_TotLvlUnder = 0;
    // Level 0 lies just below the lowest one, and with no underground levels it comes out as -1.
    EXPECT_EQ(l->RealLevel(0), -1);
    // A kind without a name gives "?", so a value outside the named ones still has a text to show.
    EXPECT_EQ(CLiftB::nameTypDev(static_cast<CLiftB::typLift>(4)), L"?");
    EXPECT_EQ(CLiftB::nameTypDev(CLiftB::typEscalator), L"Escalator");
    l->m_TypLift = CLiftB::typHoist;
    EXPECT_FALSE(l->IsEscal());
    EXPECT_EQ(l->IndxPic(), 0);
}

TEST(ModelNodes, LiftCopyOwnsItsEntriesAndDestructionKeepsListsConsistent)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(7);
    auto* s = l->CreateState(33);
    s->m_Define = true;
    l->EditTabState().Insert(s);
    {
        // The copy must hold entries of its own, with their parent set to the copy's table.
        // Sharing them would leave the source lift with a freed entry once the copy goes out of
        // scope, which is checked after this block.
        CLiftB copy(*l);
        ASSERT_NE(copy.TabState().Find(33), nullptr);
        EXPECT_NE(copy.TabState().Find(33), s);
        EXPECT_EQ(copy.TabState().Find(33)->m_Parent, copy.FindTabState());
        EXPECT_EQ(copy.m_IdDB, 7);
    }
    EXPECT_EQ(l->TabState().Find(33), s);
    // SetStruct fills the lists that FindLift searches, so it has to run after the lift is added
    // and before the lookup.
    ch.team->SetStruct();
    EXPECT_EQ(ch.team->FindLift(7), l);
    // The lift is taken out of its house before it is deleted. Afterwards neither the team's list
    // nor the room's may still hold the pointer.
    ch.house->m_Child.Remove(l);
    delete l;
    EXPECT_EQ(ch.team->m_LiftList.size(), 0u);
    EXPECT_EQ(ch.room->m_LiftList.size(), 0u);
}

TEST(ModelNodes, LookupsAndSorting)
{
    modeltest::Chain ch;
    // The street shares its number with two lifts on purpose, so the lookups have to tell nodes
    // apart by kind as well as by number.
    ch.street->m_IdDB = 9;
    CLiftB* nine = ch.AddLift(9, L"b");
    ch.AddLift(3, L"B");
    ch.AddLift(0, L"\u0416");
    ch.AddLift(9, L"a");
    // With number 9 given twice, the walk through the tree returns the lift that was added first.
    EXPECT_EQ(ch.cloud.FindIDTyp(9, CNodeB::nodeLift), nine);
    EXPECT_EQ(ch.cloud.FindIDTyp(9, CNodeB::nodeStreet), ch.street);
    EXPECT_EQ(ch.cloud.FindIDTyp(0, CNodeB::nodeHome), ch.house);
    ch.team->SetStruct();
    // Number 0 finds no lift through the team's list, though one was added with it. FindIDTyp
    // above and FindPunct below do accept 0.
    EXPECT_EQ(ch.team->FindLift(0), nullptr);
    // Only the number is checked here, because two lifts carry 9 and either one is a valid answer.
    EXPECT_EQ(ch.team->FindLift(9)->m_IdDB, 9);
    EXPECT_EQ(ch.team->FindLift(4), nullptr);
    EXPECT_EQ(ch.room->FindLift(3)->m_Name, L"B");
    ch.house->SortByName();
    std::wstring order;
    for (CNodeTreeB* c : ch.house->m_Child)
        order += c->m_Name;
    // Sorting goes by character code and so depends on case: B is 0x42, a is 0x61, b is 0x62, and
    // the Cyrillic letter at 0x416 comes last.
    EXPECT_EQ(order, L"Bab\u0416");
    EXPECT_EQ(ch.team->FindStreet(9), ch.street);
    EXPECT_EQ(ch.team->FindPunct(0), ch.room);
}

namespace {

// Gives fixed answers to the three questions a parent asks about its children, so aggregation can
// be tested without real lifts or faults.
struct FakeNode : CNodeTreeB
{
    bool notServiced;
    int all, notAll;
    FakeNode(bool ns, int a, int n) : notServiced(ns), all(a), notAll(n) {}
    int TypNode() const override { return nodeHome; }
    bool IsNotServiced() override { return notServiced; }
    int AllHasSameError() override { return all; }
    int NotAllHasSameError() override { return notAll; }
};

// Supplies only the node kind, so that the NodeIcon under test is the one inherited from
// CNodeTreeB.
struct Parent : CNodeTreeB
{
    int TypNode() const override { return nodeStreet; }
};

}  // namespace

TEST(ModelNodes, FaultAggregation)
{
    struct Kid
    {
        bool ns;
        int all, notAll;
    };
    // An expected icon of -1 marks a case whose result is not compared; NodeIcon is still called
    // for it.
    struct Case
    {
        std::vector<Kid> kids;
        int icon, partial;
    };
    // Two children at 3 give icon 3, not partial. Answers 0 and 0 with partial answers 0 and 5
    // give icon 5, partial. A child answering -1 beside one at 3 gives nothing, and so does a list
    // that is empty or holds only children not serviced.
    const Case cases[] = {
        {{{false, 3, 3}, {false, 3, 3}}, 3, 0},
        {{{false, 3, 3}, {false, 5, 5}, {true, -1, -1}}, -1, 0},
        {{{false, 0, 0}, {false, 0, 5}}, 5, 1},
        {{{false, -1, -1}, {false, 3, 3}}, 0, 0},
        {{}, 0, 0},
        {{{true, 2, 2}}, 0, 0},
    };
    int k = 0;
    for (const Case& c : cases)
    {
        Parent p;
        for (const Kid& f : c.kids)
            p.m_Child.push_back(new FakeNode(f.ns, f.all, f.notAll));
        // Both results start at 9, a value no case expects, so a result that NodeIcon left unset
        // would show.
        int icon = 9, partial = 9;
        p.NodeIcon(icon, partial);
        if (c.icon >= 0)
        {
            EXPECT_EQ(icon, c.icon) << k;
            EXPECT_EQ(partial, c.partial) << k;
        }
        ++k;
    }
    // 3 and 5: not all the same; NotAllHasSameError 3 and 5 differ too, so -1: nothing.
    Parent p;
    // The full answers 3 and 5 differ, so there is no common fault. Of the partial answers 0 and
    // 5, the 0 doesn't count as a disagreement, which leaves icon 5 marked as partial.
    p.m_Child.push_back(new FakeNode(false, 3, 0));
    p.m_Child.push_back(new FakeNode(false, 5, 5));
    int icon, partial;
    p.NodeIcon(icon, partial);
    EXPECT_EQ(icon, 5);
    EXPECT_EQ(partial, 1);
}

TEST(ModelNodes, TablesDefaultsKeysAndRemoval)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr("<TAVRCLOUD><PULT>"
                     "<TabState><State Number=\"40\"/><State Number=\"32\"/></TabState>"
                     "<TabOut><Out Number=\"1\" ShortOn=\"first\"/><Out Number=\"1\" ShortOn=\"second\"/></TabOut>"
                     "<TabKey><Key Number=\"5\" Owner=\"A\"/><Key Number=\"5\" Owner=\"B\"/><Key/></TabKey>"
                     "</PULT></TAVRCLOUD>");
    CTeamB* t = cloud.Team(0);
    ASSERT_EQ(t->m_TabState.size(), 2u);
    // The states are kept by number and not in document order: 40 stands first in the text, yet 32
    // comes first in the table.
    EXPECT_EQ(t->m_TabState.begin()->first, 32);
    EXPECT_EQ(t->m_TabState.Find(32)->m_Pulsar, 0);
    EXPECT_EQ(t->m_TabState.Find(32)->m_GroupSost, 0);
    // The later "Out" with the same number wins; the earlier entry is freed by the loader.
    ASSERT_EQ(t->m_TabOut.size(), 1u);
    EXPECT_EQ(t->m_TabOut.Find(1)->m_ShortOn, L"second");
    // For keys the first entry with a number answers, the reverse of the outputs above. An unknown
    // number gives an empty owner.
    EXPECT_EQ(t->m_TabKey.GetOwner(5), L"A");
    EXPECT_EQ(t->m_TabKey.GetOwner(6), L"");

    Fragment f("<State/>");
    // A new state writes Pulsar 1 and GroupSost 11, while the loaded state above read 0 for both
    // because its element had neither.
    CStateB fresh(0, &t->m_TabState);
    WriteInto(fresh, f);
    ExpectAttrs(f.Root(), {{"Number", "0"}, {"Pulsar", "1"}, {"GroupSost", "11"}}, "new state");
    Fragment k("<Key/>");
    CKeyB key(&t->m_TabKey);
    WriteInto(key, k);
    EXPECT_EQ(Attr(k.Root(), "Number"), "<absent>");
    Fragment d("<Dev/>");
    CTermDevB dev(nullptr);
    EXPECT_EQ(dev.m_Typ, -1);
    WriteInto(dev, d);
    EXPECT_EQ(Attr(d.Root(), "Typ"), "-1");

    // Undefined entries make an empty table; terminal devices count entries.
    CTabStateB tab(nullptr);
    // The entry is in the table but not marked as defined, and for states only defined entries
    // count.
    tab.Insert(new CStateB(3, &tab));
    EXPECT_TRUE(tab.IsEmpty());
    CTabTermDevB devs(nullptr);
    devs.Insert(new CTermDevB(&devs));
    EXPECT_FALSE(devs.IsEmpty());

    // Removing the last defined output takes the table element with it.
    std::unique_ptr<COutB> out(t->m_TabOut.Find(1));
    t->m_TabOut.erase(1);
    out->XMLRemoveG();
    EXPECT_EQ(t->m_TabOut.XMLNodeG(), nullptr);
    std::string s;
    cloud.XMLStr(s);
    EXPECT_EQ(s.find("TabOut"), std::string::npos);
    // Adding a definition again creates the table element anew.
    auto* again = t->CreateOut(2);
    again->m_Define = true;
    again->XMLAddG();
    t->m_TabOut.Insert(again);
    cloud.XMLStr(s);
    EXPECT_NE(s.find("<TabOut><Out Number=\"2\"/></TabOut>"), std::string::npos) << s;
}

// Marks are set deep in the tree and read at the top. Inserting an entry doesn't count as a change
// by itself, so the first check expects none.
TEST(ModelNodes, ModifiedFlagsReachThroughTables)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    auto* s = l->CreateState(33);
    l->EditTabState().Insert(s);
    EXPECT_FALSE(ch.cloud.IsModify());
    s->m_Modify = true;
    EXPECT_TRUE(ch.team->IsModify());
    ch.cloud.ClearModify();
    EXPECT_FALSE(s->m_Modify);
    // This table hangs directly on the team and not on a lift, so the walk has to take in the
    // team's own tables too.
    ch.team->m_TabUser.m_Modify = true;
    EXPECT_TRUE(ch.cloud.IsModify());
}

// Every change of an edit mark moves the generation a caller keys its last walk on (so an
// unchanged generation means an unchanged answer); writing the same value does not.
TEST(ModelNodes, EditMarksMoveTheGeneration)
{
    modeltest::Chain ch;
    CLiftB* l = ch.AddLift(1);
    CLiftB* other = ch.AddLift(2);
    // Reports whether the generation moved since the previous call, and then takes the current one
    // as its new base. The lambda is mutable because it keeps that base between calls.
    auto moved = [last = CModifyMark::Generation()]() mutable {
        const uint64_t now = CModifyMark::Generation();
        const bool m = now != last;
        last = now;
        return m;
    };
    l->m_Modify = false;
    EXPECT_FALSE(moved()) << "a mark written with its own value";
    l->m_Modify = true;
    EXPECT_TRUE(moved());
    l->m_Modify = true;
    EXPECT_FALSE(moved());
    ch.cloud.ClearModify();
    EXPECT_TRUE(moved()) << "cleared by the walk";
    EXPECT_FALSE(ch.cloud.IsModify());

    // A marked node that goes, or leaves its parent, changes what the tree holds.
    other->m_Modify = true;
    // The result is dropped on purpose: the call absorbs the step made by marking the node, so the
    // next one shows only the effect of the removal.
    moved();
    ch.house->m_Child.Remove(other);
    EXPECT_TRUE(moved()) << "left its parent";
    EXPECT_FALSE(ch.team->IsModify());
    delete other;
    EXPECT_TRUE(moved()) << "a marked node destroyed";
    // The mark on l was cleared earlier by ClearModify. The step taken after this removal is
    // absorbed too, so the last check sees the destruction alone.
    ch.house->m_Child.Remove(l);
    moved();
    delete l;
    EXPECT_FALSE(moved()) << "an unmarked node destroyed";
}
