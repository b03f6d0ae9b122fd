// The bus-structure document: load, write, save forms, fallbacks and duplicate reports.

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "bus/Disp.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "test_busstruct_support.h"
#include "text/StringTable.h"

using namespace busstruct;

namespace {

// Checks the bus structure in both directions: fixtures and literal texts are loaded into a
// CBusLoopDisp tree and read back through its find methods, and trees built in code are written
// out and compared as text. BuildEveryKind makes the same structure as every_kind.xml, so one byte
// comparison covers all its writers. XmlBlocks counts libxml2's live blocks for the memory test,
// and StructWith generates one-slot documents for the range test. A tree needs a loaded document
// before nodes are added to it, and load reports are read from m_Logs.
const std::string DataDir = std::string(TAVR_TEST_DATA) + "/bus/";

std::string Fixture(const char* name)
{
    return tavrtest::ReadFile(DataDir + name);
}

// The fixture's structure, built node by node through the writers.
void BuildEveryKind(CDisp& d)
{
    // Loads an empty root first, so that the tree has a document and a root element before
    // XMLUpdate and the XMLAdd calls write to it.
    d.XMLLoadStr("<Disp/>");
    d.m_Number = 7;
    d.m_Name = DBString("Объект 7");
    d.XMLUpdate();
    CPult* p = AddPult(d, 1);
    p->m_Name = DBString("Диспетчерская");
    p->m_Default = true;
    // Each node is filled in before its XMLAdd, which writes the values held at that moment.
    // Parents are added before their children, because a child's element goes inside its parent's.
    p->XMLAdd();
    CUM* u = p->m_TabUM.FindUMIns(1);
    u->m_Note = DBString("Машинное отделение");
    u->XMLAdd();
    AddSlot(p, 1, 0, CSlot::slotDisp)->XMLAdd();
    CSlot* line = AddSlot(p, 1, 2, CSlot::slotLine);
    line->m_LinkUM = 4;
    line->m_LinkSlot = 3;
    line->XMLAdd();
    CSlot* net = AddSlot(p, 1, 5, CSlot::slotNet5);
    // The volumes belong to the link table but are set before the slot is written; nothing later
    // in this function updates the slot again.
    net->m_TabLinkVUV.m_VolRec = 3;
    net->m_TabLinkVUV.m_VolPlay = 4;
    net->XMLAdd();
    net->m_TabLinkNet.Insert(2, 6, nullptr, nullptr);
    net->m_TabLinkNet.back()->XMLAdd();
    // The result is used without an insert or a null check, so GetItem must hand back a link even
    // for a number the table does not hold yet. The unit number is left at its new-link value of
    // 255.
    CLinkVUV* l = net->m_TabLinkVUV.GetItem(1);
    l->m_IP.SetString("192.168.1.20");
    l->m_IPDop2.SetString("10.0.0.1");
    l->m_Mask.SetString("255.255.255.0");
    l->m_GTW.SetString("192.168.1.1");
    l->m_DataPort = 5000;
    l->m_VoicePort.SetValue(5001);
    l->m_Note = DBString("к ЛБ 2");
    l->XMLAdd();
    CLinkVUV* zero = net->m_TabLinkVUV.GetItem(0);
    // A new link starts with 255 as its unit, so zeros are set here to match the fixture's link 0,
    // whose absent unit attribute reads as 0.
    zero->m_UM = zero->m_Slot = 0;
    zero->XMLAdd();
    // Slot 1 is written after slots 0, 2 and 5. Elements follow the order of the XMLAdd calls, not
    // the slot numbers, so moving this block changes the text and breaks the byte comparison with
    // the fixture.
    CSlot* clb = AddSlot(p, 1, 1, CSlot::slotCLB);
    clb->m_Program = true;
    clb->XMLAdd();
    // The device table has an element of its own, which must exist before the devices are added
    // inside it.
    clb->m_TabDev.XMLAdd();
    for (int a : {5, 0})
    {
        auto dev = std::make_unique<CDev>(a, clb, CDev::devV6, nullptr);
        // The plain pointer is taken before Insert, which receives the unique_ptr by reference and
        // may leave it empty.
        CDev* raw = dev.get();
        clb->m_TabDev.Insert(dev);
        raw->XMLAdd();
    }
    p->m_TabUM.FindUMIns(2)->XMLAdd();
    AddSlot(p, 2, 0, CSlot::slotNone)->XMLAdd();
    AddPult(d, 2)->XMLAdd();
}

// Counts the blocks libxml2 holds through its allocator hooks.
struct XmlBlocks
{
    static std::mutex s_Lock;
    // Null means that counting is off: the hooks then still allocate and free but record nothing.
    // While set, it points to a set owned by the test, so it must be cleared before that set is
    // destroyed. Access is guarded by s_Lock.
    static std::unordered_set<void*>* s_Live;
    static void* Malloc(size_t n)
    {
        void* p = std::malloc(n);
        // The set gets its own memory through operator new, not through these hooks, so inserting
        // under the lock cannot call back into Malloc and deadlock.
        std::lock_guard<std::mutex> g(s_Lock);
        if (p != nullptr && s_Live != nullptr)
            s_Live->insert(p);
        return p;
    }
    static void* Realloc(void* old, size_t n)
    {
        void* p = std::realloc(old, n);
        std::lock_guard<std::mutex> g(s_Lock);
        // The new address is recorded only if the old one was counted. A block allocated before
        // counting began therefore stays out of the total even when it is resized. On failure the
        // old block is still alive, and its entry is kept.
        if (p != nullptr && s_Live != nullptr && s_Live->erase(old) > 0)
            s_Live->insert(p);
        return p;
    }
    static void Free(void* p)
    {
        {
            // The entry is erased before the memory is released. In the other order, another
            // thread could receive the same address from malloc and record it, and this erase
            // would then drop a live block. Erasing an address that was never counted does
            // nothing.
            std::lock_guard<std::mutex> g(s_Lock);
            if (s_Live != nullptr)
                s_Live->erase(p);
        }
        std::free(p);
    }
    static char* Strdup(const char* s)
    {
        // The length includes the terminating zero, so "abc" takes 4 bytes. Going through Malloc
        // makes the copy count like any other block.
        size_t n = std::strlen(s) + 1;
        char* p = static_cast<char*>(Malloc(n));
        if (p != nullptr)
            std::memcpy(p, s, n);
        return p;
    }
};
std::mutex XmlBlocks::s_Lock;
std::unordered_set<void*>* XmlBlocks::s_Live = nullptr;

}  // namespace

TEST(BusXml, FixtureWithEveryKindLoads)
{
    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    EXPECT_EQ(d.m_Number, 7);
    EXPECT_EQ(d.m_Name, DBString("Объект 7"));
    ASSERT_EQ(d.m_TabPult.size(), 2u);
    CPult* p = d.FindPult(1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_Default);
    EXPECT_EQ(p->m_Name, DBString("Диспетчерская"));
    EXPECT_EQ(p->m_pDisp, &d);
    EXPECT_EQ(p->m_TabUM.FindUM(1)->m_Note, DBString("Машинное отделение"));
    // The arguments are console, unit and slot, in that order.
    CSlot* line = d.FindBlok(1, 1, 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_LinkUM, 4);
    EXPECT_EQ(line->m_LinkSlot, 3);
    EXPECT_TRUE(d.FindBlok(1, 1, 1)->m_Program);
    CSlot* net = d.FindBlok(1, 1, 5);
    ASSERT_EQ(net->m_TabLinkNet.size(), 1u);
    EXPECT_EQ(net->m_TabLinkNet.front()->m_UM, 2);
    EXPECT_EQ(net->m_TabLinkVUV.m_VolRec, 3);
    EXPECT_EQ(net->m_TabLinkVUV.m_VolPlay, 4);
    CLinkVUV* l = net->m_TabLinkVUV.Find(1);
    ASSERT_NE(l, nullptr);
    // Since an absent attribute reads as 0, getting 255 here shows that the writer stores the
    // new-link value explicitly.
    EXPECT_EQ(l->m_UM, 255);
    // The first octet sits in the lowest byte: 192 is 0xC0, 168 is 0xA8, 1 is 0x01 and 20 is 0x14,
    // which gives 0x1401A8C0.
    EXPECT_EQ(l->m_IP.GetValue(), 0x1401A8C0u);
    EXPECT_EQ(l->m_VoicePort.GetValue(), 5001u);
    EXPECT_EQ(l->m_Note, DBString("к ЛБ 2"));
    CLinkVUV* z = net->m_TabLinkVUV.Find(0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->m_UM, 0);  // absent reads as 0, not the new-link 255
    EXPECT_NE(d.FindDev(1, 1, 1, 5), nullptr);
    // Address 0 is a valid device, not a mark for a missing one.
    EXPECT_NE(d.FindDev(1, 1, 1, 0), nullptr);
    EXPECT_EQ(d.FindBlok(1, 2, 0)->m_TypSlot, CSlot::slotNone);
    EXPECT_TRUE(d.m_Logs.empty());

    // The loaders build no links; SetLink does.
    EXPECT_EQ(d.FindBlok(1, 4, 3), nullptr);
    // Slot 2 of unit 1 names unit 4, slot 3 as its far end. The file does not describe that slot,
    // so SetLink has to create it, as the input side of the line.
    d.SetLink();
    ASSERT_NE(d.FindBlok(1, 4, 3), nullptr);
    EXPECT_EQ(d.FindBlok(1, 4, 3)->m_TypSlot, CSlot::slotLineInp);
}

TEST(BusXml, SaveAndReloadAreIdentical)
{
    tavrtest::ScopedHome home;
    const std::string fixture = Fixture("every_kind.xml");
    ASSERT_FALSE(fixture.empty());

    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    // Set by hand so that the IsModify check below proves that the file save clears the flag;
    // after a plain load, a false value would prove nothing.
    d.m_bModify = true;
    const std::string out = home.Path() + "/saved.xml";
    d.XMLSaveFile(out.c_str());
    EXPECT_EQ(tavrtest::ReadFile(out), fixture);
    EXPECT_FALSE(d.IsModify());

    CBusLoopDisp again;
    again.XMLLoadFile(out.c_str());
    std::string a, b;
    // The reloaded tree is compared in string form, which shows that the saved file carries
    // everything the first tree would write.
    d.XMLSaveStr(a);
    again.XMLSaveStr(b);
    EXPECT_EQ(a, b);

    // The same structure written node by node gives the fixture byte for byte.
    CBusLoopDisp built;
    BuildEveryKind(built);
    const std::string out2 = home.Path() + "/built.xml";
    built.XMLSaveFile(out2.c_str());
    EXPECT_EQ(tavrtest::ReadFile(out2), fixture);
}

TEST(BusXml, AFailedSaveLeavesTheOldFileAndKeepsTheChanges)
{
    CBusLoopDisp d;
    BuildEveryKind(d);
    writefaults::Target t;
    t.name = "BusStruct.xml";
    // The callback returns true for a completed save and false for a failed one. A failed save
    // that wrongly cleared the modified flag returns true, so it is counted as a success and the
    // check fails.
    t.save = [&d](const std::string& path) {
        // Set on every call, because a successful file save clears it.
        d.m_bModify = true;
        try {
            d.XMLSaveFile(path.c_str());
        } catch (const ErrorXML&) {
            // Nothing was saved: the structure still counts as changed.
            return !d.IsModify();
        }
        return true;
    };
    writefaults::ExpectOldFileKept(t);
}

TEST(BusXml, FileFormIsIndentedStringFormIsFlat)
{
    tavrtest::ScopedHome home;
    CBusLoopDisp d;
    BuildEveryKind(d);
    std::string flat;
    d.XMLSaveStr(flat);
    const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the declaration.
    ASSERT_EQ(flat.rfind(decl, 0), 0u);
    std::string body = flat.substr(decl.size());
    ASSERT_FALSE(body.empty());
    // One line break at the very end is allowed; any other would mean that the string form was
    // indented.
    if (body.back() == '\n')
        body.pop_back();
    EXPECT_EQ(body.find('\n'), std::string::npos);
    // Slot 0 is written without its number, and slot 2 follows it with nothing between the tags,
    // in the order in which BuildEveryKind added them.
    EXPECT_NE(body.find("<Slot TypSlot=\"4\"/><Slot Number=\"2\""), std::string::npos);
    d.m_bModify = true;
    std::string again;
    d.XMLSaveStr(again);
    EXPECT_TRUE(d.m_bModify);  // the string form leaves the flags

    // Reloading the flat form and writing it again is stable.
    CBusLoopDisp r;
    r.XMLLoadStr(flat.c_str());
    std::string back;
    r.XMLSaveStr(back);
    EXPECT_EQ(back, flat);
}

TEST(BusXml, MissingFileFallsBackAndBadTextThrows)
{
    TAVRLib_rc();
    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    // The structure is already filled, so the empty console list shows that a missing file
    // replaces the old content rather than leaving it. The root element still exists, so nodes can
    // be added afterwards.
    d.XMLLoadFile("/nonexistent/dir/structure.xml");
    EXPECT_TRUE(d.m_TabPult.empty());
    EXPECT_NE(d.m_pElem, nullptr);
    try
    {
        d.XMLLoadStr("this is not XML <");
        FAIL() << "no exception";
    }
    catch (ErrorXML& e)
    {
        // Only the operation's name is checked, because the words before it depend on the current
        // language.
        EXPECT_NE(e.m_Text.find(L"loadXML"), std::wstring::npos);
    }
    EXPECT_THROW(d.XMLLoadStr(nullptr), ErrorXML);
}

TEST(BusXml, DocumentOfAnotherKindIsRefusedAndParserMessagesReachTheDriversLog)
{
    TAVRLib_rc();
    tavrtest::ScopedHome home;
    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    const size_t consoles = d.m_TabPult.size();
    ASSERT_GT(consoles, 0u);
    const int number = d.m_Number;
    // Cleared so that a message left by the first load cannot pass for the parser message checked
    // at the end.
    d.m_Logs.clear();
    // Another root (as a file or a text): refused with a clear error, and the structure
    // held so far stays; it used to load as an empty structure that failed at its save.
    const std::string other = home.Path() + "/other.xml";
    tavrtest::WriteFile(other, "<?xml version=\"1.0\"?><Other Number=\"9\"/>");
    for (int asFile = 0; asFile < 2; ++asFile)
    {
        try
        {
            if (asFile)
                d.XMLLoadFile(other.c_str());
            else
                d.XMLLoadStr("<Other Number=\"9\"><Disp/></Other>");
            // Unlike FAIL, this does not leave the test, so the second form is still tried.
            ADD_FAILURE() << "accepted " << asFile;
        }
        catch (const ErrorXML& e)
        {
            EXPECT_EQ(e.m_Text, _S_(41077) + L" elements Disp");  // "Ошибка при чтении" ...
        }
        EXPECT_EQ(d.m_TabPult.size(), consoles);
        // The refused documents carry number 9, so an assignment made before the root was checked
        // would show here.
        EXPECT_EQ(d.m_Number, number);
    }
    std::string saved;
    d.XMLSaveStr(saved);
    EXPECT_NE(saved.find("<Disp"), std::string::npos);

    // What libxml2 has to say about a broken text goes to the driver's log, not to the
    // standard error stream.
    testing::internal::CaptureStderr();
    // The closing tag does not match the open Pult element. By default libxml2 prints such errors
    // to the standard error stream, which is why that stream is captured.
    EXPECT_THROW(d.XMLLoadStr("<Disp><Pult></Disp>"), ErrorXML);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    ASSERT_FALSE(d.m_Logs.empty());
    // Parser messages carry false in the second field, whereas the duplicate and range reports
    // carry true.
    EXPECT_FALSE(d.m_Logs[0].second);
    EXPECT_NE(d.m_Logs[0].first.find(L"Pult"), std::wstring::npos) << d.m_Logs[0].first;
}

TEST(BusXml, DuplicatesReachTheDriversLog)
{
    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "duplicates.xml").c_str());
    // The order is part of the check: reports run from the innermost nodes outwards, from links
    // and devices to slot, unit and console. The two spaces in the device text must match as well.
    const std::vector<std::wstring> want = {
        L"External link (3:2)->(6:4) already exist in structure",
        L"Internal link 2 (3:2)->(9:8) already exist in structure",
        L"Device 5  already exist in slot 1:3:2",
        L"Slot 2 already exist in UM 1:3",
        L"UM 3 already exist in subnet 1",
        L"Subnet 1 already exist in structure",
    };
    ASSERT_EQ(d.m_Logs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(d.m_Logs[i].first, want[i]);
        EXPECT_TRUE(d.m_Logs[i].second);
    }
    ASSERT_EQ(d.m_TabPult.size(), 1u);
    EXPECT_TRUE(d.FindPult(1)->m_Name.empty());  // the first console stays
    CSlot* s = d.FindBlok(1, 3, 2);
    EXPECT_EQ(s->m_TabLinkNet.size(), 1u);
    EXPECT_EQ(s->m_TabLinkVUV.size(), 2u);  // internal links are kept
    EXPECT_EQ(s->m_TabDev.size(), 1u);
    EXPECT_EQ(s->m_TabDev.FindDev(9), nullptr);  // Dev outside TabDev is ignored
}

TEST(BusXml, LoadingAgainFreesTheHeldDocument)
{
    const std::string text = Fixture("every_kind.xml");
    {
        CBusLoopDisp warm;  // libxml2's one-time set-up outside the count
        warm.XMLLoadStr(text.c_str());
    }
    std::unordered_set<void*> live;
    xmlFreeFunc f0;
    xmlMallocFunc m0;
    xmlReallocFunc r0;
    xmlStrdupFunc s0;
    // The current hooks are kept so that they can be put back at the end; the allocator is global
    // to the process and other tests use it too.
    xmlMemGet(&f0, &m0, &r0, &s0);
    // These hooks end in malloc and free, as libxml2's defaults do, so a block from before the
    // switch can be freed after it, and the other way round.
    xmlMemSetup(XmlBlocks::Free, XmlBlocks::Malloc, XmlBlocks::Realloc, XmlBlocks::Strdup);
    {
        std::lock_guard<std::mutex> g(XmlBlocks::s_Lock);
        XmlBlocks::s_Live = &live;
    }
    size_t afterFirst = 0, afterThird = 0, afterRelease = 0;
    {
        // The inner scope destroys the tree while the counting hooks are still installed.
        CBusLoopDisp d;
        d.XMLLoadStr(text.c_str());
        afterFirst = live.size();
        d.XMLLoadStr(text.c_str());
        d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
        // Three documents have been loaded by now, but only the last may still be held. If one
        // took 50 blocks, this would be at most 52 and not about 150.
        afterThird = live.size();
        d.XMLRelease();
        afterRelease = live.size();
        EXPECT_EQ(d.m_pDoc, nullptr);
        // Releasing the document keeps the node objects, so the slot is still found, with its
        // element pointer cleared.
        EXPECT_EQ(d.FindBlok(1, 1, 2)->m_pElem, nullptr);  // no element points into freed memory
    }
    {
        std::lock_guard<std::mutex> g(XmlBlocks::s_Lock);
        // Counting stops before the local set goes out of scope; otherwise the hooks would write
        // to a destroyed object.
        XmlBlocks::s_Live = nullptr;
    }
    xmlMemSetup(f0, m0, r0, s0);
    // Guards against an empty measurement: if the hooks were never called, the two upper limits
    // below would hold trivially.
    EXPECT_GT(afterFirst, 10u);
    EXPECT_LE(afterThird, afterFirst + 2);
    EXPECT_LE(afterRelease, 2u);
}

TEST(BusXml, ParameterBlocksAndNodeEdits)
{
    struct Block : CParam
    {
        // A pointer to the owner's element pointer, so the block uses whatever element the unit
        // has at the time of the call, even after it was replaced or cleared.
        xmlNode** elem;
        int* loads;
        bool fail = false;
        Block(xmlNode** e, int* n) : elem(e), loads(n) {}
        void XMLUpdate() override { TAVRCloud::CNodeXML::XMLUpdateInteger(*elem, 42, "Um", "Extra", false); }
        void XMLLoad() override
        {
            // Counted before the throw, so a failing block also registers its visit.
            ++*loads;
            if (fail)
                throw ErrorXML("block failed");
        }
    };
    CBusLoopDisp d;
    d.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    int loads = 0;
    CUM* u = d.FindUM(1, 2);
    // Four blocks share one counter and the element of unit 2. They hang on a unit, an internal
    // link, a device and an external link, so the total shows which kinds XMLPostLoad visits: the
    // first three give 3.
    u->m_pParam = std::make_unique<Block>(&u->m_pElem, &loads);
    d.FindBlok(1, 1, 5)->m_TabLinkVUV.Find(1)->m_pParam = std::make_unique<Block>(&u->m_pElem, &loads);
    d.FindDev(1, 1, 1, 5)->m_pParam = std::make_unique<Block>(&u->m_pElem, &loads);
    d.FindBlok(1, 1, 5)->m_TabLinkNet.front()->m_pParam = std::make_unique<Block>(&u->m_pElem, &loads);
    d.XMLPostLoad();
    EXPECT_EQ(loads, 3);  // external links are not visited

    u->m_Note = DBString("n");
    // Updating the unit also runs its parameter block, whose attribute lands after the unit's own
    // ones.
    u->XMLUpdate();
    std::string s;
    d.XMLSaveStr(s);
    EXPECT_NE(s.find("<Um Number=\"2\" Note=\"n\" Extra=\"42\">"), std::string::npos);

    static_cast<Block*>(u->m_pParam.get())->fail = true;
    try
    {
        // An exception from a block must pass through XMLPostLoad to the caller with its text
        // unchanged.
        d.XMLPostLoad();
        FAIL();
    }
    catch (ErrorXML& e)
    {
        EXPECT_EQ(e.m_Text, DBString("block failed"));
    }

    // Removing a unit drops its element with everything below.
    CUM* one = d.FindUM(1, 1);
    one->XMLRemove();
    EXPECT_EQ(one->m_pElem, nullptr);
    // The objects below the unit stay in the tree and can still be found; only their element
    // pointers are cleared, because the elements went away with the parent's.
    EXPECT_EQ(d.FindBlok(1, 1, 5)->m_TabLinkVUV.Find(1)->m_pElem, nullptr);
    d.XMLSaveStr(s);
    EXPECT_EQ(s.find("Машинное"), std::string::npos);

    // RenameUM rewrites the external links' elements at once.
    CBusLoopDisp r;
    r.XMLLoadFile((DataDir + "every_kind.xml").c_str());
    // Slot 5 of unit 1 links to unit 2, slot 6. After the rename the link's element must say unit
    // 9 and keep slot 6, without any XMLUpdate call here.
    r.FindPult(1)->m_TabUM.RenameUM(2, 9);
    r.XMLSaveStr(s);
    EXPECT_NE(s.find("<LinkNet UM=\"9\" Slot=\"6\"/>"), std::string::npos);
}

TEST(BusXml, WriterOmitsDefaults)
{
    CBusLoopDisp d;
    d.XMLLoadStr("<Disp/>");
    CPult* p = AddPult(d, 0);
    p->XMLAdd();
    CUM* u = p->m_TabUM.FindUMIns(0);
    u->XMLAdd();
    CSlot* s = AddSlot(p, 0, 0, CSlot::slotNone);
    s->XMLAdd();
    CSlot* c = AddSlot(p, 0, 1, CSlot::slotCLB);
    c->m_LinkUM = 4;  // written only for line links
    c->XMLAdd();
    std::string out;
    d.XMLSaveStr(out);
    // Zero numbers and the zero slot type leave no attribute at all. Slot 1 writes its type but
    // not the link unit 4, because it is not a line slot.
    EXPECT_NE(out.find("<Disp><Pult><Um><Slot/><Slot Number=\"1\" TypSlot=\"1\"/></Um></Pult></Disp>"),
              std::string::npos)
        << out;
}

namespace {

// One structure with every numbered node; {ATTR} of the row's element takes the row's text.
std::string StructWith(const std::string& element, const std::string& attribute, const std::string& text)
{
    std::string doc =
        "<Disp><Pult Number=\"{Pult.Number}\"><Um Number=\"{Um.Number}\">"
        "<Slot Number=\"{Slot.Number}\" TypSlot=\"2\" LinkUM=\"{Slot.LinkUM}\" LinkSlot=\"{Slot.LinkSlot}\">"
        "<TabLinkNet><LinkNet UM=\"{LinkNet.UM}\" Slot=\"{LinkNet.Slot}\"/></TabLinkNet>"
        "<TabLinkVUV><LinkVUV Number=\"{LinkVUV.Number}\"/></TabLinkVUV>"
        "<TabDev><Dev Addr=\"{Dev.Addr}\"/></TabDev></Slot></Um></Pult></Disp>";
    const std::string mark = "{" + element + "." + attribute + "}";
    // Only the tested attribute gets the text. For Dev, Addr and "259" the device has address 259
    // and the other placeholders become 3. A row naming a placeholder that is not in the template
    // makes replace throw.
    doc.replace(doc.find(mark), mark.size(), text);
    // Every other node keeps a number of its own.
    for (std::size_t at; (at = doc.find('{')) != std::string::npos;)
        doc.replace(at, doc.find('}', at) - at + 1, "3");
    return doc;
}

CSlot& FirstSlot(CDisp& d)
{
    // Each level must hold at least one node, since front() on an empty table is undefined;
    // documents from StructWith provide exactly one.
    return *d.m_TabPult.front()->m_TabUM.front()->m_TabSlot.front();
}

}  // namespace

// A number past its field (a byte of a bus address, a link number of 0..16) or with letters
// after it is told on the driver's log with the element and attribute, and read as 0: never
// cut to its low byte ("259" as 3) nor to its leading digits ("3ab" as 3).
TEST(BusXml, NumbersPastTheirFieldAreToldAndNeverWrapped)
{
    if (g_StringLocaleENU.count(41404) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    // The phrases searched for below are English, so the language is switched for this test and
    // put back at the end.
    g_StringENU = true;
    using Get = int (*)(CDisp&);
    struct Row
    {
        const char* element;
        const char* attribute;
        int hi;
        // A plain function pointer is enough, because the lambdas in the rows capture nothing.
        Get get;
    } rows[] = {
        {"Pult", "Number", 255, [](CDisp& d) { return d.m_TabPult.front()->m_Number; }},
        {"Um", "Number", 255, [](CDisp& d) { return d.m_TabPult.front()->m_TabUM.front()->m_Number; }},
        {"Slot", "Number", 255, [](CDisp& d) { return FirstSlot(d).m_Number; }},
        {"Slot", "LinkUM", 255, [](CDisp& d) { return FirstSlot(d).m_LinkUM; }},
        {"Slot", "LinkSlot", 255, [](CDisp& d) { return FirstSlot(d).m_LinkSlot; }},
        {"LinkNet", "UM", 255, [](CDisp& d) { return FirstSlot(d).m_TabLinkNet.front()->m_UM; }},
        {"LinkNet", "Slot", 255, [](CDisp& d) { return FirstSlot(d).m_TabLinkNet.front()->m_Slot; }},
        {"LinkVUV", "Number", 16, [](CDisp& d) { return FirstSlot(d).m_TabLinkVUV.front()->m_Number; }},
        {"Dev", "Addr", 255, [](CDisp& d) { return FirstSlot(d).m_TabDev.front()->m_Addr; }},
    };
    for (const Row& r : rows) {
        {
            CBusLoopDisp d;
            // The highest allowed value must be read unchanged and without a report, which pins
            // the limit as inclusive.
            d.XMLLoadStr(StructWith(r.element, r.attribute, std::to_string(r.hi)).c_str());
            EXPECT_EQ(r.get(d), r.hi) << r.element << "." << r.attribute << ": the top of the field reads";
            EXPECT_TRUE(d.m_Logs.empty());
        }
        // Four past the top: 255 gives 259, whose low byte is 3, and 16 gives 20.
        const std::string past = std::to_string(r.hi + 4);
        // The texts cover too large, trailing letters, negative, and 4294967299, which is 2 to the
        // power 32 plus 3 and would become 3 if cut to 32 bits. Each must read as 0.
        for (const std::string& text : {past, std::string("3ab"), std::string("-1"), std::string("4294967299")}) {
            SCOPED_TRACE(std::string(r.element) + "." + r.attribute + "=" + text);
            CBusLoopDisp d;
            d.XMLLoadStr(StructWith(r.element, r.attribute, text).c_str());
            EXPECT_EQ(r.get(d), 0);
            // Exactly one report: the other numbers in the document are valid and must stay
            // silent.
            ASSERT_EQ(d.m_Logs.size(), 1u);
            const std::string said = DBString(d.m_Logs[0].first.c_str()).ToStr();
            const std::string head = "attribute " + std::string(r.attribute) + ": the value \"" + text + "\" is ";
            EXPECT_NE(said.find(head), std::string::npos) << said;
            EXPECT_NE(said.find(text == "3ab" ? "is not a number" : "outside its range"), std::string::npos) << said;
            EXPECT_NE(said.find("0..." + std::to_string(r.hi)), std::string::npos) << said;
            EXPECT_TRUE(d.m_Logs[0].second) << "shown, as the driver's other load reports";
        }
    }
    g_StringENU = english;
}
