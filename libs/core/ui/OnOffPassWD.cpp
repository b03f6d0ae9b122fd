#include "ui/OnOffPassWD.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(COnOffPassWD, wxWindow)
wxEND_EVENT_TABLE()

COnOffPassWD::COnOffPassWD(wxWindow* parent, wxWindow* target)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(48, 32), 0, wxPanelNameStr), m_target(target)
{
    Bind(wxEVT_LEFT_DOWN, &COnOffPassWD::OnLMouseDown, this);
    Bind(wxEVT_PAINT, &COnOffPassWD::OnPaint, this);
    if (m_target != nullptr) {
        m_target->Bind(wxEVT_CHAR, &COnOffPassWD::OnTargetChar, this);
        m_target->Bind(wxEVT_TEXT_PASTE, &COnOffPassWD::OnTargetPaste, this);
        m_target->Bind(wxEVT_TEXT, &COnOffPassWD::OnTargetText, this);
    }
}

void COnOffPassWD::SetGiven(bool given)
{
    auto* entry = dynamic_cast<wxTextCtrl*>(m_target);
    m_given = given && entry != nullptr;
    m_givenText = m_given ? entry->GetValue() : wxString();
    if (m_given && !m_target->HasFlag(wxTE_PASSWORD)) {
        m_target->SetWindowStyleFlag(m_target->GetWindowStyleFlag() | wxTE_PASSWORD);
        m_target->Refresh();
    }
    Refresh();
}

void COnOffPassWD::DropGiven()
{
    if (auto* entry = dynamic_cast<wxTextCtrl*>(m_target); entry != nullptr)
        entry->ChangeValue(wxString());
    m_given = false;
    m_givenText.clear();
    Refresh();
}

void COnOffPassWD::OnTargetChar(wxKeyEvent& event)
{
    // A character typed, or a deletion: the given text goes first, the key then acts on
    // the empty entry.
    const wxChar c = event.GetUnicodeKey();
    const bool printable = c != WXK_NONE && c >= 32 && c != WXK_DELETE;
    if (m_given && !event.HasAnyModifiers() &&
        (printable || event.GetKeyCode() == WXK_BACK || event.GetKeyCode() == WXK_DELETE))
        DropGiven();
    event.Skip();
}

void COnOffPassWD::OnTargetPaste(wxClipboardTextEvent& event)
{
    if (m_given)
        DropGiven();
    event.Skip();
}

wxString COnOffPassWD::Typed(const wxString& given, const wxString& now)
{
    // What the edit put in: `now` without the given text's unchanged start and end.
    size_t head = 0;
    while (head < given.length() && head < now.length() && given[head] == now[head])
        ++head;
    size_t tail = 0;
    while (tail < given.length() - head && tail < now.length() - head &&
           given[given.length() - 1 - tail] == now[now.length() - 1 - tail])
        ++tail;
    return now.Mid(head, now.length() - head - tail);
}

void COnOffPassWD::OnTargetText(wxCommandEvent& event)
{
    // Changed in a way no key told (a drop, a paste of the selection, or the keys an input
    // method hands over after the key itself was handled): nothing of the given text may stay
    // where the eye could show it, and what the user put in stays.
    if (m_given)
        if (auto* entry = dynamic_cast<wxTextCtrl*>(m_target); entry != nullptr && entry->GetValue() != m_givenText) {
            const wxString typed = Typed(m_givenText, entry->GetValue());
            DropGiven();
            entry->ChangeValue(typed);
            entry->SetInsertionPointEnd();
        }
    event.Skip();
}

void COnOffPassWD::OnLMouseDown(wxMouseEvent&)
{
    if (!m_target || m_given)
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
    // A given password: the eye is greyed, it shows nothing.
    dc.SetPen(wxPen(m_given ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT) : GetForegroundColour(), 3,
                    wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));

    wxRect eye = r;
    eye.Inflate(-2, -8);
    dc.DrawEllipse(eye);

    const wxPoint c(eye.x + eye.width / 2, eye.y + eye.height / 2);
    dc.DrawEllipse(wxRect(c - wxPoint(6, 6), c + wxPoint(6, 6)));

    const bool hidden = m_given || (m_target && (m_target->GetWindowStyleFlag() & wxTE_PASSWORD));
    if (!hidden)
        dc.DrawLine(c.x - eye.width / 2, eye.y + eye.height - 1, c.x + eye.width / 2, eye.y);
}
