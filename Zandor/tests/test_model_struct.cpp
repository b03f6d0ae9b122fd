// Structure documents and the structure cache: loading the server's text, default control
// rooms, the cache file's name and modes, comparing the cache with the server, broken
// documents, and the helpers that save and reshape the document.
#include "test_model_support.h"

#include "support/ZandorTestSupport.h"

#include "disp/TextFeed.h"
#include "support/WriteFaults.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace modeltest;

namespace {

class ModelStruct : public ::testing::Test
{
protected:
    void SetUp() override { LoadTables(); }
    void TearDown() override
    {
        CCloud::s_Main = nullptr;
        zandortest::ResetStringTables();
    }
    zandortest::TempHome home;
    RecordingHost host;
    std::string fixture = zandortest::ReadFile(FixturePath("struct.xml"));
};

TEST_F(ModelStruct, TwoTeamsSideBySideAndDefaultControlRoom)
{
    auto root = Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<PULT Name=\"One\" IdDB=\"5\"><DISP Name=\"R\"/></PULT>\n"
                     "<PULT Name=\"Two\" IdDB=\"6\"/>");
    ASSERT_EQ(root->m_Child.size(), 2u);
    EXPECT_EQ(Utf8(root->m_team->m_Name), "One");
    EXPECT_EQ(root->m_IdDB, 6) << "the root takes the IdDB of the last team";
    CTeam* two = root->Team(1);
    ASSERT_EQ(two->m_Child.size(), 1u);
    EXPECT_EQ(Utf8(two->Punct(0)->m_Name), "Диспетчеркая");
    EXPECT_EQ(two->CurPult(), two->Punct(0));
    std::string text;
    two->XMLStr(text);
    EXPECT_NE(text.find("<DISP Name=\"Диспетчеркая\""), std::string::npos) << text;

    g_StringENU = true;
    auto en = Load("<PULT Name=\"E\"/>");
    EXPECT_EQ(Utf8(en->m_team->Punct(0)->m_Name), "Control room");
}

TEST_F(ModelStruct, BrokenDocumentsAreRefusedWholeAndNeverCrash)
{
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"not XML", "<PULT Name=\"x\"><DISP"},
        {"empty", ""},
        {"bad user record",
         "<PULT Name=\"T\"><DISP Name=\"R\"><STREET Name=\"S\"><HOME Name=\"H\"><LIFT Name=\"L\" IdDB=\"3\"/>"
         "</HOME></STREET></DISP><TabUserDisp><User Name=\"u\" Access=\"x,y\"/></TabUserDisp></PULT>"},
    };
    for (const Case& c : cases)
    {
        CCloud root;
        EXPECT_THROW(root.XMLLoadDispStructStr(c.text), ErrorXML) << c.name;
        EXPECT_TRUE(root.IsEmpty()) << c.name;
        EXPECT_EQ(root.m_team, nullptr) << c.name;
        EXPECT_EQ(root.XMLDoc(), nullptr) << c.name;
    }
}

// The cache file is written straight from the live document: the bytes are those of the
// element copied into a document of its own and saved, as before (names in Cyrillic,
// characters to escape, unknown elements and attributes, text nodes).
TEST_F(ModelStruct, DumpOfTheLiveElementIsTheDocumentOfItsCopy)
{
    auto root = Load(fixture);
    ASSERT_NE(root->m_team, nullptr);
    xmlNode* team = root->m_team->XMLNodeG();
    xmlNewProp(team, BAD_CAST "Odd", BAD_CAST "a<b & \"c\" \xd0\xb9\t");
    xmlNewTextChild(team, nullptr, BAD_CAST "UNKNOWN", BAD_CAST "text & more");
    auto reference = [](xmlNode* element) {
        xmlDoc* d = xmlNewDoc(BAD_CAST "1.0");
        xmlDocSetRootElement(d, xmlDocCopyNode(element, d, 1));
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(d, &mem, &size, "UTF-8", 1);
        std::string out(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
        xmlFree(mem);
        xmlFreeDoc(d);
        return out;
    };
    EXPECT_EQ(DumpElement(team), reference(team));
    xmlNode* room = xmlFirstElementChild(team);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(DumpElement(room), reference(room));
}

TEST_F(ModelStruct, CacheFileNameFromTheConnection)
{
    host.server = L"srv:1";
    host.login = L"op.1";
    host.profile = L"A/B";
    auto root = Load(fixture);
    std::string name = root->m_team->NameFileStruct();
    EXPECT_EQ(name, home.Path() + "/TAVR/etc/Zandor/srv_1_op_1_A_B.xml");
    EXPECT_EQ(root->m_team->NameFileStatus(), home.Path() + "/TAVR/etc/Zandor/srv_1_op_1_A_B_Status.xml");
    EXPECT_EQ(Utf8(CTeam::SafeKey(L"a\\b*c?d\u00ABe<f>g|h\"i'j", L"u", L"")), "a_b_c_d_e_f_g_h_i_j_u");
}

TEST_F(ModelStruct, CacheIsPrivateAndComparesWithTheServer)
{
    auto root = Load(fixture);
    std::string path = root->m_team->NameFileStruct();
    ASSERT_TRUE(root->m_team->XMLSave());
    EXPECT_EQ(zandortest::FileMode(path), 0600);
    EXPECT_EQ(zandortest::FileMode(home.Path() + "/TAVR/etc/Zandor"), 0700);
    // The cache keeps the units' keys.
    EXPECT_NE(zandortest::ReadFile(path).find("Key=\"00112233445566778899AABBCCDDEEFF\""), std::string::npos);

    struct Case
    {
        const char* name;
        int lifts;
        unsigned crc;
        CStructCache::typCache want;
    } cases[] = {
        {"equal", 3, 12345u, CStructCache::cacheEqual},
        {"lift count", 4, 12345u, CStructCache::cacheCountDiffers},
        {"checksum", 3, 999u, CStructCache::cacheCrcDiffers},
    };
    for (const Case& c : cases)
    {
        CCloud cached;
        EXPECT_EQ(CStructCache::Compare(path, c.lifts, c.crc, cached), c.want) << c.name;
        EXPECT_NE(cached.m_team, nullptr) << c.name;
    }
    CCloud none;
    EXPECT_EQ(CStructCache::Compare(path + ".absent", 3, 12345u, none), CStructCache::cacheAbsent);

    // The server's count of lifts travels in 16 bits.
    struct Count
    {
        int cached, told;
        bool same;
    } counts[] = {
        {3, 3, true},          {3, 4, false},         {65535, 65535, true},
        {70000, 4464, true},   {70000, 65535, true},  {70000, 4465, false},
        {4464, 70000 & 0xFFFF, true}, {65536, 0, true}, {65535, 0, false},
    };
    for (const Count& c : counts)
        EXPECT_EQ(CStructCache::SameLiftCount(c.cached, c.told), c.same) << c.cached << " " << c.told;
    EXPECT_TRUE(host.log.empty());

    // A damaged cache is reported and counts as absent.
    zandortest::WriteFile(path, "<PULT Name=\"T\"><DISP");
    CCloud damaged;
    EXPECT_EQ(CStructCache::Compare(path, 3, 12345u, damaged), CStructCache::cacheAbsent);
    EXPECT_TRUE(damaged.IsEmpty());
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_NE(host.log[0].find(path), std::string::npos) << host.log[0];
}

TEST_F(ModelStruct, FetchedStructureKeepsLocalSettingsAndRewritesTheCache)
{
    auto cached = Load(fixture);
    cached->m_team->TreePos = L"tree";
    cached->m_team->TimeDriv = 33;
    cached->m_team->m_Name = L"Cached";
    std::string path = home.Path() + "/TAVR/etc/Zandor/c.xml";
    CCloud root;
    CStructCache::LoadFetched(root, fixture, 4242u, cached.get(), false, path);
    ASSERT_NE(root.m_team, nullptr);
    EXPECT_EQ(root.m_team->CRC, 4242);
    EXPECT_EQ(Utf8(root.m_team->TreePos), "tree");
    EXPECT_EQ(root.m_team->TimeDriv, 33);
    EXPECT_EQ(Utf8(root.m_team->m_Name), "Cached");
    EXPECT_EQ(zandortest::FileMode(path), 0600);
    EXPECT_NE(zandortest::ReadFile(path).find("CRC=\"4242\""), std::string::npos);
    // Written into the file as it is dumped, the same bytes as the dump held in memory.
    EXPECT_EQ(zandortest::ReadFile(path), DumpElement(root.m_team->XMLNodeG()));

    // An administrator's session neither carries settings over nor writes the cache.
    CCloud admin;
    std::string path2 = home.Path() + "/TAVR/etc/Zandor/d.xml";
    CStructCache::LoadFetched(admin, fixture, 1u, cached.get(), true, path2);
    EXPECT_EQ(Utf8(admin.m_team->TreePos), "");
    EXPECT_FALSE(zandortest::FileExists(path2));
}

// Every node's element as its number in document order (0: none), in the order the nodes
// are visited; the document is brought back first.
std::vector<size_t> ElementPlaces(CCloud& root)
{
    std::map<const xmlNode*, size_t> number;
    size_t n = 0;
    std::function<void(xmlNode*)> walk = [&](xmlNode* e) {
        for (; e != nullptr; e = e->next)
            if (e->type == XML_ELEMENT_NODE)
            {
                number[e] = ++n;
                walk(e->children);
            }
    };
    xmlDoc* doc = root.XMLDoc();
    if (doc == nullptr)
        return {};
    walk(doc->children);
    std::vector<size_t> out;
    root.XMLForEach([&](TAVRCloud::CNodeB& node) {
        xmlNode* e = node.XMLNodeG();
        out.push_back(e != nullptr ? number[e] : 0);
    });
    return out;
}

std::string DocumentText(CCloud& root)
{
    xmlDoc* doc = root.XMLDoc();
    if (doc == nullptr)
        return "(none)";
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    std::string out(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
    xmlFree(mem);
    return out;
}

// The text without the blanks between its elements, as a server may send it.
std::string WithoutBlanks(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    std::string out(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
    xmlFree(mem);
    xmlFreeDoc(doc);
    return out;
}

// The fetched structure is read as a stream and left parked, its cache file written as it
// is read. Against the whole document's load (the same steps on a parsed tree): the same
// model, the same cache file byte for byte, the same document once it is back (the team's
// new values in it), and every node bound to the same element.
TEST_F(ModelStruct, FetchedStructureReadAsAStreamIsTheWholeLoad)
{
    auto cached = Load(fixture);
    cached->m_team->TreePos = L"tree";
    cached->m_team->TimeDriv = 33;
    const std::string dir = home.Path() + "/TAVR/etc/Zandor/";
    struct Case
    {
        const char* name;
        std::string text;
        bool parked;  // left parked by the load
    } cases[] = {
        {"indented, as the stand-in server sends it", fixture, true},
        {"elements alone", WithoutBlanks(fixture), true},
        {"no declaration", "<PULT Name=\"N\" IdDB=\"4\"><DISP Name=\"R\"><STREET Name=\"S\"/></DISP></PULT>", true},
        {"values to escape and Cyrillic",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"Т&amp;&lt;&quot;\" Odd=\"a&#9;b&#10;\">"
         "<DISP Name=\"Комната &gt;\"><STREET Name=\"улица\"><HOME Name=\"1\"><LIFT Name=\"Л\" IdDB=\"9\" "
         "GUID=\"44444444444444444444444444444444\"/></HOME></STREET></DISP>"
         "<TabGroupDisp><Group IdDB=\"7\" Number=\"1\" Name=\"Все лифты\"/></TabGroupDisp></PULT>",
         true},
        {"two teams side by side",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"One\" IdDB=\"5\"><DISP Name=\"R\"/></PULT>\n"
         "<PULT Name=\"Two\" IdDB=\"6\"><DISP Name=\"Q\"/></PULT>",
         true},
        // Saved from the document: the control room made for an empty team, a text after
        // content that was written indented, a comment.
        {"team without a control room", "<PULT Name=\"E\" IdDB=\"3\"/>", false},
        {"text after elements", "<PULT Name=\"T\"><DISP Name=\"R\"/>tail</PULT>", false},
        {"comment among the children", "<PULT Name=\"C\"><DISP Name=\"R\"/><!-- c --></PULT>", false},
        // Loaded whole: a document type declaration.
        {"document type", "<!DOCTYPE PULT [<!ENTITY e \"x\">]><PULT Name=\"&e;\"><DISP Name=\"R\"/></PULT>", false},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        const std::string streamPath = dir + "s" + std::to_string(i) + ".xml";
        const std::string wholePath = dir + "w" + std::to_string(i) + ".xml";
        ++i;
        CCloud streamed;
        CStructCache::LoadFetched(streamed, c.text, 4242u, cached.get(), false, streamPath);
        ASSERT_NE(streamed.m_team, nullptr) << c.name;
        EXPECT_EQ(streamed.XMLParked(), c.parked) << c.name;

        CCloud whole;
        whole.XMLLoadDispStructStr(c.text);
        whole.m_team->CRC = 4242;
        whole.m_team->MoveSettings(*cached->m_team);
        whole.m_team->XMLUpdateG();
        ASSERT_TRUE(whole.XMLSaveDispStructFile(wholePath)) << c.name;

        EXPECT_EQ(streamed.m_team->CRC, 4242) << c.name;
        EXPECT_EQ(Utf8(streamed.m_team->TreePos), "tree") << c.name;
        EXPECT_EQ(streamed.m_team->TimeDriv, 33) << c.name;
        EXPECT_EQ(streamed.m_Child.size(), whole.m_Child.size()) << c.name;
        EXPECT_EQ(streamed.m_IdDB, whole.m_IdDB) << c.name;
        EXPECT_EQ(streamed.m_team->TotalLift(nullptr, nullptr, nullptr), whole.m_team->TotalLift(nullptr, nullptr, nullptr))
            << c.name;
        EXPECT_EQ(zandortest::FileMode(streamPath), 0600) << c.name;
        EXPECT_EQ(zandortest::ReadFile(streamPath), zandortest::ReadFile(wholePath)) << c.name;
        EXPECT_EQ(ElementPlaces(streamed), ElementPlaces(whole)) << c.name;
        EXPECT_EQ(DocumentText(streamed), DocumentText(whole)) << c.name;
        EXPECT_FALSE(streamed.XMLParked()) << c.name;

        // The cache file is read the same way at the next connection.
        CCloud again;
        EXPECT_EQ(CStructCache::Compare(streamPath, whole.m_team->TotalLift(nullptr, nullptr, nullptr), 4242u, again),
                  CStructCache::cacheEqual)
            << c.name;
        EXPECT_TRUE(again.XMLParked()) << c.name;
        CCloud wholeFile;
        wholeFile.XMLLoadDispStructFile(streamPath);
        EXPECT_EQ(ElementPlaces(again), ElementPlaces(wholeFile)) << c.name;
        EXPECT_EQ(DocumentText(again), DocumentText(wholeFile)) << c.name;
    }
    EXPECT_TRUE(host.log.empty()) << host.log[0];

    // Lines the load logs come once, though the text is read twice (a single document
    // first, then teams side by side).
    CCloud twice;
    CStructCache::LoadFetched(twice,
                              "<PULT Name=\"A\"><DISP Name=\"R\"/><DISP Name=\"R\"/></PULT><PULT Name=\"B\"><DISP Name=\"Q\"/></PULT>",
                              1u, nullptr, false, dir + "twice.xml");
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_NE(host.log[0].find("R"), std::string::npos) << host.log[0];

    // Text that is no structure fails as before and writes no cache.
    for (const char* bad : {"<PULT Name=\"x\"><DISP", ""})
    {
        CCloud root;
        EXPECT_THROW(CStructCache::LoadFetched(root, bad, 1u, nullptr, false, dir + "bad.xml"), ErrorXML) << bad;
        EXPECT_TRUE(root.IsEmpty());
        EXPECT_FALSE(root.XMLParked());
        EXPECT_FALSE(zandortest::FileExists(dir + "bad.xml"));
    }
}

// The structure as its parts come: the load follows the text as it grows, a few bytes at a
// time from another thread, and ends with what the whole text gives (model, cache file,
// document, parked or not); a text that breaks off half-way loads nothing and leaves the
// cache file as it was.
TEST_F(ModelStruct, FetchedStructureLoadedAsItComesIsTheLoadOfTheWhole)
{
    auto cached = Load(fixture);
    cached->m_team->TreePos = L"tree";
    const std::string dir = home.Path() + "/TAVR/etc/Zandor/";
    auto feedIn = [](CTextFeed& feed, const std::string& text, size_t upTo, bool whole) {
        return std::thread([&feed, &text, upTo, whole] {
            feed.Reserve(text.size());
            for (size_t at = 0; at < upTo; at += 97) {
                const size_t n = std::min<size_t>(97, upTo - at);
                std::memcpy(feed.Room(n), text.data() + at, n);
                feed.Commit(n);
                std::this_thread::yield();
            }
            feed.End(whole);
        });
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"indented, as the stand-in server sends it", fixture},
        {"elements alone", WithoutBlanks(fixture)},
        {"two teams side by side",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"One\" IdDB=\"5\"><DISP Name=\"R\"/></PULT>\n"
         "<PULT Name=\"Two\" IdDB=\"6\"><DISP Name=\"Q\"/></PULT>"},
        {"saved from the document", "<PULT Name=\"T\"><DISP Name=\"R\"/>tail</PULT>"},
        {"loaded whole", "<!DOCTYPE PULT [<!ENTITY e \"x\">]><PULT Name=\"&e;\"><DISP Name=\"R\"/></PULT>"},
    };
    int i = 0;
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        const std::string wholePath = dir + "fw" + std::to_string(i) + ".xml";
        const std::string fedPath = dir + "ff" + std::to_string(i) + ".xml";
        ++i;
        CCloud whole;
        CStructCache::LoadFetched(whole, text, 4242u, cached.get(), false, wholePath);
        CCloud fed;
        CTextFeed feed;
        std::thread writer = feedIn(feed, text, text.size(), true);
        const bool loaded = CStructCache::LoadFetched(fed, feed, 4242u, cached.get(), false, fedPath);
        writer.join();
        ASSERT_TRUE(loaded);
        ASSERT_NE(fed.m_team, nullptr);
        EXPECT_EQ(fed.XMLParked(), whole.XMLParked());
        EXPECT_EQ(Utf8(fed.m_team->TreePos), "tree");
        EXPECT_EQ(fed.m_Child.size(), whole.m_Child.size());
        EXPECT_EQ(fed.m_team->TotalLift(nullptr, nullptr, nullptr), whole.m_team->TotalLift(nullptr, nullptr, nullptr));
        EXPECT_EQ(zandortest::ReadFile(fedPath), zandortest::ReadFile(wholePath));
        EXPECT_EQ(ElementPlaces(fed), ElementPlaces(whole));
        EXPECT_EQ(DocumentText(fed), DocumentText(whole));
    }

    // Broken off half-way: nothing loaded, the old cache file kept.
    const std::string path = dir + "kept.xml";
    zandortest::WriteFile(path, "old");
    for (const std::string& text : {fixture, std::string("<!DOCTYPE PULT><PULT Name=\"x\"><DISP/></PULT>")})
    {
        CCloud root;
        CTextFeed feed;
        std::thread writer = feedIn(feed, text, text.size() / 2, false);
        EXPECT_FALSE(CStructCache::LoadFetched(root, feed, 1u, cached.get(), false, path));
        writer.join();
        EXPECT_TRUE(root.IsEmpty());
        EXPECT_EQ(root.m_team, nullptr);
        EXPECT_FALSE(root.XMLParked());
        EXPECT_EQ(zandortest::ReadFile(path), "old");
    }
}

TEST_F(ModelStruct, TheFaultsOfTheFieldLeaveTheOldCacheFile)
{
    auto root = Load(fixture);
    writefaults::Target t;
    t.name = "e.xml";
    t.makesFolder = true;
    t.save = [&root](const std::string& path) { return root->m_team->XMLSaveFile(path); };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t), DumpElement(root->m_team->XMLNodeG()));
}

// The cache file keeps the team's users as the console reads them, but none of their
// passwords: neither when it is written as the server's text is read, nor when it is saved
// from the document (a text the stream cannot copy, the placement saved on leaving settings
// mode). The model in memory keeps what the server sent.
TEST_F(ModelStruct, CacheFileHoldsNoUsersPassword)
{
    const std::string users = "<TabUserDisp><User IdDB=\"11\" Name=\"ivan\" PassWd=\"Secret-Ivan-1\" "
                              "Access=\"1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\" Phone=\"+7 900\"/>"
                              "<User IdDB=\"12\" Name=\"anna\" PassWd=\"Secret-Anna-2\" "
                              "Access=\"1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\"/></TabUserDisp>";
    const std::string dir = home.Path() + "/TAVR/etc/Zandor/";
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"written as it is read", "<PULT Name=\"T\" IdDB=\"4\"><DISP Name=\"R\"/>" + users + "</PULT>"},
        {"saved from the document", "<PULT Name=\"T\" IdDB=\"4\"><DISP Name=\"R\"/>" + users + "<!-- c --></PULT>"},
    };
    int i = 0;
    for (const auto& c : cases)
    {
        const std::string path = dir + "p" + std::to_string(i++) + ".xml";
        CCloud root;
        CStructCache::LoadFetched(root, c.text, 7u, nullptr, false, path);
        ASSERT_NE(root.m_team, nullptr) << c.name;
        std::string file = zandortest::ReadFile(path);
        EXPECT_EQ(file.find("PassWd"), std::string::npos) << c.name << "\n" << file;
        EXPECT_EQ(file.find("Secret"), std::string::npos) << c.name;
        EXPECT_NE(file.find("Name=\"anna\""), std::string::npos) << c.name << "\n" << file;
        EXPECT_NE(file.find("Phone=\"+7 900\""), std::string::npos) << c.name;
        ASSERT_EQ(root.m_team->m_TabUser.Count(), 2u) << c.name;
        EXPECT_EQ(Utf8(root.m_team->m_TabUser.User(0)->PassWd), "Secret-Ivan-1") << c.name;

        // Saved again from the live document (leaving settings mode): still none, and the
        // document the console sends on keeps its users as they were.
        root.m_team->XMLUpdateAll();
        std::string before;
        root.XMLSaveDispStructStr(before);
        ASSERT_TRUE(root.XMLSaveDispStructFile(path)) << c.name;
        file = zandortest::ReadFile(path);
        EXPECT_EQ(file.find("Secret"), std::string::npos) << c.name << "\n" << file;
        EXPECT_NE(file.find("Name=\"ivan\""), std::string::npos) << c.name;
        std::string after;
        root.XMLSaveDispStructStr(after);
        EXPECT_EQ(after, before) << c.name;
        EXPECT_NE(after.find("PassWd=\"Secret-Anna-2\""), std::string::npos) << c.name;

        // The cache reads back with its users, without passwords.
        CCloud cached;
        EXPECT_EQ(CStructCache::Compare(path, root.m_team->TotalLift(nullptr, nullptr, nullptr), 7u, cached),
                  CStructCache::cacheEqual)
            << c.name;
        ASSERT_NE(cached.m_team, nullptr);
        ASSERT_EQ(cached.m_team->m_TabUser.Count(), 2u) << c.name;
        EXPECT_EQ(Utf8(cached.m_team->m_TabUser.User(1)->Name), "anna") << c.name;
        EXPECT_TRUE(cached.m_team->m_TabUser.User(1)->PassWd.empty()) << c.name;
    }
}

TEST_F(ModelStruct, CacheFileThatCannotBeWrittenWholeLeavesTheOldOne)
{
    auto root = Load(fixture);
    const std::string dir = home.Path() + "/TAVR/etc/Zandor";
    const std::string path = dir + "/e.xml";
    ASSERT_TRUE(root->m_team->XMLSaveFile(path));
    const std::string before = zandortest::ReadFile(path);
    root->m_team->TimeDriv = 77;
    root->m_team->XMLUpdateG();

    // The file streams out of the document: a write that fails part way (here the file size
    // limit) must neither replace the old file nor leave the model locked.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = root->m_team->XMLSaveFile(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(saved);
    EXPECT_EQ(zandortest::ReadFile(path), before);
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log.back().find("Error save to " + path), std::string::npos) << host.log.back();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.path().filename().string().rfind("e.xml", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file stays";
    bool free = false;
    std::thread([&] {
        free = root->m_Lock.try_lock();
        if (free)
            root->m_Lock.unlock();
    }).join();
    EXPECT_TRUE(free);

    ASSERT_TRUE(root->m_team->XMLSaveFile(path));
    EXPECT_EQ(zandortest::ReadFile(path), DumpElement(root->m_team->XMLNodeG()));

    // The same while the server's structure is read and its cache written as it goes: the
    // structure is loaded all the same, the old file stays and the failure is logged.
    const std::string kept = zandortest::ReadFile(path);
    host.log.clear();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    CCloud fetched;
    CStructCache::LoadFetched(fetched, fixture, 4242u, nullptr, false, path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_NE(fetched.m_team, nullptr);
    EXPECT_EQ(fetched.m_team->CRC, 4242);
    EXPECT_TRUE(fetched.XMLParked());
    EXPECT_EQ(zandortest::ReadFile(path), kept);
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_NE(host.log[0].find("Error save to " + path), std::string::npos) << host.log[0];
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.path().filename().string().rfind("e.xml", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file stays";
}

TEST_F(ModelStruct, UpdateAllStripsKeysAndGetKeysCounts)
{
    host.typServer = 2;  // units reached directly: the console writes its keys
    auto root = Load(fixture);
    CLift* l3 = root->FindLift(1003);
    l3->m_Key.Set(L"0000000000000000000000000000000F");
    std::map<CKeySys, int> keys;
    root->GetKeys(keys);
    ASSERT_EQ(keys.size(), 2u);
    CKeySys k;
    k.Set(L"00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(keys[k], 2);

    root->m_team->XMLUpdateAll();
    std::string text;
    root->XMLSaveDispStructStr(text);
    EXPECT_EQ(text.find("Key="), std::string::npos) << text;
    EXPECT_NE(text.find("Ident=\"1234\""), std::string::npos);
}

TEST_F(ModelStruct, InitEmptyAndFilesWithoutUsers)
{
    CCloud root;
    root.InitEmpty();
    ASSERT_NE(root.m_team, nullptr);
    EXPECT_EQ(Utf8(root.m_team->Punct(0)->m_Name), "Диспетчерская");
    EXPECT_EQ(root.m_team->CurPult(), root.m_team->Punct(0));
    ASSERT_NE(root.XMLDoc(), nullptr);
    TAVRCloud::CTeamB* before = root.m_team;
    root.InitEmpty();
    EXPECT_EQ(root.m_team, before);
    EXPECT_EQ(root.m_Child.size(), 1u);

    auto loaded = Load("<PULT Name=\"T\"><DISP Name=\"R\"/><TabUserDisp/><TabGroupDisp/></PULT>");
    std::string path = home.Path() + "/out/nousers.xml";
    long n = loaded->XMLSaveFileNoUsers(path);
    std::string file = zandortest::ReadFile(path);
    EXPECT_EQ(n, static_cast<long>(file.size()));
    EXPECT_EQ(zandortest::FileMode(path), 0600);
    EXPECT_NE(file.find("<TAVRCLOUD>"), std::string::npos) << file;
    EXPECT_EQ(file.find("TabUserDisp"), std::string::npos);
    EXPECT_EQ(file.find("TabGroupDisp"), std::string::npos);

    // The full model document reads back through the team's loader.
    CCloud back;
    CTeam* t = static_cast<CTeam*>(back.CreateTeam());
    back.m_Child.push_back(t);
    EXPECT_TRUE(t->XMLLoad(path));
    ASSERT_EQ(back.m_Child.size(), 2u);
    EXPECT_EQ(Utf8(back.Team(1)->m_Name), "T");
    EXPECT_FALSE(t->XMLLoad(path + ".none"));
}

TEST_F(ModelStruct, SaveToAnUnwritablePlaceReportsAndKeepsTheModel)
{
    auto root = Load(fixture);
    root->m_team->m_Child[0]->m_Modify = true;
    zandortest::WriteFile(home.Path() + "/TAVR/etc/Zandor", "a file where the folder should be");
    EXPECT_FALSE(root->m_team->XMLSave());
    EXPECT_TRUE(root->m_team->IsModify());
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log.back().find("[box]"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ModelStruct, UsersFileJoinsTheTeam)
{
    auto root = Load("<PULT Name=\"T\"><DISP Name=\"R\"/></PULT>");
    std::string path = home.Path() + "/users.xml";
    zandortest::WriteFile(path, "<Protect><TabUserDisp><User Name=\"u1\" IdDB=\"4\" Access=\"1,2,3\"/></TabUserDisp>"
                                "<TabGroupDisp/></Protect>");
    root->XMLLoadDispUserFile(path);
    EXPECT_EQ(root->m_team->m_TabUser.m_Child.size(), 1u);
    std::string text;
    root->XMLSaveDispStructStr(text);
    EXPECT_NE(text.find("<User Name=\"u1\""), std::string::npos) << text;

    // A bad user record: refused, reported to the caller, nothing half-read kept.
    auto other = Load("<PULT Name=\"T\"><DISP Name=\"R\"/></PULT>");
    zandortest::WriteFile(path, "<Protect><TabUserDisp><User Name=\"u1\" Access=\"x\"/></TabUserDisp></Protect>");
    EXPECT_THROW(other->XMLLoadDispUserFile(path), ErrorXML);
    EXPECT_TRUE(other->m_team->m_TabUser.m_Child.empty());
    other->XMLSaveDispStructStr(text);
    EXPECT_EQ(text.find("TabUserDisp"), std::string::npos) << text;

    // Users belong to exactly one team.
    auto two = Load("<PULT Name=\"A\"/><PULT Name=\"B\"/>");
    try
    {
        two->XMLLoadDispUserFile(path);
        ADD_FAILURE() << "two teams accepted";
    }
    catch (const ErrorXML& e)
    {
        EXPECT_EQ(Utf8(e.m_Text), "Invalid files structure");
    }
}

TEST_F(ModelStruct, CacheWithABadUserRecordCountsAsAbsent)
{
    std::string path = home.Path() + "/TAVR/etc/Zandor/bad.xml";
    zandortest::WriteFile(path, "<PULT Name=\"T\" CRC=\"1\"><DISP Name=\"R\"/><TabUserDisp><User Name=\"u\" "
                                "Access=\"?\"/></TabUserDisp></PULT>");
    CCloud cached;
    EXPECT_EQ(CStructCache::Compare(path, 0, 1u, cached), CStructCache::cacheAbsent);
    EXPECT_TRUE(cached.IsEmpty());
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0].rfind("E:", 0), 0u);
}

}  // namespace
