// The client settings file TAVRClient.xml in a temporary HOME: reading the language,
// the fallback for missing or broken files, writing, and the small node tree.

#include "base/ClientCFG.h"
#include "base/DBTime.h"
#include "base/ErrorXML.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

using tavrtest::ScopedHome;

namespace {

// Exercises the client settings class against files in a temporary HOME, then the node tree it is
// the root of. Most file tests create a ScopedHome, put a text or fixture where the class looks,
// load it, and compare the language fields or the saved bytes. The language switch and the string
// tables are global: the tables are filled once, when a probe entry is absent, and a Language
// guard sets the switch for one scope. Field changes reach the document only through XMLUpdate or
// XMLAdd, so these come before a save.
void EnsureCoreTables()
{
    if (g_StringLocale.count(41076) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(41076) == 0)
        TAVRLibENU_rc();
}

struct Language
{
    // The initializer runs before the constructor body, so the previous setting is captured before
    // it is changed. Guards in one scope are undone in reverse order, which brings back the
    // outermost value.
    bool old = g_StringENU;
    explicit Language(bool english)
    {
        EnsureCoreTables();
        g_StringENU = english;
    }
    ~Language() { g_StringENU = old; }
};

// EtcDir also creates the folder, and some tests call it for that effect alone. A test that needs
// the folder to be absent must spell the path out instead.
std::string SettingsFile(const ScopedHome& home) { return home.EtcDir() + "/TAVRClient.xml"; }

void InstallFixture(const ScopedHome& home, const char* name)
{
    std::filesystem::copy_file(std::string(TAVR_TEST_DATA) + "/clientcfg/" + name, SettingsFile(home),
                               std::filesystem::copy_options::overwrite_existing);
}

// Returns the message so that one comparison checks both that the action threw and what it said.
// Another exception type is not caught and fails the test by itself.
std::string ErrorOf(auto&& action)
{
    try
    {
        action();
    }
    catch (const ErrorXML& e)
    {
        return e.m_Text.ToStr();
    }
    return "(no error)";
}

std::time_t FixedClock() { return DBTime(2024, 3, 5, 14, 7, 9).GetTime(); }

}  // namespace

TEST(ClientCFG, FileLivesUnderHome)
{
    ScopedHome home;
    CClientCFG cfg;
    EXPECT_EQ(cfg.FileName(), home.Path() + "/TAVR/etc/TAVRClient.xml");
    EXPECT_EQ(cfg.TypNode(), 10);
    EXPECT_EQ(cfg.m_XMLDOM, nullptr);
    EXPECT_EQ(cfg.m_Node, nullptr);
    EXPECT_EQ(cfg.m_TypLanguage, 0);
    EXPECT_TRUE(cfg.m_Language.empty());
}

TEST(ClientCFG, MissingFileReadsAsRussian)
{
    ScopedHome home;
    Language ru(false);
    // A static call that finds the settings file itself; with no file there is nothing to switch,
    // and the flag stays as it was.
    CClientCFG::SetDefLanguage();
    EXPECT_FALSE(g_StringENU);

    CClientCFG cfg;
    cfg.XMLLoadFile();
    EXPECT_EQ(cfg.m_TypLanguage, 0);
    EXPECT_TRUE(cfg.m_Language.empty());
    ASSERT_NE(cfg.m_XMLDOM, nullptr);
    ASSERT_NE(cfg.m_Node, nullptr);  // bound to the empty built-in root
    EXPECT_STREQ(reinterpret_cast<const char*>(cfg.m_Node->name), "TAVRClient");
}

TEST(ClientCFG, LanguageValues)
{
    struct Case
    {
        const char* file;  // the root element's attributes
        int typ;
        const wchar_t* text;
    } cases[] = {
        {"Language=\"enu\"", 1, L"enu"}, {"Language=\" rus \"", 0, L"rus"}, {"Language=\"rus\"", 0, L"rus"},
        {"Language=\"RUS\"", 1, L"RUS"}, {"Language=\"eng\"", 1, L"eng"},   {"Language=\"\"", 0, L""},
        {"", 0, L""},                    {"Language=\"  \"", 0, L""},
    };
    for (const auto& c : cases)
    {
        // A fresh home for each case, so that no file is left over from the previous one.
        ScopedHome home;
        tavrtest::WriteFile(SettingsFile(home), std::string("<?xml version=\"1.0\"?><TAVRClient ") + c.file + "/>");
        CClientCFG cfg;
        cfg.XMLLoadFile();
        EXPECT_EQ(cfg.m_TypLanguage, c.typ) << c.file;
        EXPECT_EQ(cfg.m_Language, DBString(c.text)) << c.file;

        // The switch starts off each time, so finding it on afterwards can only come from the
        // file.
        Language ru(false);
        CClientCFG::SetDefLanguage();
        EXPECT_EQ(g_StringENU, c.typ == 1) << c.file;
    }
}

TEST(ClientCFG, SetDefLanguageNeverSwitchesBackToRussian)
{
    ScopedHome home;
    InstallFixture(home, "russian-padded.xml");
    // The file says Russian while the switch already stands on English. SetDefLanguage can only
    // turn English on, so the setting survives.
    Language en(true);
    CClientCFG::SetDefLanguage();
    EXPECT_TRUE(g_StringENU);
}

TEST(ClientCFG, Fixtures)
{
    struct Case
    {
        const char* fixture;
        int typ;
    } cases[] = {
        {"english.xml", 1},
        {"russian-padded.xml", 0},  // a comment before the root and a leftover child are ignored
        {"other-root.xml", 0},      // nothing is read from a root of another name
        {"truncated.xml", 0},       // not well-formed: the empty built-in document
    };
    for (const auto& c : cases)
    {
        ScopedHome home;
        InstallFixture(home, c.fixture);
        CClientCFG cfg;
        // A broken or foreign file is not an error for the caller: the load still succeeds and
        // leaves a document in place.
        EXPECT_NO_THROW(cfg.XMLLoadFile()) << c.fixture;
        EXPECT_EQ(cfg.m_TypLanguage, c.typ) << c.fixture;
        EXPECT_NE(cfg.m_XMLDOM, nullptr) << c.fixture;
    }
}

TEST(ClientCFG, OtherRootKeepsTheLanguageAlreadyHeld)
{
    ScopedHome home;
    InstallFixture(home, "other-root.xml");
    CClientCFG cfg;
    // A value other than the default, so that a silent reset to 0 would be noticed.
    cfg.m_TypLanguage = 1;
    cfg.XMLLoadFile();
    EXPECT_EQ(cfg.m_TypLanguage, 1);
    // With a foreign root no element is bound, unlike the missing-file case, where the built-in
    // root is.
    EXPECT_EQ(cfg.m_Node, nullptr);
}

TEST(ClientCFG, WithoutHomeTheFileIsMissingAndCannotBeSaved)
{
    ScopedHome home;
    ::unsetenv("HOME");
    Language en(true);
    CClientCFG cfg;
    // Without HOME no path can be formed, and the empty name stands for that.
    EXPECT_EQ(cfg.FileName(), "");
    EXPECT_NO_THROW(cfg.XMLLoadFile());
    EXPECT_EQ(cfg.m_TypLanguage, 0);
    // The message ends without a path because there is none to name; compare the missing-folder
    // case, which appends the file and the reason.
    EXPECT_EQ(ErrorOf([&] { cfg.XMLSaveFile(); }), "Error XMLDOMSave->save");
    EXPECT_NO_THROW(CClientCFG::SetDefLanguage());
}

TEST(ClientCFG, UpdateWritesTheLanguageAttribute)
{
    struct Case
    {
        int typ;
        // An optional tells a removed attribute from an empty one: types outside 0 and 1 must
        // delete it, not write an empty value.
        std::optional<std::string> attr;
        const wchar_t* text;
    } cases[] = {{1, "enu", L"enu"}, {0, "rus", L"rus"}, {5, std::nullopt, L""}, {-1, std::nullopt, L""}};
    for (const auto& c : cases)
    {
        CClientCFG cfg;
        // Starting from an unrelated value shows that the attribute is really replaced or removed,
        // not merely left unwritten.
        cfg.XMLLoadStr("<TAVRClient Language=\"xyz\"/>");
        cfg.m_TypLanguage = c.typ;
        cfg.XMLUpdate();
        EXPECT_EQ(cfg.m_Language, DBString(c.text)) << c.typ;
        // Returns a copy that the caller must release with xmlFree, or null if the attribute is
        // absent.
        xmlChar* v = xmlGetProp(cfg.m_Node, BAD_CAST "Language");
        std::optional<std::string> got;
        if (v)
        {
            got = reinterpret_cast<const char*>(v);
            xmlFree(v);
        }
        EXPECT_EQ(got, c.attr) << c.typ;
    }
}

TEST(ClientCFG, CreateAndSaveWritesTheDocument)
{
    ScopedHome home;
    // Called only to create the folder, because saving does not create it.
    home.EtcDir();
    CClientCFG cfg;
    cfg.XMLCreate();
    cfg.XMLSaveFile();
    EXPECT_EQ(tavrtest::ReadFile(SettingsFile(home)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRClient Language=\"rus\"/>\n");

    cfg.m_TypLanguage = 1;
    // Changing the field alone leaves the document as it was; without this call the save would
    // write "rus" again.
    cfg.XMLUpdate();
    cfg.XMLSaveFile();
    EXPECT_EQ(tavrtest::ReadFile(SettingsFile(home)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRClient Language=\"enu\"/>\n");

    CClientCFG again;
    again.XMLLoadFile();
    EXPECT_EQ(again.m_TypLanguage, 1);
}

TEST(ClientCFG, EditingALoadedFileKeepsItsOtherContent)
{
    ScopedHome home;
    InstallFixture(home, "english.xml");
    CClientCFG cfg;
    cfg.XMLLoadFile();
    cfg.m_TypLanguage = 0;
    cfg.XMLUpdate();
    cfg.XMLSaveFile();
    EXPECT_EQ(tavrtest::ReadFile(SettingsFile(home)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRClient Language=\"rus\"/>\n");
    // Loading again (twice) replaces the held document.
    cfg.XMLLoadFile();
    cfg.XMLLoadFile();
    EXPECT_EQ(cfg.m_TypLanguage, 0);
}

TEST(ClientCFG, SaveFailsWithoutTheDirectory)
{
    ScopedHome home;  // TAVR/etc is not created: start-up does that, not this class
    Language en(true);
    CClientCFG cfg;
    cfg.XMLCreate();
    // Written out by hand, because asking ScopedHome for the folder would create it and defeat the
    // test.
    const std::string file = home.Path() + "/TAVR/etc/TAVRClient.xml";
    EXPECT_EQ(ErrorOf([&] { cfg.XMLSaveFile(); }), "Error XMLDOMSave->save: " + file + " - the folder does not exist");
    // The failed save must not have created any part of the path.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/TAVR"));

    Language ru(false);
    // The same object now reports in Russian, so the text is chosen when the error is raised, not
    // when the object is made.
    EXPECT_EQ(ErrorOf([&] { cfg.XMLSaveFile(); }), "Ошибка XMLDOMSave->save: " + file + " - папка не существует");
}

TEST(ClientCFG, AFailedSaveLeavesTheOldSettings)
{
    Language en(true);
    writefaults::Target t;
    t.subfolder = "TAVR/etc";
    t.name = "TAVRClient.xml";
    // The class works out its file from HOME, so the callback turns the given path back into a
    // home folder: "/x/TAVR/etc/TAVRClient.xml" becomes "/x". The subfolder and name set above
    // must match the suffix that is cut off.
    t.save = [](const std::string& path) {
        ::setenv("HOME", path.substr(0, path.size() - std::strlen("/TAVR/etc/TAVRClient.xml")).c_str(), 1);
        CClientCFG cfg;
        cfg.XMLCreate();
        cfg.m_TypLanguage = 1;
        cfg.XMLUpdate();
        try
        {
            cfg.XMLSaveFile();
        }
        catch (const ErrorXML&)
        {
            return false;
        }
        return true;
    };
    ScopedHome home;  // the cases change HOME in their child processes only
    writefaults::ExpectOldFileKept(t);
    // After the failing cases the same callback must also be able to succeed; otherwise a save
    // that always fails would pass the first check.
    EXPECT_EQ(writefaults::ExpectSaved(t), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRClient Language=\"enu\"/>\n");
}

TEST(ClientCFG, AKillDuringASaveLeavesTheOldFileOrTheNewOne)
{
    ScopedHome home;
    home.EtcDir();
    // Settings written by a newer program carry more than the language; they are kept, and
    // make each save long enough to be killed in the middle.
    std::string text = "<TAVRClient Language=\"rus\">";
    for (int i = 0; i < 20000; ++i)
        text += "<Window Name=\"w" + std::to_string(i) + "\" Left=\"10\" Top=\"20\"/>";
    text += "</TAVRClient>";
    CClientCFG cfg;
    cfg.XMLLoadStr(text);
    std::string versions[2];
    // Both complete results are recorded from undisturbed saves first: index 0 is the Russian file
    // and index 1 the English one. After a kill, the file must equal one of them exactly.
    for (int v = 0; v < 2; ++v)
    {
        cfg.m_TypLanguage = v;
        cfg.XMLUpdate();
        cfg.XMLSaveFile();
        versions[v] = tavrtest::ReadFile(SettingsFile(home));
    }
    writefaults::ExpectKillLeavesOldOrNew(
        SettingsFile(home),
        [&](bool second) {
            // The flag picks which of the two recorded versions this save writes, so the index and
            // the language must stay paired.
            cfg.m_TypLanguage = second ? 1 : 0;
            cfg.XMLUpdate();
            cfg.XMLSaveFile();
        },
        versions[0], versions[1]);
}

TEST(ClientCFG, SaveStrGivesTheWholeDocument)
{
    ScopedHome home;
    InstallFixture(home, "english.xml");
    CClientCFG cfg;
    cfg.XMLLoadFile();
    std::string text;
    cfg.XMLSaveStr(text);
    // The string form declares the encoding as "UTF-8" while the file form writes "utf-8"; the two
    // are compared byte for byte, so the spelling matters.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRClient Language=\"enu\"/>\n");

    CClientCFG made;
    made.XMLCreate();
    made.XMLSaveStr(text);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRClient Language=\"rus\"/>\n");
}

TEST(ClientCFG, LoadStr)
{
    Language en(true);
    CClientCFG cfg;
    cfg.XMLLoadStr("<?xml version=\"1.0\"?><TAVRClient Language=\"enu\"/>");
    EXPECT_EQ(cfg.m_TypLanguage, 1);
    // Both a cut-off text and an empty one are errors here, whereas a broken file is replaced by
    // the built-in document.
    EXPECT_EQ(ErrorOf([&] { cfg.XMLLoadStr("<TAVRClient"); }), "Error loadXML");
    EXPECT_EQ(ErrorOf([&] { cfg.XMLLoadStr(""); }), "Error loadXML");
    // A failed parse leaves what was held.
    EXPECT_EQ(cfg.m_TypLanguage, 1);
    ASSERT_NE(cfg.m_Node, nullptr);

    cfg.m_TypLanguage = 0;
    // Reading again discards a field change that was never written to the document: the 0 set
    // above goes back to 1.
    cfg.XMLLoad();  // reread from the held document
    EXPECT_EQ(cfg.m_TypLanguage, 1);
}

TEST(ClientCFG, AddNeedsADocument)
{
    Language en(true);
    CClientCFG cfg;
    // A new element needs a document to belong to, so adding before any load or create is refused.
    EXPECT_EQ(ErrorOf([&] { cfg.XMLAdd(); }), "!m_XMLDOM elements ");
    cfg.XMLLoadStr("<TAVRClient Language=\"enu\"/>");
    cfg.m_TypLanguage = 0;
    cfg.XMLAdd();  // a new element replaces the root when the document is written
    std::string text;
    cfg.XMLSaveStr(text);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRClient Language=\"rus\"/>\n");
}

TEST(ClientCFG, ReleaseAndClear)
{
    CClientCFG cfg;
    cfg.XMLLoadStr("<TAVRClient Language=\"enu\"/>");
    // Clear empties the text but keeps the numeric language and the document; letting the document
    // go takes XMLRelease.
    cfg.Clear();
    EXPECT_TRUE(cfg.m_Language.empty());
    EXPECT_EQ(cfg.m_TypLanguage, 1);
    EXPECT_NE(cfg.m_XMLDOM, nullptr);
    cfg.XMLRelease();
    EXPECT_EQ(cfg.m_XMLDOM, nullptr);
    EXPECT_EQ(cfg.m_Node, nullptr);
    cfg.XMLRelease();  // twice is harmless
}

TEST(ClientCFG, BadPutWritesATimeStampedLine)
{
    // The clock is replaced for the whole process, so it is reset before the comparison below,
    // which then cannot leave it fixed.
    DBTime::SetClockForTest(FixedClock);
    CClientCFG cfg;
    testing::internal::CaptureStdout();
    cfg.BadPut(L"x");
    cfg.BadPut(L"Ошибка");
    // A non-zero code is appended with the system's description, here 2 for a missing file; code 0
    // adds nothing to the line.
    cfg.BadPutErr(L"open", 2);
    cfg.BadPutErr(L"plain", 0);
    std::string out = testing::internal::GetCapturedStdout();
    DBTime::SetClockForTest(nullptr);
    EXPECT_EQ(out, "05.03.2024 14:07:09 x\n"
                   "05.03.2024 14:07:09 Ошибка\n"
                   "05.03.2024 14:07:09 open: 2 - No such file or directory\n"
                   "05.03.2024 14:07:09 plain\n");
}

// ---- the node tree ----

namespace {

// A node that reports its own lifetime: the shared counter goes up on construction and down on
// destruction, so a test can see whether the array destroyed it. The counter must outlive the
// node.
struct Counted : CNodeClientCFG
{
    int* alive;
    Counted(CNodeClientCFG* parent, int* counter) : CNodeClientCFG(parent), alive(counter) { ++*alive; }
    ~Counted() override { --*alive; }
    void XMLUpdate() override {}
    int TypNode() override { return 99; }
};

// Keeps the last report instead of printing it, so a test can see what arrived at the root. The
// code starts at -1, which shows that no coded report has come yet.
struct RecordingRoot : CClientCFG
{
    std::wstring seen;
    int code = -1;
    void BadPut(const wchar_t* text) override { seen = text; }
    void BadPutErr(const wchar_t* text, int c) override
    {
        seen = text;
        code = c;
    }
};

}  // namespace

TEST(ClientCFGNodes, ArrayOwnsItsNodes)
{
    int alive = 0;
    {
        CNodeClientCFGArray arr;
        arr.push_back(new Counted(nullptr, &alive));
        arr.push_back(new Counted(nullptr, &alive));
        EXPECT_EQ(alive, 2);
        arr.Clear();
        EXPECT_EQ(alive, 0);
        EXPECT_TRUE(arr.empty());
        // Left in the array on purpose of the last check: Clear has been tested by now, and this
        // one must be destroyed by the array's own destructor.
        arr.push_back(new Counted(nullptr, &alive));
    }
    EXPECT_EQ(alive, 0);
}

TEST(ClientCFGNodes, RemoveTakesOutOnlyTheFirstEntry)
{
    int alive = 0;
    auto* a = new Counted(nullptr, &alive);
    auto* b = new Counted(nullptr, &alive);
    {
        CNodeClientCFGArray arr;
        arr.push_back(a);
        arr.push_back(b);
        // The same pointer is held twice for a moment. One entry must go before the array dies,
        // since it deletes what each entry points to and would otherwise destroy this node twice.
        arr.push_back(a);
        arr.Remove(a);
        ASSERT_EQ(arr.size(), 2u);
        EXPECT_EQ(arr[0], b);
        EXPECT_EQ(arr[1], a);
        EXPECT_EQ(alive, 2);  // not destroyed
        // Lives on the stack and was never added, so Remove must neither drop another entry nor
        // delete it.
        Counted stranger(nullptr, &alive);
        arr.Remove(&stranger);
        EXPECT_EQ(arr.size(), 2u);
    }
    EXPECT_EQ(alive, 0);  // the array destroyed a and b once each
}

TEST(ClientCFGNodes, ReportsGoToTheRoot)
{
    RecordingRoot root;
    int alive = 0;
    auto* mid = new Counted(&root, &alive);
    auto* leaf = new Counted(mid, &alive);
    root.m_Child.push_back(mid);
    // The parent link and ownership are separate: leaf reports through mid, but both are owned by
    // the root's array.
    root.m_Child.push_back(leaf);
    EXPECT_EQ(leaf->FindRoot(), &root);
    // The report climbs from leaf through mid to the root, whose override records it; neither node
    // in between keeps it.
    leaf->BadPut(L"lost");
    EXPECT_EQ(root.seen, L"lost");
    leaf->BadPutErr(L"failed", 13);
    EXPECT_EQ(root.seen, L"failed");
    EXPECT_EQ(root.code, 13);

    root.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(root.m_Child.empty());
}

TEST(ClientCFGNodes, RemoveAndReleaseOfTheBoundElement)
{
    int alive = 0;
    CClientCFG cfg;
    cfg.XMLLoadStr("<TAVRClient><A/><B/></TAVRClient>");
    Counted a(&cfg, &alive);
    // Bound by hand to the first child, A. The node is not in the settings object's child list, so
    // the removal goes by the element alone.
    a.m_Node = xmlFirstElementChild(cfg.m_Node);
    // Takes the element out of the document and clears the pointer, so the node cannot reach it
    // afterwards; the sibling B must stay.
    a.XMLRemove();
    EXPECT_EQ(a.m_Node, nullptr);
    std::string text;
    cfg.XMLSaveStr(text);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRClient><B/></TAVRClient>\n");

    Counted loose(&cfg, &alive);
    // This element belongs to no document, so releasing the settings would not reach it; the node
    // itself has to let it go.
    loose.m_Node = xmlNewNode(nullptr, BAD_CAST "Loose");
    loose.XMLRelease();
    EXPECT_EQ(loose.m_Node, nullptr);
}
