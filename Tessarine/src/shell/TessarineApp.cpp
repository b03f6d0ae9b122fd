#include "shell/TessarineApp.h"

#include "DeviceSilence.h"

#include "shell/TessarineFrame.h"
#include "strings/TessarineRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <cstdarg>

#include <wx/config.h>
#include <wx/evtloop.h>

void foo(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    if (wxTheApp)
        wxGetApp().m_BadLog.Put(text, false);
}

TessarineApp::TessarineApp()
{
    page::SetHost(this);
}

TessarineApp::~TessarineApp()
{
    page::SetHost(nullptr);
}

page::IFrame* TessarineApp::Frame()
{
    return m_Frame;
}

bool TessarineApp::OnInit()
{
    g_StringENU = false;
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, App);
    CAppStartUI::EndOnSignals();
    CAppStart::InitXml(foo);
    CAppStart::SetDefLanguage();
    CAppStart::FillLibTables();
    Tessarine_rc();
    TessarineENU_rc();
    devsilence::Tables_rc();

    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(argv[i].utf8_string());
    std::vector<const char*> ptrs;
    for (const std::string& w : words)
        ptrs.push_back(w.c_str());
    const std::string startText = ReadArgs(static_cast<int>(ptrs.size()), ptrs.data(), lang);
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    for (std::string& w : words)
        std::fill(w.begin(), w.end(), '\0');

    OpenLogs();
    m_BadLog.PutUtf8(std::string("Start ") + Version + startText);
    CAppStartUI::TellSettingsProblem(App, [this](const DBString& text) { m_BadLog.Put(text, false); });
    if (!m_ArgRefusal.empty())
    {
        m_BadLog.PutErr(m_ArgRefusal.Say().c_str(), 0, true);
        CloseLogs();
        m_Pool.Stop();
        return false;
    }

    m_OwnIdent.SetUnique();

    wxConfigBase* cfg = wxConfigBase::Get();
    const wxString guest = cfg->Read(wxS("/Param/CloudGuest"), wxString::FromUTF8(s_DefGuest));
    try
    {
        MakeGuest(toDBString(guest));
    }
    catch (const ErrorXML& e)
    {
        // Only the cloud connection by the unit's buttons needs it; it then fails to decode.
        m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
    }
    if (m_CloudHost == s_DefCloudHost)
        m_CloudHost = cfg->Read(wxS("/Param/CloudHost"), wxString::FromUTF8(s_DefCloudHost)).utf8_string();

    auto* frame = new TessarineFrame();
    m_Frame = frame;
    {
        std::lock_guard lk(m_FrameMutex);
        m_PostTarget = frame;
    }
    frame->Show();
    frame->Start();
    return true;
}

int TessarineApp::OnExit()
{
    ForgetFrame();
    m_Frame = nullptr;
    CloseLinks();
    CloseLogs();
    m_Pool.Stop();
    if (wxConfigBase* cfg = wxConfigBase::Get())
    {
        cfg->Write(wxS("/Param/ChgMacAddr"), 0L);
        cfg->Write(wxS("/Param/OpenLink"), 0L);
        cfg->Write(wxS("/Param/UserDescriptor"), 0L);
    }
    CAppStartUI::FlushConfig();
    return 0;
}

void TessarineApp::ForgetFrame()
{
    std::lock_guard lk(m_FrameMutex);
    m_PostTarget = nullptr;
}

bool TessarineApp::HasFrame()
{
    std::lock_guard lk(m_FrameMutex);
    return m_PostTarget != nullptr;
}

bool TessarineApp::PostFrame(typFrameEvent event)
{
    std::lock_guard lk(m_FrameMutex);
    if (m_PostTarget == nullptr)
        return false;
    wxEventType type = MNG_PACK;
    if (event == evNoLink)
        type = NO_LINK;
    else if (event == evLinkBack)
        type = LINK_BACK;
    else if (event == evClrUtil)
        type = TAVR_CLR_UTIL;

    wxQueueEvent(m_PostTarget->GetEventHandler(), new wxCommandEvent(type, wxID_ANY));
    return true;
}

void TessarineApp::ShowErrorBox(const DBString& text, std::function<void()> closed)
{
    // A worker never waits for a person: the window thread shows the box when it can.
    TavrMessageBoxAsync(toWxString(text), wxString::FromUTF8(App), wxOK | wxICON_ERROR, [closed](int) {
        if (closed)
            closed();
    });
}

void TessarineApp::PumpEvents()
{
    ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        while (loop->Pending())
            loop->Dispatch();
    }
    else
        Yield(true);
}

void TessarineApp::TellSettings(const wxString& refused)
{
    if (!refused.empty())
        m_BadLog.PutErr(toDBString(refused).c_str(), 0, true);
}
