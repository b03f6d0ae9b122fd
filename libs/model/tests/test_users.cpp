// Users and rights: heirs, rights through the chain, the "Access" text, circular chains,
// notification rules and their delays, user groups.

#include "ModelTest.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using modeltest::Attr;

namespace {

// The time that FakeClock returns; a test moves it by hand, so no test has to sleep. As it is
// shared, a test sets it before use.
std::time_t s_Now = 1700000000;
std::time_t FakeClock()
{
    return s_Now;
}

// Heirs stand before their sources (C, then B, then A), so the links can't be made while the users
// are being read one by one. "Self" names its own id as source.
const char* const s_Heirs =
    "<TAVRCLOUD><PULT><TabUserDisp>"
    "<User IdDB=\"3\" IdDBSrc=\"2\" Name=\"C\" Access=\"0\"/>"
    "<User IdDB=\"2\" IdDBSrc=\"1\" Name=\"B\" Access=\"0\" Comment=\"Bee\"/>"
    "<User IdDB=\"1\" Name=\"A\" Access=\"0,16\"><TabAlertMsg><AlertMsg NumMsg=\"44\"/></TabAlertMsg>"
    "<PROFILES><PULT Name=\"P\"/></PROFILES></User>"
    "<User IdDB=\"4\" IdDBSrc=\"4\" Name=\"Self\" Access=\"1\"><PROFILES><PULT Name=\"P\"/></PROFILES></User>"
    "</TabUserDisp></PULT></TAVRCLOUD>";

}  // namespace

TEST(ModelUsers, HeirChainsRightsAndNames)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr(s_Heirs);
    CUserTeamTab& tab = cloud.Team(0)->m_TabUser;
    ASSERT_EQ(tab.Count(), 4u);
    CUserTeam *a = tab.Find(L"A"), *b = tab.Find(L"B"), *c = tab.Find(L"C"), *self = tab.Find(L"Self");
    EXPECT_EQ(c->LevelInherit(), 2);
    // A user that names itself as source gets no link instead of a circle of one.
    EXPECT_EQ(self->m_Src, nullptr);
    // Sorted by level: A (and Self) first, then B, then C.
    EXPECT_EQ(tab.User(2), b);
    EXPECT_EQ(tab.User(3), c);
    EXPECT_EQ(c->PathName(), L"A\\B\\C");
    // SortName takes the comment in place of the name where there is one, so B appears as "Bee";
    // PathName keeps the plain names, source first.
    EXPECT_EQ(c->SortName(), L"A Bee C");
    EXPECT_EQ(b->FullName(), L"A\\B (Bee)");
    // Group g is bit g - 1 of the mask: A's second mask is 16 = 1 << 4, which is group 5. C's own
    // masks are zero, so the right reaches it through B. Group 33 has no bit in a 32-bit mask and
    // must not wrap round to group 1.
    EXPECT_TRUE(c->ExistAccess(RootA::AccessModif, 5));
    EXPECT_FALSE(c->ExistAccess(RootA::AccessModif, 4));
    EXPECT_FALSE(c->ExistAccess(RootA::AccessModif, 33));
    // NoAccess speaks of the user's own masks: it is true for C although C has just been shown to
    // hold an inherited right.
    EXPECT_TRUE(c->NoAccess());
    EXPECT_TRUE(c->IsInherit(a));
    EXPECT_FALSE(c->IsInherit(c));
    EXPECT_TRUE(c->IsExistAlert());
    EXPECT_FALSE(self->IsExistAlert());
    // The profile is found up the chain and is A's own object, not a copy, so a change through the
    // heir would be a change to A's.
    EXPECT_EQ(c->FindProfil(L"P"), a->FindProfil(L"P"));
    // OrAccess merges into what the caller passes, so the array has to start at zero.
    int masks[RootA::TotAccess] = {};
    c->OrAccess(masks);
    EXPECT_EQ(masks[1], 16);

    // Without a source there are no masks to take over; what remains of the call is to forget the
    // source, both in the field and in the element.
    c->m_Src = nullptr;
    c->CopyAccessFromSrc();
    EXPECT_EQ(c->CodUserSrc, 0);
    EXPECT_EQ(Attr(c->XMLNodeG(), "IdDBSrc"), "<absent>");
    b->CopyAccessFromSrc();
    EXPECT_EQ(b->Access[1], 16u);
    // All 23 masks are written out, though A's own text gave just two.
    EXPECT_EQ(Attr(b->XMLNodeG(), "Access"), "0,16,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST(ModelUsers, CircularChainIsCutAndLogged)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr("<TAVRCLOUD><PULT><TabUserDisp>"
                     "<User IdDB=\"1\" IdDBSrc=\"2\" Name=\"A\" Access=\"1\"/>"
                     "<User IdDB=\"2\" IdDBSrc=\"3\" Name=\"B\" Access=\"2\"/>"
                     "<User IdDB=\"3\" IdDBSrc=\"1\" Name=\"C\" Access=\"4\"/>"
                     "</TabUserDisp></PULT></TAVRCLOUD>");
    CUserTeamTab& tab = cloud.Team(0)->m_TabUser;
    CUserTeam *a = tab.Find(L"A"), *b = tab.Find(L"B"), *c = tab.Find(L"C");
    // The links are A to B, B to C and C to A. The first two stand; the third would close the
    // circle, so it is the one cut, and C becomes the top of the chain.
    EXPECT_EQ(a->m_Src, b);
    EXPECT_EQ(b->m_Src, c);
    EXPECT_EQ(c->m_Src, nullptr);
    ASSERT_EQ(cloud.m_Log.size(), 1u);
    EXPECT_EQ(cloud.m_Log[0], L"User C: source user A would close a circle of heirs; the link is cut");
    EXPECT_EQ(a->LevelInherit(), 2);
    EXPECT_EQ(a->PathName(), L"C\\B\\A");
    // Links made by hand into a circle still end every walk.
    c->m_Src = a;
    // A walk must be bounded by itself and not rely on the cut made at loading. With three users
    // in the circle the level may not pass 3.
    EXPECT_LE(a->LevelInherit(), 3);
    EXPECT_EQ(a->PathName(), L"C\\B\\A");
    // The masks are 1, 2 and 4 for A, B and C. Group 3 is bit 4, held by C alone, two links away;
    // group 4 would be 8, which nobody has, so this search has to go round the whole circle and
    // still stop.
    EXPECT_TRUE(a->ExistAccess(RootA::AccessRead, 3));
    EXPECT_FALSE(a->ExistAccess(RootA::AccessRead, 4));
    c->m_Src = nullptr;
    // The document is written back unchanged.
    std::string s;
    cloud.XMLStr(s);
    // The cut is made in memory only: C's element keeps its IdDBSrc, so loading and saving loses
    // nothing of the user's data.
    EXPECT_NE(s.find("IdDBSrc=\"1\""), std::string::npos);
}

// A user's notification times and chat number read whole in their fields: one that is none
// is told once in the log with its element, the field takes its default, and the text stays
// in the element through a save (nothing that could not be read is written over).
TEST(ModelUsers, NotifyTimesAndChatNumbersOutsideTheirFieldsAreToldAndKept)
{
    // The string table is global, so it is filled only if nothing in this process has done so yet.
    if (g_StringLocaleENU.count(41417) == 0)
        TAVRLibENU_rc();
    // The expected texts are English. The language switch is global too, so the old value is kept
    // here and put back after the loop.
    const bool english = g_StringENU;
    g_StringENU = true;
    // Each row is one attribute loaded alone. Good times come back in normal form, 8:5:0 as
    // 08:05:00, while unreadable text comes back letter for letter. 4294967303 is 2^32 + 7 and
    // would pass as hour 7 if cut to 32 bits. The chat numbers include both ends of the signed
    // 64-bit range and the first value past it. An empty number counts as not given: nothing is
    // logged and the attribute goes.
    const struct
    {
        const char* attribute;
        const char* text;
        const char* told;  // "" when it is read
        const char* back;  // the attribute after a save
    } cases[] = {
        {"BegNotify", "8:5:0", "", "08:05:00"},
        {"BegNotify", "25:00:00", "the value \"25:00:00\" is no time of day (h:m:s) and was not read", "25:00:00"},
        {"EndNotify", "7:61:00", "the value \"7:61:00\" is no time of day (h:m:s) and was not read", "7:61:00"},
        {"EndNotify", "4294967303:05:00", "the value \"4294967303:05:00\" is no time of day (h:m:s) and was not read",
         "4294967303:05:00"},
        {"IDTelegram", "-1001234567890", "", "-1001234567890"},
        {"IDTelegram", "9223372036854775807", "", "9223372036854775807"},
        {"IDTelegram", "-9223372036854775808", "", "-9223372036854775808"},
        {"IDTelegram", "", "", "<absent>"},
        {"IDTelegram", "12x",
         "the value \"12x\" is not a number (its range is -9223372036854775808...9223372036854775807) and was not read",
         "12x"},
        {"IDTelegram", "9223372036854775808",
         "the value \"9223372036854775808\" is outside its range -9223372036854775808...9223372036854775807 and was "
         "not read",
         "9223372036854775808"},
        {"IDTelegram", "123456789012345678901234",
         "the value \"123456789012345678901234\" is outside its range -9223372036854775808...9223372036854775807 and "
         "was not read",
         "123456789012345678901234"},
        {"IDTelegram", " 12",
         "the value \" 12\" is not a number (its range is -9223372036854775808...9223372036854775807) and was not read",
         " 12"},
    };
    for (const auto& c : cases)
    {
        modeltest::TestCloud cloud;
        const std::string document =
            std::string("<TAVRCLOUD><PULT><TabUserDisp><User IdDB=\"1\" Name=\"Иван\" Access=\"1\" ") + c.attribute +
            "=\"" + c.text + "\"/></TabUserDisp></PULT></TAVRCLOUD>";
        cloud.XMLLoadStr(document.c_str());
        CUserTeam* u = cloud.Team(0)->m_TabUser.Find(L"Иван");
        ASSERT_NE(u, nullptr) << c.text;
        std::vector<std::string> told;
        // Other log lines are left out, so the count below is of messages about attributes.
        for (const std::wstring& line : cloud.m_Log)
            if (line.find(L"attribute") != std::wstring::npos)
                told.push_back(DBString(line.c_str()).ToStr());
        if (*c.told == 0)
            EXPECT_TRUE(told.empty()) << c.text << ": " << (told.empty() ? "" : told[0]);
        else
        {
            ASSERT_EQ(told.size(), 1u) << c.text;
            EXPECT_EQ(told[0], std::string("Element User \"Иван\", attribute ") + c.attribute + ": " + c.told);
            // The field holds its default, never a part of the text.
            EXPECT_EQ(u->IDTelegram, 0) << c.text;
            // Both times and the chat number are checked for each bad row: the row gives one
            // attribute, so the other fields must be at their defaults as well.
            EXPECT_EQ(u->BegNotify.TimShortString(), DBString(L"00:00:00")) << c.text;
            EXPECT_EQ(u->EndNotify.TimShortString(), DBString(L"23:59:59")) << c.text;
        }
        // This is the step that could write a default over the unreadable text.
        u->XMLUpdateG();
        EXPECT_EQ(Attr(u->XMLNodeG(), c.attribute), c.back) << c.text;
    }
    g_StringENU = english;
}

TEST(ModelUsers, AccessTextAndNotifyWindow)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr("<TAVRCLOUD><PULT><TabUserDisp>"
                     "<User IdDB=\"1\" Name=\"A\" Access=\"1,2\" BegNotify=\"8:5:0\"/>"
                     "<User IdDB=\"2\" Name=\"B\" Access=\"5\" BegNotify=\"00:00:00\" EndNotify=\"23:59:59\"/>"
                     "</TabUserDisp></PULT></TAVRCLOUD>");
    CUserTeamTab& tab = cloud.Team(0)->m_TabUser;
    CUserTeam* a = tab.Find(L"A");
    // Masks are unsigned in memory but signed decimals in the text, so the top bit, group 32, is
    // written as -2147483648.
    a->Access[2] = 0x80000000u;
    a->XMLUpdateG();
    EXPECT_EQ(Attr(a->XMLNodeG(), "Access"), "1,2,-2147483648,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(Attr(a->XMLNodeG(), "BegNotify"), "08:05:00");
    CUserTeam* b = tab.Find(L"B");
    // 00:00:00 to 23:59:59 is the default window, and a value equal to its default is taken out of
    // the element rather than written.
    b->XMLUpdateG();
    EXPECT_EQ(Attr(b->XMLNodeG(), "BegNotify"), "<absent>");
    EXPECT_EQ(Attr(b->XMLNodeG(), "EndNotify"), "<absent>");
    EXPECT_EQ(b->Access[0], 5u);
    EXPECT_EQ(b->Access[1], 0u);

    UserA u;
    u.SetTypAccess(RootA::AccessVoice, 5);
    u.SetTypAccess(RootA::AccessRead, 5);
    // Group 0 has no bit, and type 23 is one past the last mask (0 to 22). Both calls must change
    // nothing, or the mask check below would see it.
    u.SetTypAccess(RootA::AccessVoice, 0);
    u.SetTypAccess(static_cast<RootA::typAccess>(23), 1);
    u.ClrTypAccess(RootA::AccessVoice, 5);
    EXPECT_EQ(u.Access[RootA::AccessRead], 16u);
    // Setting AccessClear leaves no bit behind: after Read is cleared as well, the loop finds all
    // masks zero.
    u.SetTypAccess(RootA::AccessClear, 5);
    u.ClrTypAccess(RootA::AccessRead, 5);
    for (uint32_t m : u.Access)
        EXPECT_EQ(m, 0u);
    // A client type without a name shows its number in brackets, while an unknown right shows "?".
    EXPECT_EQ(UserA::TypCliGCMName(static_cast<UserA::typCliGCM>(11)), L"(11)");
    EXPECT_EQ(UserA::TypCliGCMName(UserA::cliZandor), L"Zandor");
    EXPECT_EQ(RootA::nameTypAccess(static_cast<RootA::typAccess>(23)), L"?");
    EXPECT_EQ(RootA::nameTypAccess(RootA::AccessRead), L"access");
}

TEST(ModelUsers, RepeatedNotificationsWaitTheirDelay)
{
    DBTime::SetClockForTest(&FakeClock);
    CUserTeam u(nullptr);
    s_Now = 1700000000;
    // The first message under a key passes and starts its wait. The delay is in minutes, 5 = 300
    // seconds, and each key waits by itself.
    EXPECT_TRUE(u.IsMsgNoDelay(L"rule1/lift5", 5));
    s_Now += 299;
    EXPECT_FALSE(u.IsMsgNoDelay(L"rule1/lift5", 5));
    EXPECT_TRUE(u.IsMsgNoDelay(L"rule2", 5));
    s_Now += 1;
    // 299 + 1 = 300 seconds, so the message passes exactly at the limit. It also shows that the
    // refused call at 299 did not start the wait anew.
    EXPECT_TRUE(u.IsMsgNoDelay(L"rule1/lift5", 5));
    EXPECT_TRUE(u.IsMsgNoDelay(L"x", 0));
    EXPECT_TRUE(u.IsMsgNoDelay(L"x", 0));
    // The clock is global; later tests need the real one back.
    DBTime::SetClockForTest(nullptr);
}

TEST(ModelUsers, NotificationRules)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr("<TAVRCLOUD><PULT><TabUserDisp><User IdDB=\"1\" Name=\"A\" Access=\"0\">"
                     "<TabAlertMsg>"
                     "<AlertMsg CodAlertMsg=\"1\" NumMsg=\"128\" Filter=\"north\"/>"
                     "<AlertMsg CodAlertMsg=\"2\" NumMsg=\"128\"/>"
                     "<AlertMsg CodAlertMsg=\"3\" NumMsg=\"44\"/>"
                     "<AlertMsg CodAlertMsg=\"4\" NumMsg=\"15\"/>"
                     "<AlertMsg CodAlertMsg=\"5\" NumMsg=\"15\" Flags=\"16\"/>"
                     "</TabAlertMsg></User></TabUserDisp></PULT></TAVRCLOUD>");
    CUserTeam* u = cloud.Team(0)->m_TabUser.User(0);
    CTabAlertMsg& rules = u->m_TabAlert;
    // Rule 1 has the same number but its filter "north" is not in the text, so the search goes on
    // to rule 2, which has no filter. For "north gate" rule 1 is taken ahead of rule 2.
    EXPECT_EQ(rules.Find(128, L"south gate")->CodAlertMsg, 2);
    EXPECT_EQ(rules.Find(128, L"north gate")->CodAlertMsg, 1);
    EXPECT_EQ(rules.Find(7, L""), nullptr);
    EXPECT_TRUE(rules.Rule(2)->IsValid());
    // A rule for message 15 is not valid until it names a lift. Rule 4 of the table has the same
    // number, but its Flags of 16 make it valid without lifts.
    CAlertMsg* lift = rules.Rule(3);
    EXPECT_FALSE(lift->IsValid());
    auto* entry = new CAlertLift(lift);
    entry->CodLift = 400;
    // XMLAddG makes the entry's element and push_back puts the entry in the list; both steps are
    // needed for document and memory to agree.
    entry->XMLAddG();
    lift->m_Child.push_back(entry);
    EXPECT_TRUE(lift->IsValid());
    EXPECT_TRUE(rules.Rule(4)->IsValid());
    EXPECT_FALSE(rules.Rule(4)->IsFromLift());
    // Remove only unlinks the entry. It stays the caller's, who deletes it afterwards.
    lift->Remove(entry);
    delete entry;
    EXPECT_TRUE(lift->m_Modify);

    while (rules.Count() > 0)
    {
        CAlertMsg* r = rules.Rule(0);
        rules.Remove(r);
        delete r;
    }
    EXPECT_TRUE(u->m_Modify);
    std::string s;
    cloud.XMLStr(s);
    // With the last rule gone the enclosing table element goes too, so no empty TabAlertMsg is
    // saved.
    EXPECT_EQ(s.find("TabAlertMsg"), std::string::npos);
    auto* again = new CAlertMsg(&rules);
    again->NumMsg = 44;
    // The table element was removed above, so adding a rule has to create it again.
    again->XMLAddG();
    rules.m_Child.push_back(again);
    cloud.XMLStr(s);
    EXPECT_NE(s.find("<TabAlertMsg><AlertMsg NumMsg=\"44\"/></TabAlertMsg>"), std::string::npos) << s;
}

TEST(ModelUsers, UserGroupsSortAndAdd)
{
    modeltest::TestCloud cloud;
    // The groups come as 5, 1, 3 and one without a number, which counts as 0 and so sorts first.
    cloud.XMLLoadStr("<TAVRCLOUD><PULT><TabGroupDisp><Group Number=\"5\"/><Group Number=\"1\" Comm=\"  \"/>"
                     "<Group Number=\"3\"/><Group Name=\"zero\"/></TabGroupDisp></PULT>"
                     "<PULT Name=\"empty\"/></TAVRCLOUD>");
    CGroupTeamTab& tab = cloud.Team(0)->m_TabGroup;
    ASSERT_EQ(tab.Count(), 4u);
    EXPECT_EQ(tab.Group(0)->Name, L"zero");
    EXPECT_EQ(tab.Group(1)->Number, 1);
    EXPECT_EQ(tab.Group(3)->Number, 5);
    EXPECT_EQ(tab.FindNumber(3), tab.Group(2));
    tab.Group(1)->XMLUpdateG();
    // A comment of blanks alone counts as empty and is dropped; a number of 0 is not written
    // either.
    EXPECT_EQ(Attr(tab.Group(1)->XMLNodeG(), "Comm"), "<absent>");
    EXPECT_EQ(Attr(tab.Group(0)->XMLNodeG(), "Number"), "<absent>");

    CGroupTeamTab& empty = cloud.Team(1)->m_TabGroup;
    // This team has no group table. The first add creates it and the second must find it, not make
    // another. The elements stay in the order of adding, 2 before 1: sorting does not touch the
    // document.
    for (int n : {2, 1})
    {
        auto* g = new CGroupTeam(&empty);
        g->Number = n;
        g->XMLAddG();
        empty.m_Child.push_back(g);
    }
    std::string s;
    cloud.Team(1)->XMLStr(s);
    EXPECT_NE(s.find("<TabGroupDisp><Group Number=\"2\"/><Group Number=\"1\"/></TabGroupDisp>"), std::string::npos)
        << s;
}
