#include "tree/LastEdit.h"
#include "ZandorPopup.h"
#include "ui/MenuKeys.h"

#include <wx/menu.h>

wxDEFINE_EVENT(TAVR_CHANGE, wxCommandEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(CLastEdit, wxTextCtrl)
    EVT_CHAR(CLastEdit::OnChar)
    EVT_MENU(CLastEdit::s_InsertId, CLastEdit::OnInsertLast)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CLastBox, wxComboBox)
    EVT_RIGHT_DOWN(CLastBox::OnRButtonDown)
    EVT_MENU(CLastBox::s_InsertId, CLastBox::OnInsertLast)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

LastMenuHook g_MenuHook = nullptr;

void PopupLast(wxWindow* control, const wxString& last)
{
    if (g_MenuHook != nullptr)
    {
        g_MenuHook(control, last);
        return;
    }
    wxMenu menu;
    menu.Append(CLastEdit::s_InsertId, last);
    AssignMnemonics(&menu);
    CZandorPopup::Popup(control, menu);
}

void NotifyOwner(wxWindow* owner)
{
    if (owner != nullptr)
        owner->GetEventHandler()->QueueEvent(new wxCommandEvent(TAVR_CHANGE, wxID_ANY));
}

}  // namespace

void SetLastMenuHook(LastMenuHook hook)
{
    g_MenuHook = hook;
}

CLastEdit::CLastEdit(wxWindow* parent, const wxString& last, const StringValidator& validator)
    : wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(288, 128), wxTE_MULTILINE, validator),
      m_Last(last), m_Owner(parent)
{
}

void CLastEdit::OnChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (!m_Last.empty() && code == 18)
        PopupLast(this, m_Last);
    else if (!m_Last.empty() && code == 17)
    {
        wxCommandEvent insert(wxEVT_MENU, s_InsertId);
        OnInsertLast(insert);
    }
    else if (code == WXK_RETURN && GetParent() != nullptr)
        GetParent()->Close(false);
    event.Skip();
}

void CLastEdit::OnInsertLast(wxCommandEvent&)
{
    SetValue(m_Last);
    NotifyOwner(m_Owner);
}

CLastBox::CLastBox(wxWindow* parent, const wxString& last, const TextEntryValidator& validator)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(288, 32), 0, nullptr, 0, validator),
      m_Last(last), m_Owner(parent)
{
}

void CLastBox::OnRButtonDown(wxMouseEvent&)
{
    // Not passed on: the entry's own context menu never opens.
    if (!m_Last.empty())
        PopupLast(this, m_Last);
}

void CLastBox::OnInsertLast(wxCommandEvent&)
{
    SetValue(m_Last);
    NotifyOwner(m_Owner);
}

wxComboBox* TextEntryValidator::Box() const
{
    return dynamic_cast<wxComboBox*>(GetWindow());
}

bool TextEntryValidator::Validate(wxWindow*)
{
    return GetWindow() != nullptr;
}

bool TextEntryValidator::TransferToWindow()
{
    wxComboBox* box = Box();
    if (box == nullptr || m_Target == nullptr)
        return false;
    box->ChangeValue(*m_Target);
    return true;
}

bool TextEntryValidator::TransferFromWindow()
{
    wxComboBox* box = Box();
    if (box == nullptr || m_Target == nullptr)
        return false;
    *m_Target = box->GetValue();
    return true;
}
