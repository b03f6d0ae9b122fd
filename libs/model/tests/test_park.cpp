// A parked structure document: kept as compressed text while unused, brought back element
// for element the same on the first use of the document or of any node's element.

#include "ModelTest.h"

#include "base/NodeXML.h"
#include "model/DisplayGroups.h"
#include "model/ParkText.h"
#include "model/Users.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace TAVRCloud;
using modeltest::Attr;
using modeltest::ReadFixture;
using modeltest::Serialise;
using modeltest::TestCloud;

namespace {

// Every node that can be bound, with the path of its element in the document ("-" none).
std::vector<std::pair<CNodeB*, std::string>> Bindings(CCloudB& cloud)
{
    // Paths are recorded instead of element pointers, because a document that was parked is parsed
    // into new elements at other addresses. The nodes themselves stay, so their pointers can be
    // compared. Asking for the elements also wakes a parked document.
    std::vector<std::pair<CNodeB*, std::string>> all;
    cloud.XMLForEach([&](CNodeB& n) {
        std::string path = "-";
        if (xmlNode* e = n.XMLNodeG())
        {
            // xmlGetNodePath returns a string that the caller owns, so it is copied and then given
            // back with xmlFree.
            xmlChar* p = xmlGetNodePath(e);
            path = reinterpret_cast<const char*>(p);
            xmlFree(p);
        }
        all.emplace_back(&n, path);
    });
    return all;
}

// Gives what XMLFile writes to disk, or an empty text if it fails. mkstemp creates the file to get
// a unique name, and the descriptor is closed at once because XMLFile takes a name.
std::string FileText(CNodeB& n)
{
    char name[] = "/tmp/park-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    std::string text;
    if (n.XMLFile(name))
    {
        std::ifstream f(name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        text = ss.str();
    }
    std::remove(name);
    return text;
}

// Walks the model only and asks for no element, so it can be used on a parked document without
// waking it.
CLiftB* FirstLift(TestCloud& cloud)
{
    return cloud.Team(0)->Punct(0)->Street(0)->Home(0)->Lift(0);
}

}  // namespace

// What was there before parking is compared with what is there after waking: the bindings, the
// serialised text, the written file and the text of one lift.
TEST(ModelPark, DocumentComesBackTheSameOnFirstUse)
{
    TestCloud cloud;
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    const std::string text = Serialise(cloud);
    const std::string file = FileText(cloud);
    const std::string liftText = Serialise(*FirstLift(cloud));
    const auto bindings = Bindings(cloud);
    // Keeps the comparison from passing on a nearly empty list if the fixture were to shrink.
    ASSERT_GT(bindings.size(), 20u);

    ASSERT_TRUE(cloud.XMLPark());
    EXPECT_TRUE(cloud.XMLParked());
    EXPECT_GT(cloud.XMLParkedSize(), 0u);
    EXPECT_LT(cloud.XMLParkedSize(), text.size());
    EXPECT_FALSE(cloud.XMLPark()) << "parked already";

    // Asking any node for its element brings the whole document back.
    EXPECT_EQ(Attr(FirstLift(cloud)->FindTabDev()->XMLNodeG(), "IdDB"), "<absent>");
    EXPECT_FALSE(cloud.XMLParked());
    EXPECT_EQ(Bindings(cloud), bindings);
    EXPECT_EQ(Serialise(cloud), text);
    EXPECT_EQ(FileText(cloud), file);
    EXPECT_EQ(Serialise(*FirstLift(cloud)), liftText);

    // And so does asking for the document itself.
    ASSERT_TRUE(cloud.XMLPark());
    EXPECT_NE(cloud.XMLDoc(), nullptr);
    EXPECT_EQ(Bindings(cloud), bindings);
    EXPECT_EQ(FileText(cloud), file);
    // Parking and waking are not events to report, so the log stays empty over both rounds.
    EXPECT_TRUE(cloud.m_Log.empty());
}

// The document is parked again before each kind of change, so update, removal and addition all
// have to start from one that is asleep.
TEST(ModelPark, EditsAfterWakingLandInTheDocumentAndSurviveTheNextPark)
{
    TestCloud cloud;
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    CHomeB* house = cloud.Team(0)->Punct(0)->Street(0)->Home(0);
    ASSERT_EQ(house->m_Child.size(), 2u);

    // An edit: texts that need escaping and a line break, Cyrillic.
    ASSERT_TRUE(cloud.XMLPark());
    CLiftB* a = house->Lift(0);
    // The text mixes quotes, markup characters, a tab, a line break and Cyrillic. A tab or line
    // break written as it is into an attribute would be read back as a blank, so these must go out
    // as character references.
    a->m_Owner = L"ООО \"Лифт\" <&>\tтаб\nстрока";
    a->XMLUpdateG();
    // A removal and an addition.
    ASSERT_TRUE(cloud.XMLPark());
    CLiftB* b = house->Lift(1);
    // The element is removed while b still belongs to the house, because a node reaches a parked
    // document through its root. Only then does b leave the list and get deleted.
    b->XMLRemoveG();
    house->m_Child.Remove(b);
    delete b;
    ASSERT_TRUE(cloud.XMLPark());
    auto* c = house->CreateLift();
    c->m_Name = L"C";
    c->m_IdDB = 420;
    // The new lift joins its house before XMLAddG, so it has a place in the tree when its element
    // is created.
    house->m_Child.push_back(c);
    c->XMLAddG();
    EXPECT_EQ(Attr(c->XMLNodeG(), "Name"), "C");

    const std::string edited = Serialise(cloud);
    const auto bindings = Bindings(cloud);
    ASSERT_TRUE(cloud.XMLPark());
    EXPECT_EQ(Serialise(cloud), edited);
    EXPECT_EQ(Bindings(cloud), bindings);
    EXPECT_EQ(Attr(a->XMLNodeG(), "Owner"), "ООО \"Лифт\" <&>\tтаб\nстрока");
    EXPECT_EQ(edited.find("Name=\"B\""), std::string::npos);

    // Loaded again, the text gives the same model values.
    TestCloud again;
    // The check goes through a second model loaded from the text, which shows that the values
    // survive and not just the bytes.
    again.XMLLoadStr(edited.c_str());
    CHomeB* h2 = again.Team(0)->Punct(0)->Street(0)->Home(0);
    ASSERT_EQ(h2->m_Child.size(), 2u);
    EXPECT_EQ(h2->Lift(0)->m_Owner, a->m_Owner);
    EXPECT_EQ(h2->Lift(1)->m_Name, L"C");
}

TEST(ModelPark, DocumentThatWouldNotReadBackTheSameStaysLive)
{
    struct Case
    {
        const char* what;
        // Spoils the loaded document in one way. The second argument is a separate fragment, for
        // the case that needs an element from another document.
        std::function<void(TestCloud&, modeltest::Fragment&)> spoil;
    };
    const Case cases[] = {
        {"a control character XML cannot carry",
         [](TestCloud& c, modeltest::Fragment&) {
             // The property is set directly in the libxml2 tree, past the model. The library
             // writes the character 0x01 out, but its parser then refuses the text.
             xmlSetProp(FirstLift(c)->XMLNodeG(), BAD_CAST "Comment", BAD_CAST "a\x01z");
         }},
        {"a node bound to an element of another document",
         [](TestCloud& c, modeltest::Fragment& other) { FirstLift(c)->EditTabOut().XMLBind(other.Root()); }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        TestCloud cloud;
        cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
        modeltest::Fragment other("<TabOut/>");
        k.spoil(cloud, other);
        // Taken after the spoiling, because a refused park must leave the document just as it was
        // at that moment, damage included.
        const std::string text = Serialise(cloud);
        const auto bindings = Bindings(cloud);
        EXPECT_FALSE(cloud.XMLPark());
        EXPECT_FALSE(cloud.XMLParked());
        EXPECT_EQ(Serialise(cloud), text);
        EXPECT_EQ(Bindings(cloud), bindings);
        // The fragment is declared after the cloud and so destroyed before it. The table is
        // unbound here so that it doesn't keep an element that is already freed.
        FirstLift(cloud)->EditTabOut().XMLBind(nullptr);
    }
}

TEST(ModelPark, ReleasingOrReloadingAParkedDocumentLeavesNothingToWake)
{
    TestCloud cloud;
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    ASSERT_TRUE(cloud.XMLPark());
    // Releasing while parked drops the stored text as well. XMLDoc then gives null instead of
    // waking something, and every node is without an element.
    cloud.XMLRelease();
    EXPECT_FALSE(cloud.XMLParked());
    EXPECT_EQ(cloud.XMLDoc(), nullptr);
    for (const auto& [node, path] : Bindings(cloud))
        EXPECT_EQ(path, "-");
    EXPECT_FALSE(cloud.XMLParked());

    // A node cut off from its root while parked has no element to come back to.
    cloud.Clear();
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    ASSERT_TRUE(cloud.XMLPark());
    CLiftB* lift = FirstLift(cloud);
    CHomeB* house = lift->Home();
    house->m_Child.Remove(lift);
    // With no parent the lift can't reach the cloud, so its request finds nothing and the document
    // stays parked.
    lift->m_Parent = nullptr;  // as a lift the console holds apart from the structure
    EXPECT_EQ(lift->XMLNodeG(), nullptr);
    EXPECT_TRUE(cloud.XMLParked());
    delete lift;
    // The house is still in the tree, so its request does wake the document. The lift taken out is
    // not put back into the model: one of the two children remains.
    EXPECT_NE(house->XMLNodeG(), nullptr);
    EXPECT_EQ(house->m_Child.size(), 1u);
}

namespace {

// Takes park steps until one is not "working" (the check runs on a thread of its own).
CCloudB::ParkStep Settle(CCloudB& cloud)
{
    // The deadline makes a check that doesn't finish fail the comparison in the caller instead of
    // hanging the run; "working" is then returned.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    CCloudB::ParkStep step = cloud.XMLParkStep();
    while (step == CCloudB::ParkStep::working && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step = cloud.XMLParkStep();
    }
    return step;
}

}  // namespace

TEST(ModelPark, StepsParkOnlyTheTextThatWasCheckedAndAnEditBetweenThemIsKept)
{
    TestCloud cloud;
    // With no document loaded there is nothing to park, and the step says so.
    EXPECT_EQ(cloud.XMLParkStep(), CCloudB::ParkStep::none);
    cloud.XMLLoadStr(ReadFixture("full_structure.xml").c_str());
    const std::string text = Serialise(cloud);
    ASSERT_EQ(cloud.XMLParkStep(), CCloudB::ParkStep::working);
    EXPECT_FALSE(cloud.XMLParked()) << "the first step only starts the check";
    ASSERT_EQ(Settle(cloud), CCloudB::ParkStep::parked);
    EXPECT_EQ(Serialise(cloud), text);

    // Woken by the serialisation above; an edit after the first step of the next park.
    ASSERT_EQ(cloud.XMLParkStep(), CCloudB::ParkStep::working);
    // This edit falls between the start of the check and its end, so the text being checked is out
    // of date. Parking it would lose the new owner; the steps must end up parking the edited text.
    CLiftB* a = FirstLift(cloud);
    a->m_Owner = L"edited while the text was checked";
    a->XMLUpdateG();
    const std::string edited = Serialise(cloud);
    ASSERT_NE(edited, text);
    ASSERT_EQ(Settle(cloud), CCloudB::ParkStep::parked);
    EXPECT_EQ(Serialise(cloud), edited);
    EXPECT_EQ(Attr(a->XMLNodeG(), "Owner"), "edited while the text was checked");

    // A document that cannot be parked is refused, and stays as it is.
    xmlSetProp(a->XMLNodeG(), BAD_CAST "Comment", BAD_CAST "a\x01z");
    const std::string spoiled = Serialise(cloud);
    EXPECT_EQ(Settle(cloud), CCloudB::ParkStep::refused);
    EXPECT_FALSE(cloud.XMLParked());
    EXPECT_EQ(Serialise(cloud), spoiled);

    // A document released while its check runs is not parked.
    xmlUnsetProp(a->XMLNodeG(), BAD_CAST "Comment");
    ASSERT_EQ(cloud.XMLParkStep(), CCloudB::ParkStep::working);
    cloud.XMLRelease();
    EXPECT_EQ(Settle(cloud), CCloudB::ParkStep::none);
    EXPECT_FALSE(cloud.XMLParked());
}

// The streaming check that a parked text reads back the same, against the proof it replaces
// (the text read back into a whole second tree: as many elements, written out the same).
namespace {

// The reference for writing: the text exactly as xmlDocDumpMemory gives it, or an empty one if the
// library returns no buffer.
std::string OldDump(xmlDoc* doc)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    std::string text(mem ? reinterpret_cast<const char*>(mem) : "", mem && size > 0 ? static_cast<size_t>(size) : 0);
    xmlFree(mem);
    return text;
}

// Counts elements over siblings and children and skips texts, comments and instructions:
// <A>x<B/><C/></A> gives 3.
size_t CountAll(xmlNode* first)
{
    size_t n = 0;
    for (xmlNode* e = first; e != nullptr; e = e->next)
        if (e->type == XML_ELEMENT_NODE)
            n += 1 + CountAll(e->children);
    return n;
}

// Reads without network access, without the parser's built-in size limits and without printing
// errors, since several cases are meant to fail.
constexpr int s_Parse = XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Both the count and the text are needed. An element named "B/><C" under A is written as
// <A><B/><C/></A>, which reads back and is written the same, but has 3 elements where the tree had
// 2.
bool SecondTreeSays(const std::string& text, size_t elements)
{
    xmlDoc* back = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, s_Parse);
    const bool same = back != nullptr && CountAll(back->children) == elements && OldDump(back) == text;
    xmlFreeDoc(back);
    return same;
}

xmlDoc* Parse(const std::string& xml)
{
    return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
}

}  // namespace

TEST(ModelParkText, StreamingCheckAgreesWithReadingBackIntoASecondTree)
{
    struct Case
    {
        const char* what;
        std::function<xmlDoc*()> make;
        bool parks;
    };
    // These two helpers return functions that build the document when its case runs. They keep
    // only the pointer to the text, which is enough because the callers pass string literals.
    auto text = [](const char* xml) { return [xml] { return Parse(xml); }; };
    auto spoiled = [](const char* xml, std::function<void(xmlDoc*)> spoil) {
        return [xml, spoil] {
            xmlDoc* d = Parse(xml);
            spoil(d);
            return d;
        };
    };
    const Case cases[] = {
        {"the structure fixture: a comment before the root, blanks between elements",
         [] { return Parse(ReadFixture("full_structure.xml")); }, true},
        {"no encoding declared: Cyrillic goes as character references",
         text("<?xml version=\"1.0\"?><A Owner=\"ООО &quot;Лифт&quot; &lt;&amp;&gt;&#9;таб&#10;&#13;\">текст<B/>&amp;</A>"),
         true},
        {"windows-1251: Cyrillic written in it",
         text("<?xml version=\"1.0\" encoding=\"windows-1251\"?><A Name=\"\xcb\xe8\xf4\xf2\">\xf2\xe5\xea\xf1\xf2</A>"),
         true},
        {"standalone, a processing instruction and a comment after the root",
         text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><A/><?pi data?><!--end-->"), true},
        {"CDATA, comments and instructions inside",
         text("<A><![CDATA[<raw> & ]]><!-- c --><?pi x?>t<B>u</B><C></C></A>"), true},
        {"namespaces declared on an ancestor",
         text("<p:A xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:B p:x=\"1\"><C y=\"2\"/></p:B></p:A>"), true},
        {"a control character XML cannot carry",
         spoiled("<A><B/></A>",
                 [](xmlDoc* d) { xmlSetProp(xmlDocGetRootElement(d)->children, BAD_CAST "C", BAD_CAST "a\x01z"); }),
         false},
        {"an element whose only child writes nothing comes back without children",
         spoiled("<A><B/></A>",
                 [](xmlDoc* d) { xmlAddChild(xmlDocGetRootElement(d)->children, xmlNewDocText(d, BAD_CAST "")); }),
         false},
        {"a name that writes as two elements",
         spoiled("<A><B/></A>", [](xmlDoc* d) { xmlNodeSetName(xmlDocGetRootElement(d)->children, BAD_CAST "B/><C"); }),
         false},
        {"a text written unescaped that reads back as an element",
         spoiled("<A>x</A>",
                 [](xmlDoc* d) {
                     // The node name xmlStringTextNoenc tells the writer not to escape the
                     // content. The tree has one element, but its text <A><B/></A> reads back as
                     // two.
                     xmlNode* t = xmlDocGetRootElement(d)->children;
                     xmlNodeSetContent(t, BAD_CAST "<B/>");
                     t->name = xmlStringTextNoenc;
                 }),
         false},
        {"a name that does not read back", spoiled("<A><B/></A>", [](xmlDoc* d) {
             // This name is written as <B C/>, which the parser takes for an attribute without a
             // value and refuses.
             xmlNodeSetName(xmlDocGetRootElement(d)->children, BAD_CAST "B C");
         }),
         false},
        {"an encoding libxml2 does not know",
         spoiled("<A/>", [](xmlDoc* d) { d->encoding = xmlStrdup(BAD_CAST "x-no-such-encoding"); }), false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        xmlDoc* doc = k.make();
        ASSERT_NE(doc, nullptr);
        // One document goes through all the functions: the text must equal the library's own,
        // writing must match it again, and the old and the new check must both give the expected
        // answer.
        const std::string written = park::DumpText(doc);
        EXPECT_EQ(written, OldDump(doc)) << "written as xmlDocDumpMemory writes it";
        // An encoding the library doesn't know gives an empty text. WritesAs must be false then,
        // although nothing written would equal nothing expected.
        EXPECT_EQ(park::WritesAs(doc, written), !written.empty());
        const park::CTextShape shape = park::CTextShape::Of(doc);
        EXPECT_EQ(SecondTreeSays(written, shape.elements), k.parks) << written;
        EXPECT_EQ(park::ReadsBack(written, nullptr, shape, s_Parse), k.parks) << written;
        xmlFreeDoc(doc);
    }
}

TEST(ModelParkText, RefusesTextsThatDoNotMatchTheirShapeOrAreCut)
{
    xmlDoc* doc = Parse(ReadFixture("full_structure.xml"));
    ASSERT_NE(doc, nullptr);
    const std::string written = park::DumpText(doc);
    const park::CTextShape shape = park::CTextShape::Of(doc);
    // The unchanged text has to pass first, as otherwise the refusals below would prove nothing.
    ASSERT_TRUE(park::ReadsBack(written, "structure.xml", shape, s_Parse));

    park::CTextShape more = shape;
    // The text itself is intact here; only the count it is held against is one too high.
    ++more.elements;
    EXPECT_FALSE(park::ReadsBack(written, nullptr, more, s_Parse)) << "an element more than the text has";
    park::CTextShape latin = shape;
    latin.encoding = "ISO-8859-1";
    EXPECT_FALSE(park::ReadsBack(written, nullptr, latin, s_Parse)) << "another declaration";
    // The text ends with a line break after the closing tag, so cutting two characters also takes
    // the ">" of the root's end tag.
    EXPECT_FALSE(park::ReadsBack(written.substr(0, written.size() - 2), nullptr, shape, s_Parse)) << "cut short";
    EXPECT_FALSE(park::ReadsBack(written + "<!--more-->", nullptr, shape, s_Parse)) << "no line break after it";
    std::string blank = written;
    // The 5 is the length of "<PULT", so a second blank lands before the first attribute. It is
    // still valid XML with the same elements and values, which shows that the comparison goes byte
    // by byte.
    blank.insert(blank.find("<PULT") + 5, " ");
    EXPECT_FALSE(park::ReadsBack(blank, nullptr, shape, s_Parse)) << "a byte the document would not write";
    EXPECT_FALSE(park::ReadsBack("", nullptr, shape, s_Parse));

    // A document type: the old proof let it through, this one does not check it.
    xmlDoc* typed = Parse("<!DOCTYPE A [<!ELEMENT A EMPTY>]><A/>");
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(park::ReadsBack(park::DumpText(typed), nullptr, park::CTextShape::Of(typed), s_Parse));
    xmlFreeDoc(typed);

    // Writing compared as it goes: an edit, a shorter or a longer text differ.
    EXPECT_FALSE(park::WritesAs(doc, written.substr(0, written.size() - 1)));
    // The longer text matches up to the document's end, so reaching that end is not enough: the
    // whole expected text must have been used up.
    EXPECT_FALSE(park::WritesAs(doc, written + " "));
    xmlSetProp(xmlDocGetRootElement(doc), BAD_CAST "IdDB", BAD_CAST "2");
    EXPECT_FALSE(park::WritesAs(doc, written));
    xmlFreeDoc(doc);
}
