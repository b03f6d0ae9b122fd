// The import and export page: the export files, a whole import into an empty server, a
// team from a console's files with its name dialog, and a console's downloaded structure.
#include "MerovaxGuiSupport.h"

#include "server/CfgWait.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelMenu.h"
#include "server/SaveCheck.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

// The file dialog of the console-file load answers with `file` while it lives.
struct Chooser
{
    explicit Chooser(const std::string& file)
    {
        PanelMenu::s_ChooseFile = [file](wxWindow*, wxString& path) {
            path = wxString::FromUTF8(file);
            return true;
        };
    }
    ~Chooser() { PanelMenu::s_ChooseFile = saved; }
    decltype(PanelMenu::s_ChooseFile) saved = PanelMenu::s_ChooseFile;
};

class ImportExport : public MerovaxGui
{
protected:
    // Starts, connects and shows the import and export page.
    void Open(CCfgServer& server)
    {
        Start();
        ASSERT_TRUE(Connect(server));
        Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->Menu())));
        Pump();
        server.ClearRecords();
        m_Boxes->Clear();
    }
    wxButton* Button(int i) { return Dialog()->Menu()->Button(i); }

    // An empty server: no teams, no units.
    std::unique_ptr<CCfgServer> EmptyServer()
    {
        auto s = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
        s->SetDocument("Struct", "<?xml version=\"1.0\"?>\n<TAVRCLOUD IdDB=\"1\"/>\n");
        s->SetDocument("Unit", "<?xml version=\"1.0\"?>\n<Status/>\n");
        return s;
    }
};

TEST_F(ImportExport, ExportThenImportIntoAnEmptyServer)
{
    auto full = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Open(*full);
    EXPECT_FALSE(Button(1)->IsEnabled());
    EXPECT_FALSE(Button(2)->IsEnabled());
    EXPECT_FALSE(Button(3)->IsEnabled());
    // Export refuses while units are pending.
    (*App().m_Units7)[0]->Status = Unit7::stChanged;
    Click(Button(0));
    EXPECT_EQ(m_Boxes->LastText(), "Export  LU list changed - export not possible, save changes");
    (*App().m_Units7)[0]->Status = Unit7::stUnchanged;
    m_Boxes->Clear();
    Click(Button(0));
    const std::string structFile = MerovaxApp::PathEtc() + "TAVRServerStruct.xml";
    const std::string unitsFile = MerovaxApp::PathEtc() + "TAVRServerUnits.xml";
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), "Export is made to files " + structFile + " ," + unitsFile);
    EXPECT_EQ(FileMode(structFile), 0600) << "the structure holds the users' passwords";
    EXPECT_EQ(FileMode(unitsFile), 0600) << "the unit list holds the units' keys";
    EXPECT_NE(ReadFile(structFile).find("user-secret"), std::string::npos);
    EXPECT_TRUE(full->Records().empty()) << "an export sends nothing";
    EXPECT_FALSE(Gone());
    Dialog()->Destroy();
    Stop();

    auto empty = EmptyServer();
    Open(*empty);
    EXPECT_FALSE(Button(0)->IsEnabled());
    EXPECT_FALSE(Button(4)->IsEnabled());
    EXPECT_FALSE(Button(5)->IsEnabled());
    Click(Button(1));
    EXPECT_EQ(Summaries(*empty), (std::vector<std::string>{"POST ImportUnits", "POST ImportStruct"}));
    EXPECT_EQ(empty->Records().at(0).body, ReadFile(unitsFile));
    EXPECT_EQ(empty->Records().at(1).body, ReadFile(structFile));
    EXPECT_EQ(m_Boxes->LastText(), "Imported");
    EXPECT_TRUE(PumpUntil([] { return Gone(); })) << "a successful import ends the configurator";
    Stop();
    // The empty server now holds what the full one had.
    EXPECT_NE(empty->Document("Struct").find("Team One"), std::string::npos);
    EXPECT_NE(empty->Document("Unit").find("Ident=\"1002\""), std::string::npos);
    EXPECT_NE(empty->Document("Unit").find("Note=\"lobby\""), std::string::npos);
}

TEST_F(ImportExport, ImportFailures)
{
    auto empty = EmptyServer();
    Open(*empty);
    // No files yet: the missing file's path and the system's reason.
    Click(Button(1));
    const std::string structFile = MerovaxApp::PathEtc() + "TAVRServerStruct.xml";
    EXPECT_EQ(m_Boxes->LastText(), structFile + ": 2 - No such file or directory");
    EXPECT_TRUE(empty->Records().empty());
    // Units accepted, structure refused: the units stay on the server, the dialog stays.
    std::string withZero = "<TAVRCLOUD><PULT Name=\"x\"/></TAVRCLOUD>";
    withZero.push_back('\0');
    withZero += "trailing";
    WriteFile(structFile, withZero);
    WriteFile(MerovaxApp::PathEtc() + "TAVRServerUnits.xml", "<Status><Unit Ident=\"7\"/></Status>");
    empty->CommandFault("ImportStruct", CfgFault::Status500);
    Click(Button(1));
    EXPECT_EQ(Summaries(*empty), (std::vector<std::string>{"POST ImportUnits", "POST ImportStruct"}));
    EXPECT_EQ(empty->Records().at(1).body, "<TAVRCLOUD><PULT Name=\"x\"/></TAVRCLOUD>") << "up to the zero byte";
    // The server refused, not the file: the box names the act, and the next import.
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_TAB_IMPORT) + ": " + _W_(IDS_IMPORT_STRUCT_FAILED) + "\n" +
                                       wxString::Format(_W_(IDS_CFG_REFUSED), 500) + "\n" +
                                       COutcomeBox::PartsTaken({_W_(IDS_DOC_UNITS)}, IDS_IMPORT_PARTS_TAKEN));
    EXPECT_FALSE(Gone());
    // The units are on the server: the next import sends only the structure.
    empty->CommandFault("ImportStruct", CfgFault::None);
    empty->ClearRecords();
    m_Boxes->Clear();
    Click(Button(1));
    EXPECT_EQ(Summaries(*empty), std::vector<std::string>{"POST ImportStruct"});
    EXPECT_EQ(m_Boxes->LastText(), "Imported");
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
}

// The units of a whole import whose answer was lost while the server could not be read: their
// fate is unknown, and so the box says. The next import reads the server's list first, finds
// them there, and sends only the structure.
TEST_F(ImportExport, UnitsOfUnknownFateAreCheckedBeforeTheNextImport)
{
    const ShortSaveBounds bounds;
    auto empty = EmptyServer();
    empty->SetLateMs(1200);
    Open(*empty);
    WriteFile(MerovaxApp::PathEtc() + "TAVRServerStruct.xml", "<TAVRCLOUD><PULT Name=\"x\"/></TAVRCLOUD>");
    WriteFile(MerovaxApp::PathEtc() + "TAVRServerUnits.xml", "<Status><Unit Ident=\"7\"/></Status>");
    empty->CommandFaultOnce("ImportUnits", CfgFault::LateApply);
    empty->CommandFault("GetUnit", CfgFault::Status500);
    Click(Button(1));
    EXPECT_EQ(m_Boxes->LastText(), wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(IDS_DOC_UNITS)) + "\n" +
                                       _W_(IDS_SAVE_LOST_UNKNOWN));
    EXPECT_FALSE(Gone());
    EXPECT_NE(empty->Document("Unit").find("Ident=\"7\""), std::string::npos) << "the server took them late";
    empty->CommandFault("GetUnit", CfgFault::None);
    empty->ClearRecords();
    m_Boxes->Clear();
    Click(Button(1));
    EXPECT_EQ(Summaries(*empty), (std::vector<std::string>{"GET GetUnit", "POST ImportStruct"}));
    EXPECT_EQ(m_Boxes->LastText(), "Imported");
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
}

TEST_F(ImportExport, ATeamFromAConsolesFilesWithANewName)
{
    auto empty = EmptyServer();
    Open(*empty);
    WriteFile(MerovaxApp::PathEtc() + "TAVRDispStruct.xml", ReadFile(Data("TAVRDispStruct.xml")));
    WriteFile(MerovaxApp::PathEtc() + "TAVRDispUsers.xml", ReadFile(Data("TAVRDispUsers.xml")));
    NameDialog name("Renamed team");
    Click(Button(3));
    EXPECT_EQ(name.m_Preset, "Imported Team");
    ASSERT_GE(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->Calls()[0].text, "Team name not entered");
    EXPECT_EQ(Summaries(*empty), std::vector<std::string>{"POST ImportStruct"});
    const std::string body = empty->Records().at(0).body;
    EXPECT_NE(body.find("<PULT Name=\"Renamed team\""), std::string::npos) << body;
    EXPECT_NE(body.find("Language=\"20\""), std::string::npos);
    EXPECT_NE(body.find("Name=\"chief\""), std::string::npos) << "the users came along";
    EXPECT_EQ(m_Boxes->LastText(), "Imported");
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
}

TEST_F(ImportExport, ATeamDownloadedByAConsoleAndItsNewKeys)
{
    auto full = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Open(*full);
    // The file's lifts use the server's key and one it does not know: the question comes.
    const std::string file = MerovaxApp::PathEtc() + "Downloaded.xml";
    WriteFile(file, ReadFile(Data("TAVRDispStruct.xml")));
    const Chooser restore(file);
    // "No" to the keys question stops silently.
    m_Boxes->Answer(wxNO);
    Click(Button(5));
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDS_NEW_KEYS));
    EXPECT_TRUE(full->Records().empty());
    // "Yes", then a name the server already has.
    m_Boxes->Answer(wxYES);
    {
        NameDialog name("Team One");
        Click(Button(5));
    }
    EXPECT_EQ(m_Boxes->LastText(), "An team with this name has already been established.");
    EXPECT_TRUE(full->Records().empty());
    m_Boxes->Answer(wxYES);
    NameDialog name("Second team");
    Click(Button(5));
    EXPECT_EQ(name.m_Preset, "Imported Team");
    EXPECT_EQ(Summaries(*full), std::vector<std::string>{"POST AddTeam"});
    EXPECT_NE(full->Records().at(0).body.find("<PULT Name=\"Second team\""), std::string::npos);
    EXPECT_EQ(m_Boxes->LastText(), "Uploaded");
    EXPECT_TRUE(PumpUntil([] { return Gone(); }));
    Stop();
    EXPECT_NE(full->Document("Struct").find("Second team"), std::string::npos);
    EXPECT_NE(full->Document("Struct").find("Team One"), std::string::npos);
}

TEST_F(ImportExport, AnExportThatCannotBeWrittenWholeIsToldAndKeepsTheOldFiles)
{
    auto full = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Open(*full);
    const std::string structFile = MerovaxApp::PathEtc() + "TAVRServerStruct.xml";
    const std::string unitsFile = MerovaxApp::PathEtc() + "TAVRServerUnits.xml";
    WriteFile(structFile, "old structure");
    std::filesystem::create_directory(unitsFile);
    Click(Button(0));
    ASSERT_EQ(m_Boxes->Count(), 1u);
    const bool english = g_StringENU;
    EXPECT_EQ(m_Boxes->LastText().utf8_string(),
              "Export  " + std::string(english ? "Error XMLDOMSave->save: " : "Ошибка XMLDOMSave->save: ") + unitsFile +
                  (english ? " - a folder is in the file's place" : " - на месте файла находится папка"));
    EXPECT_TRUE(std::filesystem::is_directory(unitsFile));
    std::filesystem::remove(unitsFile);
    // The structure file is replaced whole or kept: here it was written, and nothing else
    // is left beside it.
    EXPECT_NE(ReadFile(structFile), "old structure");
    for (const auto& e : std::filesystem::directory_iterator(MerovaxApp::PathEtc()))
        EXPECT_NE(e.path().filename().string().rfind(".TAVRServer", 0), 0u) << e.path();
    Dialog()->Destroy();
    Stop();
}

TEST_F(ImportExport, ALargeTeamFileIsReadBehindTheWaitWindowAndCancelStopsIt)
{
    auto full = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
    Open(*full);
    // A file that comes slowly: a pipe whose writer waits until the test lets it go, as a
    // team of many thousand lifts keeps the reading busy for minutes.
    const std::string file = MerovaxApp::PathEtc() + "Large.xml";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    struct Release
    {
        std::string path;
        bool done = false;
        // The reading left behind ends once its file has come.
        void Now()
        {
            if (done)
                return;
            done = true;
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return;
            const std::string team = ReadFile(Data("TAVRDispStruct.xml"));
            EXPECT_EQ(::write(fd, team.data(), team.size()), static_cast<ssize_t>(team.size()));
            ::close(fd);
        }
        ~Release() { Now(); }
    } release{file};
    const Chooser restore(file);
    // Once the wait window shows, Cancel; nothing may follow it.
    int ticks = 0;
    bool cancelled = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxDialog* wait = CCfgWaitRunner::Current();
        if (cancelled || wait == nullptr || !wait->IsShown())
            return;
        cancelled = true;
        EXPECT_FALSE(Dialog()->IsEnabled()) << "the page waits for the reading";
        Click(wait->FindWindow(wxID_CANCEL));
    });
    ModalAnswers none([](wxDialog* d) {
        ADD_FAILURE() << "a dialog after Cancel: " << d->GetTitle();
        return static_cast<int>(wxID_CANCEL);
    });
    timer.Start(50);
    Click(Button(5));
    timer.Stop();
    EXPECT_TRUE(cancelled) << "the reading showed the wait window";
    EXPECT_GE(ticks, 4) << "the window thread ran while the file was read";
    EXPECT_EQ(CCfgWaitRunner::Current(), nullptr);
    EXPECT_EQ(m_Boxes->Count(), 0u) << "a cancelled reading asks and says nothing";
    EXPECT_TRUE(full->Records().empty());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->IsEnabled());
    release.Now();
    Dialog()->Destroy();
    Stop();
}

}  // namespace
