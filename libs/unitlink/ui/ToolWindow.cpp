#include "ui/ToolWindow.h"
#include "ui/WindowFit.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/thread.h>

wxDEFINE_EVENT(ID_EXISTS_PACK, wxCommandEvent);
wxDEFINE_EVENT(MNG_PACK, wxCommandEvent);
wxDEFINE_EVENT(NO_LINK, wxCommandEvent);
wxDEFINE_EVENT(ID_START_PELLICK, wxCommandEvent);

void ToolAboutBox(wxWindow* parent, const char* name, const char* version, unsigned short description)
{
    wxAboutDialogInfo info;
    info.SetName(name);
    info.SetVersion(version);
    info.SetDescription(_W_(description));
    info.SetWebSite(_W_(43089));
    info.AddDeveloper(_W_(43090));
    ShowAboutBox(info, parent);
}

CUnitToolBadLog::CUnitToolBadLog(const std::string& pathLogs, const char* app, int keep, bool boxes)
    : CBadLog(pathLogs, app, keep), m_Boxes(boxes)
{
}

void CUnitToolBadLog::ShowBox(const DBString& text)
{
    if (!m_Boxes)
        return;
    std::function<void()> closed = TakeBox();
    if (!closed)
        return;
    TavrMessageBoxAsync(toWxString(text), wxString::FromUTF8(App().c_str()), wxOK | wxICON_ERROR,
                        [closed](int) { closed(); });
}

void CToolFrameHost::SetFrame(wxWindow* frame)
{
    m_Frame = frame;
    m_Has = frame != nullptr;
    if (frame && m_CloseAsked && wxTheApp)
        wxTheApp->CallAfter([this] { CloseNow(); });
}

void CToolFrameHost::ClearFrame()
{
    m_Has = false;
    m_Frame = nullptr;
}

void CToolFrameHost::Post(wxEventType type)
{
    if (!m_Has || !wxTheApp)
        return;
    wxTheApp->CallAfter([this, type] {
        if (wxWindow* frame = m_Frame.get()) {
            wxCommandEvent event(type, wxID_ANY);
            frame->GetEventHandler()->ProcessEvent(event);
        }
    });
}

void CToolFrameHost::PostExistsPack() { Post(ID_EXISTS_PACK); }

void CToolFrameHost::PostMngPack() { Post(MNG_PACK); }

void CToolFrameHost::PostNoLink() { Post(NO_LINK); }

void CToolFrameHost::PostCloseFrame()
{
    m_CloseAsked = true;
    if (wxTheApp)
        wxTheApp->CallAfter([this] { CloseNow(); });
}

void CToolFrameHost::CloseNow()
{
    wxWindow* frame = m_Frame.get();
    if (!frame)
        return;
    // A modal window (a tool still loading) ends its modal run; its owner goes on.
    if (auto* dialog = dynamic_cast<wxDialog*>(frame); dialog && dialog->IsModal())
        dialog->EndModal(wxID_ABORT);
    else
        frame->Destroy();
}
