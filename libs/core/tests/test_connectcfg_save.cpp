// Saving the connection list: whole or not at all, with its backup, also when the process
// is killed in the middle of a save.
#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "disp/ConnectCFG.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using writefaults::Entries;
using writefaults::ReadAll;

class ConnectListSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (g_StringLocaleENU.count(41088) == 0)
            TAVRLibENU_rc();
        CInstallKeys::SetSystemFile(m_Home.Path() + "/no-system-keys.xml");
    }
    void TearDown() override { CInstallKeys::SetSystemFile(""); }

    // A list of `servers` entries; the name of the first tells the versions apart.
    static void Fill(CConnectCFG& list, int servers, const char* first)
    {
        list.XMLCreate();
        for (int i = 0; i < servers; ++i) {
            CServerCFG* s = list.AddServer();
            s->Name = DBString(i == 0 ? std::string(first) : "server " + std::to_string(i));
            s->PortServ = 48000 + i;
            s->SystemKey = DBString("key" + std::to_string(i % 10));
            s->IPorDNS = {DBString("10.0.0." + std::to_string(i % 250))};
        }
        list.XMLUpdateAll();
    }

    tavrtest::ScopedHome m_Home;
};

TEST_F(ConnectListSave, AFailedSaveKeepsTheListAndMakesNoBackup)
{
    writefaults::Target t;
    t.name = "ConnectionList.xml";
    t.save = [](const std::string& path) {
        CConnectCFG list;
        Fill(list, 3, "new");
        try {
            list.XMLSaveFileAndBackup(path);
        } catch (const ErrorXML&) {
            return false;
        }
        return true;
    };
    writefaults::ExpectOldFileKept(t);

    // Without a fault the old list becomes the first backup and the new one is the owner's.
    const std::string folder = m_Home.Path() + "/etc";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/ConnectionList.xml";
    writefaults::WriteAll(path, t.old);
    ASSERT_TRUE(t.save(path));
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"ConnectionList.x01", "ConnectionList.xml"}));
    EXPECT_EQ(ReadAll(folder + "/ConnectionList.x01"), t.old);
    EXPECT_NE(ReadAll(path).find("Name=\"new\""), std::string::npos);
    struct stat st{};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConnectListSave, TheTextOfAFailureNamesTheFileAndWhy)
{
    const bool old = g_StringENU;
    g_StringENU = true;
    CConnectCFG list;
    Fill(list, 1, "a");
    const std::string path = m_Home.Path() + "/missing/ConnectionList.xml";
    try {
        list.XMLSaveFileAndBackup(path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const ErrorXML& e) {
        EXPECT_EQ(e.m_Text.ToStr(), "Error XMLDOMSave->save: " + path + " - the folder does not exist");
    }
    g_StringENU = old;
}

TEST_F(ConnectListSave, AKillDuringASaveLeavesTheOldListOrTheNewOne)
{
    const std::string path = m_Home.Path() + "/ConnectionList.xml";
    // Large enough that a save takes a while.
    CConnectCFG first, second;
    Fill(first, 3000, "first");
    Fill(second, 3000, "second");
    first.XMLSaveFile(path);
    const std::string a = ReadAll(path);
    second.XMLSaveFile(path);
    const std::string b = ReadAll(path);
    writefaults::ExpectKillLeavesOldOrNew(
        path, [&](bool which) { (which ? second : first).XMLSaveFileAndBackup(path); }, a, b);
    // The backups are whole lists too.
    for (const std::string& name : Entries(m_Home.Path())) {
        if (name.rfind("ConnectionList.x", 0) != 0 || name == "ConnectionList.xml")
            continue;
        const std::string backup = ReadAll(m_Home.Path() + "/" + name);
        EXPECT_TRUE(backup == a || backup == b) << name;
    }
}

}  // namespace

namespace {

class TellingList : public CConnectCFG
{
public:
    void BadPut(const DBString& text) override { m_Told.push_back(text.ToStr()); }
    std::vector<std::string> m_Told;
};

}  // namespace

// A port past 65535 or a level past 15 in the list, or one with letters after it, is told and
// read as the field's default (never 70000 as 4464, "48000ab" as 48000); the save after it
// leaves the text the list held, so nothing that could not be read is written over.
TEST_F(ConnectListSave, NumbersPastTheirFieldAreToldAndKeptInTheFile)
{
    struct Row
    {
        const char* element;  // "ListServers" or "Server"
        const char* attribute;
        const char* text;
        int def;
        int (*get)(CConnectCFG&);
    } rows[] = {
        {"Server", "PortServ", "70000", 0, [](CConnectCFG& l) { return l.FindServer(0)->PortServ; }},
        {"Server", "PortKelvar", "48000ab", 0, [](CConnectCFG& l) { return l.FindServer(0)->PortKelvar; }},
        {"Server", "PortLU60", "-1", 0, [](CConnectCFG& l) { return l.FindServer(0)->PortLU60; }},
        {"Server", "PortData", "99999999999999999999", 0, [](CConnectCFG& l) { return l.FindServer(0)->PortData; }},
        {"ListServers", "VolumInH", "16", 7, [](CConnectCFG& l) { return l.VolumInH; }},
        {"ListServers", "VolumOutH", "9x", 7, [](CConnectCFG& l) { return l.VolumOutH; }},
    };
    const bool english = g_StringENU;
    g_StringENU = true;
    const std::string path = m_Home.Path() + "/ConnectionList.xml";
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.attribute) + "=" + r.text);
        const std::string bad = std::string(r.attribute) + "=\"" + r.text + "\"";
        const bool onServer = std::string(r.element) == "Server";
        {
            std::FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "<?xml version=\"1.0\"?>\n<ListServers %s><Server Name=\"a\" %s/></ListServers>\n",
                         onServer ? "" : bad.c_str(), onServer ? bad.c_str() : "");
            std::fclose(f);
        }
        TellingList list;
        list.XMLLoadFile(path);
        ASSERT_NE(list.FindServer(0), nullptr);
        EXPECT_EQ(r.get(list), r.def);
        ASSERT_EQ(list.m_Told.size(), 1u);
        EXPECT_EQ(list.m_Told[0].rfind(std::string("Element ") + r.element + ", attribute " + r.attribute +
                                           ": the value \"" + r.text + "\" is ",
                                       0),
                  0u)
            << list.m_Told[0];
        list.XMLUpdateAll();
        list.XMLSaveFile(path);
        EXPECT_NE(ReadAll(path).find(bad), std::string::npos) << ReadAll(path);
    }
    g_StringENU = english;
}
