#include "ui/OnOffPassWD.h"

#include <wx/dcclient.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(COnOffPassWD, wxWindow)
wxEND_EVENT_TABLE()

COnOffPassWD::COnOffPassWD(wxWindow* parent, wxWindow* target)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(48, 32), 0, wxPanelNameStr), m_target(target)
{
    Bind(wxEVT_LEFT_DOWN, &COnOffPassWD::OnLMouseDown, this);
    Bind(wxEVT_PAINT, &COnOffPassWD::OnPaint, this);
}

void COnOffPassWD::OnLMouseDown(wxMouseEvent&)
{
    if (!m_target)
        return;
    long style = m_target->GetWindowStyleFlag();
    style ^= wxTE_PASSWORD;
    m_target->SetWindowStyleFlag(style);
    m_target->Refresh();
    Refresh();
}

void COnOffPassWD::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    OnDraw(dc);
}

void COnOffPassWD::OnDraw(wxDC& dc)
{
    const wxRect r(wxPoint(0, 0), GetClientSize());
    // Without a colour of its own the switch stands on its parent's background (the plain
    // window's own would show as a grey square beside the field).
    const wxColour back = (UseBgCol() || !GetParent()) ? GetBackgroundColour() : GetParent()->GetBackgroundColour();
    if (!IsEnabled()) {
        dc.SetPen(wxPen(back, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(r);
        return;
    }
    dc.SetPen(wxPen(GetForegroundColour(), 3, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));

    wxRect eye = r;
    eye.Inflate(-2, -8);
    dc.DrawEllipse(eye);

    const wxPoint c(eye.x + eye.width / 2, eye.y + eye.height / 2);
    dc.DrawEllipse(wxRect(c - wxPoint(6, 6), c + wxPoint(6, 6)));

    const bool hidden = m_target && (m_target->GetWindowStyleFlag() & wxTE_PASSWORD);
    if (!hidden)
        dc.DrawLine(c.x - eye.width / 2, eye.y + eye.height - 1, c.x + eye.width / 2, eye.y);
}
