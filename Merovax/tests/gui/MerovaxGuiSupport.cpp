#include "MerovaxGuiSupport.h"

#include "pages/PanelIP.h"
#include "pages/PanelKey.h"
#include "pages/PanelMenu.h"
#include "pages/PanelTeam.h"
#include "server/SaveCheck.h"

#include "model/Team.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textctrl.h>

wxIMPLEMENT_APP_NO_MAIN(MerovaxApp);

extern char** environ;

namespace {

char g_Arg0[] = "Merovax";
char* g_Argv[] = {g_Arg0, nullptr};

class Toolkit : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (start Xvfb)";
        // These tests run in a private D-Bus session for the credential store. In it the
        // toolkit's accessibility bridge would find a session bus, start an accessibility bus
        // and talk to it through libdbus, whose own two locks the thread checker sees taken
        // in both orders. No test here uses accessibility, and the other window programs'
        // tests, without a session bus, run without the bridge as well.
        ::setenv("NO_AT_BRIDGE", "1", 1);
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, g_Argv)) << "the toolkit did not start";
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion " << cond.utf8_string() << " in "
                                                  << func.utf8_string() << ": " << msg.utf8_string();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            wxEntryCleanup();
    }

private:
    bool m_Started = false;
};

[[maybe_unused]] ::testing::Environment* const g_Certs =
    ::testing::AddGlobalTestEnvironment(new merovaxtest::CertsEnvironment);
[[maybe_unused]] ::testing::Environment* const g_Toolkit = ::testing::AddGlobalTestEnvironment(new Toolkit);

}  // namespace

namespace merovaxgui {

void Pump()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        {
            while (loop->Pending())
                loop->Dispatch();
        }
        else
            wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void Tick(wxCheckBox* box, bool value)
{
    box->SetValue(value);
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetEventObject(box);
    e.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    Pump();
}

void Replace(CCfgServer& s, const std::string& name, const std::string& from, const std::string& to)
{
    std::string doc = s.Document(name);
    const std::size_t at = doc.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    doc.replace(at, from.size(), to);
    s.SetDocument(name, doc);
}

bool Screenshot(wxWindow* window, const std::string& name)
{
    window->Raise();
    window->Update();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Pump();
    // The X server's pixels of the window's place (the toolkit's own screen reader can
    // give an earlier frame under GTK 3), cut out by ImageMagick's import.
    const wxRect r = window->GetScreenRect();
    const std::string geometry = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                                 std::to_string(r.x) + "+" + std::to_string(r.y);
    // The pictures have a folder of their own, out of the build's root.
    const std::string dir = std::string(TAVR_BINARY_DIR) + "/screenshots/Merovax";
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    const std::string file = dir + "/" + name;
    std::vector<std::string> args = {"import", "-window", "root", "-crop", geometry, "+repage", file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && FileExists(file);
}

void MerovaxGui::SetUp()
{
    m_Env = std::make_unique<Env>(true, false);
    tavrtest::ResetStringTables();
    m_Boxes = std::make_unique<TavrMessageBoxScript>();
}

void MerovaxGui::TearDown()
{
    if (MerovaxDialog* d = Dialog())
        d->Destroy();
    Stop();
    // The settings store of this run goes before its home does.
    delete wxConfigBase::Set(nullptr);
    m_Boxes.reset();
    m_Env.reset();
}

std::vector<std::string> MerovaxGui::Tabs() const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < Book()->GetPageCount(); ++i)
        out.push_back(std::string(Book()->GetPageText(i).utf8_str()));
    return out;
}

int MerovaxGui::IndexOf(wxWindow* page) const
{
    return Book()->FindPage(page);
}

void MerovaxGui::Start(const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"Merovax"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    App().argc = static_cast<int>(argv.size());
    App().argv.Init(App().argc, argv.data());
    tavrtest::ResetStringTables();
    ASSERT_TRUE(App().OnInit());
    m_Running = true;
    Pump();
    ASSERT_NE(Dialog(), nullptr);
}

void MerovaxGui::Stop()
{
    Pump();
    if (m_Running)
        App().OnExit();
    m_Running = false;
}

bool MerovaxGui::Connect(const CCfgServer& server, bool tls, const std::string& host)
{
    PanelConnect* page = Dialog()->Connect();
    page->HostBox()->SetValue(wxString::FromUTF8(host));
    page->PortField()->SetValue(wxString::Format("%d", server.Port()));
    page->SslBox()->SetValue(tls);
    Click(page->ConnectButton());
    // The requests run inside the click: a failure has already enabled the page again.
    if (page->ConnectButton()->IsEnabled())
        return false;
    return PumpUntil([&] { return Dialog() && Book()->FindPage(page) == wxNOT_FOUND; });
}

void MerovaxGui::OpenEntryDialogs()
{
    wxCommandEvent e;
    Dialog()->Key()->List()->OnInsertKey(e);
    Dialog()->Team()->List()->Select(0);
    Dialog()->Team()->List()->OnUpdateTeam(e);
    Dialog()->IP()->List()->OnInsertIP(e);
    WriteFile(MerovaxApp::PathEtc() + "TAVRDispStruct.xml", ReadFile(Data("TAVRDispStruct.xml")));
    WriteFile(MerovaxApp::PathEtc() + "TAVRDispUsers.xml", ReadFile(Data("TAVRDispUsers.xml")));
    Click(Dialog()->Menu()->Button(4));
}

void MerovaxGui::OpenNestedDialogs()
{
    CListUsers list(Dialog());
    list.Hide();
    list.Init(App().m_Cloud->Team(0));
    list.Select(0);
    wxCommandEvent e;
    list.OnUpdPass(e);
    CCheckKey check(App().m_Domain->Key(0), Dialog());
    check.ShowModal();
}

std::vector<std::string> MerovaxGui::Summaries(CCfgServer& server)
{
    std::vector<std::string> out;
    for (const CCfgRecord& r : server.Records())
        out.push_back(r.Summary());
    return out;
}

std::vector<std::string> MerovaxGui::LastSummaries(CCfgServer& server, std::size_t n)
{
    std::vector<std::string> all = Summaries(server);
    if (all.size() > n)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
    return all;
}

ShortSaveBounds::ShortSaveBounds()
{
    MerovaxApp::s_CfgWaitMs = 700;
    MerovaxApp::s_CfgTotalMs = 2500;
    CLostSave::s_PollMs = 100;
}

ShortSaveBounds::~ShortSaveBounds()
{
    MerovaxApp::s_CfgWaitMs = 10000;
    MerovaxApp::s_CfgTotalMs = 60000;
    CLostSave::s_PollMs = 1000;
}

}  // namespace merovaxgui
