// The three-way merge of a document sent whole: what the configurator read, what it holds now
// and what the server holds now. Whatever only the other writer changed stays, whatever only
// the configurator changed goes, and where both changed the same thing the clash is told and
// resolved by the side chosen.
#include "DocMerge.h"
#include "support/XmlPath.h"

#include "base/ErrorXML.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Joins the attributes in document order, so an expected string pins their order as well as their
// values: <Key Hash="AA" Note="main"/> gives "Hash=AA Note=main".
std::string AttrsOf(xmlNode* n)
{
    std::string out;
    for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
    {
        // xmlGetProp returns an allocated copy with entities already resolved; it is freed below
        // once its text has been appended.
        xmlChar* v = xmlGetProp(n, a->name);
        out += (out.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(a->name)) + "=" +
               reinterpret_cast<const char*>(v);
        xmlFree(v);
    }
    return out;
}

// The attributes of the element at `path`, or of each of its children joined by ";"; or
// "gone".
std::string At(const std::string& doc, const std::vector<std::string>& path, bool children = false)
{
    // Blank nodes are dropped at parsing, and libxml2 takes the length as an int, hence the cast.
    // No encoding is passed, so the document's own declaration or UTF-8 holds.
    xmlDoc* d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    if (d == nullptr)
        return "unparsed";
    // An empty path gives the root. A step such as "PULT#1" is the second PULT, counted from zero:
    // the team that follows Team A in the cases below.
    xmlNode* n = merovaxtest::XmlAt(xmlDocGetRootElement(d), path);
    // A missing element reads "gone" while one that is there without attributes, or without
    // children in the other mode, reads as an empty string, so the two cannot be confused.
    std::string out = n == nullptr ? "gone" : "";
    if (n != nullptr && !children)
        out = AttrsOf(n);
    else if (n != nullptr)
        for (xmlNode* c = n->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                out += (out.empty() ? "" : ";") + AttrsOf(c);
    // The string holds its own copy of everything read, so the tree can go before the return.
    xmlFreeDoc(d);
    return out;
}

// The base for the cases on attributes. Each writer's document is this text with a few values
// changed, and a value counts as changed only when it differs from the one here.
const std::string kBase = "<TAVRDOMAIN SrvState=\"0\" UDPLU=\"48000\" UDPVoice=\"48001\" PassWD=\"old\">"
                          "<Key Hash=\"AA\" Note=\"main\" Weight=\"3\"/></TAVRDOMAIN>";

// The base for the cases on teams. The team and its room carry server numbers, so a case can
// change a name and still mean the same element.
const std::string kTeams = "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/>"
                           "</PULT></TAVRCLOUD>";

// One scenario, merged twice, once for each side. Where no clash is expected, theirsSide and
// mineSide hold the same text, because the side chosen decides clashes only.
struct Case
{
    // Shown by SCOPED_TRACE when a check fails; it has no part in the merge.
    const char* name;
    std::string base, mine, theirs;
    std::vector<std::string> path;  // where to look in the result
    std::string theirsSide;         // the element there when a clash keeps the server's
    std::string mineSide;           // when it takes the configurator's
    // Compared whole and in order with the `where` of each clash. An empty list demands that
    // nothing is asked.
    std::vector<std::string> clashes;  // the places told
};

// Covers attributes, whole elements, removals and renames, looking at one place of the result for
// each case.
TEST(DocMerge, EachWriterKeepsWhatOnlyItChanged)
{
    // The other writer's version in the first three cases: UDPVoice goes from 48001 to 48777 and
    // SrvState from 0 to 2. The second change must arrive on either side without a question, being
    // the server's own.
    const std::string other =
        "<TAVRDOMAIN SrvState=\"2\" UDPLU=\"48000\" UDPVoice=\"48777\" PassWD=\"old\">"
        "<Key Hash=\"AA\" Note=\"main\" Weight=\"3\"/></TAVRDOMAIN>";
    // In the first case UDPLU 48002 comes from mine and UDPVoice 48777 from theirs, and UpdLog,
    // new in mine, lands last. In the second, 48002 and 48777 both differ from the base 48001, so
    // UDPVoice is the one clash. A change deep inside counts for the whole element: a room
    // replaced in Team A there, against Team A removed here, is told once, at the team. Where
    // numbers 10 and 12 share a name, 10 is removed by theirs and 12 is new, so only 12 remains.
    const Case cases[] = {
        {"another field: theirs stays, mine goes, the server's state is the server's", kBase,
         "<TAVRDOMAIN SrvState=\"0\" UDPLU=\"48002\" UDPVoice=\"48001\" PassWD=\"old\" UpdLog=\"1\">"
         "<Key Hash=\"AA\" Note=\"main\" Weight=\"3\"/></TAVRDOMAIN>",
         other, {}, "SrvState=2 UDPLU=48002 UDPVoice=48777 PassWD=old UpdLog=1",
         "SrvState=2 UDPLU=48002 UDPVoice=48777 PassWD=old UpdLog=1", {}},
        {"the same field, each to its own value", kBase,
         "<TAVRDOMAIN SrvState=\"0\" UDPLU=\"48000\" UDPVoice=\"48002\" PassWD=\"old\">"
         "<Key Hash=\"AA\" Note=\"main\" Weight=\"3\"/></TAVRDOMAIN>",
         other, {}, "SrvState=2 UDPLU=48000 UDPVoice=48777 PassWD=old",
         "SrvState=2 UDPLU=48000 UDPVoice=48002 PassWD=old", {"UDPVoice"}},
        {"the same field, the same value: no clash", kBase,
         "<TAVRDOMAIN SrvState=\"0\" UDPLU=\"48000\" UDPVoice=\"48777\" PassWD=\"old\"/>",
         other, {"Key"}, "gone", "gone", {}},
        {"an attribute of a child both changed", kBase,
         "<TAVRDOMAIN UDPLU=\"48000\" UDPVoice=\"48001\" PassWD=\"old\"><Key Hash=\"AA\" Note=\"mine\" Weight=\"3\"/>"
         "</TAVRDOMAIN>",
         "<TAVRDOMAIN UDPLU=\"48000\" UDPVoice=\"48001\" PassWD=\"old\"><Key Hash=\"AA\" Note=\"theirs\" Weight=\"4\"/>"
         "</TAVRDOMAIN>",
         {"Key"}, "Hash=AA Note=theirs Weight=4", "Hash=AA Note=mine Weight=4", {"Key \"main\" / Note"}},
        {"a team of a new name on each side: both stay, mine after the one it follows", kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "<PULT Name=\"Team B\"/></TAVRCLOUD>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "<PULT Name=\"Team C\" IdDB=\"11\"/></TAVRCLOUD>",
         {"PULT#1"}, "Name=Team B", "Name=Team B", {}},
        {"a team of the same name made on both sides", kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "<PULT Name=\"Team B\" Language=\"20\"/></TAVRCLOUD>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "<PULT Name=\"Team B\" Language=\"10\" IdDB=\"11\"/></TAVRCLOUD>",
         {"PULT#1"}, "Name=Team B Language=10 IdDB=11", "Name=Team B Language=20", {"PULT \"Team B\""}},
        {"removed here, untouched there: gone", kTeams, "<TAVRCLOUD IdDB=\"1\"/>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "<PULT Name=\"Team C\" IdDB=\"11\"/></TAVRCLOUD>",
         {"PULT"}, "Name=Team C IdDB=11", "Name=Team C IdDB=11", {}},
        {"removed here, changed there", kTeams, "<TAVRCLOUD IdDB=\"1\"/>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Hall\" IdDB=\"101\"/></PULT>"
         "</TAVRCLOUD>",
         {"PULT"}, "Name=Team A IdDB=10", "gone", {"PULT \"Team A\""}},
        {"changed here, removed there", kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/>"
         "<DISP Name=\"Hall\"/></PULT></TAVRCLOUD>",
         "<TAVRCLOUD IdDB=\"1\"/>", {"PULT"}, "gone", "Name=Team A IdDB=10", {"PULT \"Team A\""}},
        {"renamed here, a room added there: the same team by its number", kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team R\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "</TAVRCLOUD>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/>"
         "<DISP Name=\"Hall\" IdDB=\"101\"/></PULT></TAVRCLOUD>",
         {"PULT", "DISP#1"}, "Name=Hall IdDB=101", "Name=Hall IdDB=101", {}},
        {"renamed on both sides", kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team R\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "</TAVRCLOUD>",
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team S\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/></PULT>"
         "</TAVRCLOUD>",
         {"PULT"}, "Name=Team S IdDB=10", "Name=Team R IdDB=10", {"PULT \"Team A\" / Name"}},
        {"two teams that share a name but not their numbers are two", kTeams, kTeams,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team A\" IdDB=\"12\"/></TAVRCLOUD>", {"PULT"}, "Name=Team A IdDB=12",
         "Name=Team A IdDB=12", {}},
        {"untouched here, removed there: stays removed", kTeams, kTeams, "<TAVRCLOUD IdDB=\"2\"/>", {"PULT"}, "gone",
         "gone", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CMergeClash> clashes;
        // The clashes are gathered on this run; the list says what was asked, whichever side then
        // answers.
        const std::string kept = CDocMerge::Merge(c.base, c.mine, c.theirs, CDocMerge::Side::Theirs, &clashes);
        EXPECT_EQ(At(kept, c.path), c.theirsSide);
        // Only the places are compared here; the values shown to the user have a test of their own
        // further down.
        std::vector<std::string> where;
        for (const CMergeClash& k : clashes)
            where.push_back(k.where);
        EXPECT_EQ(where, c.clashes);
        // Passing null for the clashes is allowed, and the merge must resolve them all the same.
        const std::string taken = CDocMerge::Merge(c.base, c.mine, c.theirs, CDocMerge::Side::Mine, nullptr);
        EXPECT_EQ(At(taken, c.path), c.mineSide);
    }
}

// The elements below the root as names, each with its note in brackets and its children in
// braces: "Team A{Room(x)},Team C".
std::string Tree(const xmlNode* n)
{
    // Works depth first: an element's own name and note are written before its children, and
    // siblings stay in document order, so a changed order fails a comparison too.
    std::string out;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
    {
        // Text and comment nodes have no name to show, and must not add a stray comma.
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // xmlGetProp gives null for an attribute that is not there. A missing name is printed as
        // "?", as for bus nodes known by number, and a missing note leaves out the brackets.
        xmlChar* name = xmlGetProp(c, BAD_CAST "Name");
        xmlChar* note = xmlGetProp(c, BAD_CAST "Note");
        out += (out.empty() ? "" : ",") + std::string(name ? reinterpret_cast<const char*>(name) : "?");
        if (note != nullptr)
            out += "(" + std::string(reinterpret_cast<const char*>(note)) + ")";
        xmlFree(name);
        xmlFree(note);
        // Braces appear only around something, so a team without rooms reads "Team C" and not
        // "Team C{}".
        if (const std::string below = Tree(c); !below.empty())
            out += "{" + below + "}";
    }
    return out;
}

// Parses the document and hands its root to the overload above. The root itself is not printed, so
// a root without elements gives an empty string, distinct from "unparsed".
std::string Tree(const std::string& doc)
{
    xmlDoc* d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    if (d == nullptr)
        return "unparsed";
    const std::string out = Tree(xmlDocGetRootElement(d));
    xmlFreeDoc(d);
    return out;
}

// The root number is 1 in each document built here. The case where the root is numbered otherwise
// writes its root by hand.
std::string Cloud(const std::string& teams)
{
    return "<TAVRCLOUD IdDB=\"1\">" + teams + "</TAVRCLOUD>";
}

// Two teams of one name are one team to the server, and an element is in one place only:
// a rename meeting an addition, and a move or a removal meeting a change, end with each
// element once, asked where the writers met.
TEST(DocMerge, NoNameTwiceAndNoElementInTwoPlaces)
{
    // The room that the move cases carry from team to team. It keeps number 100 wherever it
    // stands, which is what makes it the same room under another parent.
    const std::string room = "<DISP Name=\"Room\" IdDB=\"100\"/>";
    const std::string a = "<PULT Name=\"Team A\" IdDB=\"10\">" + room + "</PULT>";
    // Team A after its room has left. Paired with a Team C that holds the room it makes a move;
    // paired with an empty Team C it makes a removal. The merge has to tell these apart by looking
    // for number 100 in the whole document, not just under Team A.
    const std::string aEmpty = "<PULT Name=\"Team A\" IdDB=\"10\"/>";
    const std::string c = "<PULT Name=\"Team C\" IdDB=\"11\"/>";
    const std::string d = "<PULT Name=\"Team D\" IdDB=\"12\"/>";
    // Writes the IdDB attribute even when the id is empty, as the case of a team made by both with
    // other rooms does. A team with no such attribute at all is spelled out by hand.
    auto team = [](const char* name, const char* id, const std::string& kids) {
        return std::string("<PULT Name=\"") + name + "\" IdDB=\"" + id + "\">" + kids + "</PULT>";
    };
    // Here the whole tree is compared rather than one place in it, so an element that is lost,
    // doubled or left behind under its old parent shows up in any case.
    struct Named
    {
        const char* name;
        std::string base, mine, theirs;
        std::string theirsSide, mineSide;  // Tree of the result
        std::vector<std::string> clashes;
    };
    // With number 10 renamed to Team B here and another Team B added there, theirs turns 10 back
    // into Team A, while mine leaves 10 as Team B and keeps the added one as "Team B (2)". When
    // number 11 already took "Team B (2)", the count goes on to "Team B (3)". Two renamed teams
    // need no free name, as each has an old one: 10 returns to Team A or 11 to Team C. A room
    // moved to Team C and to Team D is one clash, told under Team A, where it was read.
    const Named cases[] = {
        // The side not taken goes back to the name it was read with, or, made anew, is kept
        // under a free name: neither writer's team is ever dropped.
        {"renamed here to the name of a team added there", Cloud(a), Cloud(team("Team B", "10", room)),
         Cloud(a + "<PULT Name=\"Team B\"/>"), "Team A{Room},Team B", "Team B{Room},Team B (2)",
         {"PULT \"Team B\""}},
        {"the same with the server's number on the added team", Cloud(a), Cloud(team("Team B", "10", room)),
         Cloud(a + "<PULT Name=\"Team B\" IdDB=\"13\"/>"), "Team A{Room},Team B", "Team B{Room},Team B (2)",
         {"PULT \"Team B\""}},
        {"added here, a team renamed to its name there", Cloud(a), Cloud(a + "<PULT Name=\"Team B\"/>"),
         Cloud(team("Team B", "10", room)), "Team B{Room},Team B (2)", "Team A{Room},Team B", {"PULT \"Team B\""}},
        {"added there under a name taken by a team renamed here, its free name taken too", Cloud(a + c),
         Cloud(team("Team B", "10", room) + "<PULT Name=\"Team B (2)\" IdDB=\"11\"/>"),
         Cloud(a + c + "<PULT Name=\"Team B\" IdDB=\"13\"/>"), "Team A{Room},Team B (2),Team B",
         "Team B{Room},Team B (2),Team B (3)", {"PULT \"Team B\""}},
        {"made by both with other rooms", Cloud(a), Cloud(a + team("Team B", "", room)),
         Cloud(a + "<PULT Name=\"Team B\" IdDB=\"13\"/>"), "Team A{Room},Team B,Team B (2){Room}",
         "Team A{Room},Team B{Room},Team B (2)", {"PULT \"Team B\""}},
        {"two teams renamed to one name", Cloud(a + c), Cloud(team("Team B", "10", room) + c),
         Cloud(a + team("Team B", "11", "")), "Team A{Room},Team B", "Team B{Room},Team C", {"PULT \"Team B\""}},
        {"removed here, the root numbered otherwise there: no move, no question", Cloud(a + c), Cloud(c),
         "<TAVRCLOUD IdDB=\"2\">" + a + c + "</TAVRCLOUD>", "Team C", "Team C", {}},
        {"moved here, untouched there", Cloud(a + c), Cloud(aEmpty + team("Team C", "11", room)), Cloud(a + c),
         "Team A,Team C{Room}", "Team A,Team C{Room}", {}},
        {"moved here, changed there", Cloud(a + c), Cloud(aEmpty + team("Team C", "11", room)),
         Cloud(team("Team A", "10", "<DISP Name=\"Room\" Note=\"x\" IdDB=\"100\"/>") + c), "Team A,Team C{Room(x)}",
         "Team A,Team C{Room(x)}", {}},
        {"changed here, moved there", Cloud(a + c),
         Cloud(team("Team A", "10", "<DISP Name=\"Room\" Note=\"y\" IdDB=\"100\"/>") + c),
         Cloud(aEmpty + team("Team C", "11", room)), "Team A,Team C{Room(y)}", "Team A,Team C{Room(y)}", {}},
        {"moved to two places", Cloud(a + c + d), Cloud(aEmpty + team("Team C", "11", room) + d),
         Cloud(aEmpty + c + team("Team D", "12", room)), "Team A,Team C,Team D{Room}", "Team A,Team C{Room},Team D",
         {"PULT \"Team A\" / DISP \"Room\""}},
        {"moved here, removed there", Cloud(a + c), Cloud(aEmpty + team("Team C", "11", room)), Cloud(aEmpty + c),
         "Team A,Team C", "Team A,Team C{Room}", {"PULT \"Team C\" / DISP \"Room\""}},
        {"moved here to a team removed there", Cloud(a + c), Cloud(aEmpty + team("Team C", "11", room)), Cloud(a),
         "Team A{Room}", "Team A,Team C{Room}", {"PULT \"Team C\""}},
        {"removed here, moved there", Cloud(a + c), Cloud(aEmpty + c), Cloud(aEmpty + team("Team C", "11", room)),
         "Team A,Team C{Room}", "Team A,Team C", {"PULT \"Team C\" / DISP \"Room\""}},
        {"removed and made again there, changed here", Cloud(a),
         Cloud(team("Team A", "10", "<DISP Name=\"Room\" Note=\"y\" IdDB=\"100\"/>")),
         Cloud(team("Team A", "10", "<DISP Name=\"Room\" IdDB=\"105\"/>")), "Team A{Room(y)}",
         "Team A{Room(y)}", {}},
        {"removed and made again here, changed there", Cloud(a), Cloud(team("Team A", "10", "<DISP Name=\"Room\"/>")),
         Cloud(team("Team A", "10", "<DISP Name=\"Room\" Note=\"x\" IdDB=\"100\"/>")), "Team A{Room(x)}",
         "Team A{Room(x)}", {}},
    };
    for (const Named& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<CMergeClash> clashes;
        // Theirs first: the places are checked on this run, in full and in order.
        EXPECT_EQ(Tree(CDocMerge::Merge(k.base, k.mine, k.theirs, CDocMerge::Side::Theirs, &clashes)), k.theirsSide);
        std::vector<std::string> where;
        for (const CMergeClash& x : clashes)
            where.push_back(x.where);
        EXPECT_EQ(where, k.clashes);
        // Emptied so that the count checked last comes from the second run alone.
        clashes.clear();
        EXPECT_EQ(Tree(CDocMerge::Merge(k.base, k.mine, k.theirs, CDocMerge::Side::Mine, &clashes)), k.mineSide);
        // The user is asked once and the answer is then applied, so the number of clashes must not
        // depend on the side passed in.
        EXPECT_EQ(clashes.size(), k.clashes.size()) << "the same question on either side";
    }
}

// Whatever the kind of element, a clash of names drops nobody's element: the side not taken
// is kept under a free name where its name is a name, and only where the name says what the
// element is (a bus node's number, a key's hash) is one of the two, being one thing, left.
TEST(DocMerge, AClashOfNamesKeepsEachWritersElementOfEveryKind)
{
    // Each writer adds an element of one name with its own note, "m" for mine and "t" for theirs.
    // The note tells in the printed tree whose element holds the plain name and whose was renamed.
    struct Kind
    {
        const char* name;
        std::string base, mine, theirs;  // `mine` and `theirs` each add one of the same name
        std::string theirsSide, mineSide;
    };
    // Puts the lifts five levels below the root, under parents numbered alike in all three
    // documents, to show that a clash of names is settled just as well deep in the tree.
    auto cloud = [](const std::string& lifts) {
        return Cloud("<PULT Name=\"T\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"><STREET Name=\"Main\" "
                     "IdDB=\"200\"><HOME Name=\"5\" IdDB=\"300\">" +
                     lifts + "</HOME></STREET></DISP></PULT>");
    };
    // The same idea one level below the team, beside a room that nobody touches.
    auto rooms = [](const std::string& more) {
        return Cloud("<PULT Name=\"T\" IdDB=\"10\"><DISP Name=\"Room\" IdDB=\"100\"/>" + more + "</PULT>");
    };
    // With theirs chosen the result has Hall(t) and "Hall (2)(m)"; with mine, Hall(m) and "Hall
    // (2)(t)". The side chosen decides who keeps the name, not who survives.
    const Kind kinds[] = {
        {"a room", rooms(""), rooms("<DISP Name=\"Hall\" Note=\"m\"/>"),
         rooms("<DISP Name=\"Hall\" Note=\"t\" IdDB=\"101\"/>"), "T{Room,Hall(t),Hall (2)(m)}",
         "T{Room,Hall(m),Hall (2)(t)}"},
        {"a lift", cloud(""), cloud("<LIFT Name=\"L\" Note=\"m\"/>"), cloud("<LIFT Name=\"L\" Note=\"t\" IdDB=\"400\"/>"),
         "T{Room{Main{5{L(t),L (2)(m)}}}}", "T{Room{Main{5{L(m),L (2)(t)}}}}"},
    };
    for (const Kind& k : kinds)
    {
        SCOPED_TRACE(k.name);
        std::vector<CMergeClash> clashes;
        EXPECT_EQ(Tree(CDocMerge::Merge(k.base, k.mine, k.theirs, CDocMerge::Side::Theirs, &clashes)), k.theirsSide);
        // Stops the test here on any other count, because the next line reads the first clash.
        ASSERT_EQ(clashes.size(), 1u);
        // The user has to be told the name under which the other element is kept.
        EXPECT_FALSE(clashes[0].keptAs.empty());
        clashes.clear();
        const std::string mine = CDocMerge::Merge(k.base, k.mine, k.theirs, CDocMerge::Side::Mine, &clashes);
        EXPECT_EQ(Tree(mine), k.mineSide);
        // The server's numbered element is kept, renamed, not dropped.
        EXPECT_NE(mine.find("IdDB=\"10"), std::string::npos);
    }
    // Two bus nodes of one number are one node: the side chosen decides, as before.
    const std::string node = "<Disp Number=\"1\"><Pult Number=\"1\"/></Disp>";
    // Both writers add a node of number 2. Its Name is not what identifies it here; it only shows
    // in the result whose node was taken.
    const std::string mineNode = "<Disp Number=\"1\"><Pult Number=\"1\"/><Pult Number=\"2\" Name=\"m\"/></Disp>";
    const std::string theirsNode = "<Disp Number=\"1\"><Pult Number=\"1\"/><Pult Number=\"2\" Name=\"t\"/></Disp>";
    std::vector<CMergeClash> clashes;
    // The first node has no Name and prints as "?". One node of number 2 follows it, not two.
    EXPECT_EQ(Tree(CDocMerge::Merge(node, mineNode, theirsNode, CDocMerge::Side::Theirs, &clashes)), "?,t");
    ASSERT_EQ(clashes.size(), 1u);
    // Empty, as no second node is kept: a free number would make it a different node.
    EXPECT_TRUE(clashes[0].keptAs.empty());
    // Mine replaces theirs in the same place, and again there is a single node of number 2.
    EXPECT_EQ(Tree(CDocMerge::Merge(node, mineNode, theirsNode, CDocMerge::Side::Mine, nullptr)), "?,m");
}

// Checks what the user would read in the question: values are shown, passwords and hashes are
// masked, and a removal is flagged rather than shown as an empty value.
TEST(DocMerge, AClashShowsBothValuesButNeverASecret)
{
    // The password both changed; a key both made with other notes; a key removed here that
    // the other writer changed.
    const std::string mine = "<TAVRDOMAIN UDPLU=\"48000\" UDPVoice=\"48001\" PassWD=\"mine-secret\">"
                             "<Key Hash=\"BB\" Note=\"new\"/></TAVRDOMAIN>";
    // Against the base, PassWD differs from "old" in both documents. Key AA has its Weight changed
    // from 3 to 4 here and is missing from mine. Key BB is new in both with different notes. That
    // makes three clashes, expected in the order root attribute, AA, BB.
    const std::string theirs = "<TAVRDOMAIN UDPLU=\"48000\" UDPVoice=\"48001\" PassWD=\"their-secret\">"
                               "<Key Hash=\"AA\" Note=\"main\" Weight=\"4\"/><Key Hash=\"BB\" Note=\"other\"/>"
                               "</TAVRDOMAIN>";
    std::vector<CMergeClash> clashes;
    CDocMerge::Merge(kBase, mine, theirs, CDocMerge::Side::Theirs, &clashes);
    // The checks below index all three entries, so a shorter list must end the test at once.
    ASSERT_EQ(clashes.size(), 3u);
    EXPECT_EQ(clashes[0].where, "PassWD");
    EXPECT_EQ(clashes[0].mine, "***");
    EXPECT_EQ(clashes[0].theirs, "***");
    // A key is named by its note, its value masked; of two made alike, what differs is shown.
    EXPECT_EQ(clashes[1].where, "Key \"main\"");
    // Mine removed the key, so there is no value of its own to show; theirs is shown with all its
    // attributes.
    EXPECT_TRUE(clashes[1].mineGone);
    EXPECT_EQ(clashes[1].theirs, "Hash=\"***\" Note=\"main\" Weight=\"4\"");
    EXPECT_EQ(clashes[2].where, "Key \"new\"");
    // The hashes are equal, so the text leaves them out and gives only the note, the one attribute
    // that differs. The place above uses my note, "new", though theirs is "other".
    EXPECT_EQ(clashes[2].mine, "Note=\"new\"");
    EXPECT_EQ(clashes[2].theirs, "Note=\"other\"");

    // A user of one name made by both, each with a password holding a quote: no part of
    // either password is shown.
    const std::string users = "<TAVRDOMAIN/>";
    clashes.clear();
    // &quot; is parsed into a quote inside the value. Masking that took that quote for the end of
    // the value would leave SECRETTAIL or OTHERSECRET in the text.
    CDocMerge::Merge(users, "<TAVRDOMAIN><User Name=\"eve\" PassWd=\"mine&quot;SECRETTAIL\"/></TAVRDOMAIN>",
                     "<TAVRDOMAIN><User Name=\"eve\" PassWd=\"theirs&quot;OTHERSECRET\"/></TAVRDOMAIN>",
                     CDocMerge::Side::Theirs, &clashes);
    // Without a clash the loop below would check nothing and still pass.
    ASSERT_FALSE(clashes.empty());
    for (const CMergeClash& c : clashes) {
        // The three texts are joined so that one search covers the place and both values.
        EXPECT_EQ((c.where + c.mine + c.theirs).find("SECRET"), std::string::npos) << c.mine << " / " << c.theirs;
        // The mask has to be there as well, so dropping the attribute from the text would not
        // pass.
        EXPECT_NE(c.mine.find("***"), std::string::npos) << c.mine;
    }
}

// A text cut off in the middle of an attribute and an empty text are both refused with an
// exception, so the caller never gets a partial merge to send. The two calls put the broken text
// in different places, as theirs and as the base.
TEST(DocMerge, ADocumentThatDoesNotParseIsRefused)
{
    EXPECT_THROW(CDocMerge::Merge(kBase, kBase, "<TAVRDOMAIN UDPLU=", CDocMerge::Side::Theirs, nullptr), ErrorXML);
    EXPECT_THROW(CDocMerge::Merge("", kBase, kBase, CDocMerge::Side::Theirs, nullptr), ErrorXML);
}

}  // namespace

namespace {

// Wraps link rows in the chain of nodes that leads to them. Only the rows vary between documents,
// so a difference in the result can come only from how rows are matched.
std::string Links(const std::string& rows)
{
    return "<Disp Number=\"1\"><Pult Number=\"1\"><Um Number=\"0\"><Slot Number=\"5\" TypSlot=\"12\"><TabLinkNet>" +
           rows + "</TabLinkNet><TabLinkVUV/></Slot></Um></Pult></Disp>";
}

// UM and Slot are all that a row holds. There is no name and no server number to match it by.
std::string Link(int um, int slot)
{
    return "<LinkNet UM=\"" + std::to_string(um) + "\" Slot=\"" + std::to_string(slot) + "\"/>";
}

}  // namespace

// Link rows carry no name: a row is known by what it holds, never by its place among the
// rows, so a row one writer removed is not taken for the one the other changed.
TEST(DocMerge, RowsWithoutANameAreKnownByWhatTheyHold)
{
    // One result serves both sides while nothing clashes. In the last case the sides differ, so
    // its result is left empty and the loop supplies the two texts.
    struct Row
    {
        const char* name;
        std::string base, mine, theirs;
        std::string result;  // on either side
        std::size_t clashes;
    };
    // The rows (2,7) and (3,7), as UM and Slot, are the base of each case.
    const std::string both = Links(Link(2, 7) + Link(3, 7));
    // In the first case mine holds just (3,7). Matched by place, it would pass for (2,7) changed,
    // and the other writer's (3,9) would meet the wrong row. Matched by content, (2,7) is removed
    // and (3,7) becomes (3,9), with nothing to ask. A row added in front, (4,1), stays in front,
    // and (5,5) added by both comes out once. Only (3,7) changed to (3,8) and to (3,9) is a clash.
    const Row rows[] = {
        {"the first removed here, the second changed there", both, Links(Link(3, 7)), Links(Link(2, 7) + Link(3, 9)),
         "UM=3 Slot=9", 0},
        {"the second changed here, the first removed there", both, Links(Link(2, 7) + Link(3, 9)), Links(Link(3, 7)),
         "UM=3 Slot=9", 0},
        {"the first removed on both sides", both, Links(Link(3, 7)), Links(Link(3, 7)), "UM=3 Slot=7", 0},
        {"a row added before the rest here, the last changed there", both,
         Links(Link(4, 1) + Link(2, 7) + Link(3, 7)), Links(Link(2, 7) + Link(3, 9)),
         "UM=4 Slot=1;UM=2 Slot=7;UM=3 Slot=9", 0},
        {"one row added alike by both", both, Links(Link(2, 7) + Link(3, 7) + Link(5, 5)),
         Links(Link(2, 7) + Link(3, 7) + Link(5, 5)), "UM=2 Slot=7;UM=3 Slot=7;UM=5 Slot=5", 0},
        {"the same row changed to two values: asked", both, Links(Link(2, 7) + Link(3, 8)),
         Links(Link(2, 7) + Link(3, 9)), "", 1},
    };
    // The path starts below the root, so Disp is not in it.
    const std::vector<std::string> table = {"Pult", "Um", "Slot", "TabLinkNet"};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Both sides are run even where no clash is expected, to show that the side then changes
        // nothing.
        for (const auto side : {CDocMerge::Side::Theirs, CDocMerge::Side::Mine})
        {
            std::vector<CMergeClash> clashes;
            const std::string out = CDocMerge::Merge(r.base, r.mine, r.theirs, side, &clashes);
            EXPECT_EQ(clashes.size(), r.clashes);
            // The rows are read as the children of the table, joined by ";", so their number and
            // order are checked along with their values.
            if (r.clashes == 0)
                EXPECT_EQ(At(out, table, true), r.result);
            else
                EXPECT_EQ(At(out, table, true), side == CDocMerge::Side::Mine ? "UM=2 Slot=7;UM=3 Slot=8"
                                                                            : "UM=2 Slot=7;UM=3 Slot=9");
        }
    }
}

// A lift moved by one writer into a team that writer alone made is merged where it went:
// what the other changed in it is kept there, and nothing is asked.
TEST(DocMerge, ALiftMovedIntoATeamOnlyOneSideMadeKeepsTheOthersChange)
{
    // Number 410 and Ident 1002 stay the same whatever the name, so "Lift 2b" is still Lift 2
    // renamed. A null note leaves the attribute out, which differs from an empty note.
    auto lift = [](const char* name, const char* note) {
        return std::string("<LIFT Name=\"") + name + "\" Ident=\"1002\"" +
               (note != nullptr ? std::string(" Note=\"") + note + "\"" : std::string()) + " IdDB=\"410\"/>";
    };
    // A lift that stays where it is, so that its home is not left empty by the move.
    const std::string one = "<LIFT Name=\"Lift 1\" Ident=\"1001\" IdDB=\"400\"/>";
    auto demo = [&](const std::string& lifts) {
        return "<PULT Name=\"Demo team\" IdDB=\"10\"><HOME Name=\"5\" IdDB=\"300\">" + one + lifts + "</HOME></PULT>";
    };
    // Builds the receiving team, which the base does not have. With "numbered" the team and its
    // home carry numbers 20 and 320, as after the server has stored them; with anything else they
    // carry none.
    auto team = [](const char* name, const char* ids, const std::string& lifts) {
        // Converted to a string first, since == on two character pointers would compare addresses
        // and not text.
        const bool numbered = std::string(ids) == "numbered";
        return std::string("<PULT Name=\"") + name + "\"" + (numbered ? " IdDB=\"20\"" : "") + "><HOME Name=\"1\"" +
               (numbered ? " IdDB=\"320\"" : "") + ">" + lifts + "</HOME></PULT>";
    };
    struct Move
    {
        const char* name;
        std::string base, mine, theirs, result;
    };
    // Lift 2 starts in the Demo team's home in each case; only the writer who moves it has the new
    // team.
    const std::string base = Cloud(demo(lift("Lift 2", nullptr)));
    // In the first case theirs moves lift 410 into Team T while mine, which knows no Team T,
    // renames it in its old home. The result has the lift once, under Team T, with the name "Lift
    // 2b". When the mover also adds the note "x", name and note are different attributes, so both
    // arrive: "Lift 2b(x)". The last two cases turn the roles round, with the move made here.
    const Move moves[] = {
        {"moved there into a new team with its numbers, renamed here", base, Cloud(demo(lift("Lift 2b", nullptr))),
         Cloud(demo("") + team("Team T", "numbered", lift("Lift 2", nullptr))), "Demo team{5{Lift 1}},Team T{1{Lift 2b}}"},
        {"moved there into a new team not yet numbered, renamed here", base, Cloud(demo(lift("Lift 2b", nullptr))),
         Cloud(demo("") + team("Team T", "", lift("Lift 2", nullptr))), "Demo team{5{Lift 1}},Team T{1{Lift 2b}}"},
        {"moved and noted there, renamed here", base, Cloud(demo(lift("Lift 2b", nullptr))),
         Cloud(demo("") + team("Team T", "", lift("Lift 2", "x"))), "Demo team{5{Lift 1}},Team T{1{Lift 2b(x)}}"},
        {"moved here into a team made here, untouched there", base,
         Cloud(demo("") + team("Team C", "", lift("Lift 2", nullptr))), base,
         "Demo team{5{Lift 1}},Team C{1{Lift 2}}"},
        {"moved here into a team made here, noted there", base,
         Cloud(demo("") + team("Team C", "", lift("Lift 2", nullptr))), Cloud(demo(lift("Lift 2", "x"))),
         "Demo team{5{Lift 1}},Team C{1{Lift 2(x)}}"},
    };
    for (const Move& k : moves)
    {
        SCOPED_TRACE(k.name);
        for (const auto side : {CDocMerge::Side::Theirs, CDocMerge::Side::Mine})
        {
            std::vector<CMergeClash> clashes;
            // The same tree is demanded on either side, as a move and a change of an attribute do
            // not contradict each other.
            EXPECT_EQ(Tree(CDocMerge::Merge(k.base, k.mine, k.theirs, side, &clashes)), k.result);
            // The message is built only when the check fails, and then the list has a first entry
            // to read.
            EXPECT_TRUE(clashes.empty()) << clashes.front().where;
        }
    }
}
