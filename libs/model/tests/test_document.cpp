// The structure document: load, serialise, reload, re-rooting, creation and load failures.

#include "ModelTest.h"

#include "base/ErrorXML.h"
#include "support/WriteFaults.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace TAVRCloud;
using modeltest::Attr;
using modeltest::ReadFixture;
using modeltest::Serialise;
using modeltest::TestCloud;

// Loads the fixture, serialises it, and requires a reload of that text to serialise to the same
// bytes. The comparison is between two outputs of the model, so the fixture file's own layout is
// not part of it.
TEST(ModelDocument, FullFixtureRoundTripsByteIdenticallyAndKeepsUnknownParts)
{
    TestCloud cloud;
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    // Stops the test here if the count is wrong, because the steps below take Team(0) without
    // asking again.
    ASSERT_EQ(cloud.TeamCount(), 1u);
    std::string first = Serialise(cloud);
    // The comment, the unknown element and the unknown child of a lift must all come through a
    // load and a save.
    EXPECT_NE(first.find("<!-- groups of the room -->"), std::string::npos);
    EXPECT_NE(first.find("<Extension>unknown element kept</Extension>"), std::string::npos);
    EXPECT_NE(first.find("<Vendor note=\"unknown child of a lift\"/>"), std::string::npos);

    // A load adds its teams to those already held, so without Clear the second text would give two
    // teams and a different serialisation.
    cloud.Clear();
    cloud.XMLLoadStr(first.c_str());
    EXPECT_EQ(Serialise(cloud), first);

    // Rewriting every node from the model keeps the text as well.
    CTeamB* team = cloud.Team(0);
    // Team, room, lift and user are each rewritten by a call of their own, after which the text
    // must again survive a reload unchanged.
    team->XMLUpdateG();
    team->Punct(0)->XMLUpdateG();
    team->Punct(0)->Street(0)->Home(0)->Lift(0)->XMLUpdateG();
    team->m_TabUser.User(0)->XMLUpdateG();
    std::string rewritten = Serialise(cloud);
    cloud.Clear();
    cloud.XMLLoadStr(rewritten.c_str());
    EXPECT_EQ(Serialise(cloud), rewritten);
}

// Checks that values at every depth of the fixture arrive in the model, and that references
// between nodes end as pointers to the right objects.
TEST(ModelDocument, FixtureContentIsReachable)
{
    TestCloud cloud;
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    CTeamB* team = cloud.Team(0);
    team->SetStruct();
    EXPECT_EQ(team->m_Name, L"Team One");
    EXPECT_EQ(team->CRC, -1);
    EXPECT_EQ(team->TotalLift(), 2);
    CLiftB* a = team->FindLift(400);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Comment, L"line one\r\nline two");
    EXPECT_EQ(a->m_Ident.GetNode(), 1234);
    EXPECT_TRUE(a->TabState().IsExistAndDefine(33));
    EXPECT_EQ(a->TabDev().Find(1)->m_Name, L"Cabin terminal");
    EXPECT_EQ(team->m_TabKey.GetOwner(5), L"Ivanov");
    EXPECT_EQ(team->m_TabGroup.Group(0)->Name, L"West");  // sorted by number
    CPunctB* room = team->Punct(0);
    ASSERT_EQ(room->m_RootGroup.SubGroups.size(), 1u);
    CGroupB* plan = room->m_RootGroup.SubGroups[0];
    EXPECT_EQ(plan->Icons.size(), 1u);
    // Compared by pointer: the icon must refer to the very lift that FindLift returned, not to an
    // equal one. The next check asks the same of an icon one group deeper, for lift 410.
    EXPECT_EQ(plan->Icons[0]->Lift, a);
    EXPECT_EQ(plan->SubGroups[0]->Icons[0]->Lift, team->FindLift(410));
    CUserTeam* op = team->m_TabUser.Find(L"operator");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_Src, team->m_TabUser.Find(L"admin"));
    // The number is larger than 32 bits can hold (4294967295 at most), so a narrower field or
    // parse would show here.
    EXPECT_EQ(op->IDTelegram, 123456789012LL);
    CProfilP* night = op->FindProfil(L"Night");
    ASSERT_NE(night, nullptr);
    ASSERT_NE(night->FindPunct(100), nullptr);
    // Profile icons stay unresolved, whatever the structure holds.
    EXPECT_EQ(night->FindPunct(100)->m_RootGroup.SubGroups[0]->Icons[0]->Lift, nullptr);
    EXPECT_EQ(team->m_TabProfil.Count(), 1u);
    // TestCloud records both ordinary and error lines in m_Log, so an empty log means the load
    // reported nothing of either kind.
    EXPECT_TRUE(cloud.m_Log.empty());
}

// A comment ahead of the root element must not be taken for the root. Element names are
// case-sensitive: a lower-case root is well-formed XML, so it raises no error and logs nothing,
// but yields no teams.
TEST(ModelDocument, CommentBeforeRootLoadsAndWrongCaseLoadsNothing)
{
    TestCloud a;
    a.XMLLoadStr("<!-- x --><TAVRCLOUD><PULT Name=\"T\"/></TAVRCLOUD>");
    EXPECT_EQ(a.TeamCount(), 1u);
    TestCloud b;
    b.XMLLoadStr("<tavrcloud><PULT Name=\"T\"/></tavrcloud>");
    EXPECT_EQ(b.TeamCount(), 0u);
    EXPECT_TRUE(b.m_Log.empty());
}

// Mismatched tags and a null text must both end in ErrorXML, and after the failed parse the cloud
// must hold no document.
TEST(ModelDocument, UnparsableTextThrowsLoadError)
{
    TestCloud c;
    EXPECT_THROW(c.XMLLoadStr("<TAVRCLOUD><PULT></TAVRCLOUD>"), ErrorXML);
    EXPECT_EQ(c.XMLDoc(), nullptr);
    EXPECT_THROW(c.XMLLoadStr(nullptr), ErrorXML);
}

// A repeated name is only a warning: each repeat is logged once, and both nodes stay in the model,
// as the child counts show.
TEST(ModelDocument, RepeatedNamesAreReportedAndKept)
{
    TestCloud c;
    c.XMLLoadStr("<TAVRCLOUD><PULT Name=\"T\"><DISP Name=\"R\"><STREET Name=\"S\"/><STREET Name=\"S\">"
                 "<HOME Name=\"1\"/><HOME Name=\"1\"><LIFT Name=\"L\"/><LIFT Name=\"L\"/></HOME></STREET></DISP>"
                 "<DISP Name=\"R\"/></PULT><PULT Name=\"T\"/></TAVRCLOUD>");
    ASSERT_EQ(c.TeamCount(), 2u);
    EXPECT_EQ(c.Team(0)->m_Child.size(), 2u);
    EXPECT_EQ(c.Team(0)->Punct(0)->m_Child.size(), 2u);
    // Inner repeats come before outer ones, since a node's children are reported before the node
    // itself. The second house "1" first reports its lift L, then itself, then its street, and so
    // on up to the team. Lift messages carry street and house, house messages the street, the
    // others just their own name.
    std::vector<std::wstring> want = {L"S,1,L - repeated definition lift",
                                      L"S,1 - repeated definition home in street",
                                      L"S - repeated definition street",
                                      L"R - repeated definition control room",
                                      L"T - repeated definition team"};
    // The sizes must match before the loop indexes m_Log by the positions of want.
    ASSERT_EQ(c.m_Log.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(c.m_Log[i], want[i]) << i;
}

// Past a few dozen siblings the repeated-name check looks names up in an index: it must
// report exactly what the check against every earlier sibling reports, at every level, in
// document order, also for names loaded before (a second text) and for a team read child
// by child (as the console reads a structure as a stream).
TEST(ModelDocument, RepeatedNamesAmongManySiblings)
{
    // 100 siblings: "n3" again at 30 and 99, "n59" again at 60, the empty name at 70 and 71.
    auto names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 100; ++i)
            n.push_back("n" + std::to_string(i));
        // With the original at index 3, this name occurs three times, so it must be reported
        // twice: the second report shows that a repeat is still found after an earlier one was
        // logged.
        n[30] = n[99] = "n3";
        // The original stands directly before its repeat, at index 59.
        n[60] = "n59";
        // The empty name counts like any other: index 70 is its first use and 71 the repeat.
        n[70] = n[71] = "";
        return n;
    }();
    // One entry per repeat in document order: index 30, 60, 71 and 99. The first uses at 3, 59 and
    // 70 are not reported.
    const std::vector<std::string> repeated = {"n3", "n59", "", "n3"};
    // Writes the 100 names as empty elements with no white space between them, so every child node
    // of the parent is one of these elements.
    auto siblings = [&](const char* element) {
        std::string x;
        for (const std::string& n : names)
            x += "<" + std::string(element) + " Name=\"" + n + "\"/>";
        return x;
    };
    struct Level
    {
        const char* what;
        std::string text;
        std::wstring before, after;  // around each repeated name in its message
    } levels[] = {
        {"lifts of a house",
         "<TAVRCLOUD><PULT Name=\"T\"><DISP Name=\"R\"><STREET Name=\"S\"><HOME Name=\"H\">" + siblings("LIFT") +
             "</HOME></STREET></DISP></PULT></TAVRCLOUD>",
         L"S,H,", L" - repeated definition lift"},
        {"houses of a street",
         "<TAVRCLOUD><PULT Name=\"T\"><DISP Name=\"R\"><STREET Name=\"S\">" + siblings("HOME") +
             "</STREET></DISP></PULT></TAVRCLOUD>",
         L"S,", L" - repeated definition home in street"},
        {"streets of a room",
         "<TAVRCLOUD><PULT Name=\"T\"><DISP Name=\"R\">" + siblings("STREET") + "</DISP></PULT></TAVRCLOUD>", L"",
         L" - repeated definition street"},
        {"rooms of a team", "<TAVRCLOUD><PULT Name=\"T\">" + siblings("DISP") + "</PULT></TAVRCLOUD>", L"",
         L" - repeated definition control room"},
        {"teams", "<TAVRCLOUD>" + siblings("PULT") + "</TAVRCLOUD>", L"", L" - repeated definition team"},
    };
    for (const Level& level : levels)
    {
        SCOPED_TRACE(level.what);
        TestCloud c;
        // The cloud is new for each level, so that teams left from an earlier text cannot add
        // reports of their own.
        c.XMLLoadStr(level.text.c_str());
        ASSERT_EQ(c.m_Log.size(), repeated.size());
        for (size_t i = 0; i < repeated.size(); ++i)
            EXPECT_EQ(c.m_Log[i], level.before + DBString(repeated[i]) + level.after) << i;
    }

    // Teams of a second text are checked against those loaded before.
    TestCloud c;
    // Entry 4 is the row with the teams. Its own four reports are cleared next, leaving the log to
    // the second text alone.
    c.XMLLoadStr(levels[4].text.c_str());
    c.m_Log.clear();
    // "n42" and the empty name are held from the first text and "new" is not, so two of the three
    // teams are reported.
    c.XMLLoadStr("<TAVRCLOUD><PULT Name=\"n42\"/><PULT Name=\"new\"/><PULT Name=\"\"/></TAVRCLOUD>");
    EXPECT_EQ(c.m_Log, (std::vector<std::wstring>{L"n42 - repeated definition team", L" - repeated definition team"}));

    // A team read child by child reports as a team read whole, and a second reading of
    // its element starts from the rooms it holds then.
    modeltest::Fragment doc("<PULT Name=\"T\">" + siblings("DISP") + "</PULT>");
    // Declared after doc and therefore destroyed before it, so the XML nodes outlive the teams
    // that were read from them.
    TestCloud streamed;
    // The unique_ptr owns the team until release() puts it among the cloud's children, so an
    // exception while reading does not leak it.
    auto team = std::unique_ptr<CTeamB>(streamed.CreateTeam());
    // Reading in pieces has a fixed order: the head, each child in document order, then the tail,
    // with head and tail given the same element.
    team->XMLLoadHeadG(doc.Root());
    for (xmlNode* child = doc.Root()->children; child != nullptr; child = child->next)
        team->XMLLoadChildG(child);
    team->XMLLoadTailG(doc.Root());
    streamed.m_Child.push_back(team.release());
    ASSERT_EQ(streamed.m_Log.size(), repeated.size());
    EXPECT_EQ(streamed.m_Log[1], L"n59 - repeated definition control room");
    streamed.m_Log.clear();
    CTeamB* loaded = streamed.Team(0);
    loaded->XMLLoadHeadG(doc.Root());
    // The first child is room "n0", which the team already holds from the first reading. It is
    // reported once and still added, making 101 rooms.
    loaded->XMLLoadChildG(doc.Root()->children);
    loaded->XMLLoadTailG(doc.Root());
    EXPECT_EQ(streamed.m_Log, (std::vector<std::wstring>{L"n0 - repeated definition control room"}));
    EXPECT_EQ(loaded->m_Child.size(), names.size() + 1);
}

// Serialising one room must give a document of its own, with the XML declaration first and no
// enclosing team, and must leave the full structure as it was.
TEST(ModelDocument, SubtreeSerialisationPutsTheElementBack)
{
    TestCloud c;
    c.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    std::string whole = Serialise(c);
    std::string room = Serialise(*c.Team(0)->Punct(0));
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(room.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << room;
    EXPECT_NE(room.find("\n<DISP Name=\"Room A\""), std::string::npos) << room;
    EXPECT_EQ(room.find("<PULT"), std::string::npos);
    // Equal to the text taken before the room was serialised, which shows that the room is back in
    // its old place among its siblings.
    EXPECT_EQ(Serialise(c), whole);
}

// XMLStr does not throw when it has nothing to write: it returns a line saying what is missing.
// The first case has no document at all, the second has a document but a team without an element
// in it.
TEST(ModelDocument, DiagnosticTextWithoutDocument)
{
    TestCloud c;
    EXPECT_EQ(Serialise(c), "CNodeB::XMLStr TypNode=21 Name= IdentDB=0 Root()->XMLDoc() == 0");
    // Gives the cloud a document, so that the next call gets past the document check and reaches
    // the one for the node's own element.
    c.XMLLoadStr("<TAVRCLOUD/>");
    CTeamB* t = c.CreateTeam();
    t->m_Name = L"X";
    t->m_IdDB = 4;
    // Creating a team and adding it to m_Child changes the model only; no element is made, hence
    // the null XMLNodeG in the message.
    c.m_Child.push_back(t);
    EXPECT_EQ(Serialise(*t), "CNodeB::XMLStr TypNode=5 Name=X IdentDB=4 XMLNodeG() == 0");
}

// A second load replaces the document but keeps the old teams, so every old node must let go of
// its element, or it would point into the replaced document. Team, lift, state table, single
// state, user and group are each checked.
TEST(ModelDocument, LoadingOverAHeldDocumentLeavesNothingBoundToIt)
{
    TestCloud c;
    c.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    // These pointers are used after the second load, which works because the old nodes stay alive
    // in the model.
    CTeamB* old = c.Team(0);
    CLiftB* lift = old->Punct(0)->Street(0)->Home(0)->Lift(0);
    CUserTeam* user = old->m_TabUser.User(0);
    c.XMLLoadStr("<TAVRCLOUD><PULT Name=\"New\"/></TAVRCLOUD>");
    ASSERT_EQ(c.TeamCount(), 2u);
    EXPECT_EQ(old->XMLNodeG(), nullptr);
    EXPECT_EQ(lift->XMLNodeG(), nullptr);
    // FindTabState may give null, so this is asserted before the result is used.
    ASSERT_NE(lift->FindTabState(), nullptr);
    EXPECT_EQ(lift->FindTabState()->XMLNodeG(), nullptr);
    EXPECT_EQ(lift->TabState().Find(33)->XMLNodeG(), nullptr);
    EXPECT_EQ(user->XMLNodeG(), nullptr);
    EXPECT_EQ(old->Punct(0)->m_RootGroup.SubGroups[0]->XMLNodeG(), nullptr);
    // Edits of the old nodes no longer write anywhere; removing is harmless.
    lift->XMLRemoveG();
    std::string s;
    old->XMLStr(s);
    EXPECT_NE(s.find("XMLNodeG() == 0"), std::string::npos);
    // Releasing the document unbinds the new team too, while the team itself remains in the model
    // at index 1.
    c.XMLRelease();
    EXPECT_EQ(c.Team(1)->XMLNodeG(), nullptr);
}

// The chain is built without any XML, so the whole text comes from XMLCreate. Of the team's states
// 1 and 33 only 33 is written, of its outputs 1 and 3 only 1, and the lift's state 2 is left out.
TEST(ModelDocument, CreateBuildsTheDocumentFromTheModelWithNumberFilters)
{
    modeltest::Chain ch;
    ch.team->m_Name = L"T";
    for (int n : {1, 33})
    {
        auto* s = ch.team->CreateState(n);
        // Both states are marked as defined, so it is the number alone that decides which of them
        // is written.
        s->m_Define = true;
        ch.team->m_TabState.Insert(s);
    }
    for (int n : {1, 3})
        ch.team->m_TabOut.Insert(ch.team->CreateOut(n));
    CLiftB* l = ch.AddLift(5);
    l->EditTabState().Insert(l->CreateState(2));
    ch.cloud.XMLCreate();
    std::string s;
    ch.cloud.XMLStr(s);
    EXPECT_NE(s.find("<TabState><State Number=\"33\""), std::string::npos) << s;
    // Output 1 is written and also has Number="1", so the attribute that follows is part of the
    // search to keep it from matching.
    EXPECT_EQ(s.find("Number=\"1\" Pulsar"), std::string::npos);
    EXPECT_NE(s.find("<TabOut><Out Number=\"1\""), std::string::npos);
    EXPECT_EQ(s.find("<Out Number=\"3\""), std::string::npos);
    EXPECT_NE(s.find("<TabState/>"), std::string::npos);  // the lift's, with entry 2 only
    // Reloading the created text reproduces it.
    ch.cloud.Clear();
    ch.cloud.XMLLoadStr(s.c_str());
    std::string again;
    ch.cloud.XMLStr(again);
    // The numbers left out are absent from both texts, so the filters do not disturb the
    // comparison.
    EXPECT_EQ(again, s);
}

// The cases are a missing attribute, an empty one, a non-number, an empty item between commas and
// a number of 20 digits, too large for 64 bits. All must fail with the same message, which names
// the user.
TEST(ModelDocument, UserWithBadAccessFailsTheLoadWithAClearError)
{
    for (const char* access : {"", " Access=\"\"", " Access=\"x\"", " Access=\"1,,2\"",
                               " Access=\"99999999999999999999\""})
    {
        TestCloud c;
        // The cloud has been loaded and cleared once, so the checks after the failure also cover a
        // cloud that was in use before.
        c.XMLLoadStr("<TAVRCLOUD><PULT Name=\"Old\"/></TAVRCLOUD>");
        c.Clear();
        std::string text = std::string("<TAVRCLOUD><PULT Name=\"T\"><TabUserDisp><User Name=\"bob\"") + access +
                           "/></TabUserDisp></PULT></TAVRCLOUD>";
        try
        {
            c.XMLLoadStr(text.c_str());
            // Reached only if the load did not throw.
            ADD_FAILURE() << "no error for" << access;
        }
        catch (const ErrorXML& e)
        {
            EXPECT_EQ(e.m_Text, L"Error loadXML parameters Access elements User (bob)") << access;
        }
        // The failure lies deep inside team "T", yet no partly read team and no document may
        // remain.
        EXPECT_EQ(c.TeamCount(), 0u);
        EXPECT_EQ(c.XMLDoc(), nullptr);
    }
}

// A successful save must give a file that only its owner can read and write; a save into a missing
// folder returns false and logs one line instead of throwing.
TEST(ModelDocument, FileIsWrittenForTheOwnerOnly)
{
    TestCloud c;
    c.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    std::string path = std::string(getenv("HOME")) + "/structure.xml";
    EXPECT_TRUE(c.XMLFile(path.c_str()));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TestCloud d;
    d.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    EXPECT_FALSE(d.XMLFile("/nonexistent-dir/x.xml"));
    ASSERT_EQ(d.m_Log.size(), 1u);
    // The message follows the language chosen by g_StringENU, so the test expects the text of
    // whichever is active.
    EXPECT_EQ(d.m_Log[0], g_StringENU ? L"Error save to /nonexistent-dir/x.xml - the folder does not exist"
                                      : L"Error save to /nonexistent-dir/x.xml - папка не существует");
}

TEST(ModelDocument, AStructureFileThatCannotBeWrittenWholeLeavesTheOldOne)
{
    TestCloud c;
    c.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    writefaults::Target t;
    t.name = "TAVRServerStruct.xml";
    // Captures c by reference, which holds because t is used only within this test. It passes on
    // the result of XMLFile, so the caller can see that a save failed.
    t.save = [&c](const std::string& path) { return c.XMLFile(path.c_str()); };
    writefaults::ExpectOldFileKept(t);
}
