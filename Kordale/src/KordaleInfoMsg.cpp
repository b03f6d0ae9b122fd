/*
 * Builds a message window that shows itself without blocking and ends its own life, by timer or by
 * close box. Both ways stop the timer and call Destroy, so the window must be made with new and
 * its creator must not delete it.
 */
#include "KordaleInfoMsg.h"

#include "ui/WxText.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

KordaleInfoMsg::KordaleInfoMsg(wxWindow* parent, const DBString& text, bool highlight, int seconds)
    : wxDialog(parent, wxID_ANY, "Kordale", wxDefaultPosition, wxSize(320, 256),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Timer(this, s_TimerId)
{
    SetBackgroundColour(*wxWHITE);
    m_Text = new wxStaticText(this, wxID_ANY, toWxString(text));
    m_Text->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    if (highlight) {
        m_Text->SetBackgroundColour(wxColour(255, 128, 0));
        m_Text->SetForegroundColour(*wxBLACK);
    }
    // Wrapped only after the font is set, since the line breaks depend on the width of the
    // letters.
    m_Text->Wrap(256);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Text, 0, wxALL, 8);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, &KordaleInfoMsg::OnTimerAvtoClose, this, s_TimerId);
    // The close box removes it as its timer would.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        m_Timer.Stop();
        Destroy();
    });
    m_Timer.Start(PeriodMs(seconds));
    Show();
}

void KordaleInfoMsg::OnTimerAvtoClose(wxTimerEvent&)
{
    m_Timer.Stop();
    Destroy();
}
