// The dispatcher console's application object and process entry.
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"
#include "connect/ConnectEnv.h"
#include "connect/ConnectSheet.h"
#include "ui/InfoMsg.h"
#include "frame/ConsoleWindows.h"
#include "frame/LostConnection.h"
#include "frame/ZandorFrame.h"
#include "journal/ProgressPost.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleRelay.h"
#include "frame/ConsoleShutdown.h"
#include "sound/SoundThread.h"
#include "ZandorGtk.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class ZandorApp : public wxApp, public IConsoleEvents
{
public:
    bool OnInit() override;
    int OnExit() override;

    // ---- posted by the connection core (any thread)
    void PostClrConnect(int reason) override;
    void PostRedraw() override;
    void PostProgress(void* dialog, long long extra) override { CProgressPost::Post(dialog, extra); }
    int PostInfoMsg(const DBString& text, bool red, int seconds) override { return m_Info->Show(text, red, seconds); }
    void PostCloseInfoMsg(int handle) override { m_Info->Close(handle); }

private:
    void OnClrConnect(int reason);
    void StopRelay();
    ZandorFrame* Frame() const { return m_Windows ? m_Windows->Frame() : nullptr; }

    std::unique_ptr<CZandorCore> m_Core;
    std::unique_ptr<CConsoleCore> m_Console;
    // The relay of the started tools; kept until the application goes, since work for it
    // may still be queued to the window thread.
    std::unique_ptr<CConsoleRelay> m_Relay;
    CConnectEnv m_ConnectEnv;
    // The connect sheet while it runs: a failed connect's reconnect dialog goes over it,
    // ringing its own bell, since there is no main frame yet.
    wxWindow* m_Sheet = nullptr;
    std::unique_ptr<CSoundThread> m_SheetSound;
    // The main frame and what it reaches the console through, once connected.
    std::unique_ptr<CConsoleWindows> m_Windows;
    // The information pop-ups go over the main frame; none while there is no frame.
    std::unique_ptr<CInfoMsgHost> m_Info = std::make_unique<CInfoMsgHost>([this] { return Frame(); });
};

wxIMPLEMENT_APP_NO_MAIN(ZandorApp);

bool ZandorApp::OnInit()
{
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, "Zandor");
    // Asked to end by the session (SIGTERM, SIGINT, SIGHUP), the console ends as its Exit
    // ends it, in the connect sheet or a reconnect dialog too (as their Cancel): the session
    // closed, the logs' stop line written. The default action killed it in the middle.
    CAppStartUI::EndOnSignals();
    CAppStart::InitXml(&CZandorCore::XmlError);
    EnableMenuImages();

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(std::string(argv[i].utf8_str()));
    std::vector<const char*> ptrs;
    for (const auto& a : args)
        ptrs.push_back(a.c_str());

    m_Core = std::make_unique<CZandorCore>();
    m_Core->Start(static_cast<int>(ptrs.size()), ptrs.data(), lang);
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    if (CAppStartUI::RefuseArgs("Zandor", [this](const DBString& text) { m_Core->BadLog->Put(text, false); }))
        return false;

    m_Console = std::make_unique<CConsoleCore>(*m_Core, this);
    m_Console->SetCommandLine(args);
    CModelHost::Set(m_Console.get());
    // The relay the started tools talk through: it opens once connected; when it cannot
    // open it says why and the tools get no port.
    m_Relay = std::make_unique<CConsoleRelay>(*m_Core, *m_Console);
    m_Relay->SetPost([this](std::function<void()> work) { CallAfter(std::move(work)); });
    m_Console->SetRelay(m_Relay.get());
    m_ConnectEnv.List = m_Core->Connects.get();
    m_ConnectEnv.Args = &m_Core->Args;
    m_ConnectEnv.Pool = m_Core->Pool.get();
    m_ConnectEnv.Connector = m_Console.get();
    m_ConnectEnv.ListFile = ZandorPaths::NameFileListConnects();
    try {
        ConnectSheet sheet(m_ConnectEnv);
        m_Sheet = &sheet;
        sheet.ShowModal();
        m_Sheet = nullptr;
    } catch (const ErrorXML& e) {
        m_Sheet = nullptr;
        if (!e.m_Text.empty())
            m_Core->BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
    // The connect's bell is done with; the windows have a sound thread of their own.
    m_SheetSound.reset();
    if (!m_Core->Connected)
    {
        StopRelay();
        CModelHost::Set(nullptr);
        m_Console.reset();
        m_Core->StopNoConnection();
        return false;
    }

    m_Windows = std::make_unique<CConsoleWindows>(*m_Core, *m_Console, m_Relay.get(),
                                                  [this](int reason) { PostClrConnect(reason); });
    m_Windows->Start();
    return true;
}

void ZandorApp::PostClrConnect(int reason)
{
    CallAfter([this, reason] { OnClrConnect(reason); });
}

void ZandorApp::PostRedraw()
{
    CallAfter([this] {
        if (ZandorFrame* frame = Frame())
            frame->ReDraw();
    });
}

void ZandorApp::OnClrConnect(int reason)
{
    // A talk does not outlive the link it runs over.
    if (m_Windows)
        m_Windows->StopTalk();
    if (m_Console && m_Windows)
        ShowLostConnection(*m_Console, reason, Frame(), m_Windows->Sound());
    else if (m_Console && m_Sheet != nullptr)
    {
        // A connect failed (a restart while the server is still away, or a password given
        // at start that the server does not take): the dialog counts down to the next try.
        if (!m_SheetSound)
            m_SheetSound = MakeConsoleSound(*m_Core);
        ShowLostConnection(*m_Console, reason, m_Sheet, m_SheetSound.get());
    }
}

void ZandorApp::StopRelay()
{
    if (!m_Relay)
        return;
    m_Console->SetRelay(nullptr);
    m_Relay->Stop();
}

int ZandorApp::OnExit()
{
    if (m_Console)
    {
        // The windows and the tools' links go before the session and the logs they use.
        StopConsoleParts(m_Windows.get(), m_Relay.get(), *m_Console);
        m_Console->Exit();
        CModelHost::Set(nullptr);
    }
    else if (m_Windows)
        m_Windows->Stop();
    return wxApp::OnExit();
}

int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
