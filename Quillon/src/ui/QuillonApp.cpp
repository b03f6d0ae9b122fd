#include "ui/QuillonApp.h"

#include "ui/ConnectionDialog.h"
#include "ui/InfoWindow.h"

#include "base/FileSave.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

wxDEFINE_EVENT(TAVR_CLR_CONNECT, wxCommandEvent);

QuillonApp::QuillonApp()
{
    Bind(TAVR_CLR_CONNECT, &QuillonApp::OnConnectionRefused, this);
}

QuillonApp::~QuillonApp()
{
    // The link's threads end before the core begins to go: they reach the program through
    // its host's virtual calls, which a destructor under way answers with the base's.
    m_Cloud.Disconnect();
}

std::string QuillonApp::SetLocales()
{
    return CAppStartUI::SetLocales();
}

bool QuillonApp::OnInit()
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(std::string(argv[i].utf8_str()));
    std::vector<const char*> ptrs;
    for (const auto& a : args)
        ptrs.push_back(a.c_str());
    StartUp(static_cast<int>(ptrs.size()), ptrs.data());
    if (CAppStartUI::RefuseArgs("Quillon", [this](const DBString& text) { m_ErrorLog.Put(text, false); }))
        return false;
    CAppStartUI::SetNames(*this, "Quillon");
    // Asked to end by the session (SIGTERM, SIGINT, SIGHUP), the program ends as its close
    // ends it: an open report dialog as Cancel, the link closed, the logs' stop line
    // written. The default action killed it with 143 in the middle of whatever it wrote.
    CAppStartUI::EndOnSignals();
    // The lift pictures are drawn once the toolkit is up.
    Lift::LoadIcon();
    return RunConnection();
}

bool QuillonApp::RunConnection()
{
    auto* dialog = new ConnectionDialog();
    const bool ok = dialog->ShowModal() == wxID_OK;
    dialog->Destroy();
    return ok;
}

void QuillonApp::PostClrConnect()
{
    wxQueueEvent(this, new wxCommandEvent(TAVR_CLR_CONNECT, -1));
}

void QuillonApp::PostInfoMsg(const DBString& text, bool alarm, int seconds)
{
    ShowInfoWindow(text, alarm, seconds);
}

void QuillonApp::OnConnectionRefused(wxCommandEvent&)
{
    wxWindow* top = GetTopWindow();
    if (top == nullptr || m_Ending)
        return;
    // The program ends because the link to the server is gone (the server closed it, or
    // stopped answering): the user reads so before the window goes, whichever way it went.
    // A second drop while the box is open is the same end.
    m_Ending = true;
    TavrMessageBox(_W_(3191), "Quillon", wxOK | wxCENTRE | wxICON_ERROR, top);
    // What is still open over the main window (a report dialog, the box telling its end
    // beneath this one) ends as Cancel, and the main window closes once their loops have
    // returned. Closed under them, it left the report dialog without the window it stands
    // over: the window manager then kept the dialog above its own box, and the program
    // waited on a box nobody could reach.
    TavrModalWindows::EndAllThen([this] {
        if (wxWindow* main = GetTopWindow())
            main->Close(true);
        m_Ending = false;
    });
}

bool QuillonApp::Report(RepStrmW& stream, const char* blank, const char*)
{
    if (stream.Report(blank))
        return true;
    // A data file that could not be written whole says why; other failures are the form's.
    if (stream.WriteError() != 0)
        TavrMessageBox(toWxString(SaveFailureText(stream.Path(), stream.WriteError())), "Quillon",
                       wxOK | wxCENTRE | wxICON_ERROR, nullptr);
    else
        TavrMessageBox(_W_(3098), "Quillon", wxOK | wxCENTRE, nullptr);
    return false;
}
