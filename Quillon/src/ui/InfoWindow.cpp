#include "ui/InfoWindow.h"

#include "ui/InfoMsg.h"
#include "ui/InfoMsgRules.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <vector>

InfoWindow::InfoWindow(const wchar_t* text, bool alarm, int seconds)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
              wxSize(InfoMsgRules::s_Width, InfoMsgRules::s_Height),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP)
{
    SetBackgroundColour(*wxWHITE);
    SetMinClientSize(wxSize(InfoMsgRules::s_Width, InfoMsgRules::s_Height));
    SetClientSize(wxSize(InfoMsgRules::s_Width, InfoMsgRules::s_Height));
    m_Msg = new InfoMsg(this, text, alarm, seconds);
    m_Msg->Move(0, 0);
    // A long text makes the pop-up taller than its usual size.
    const wxSize size = m_Msg->GetSize();
    SetMinClientSize(size);
    SetClientSize(size);
    // The pop-up ends itself (button or timer); its window goes with it.
    m_Msg->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == m_Msg && !IsBeingDeleted()) {
            m_Msg = nullptr;
            CallAfter([this] { Destroy(); });
        }
        e.Skip();
    });
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    const wxPoint shift = InfoMsgRules::RandomShift();
    const wxPoint at = InfoMsgRules::Place(area.GetSize(), GetSize(), shift.x, shift.y);
    m_AskedAt = area.GetPosition() + at;
    Move(m_AskedAt);
    Show();
    // A frameless window is shown at its children's requested size: give it its own again.
    SetClientSize(size);
    m_Msg->SetSize(0, 0, size.x, size.y);
    Raise();
}

namespace {

// One window for each text at a time: a request after request failing the same way (a report
// whose server stopped answering) would open a pile of identical windows over the box that
// tells the report's end. The same text again keeps the window on screen for its whole time
// from now.
void OpenInfoWindow(const DBString& text, bool alarm, int seconds)
{
    static std::vector<wxWeakRef<InfoWindow>> open;
    std::erase_if(open, [](const wxWeakRef<InfoWindow>& w) { return !w || w->IsBeingDeleted() || !w->Msg(); });
    for (const wxWeakRef<InfoWindow>& w : open)
        if (w->Msg()->Says(wxString(text.c_str()), alarm)) {
            w->Msg()->Timer.Start(InfoMsgRules::PeriodMs(seconds), wxTIMER_CONTINUOUS);
            return;
        }
    open.emplace_back(new InfoWindow(text.c_str(), alarm, seconds));
}

}  // namespace

void ShowInfoWindow(const DBString& text, bool alarm, int seconds)
{
    if (wxIsMainThread()) {
        OpenInfoWindow(text, alarm, seconds);
        return;
    }
    if (wxTheApp == nullptr)
        return;
    const DBString copy = text;
    wxTheApp->CallAfter([copy, alarm, seconds] { OpenInfoWindow(copy, alarm, seconds); });
}
