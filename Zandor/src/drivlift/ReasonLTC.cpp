#include "drivlift/ReasonLTC.h"

#include "drivlift/DrivLiftRules.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/valgen.h>

CReasonLTC::CReasonLTC(wxWindow* parent, const std::vector<wxString>& reasons)
    : wxDialog(parent, wxID_ANY, _W_(35025), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString items;
    for (const wxString& r : reasons)
        items.Add(r);
    Combo = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(256, -1), items, wxCB_DROPDOWN,
                           wxGenericValidator(&m_reason));
    row->Add(Combo, 0, 0);
    auto* ok = new wxButton(this, wxID_ANY, wxT("OK"));
    ok->SetDefault();
    row->Add(ok, 0, 0);
    SetSizerAndFit(row);
    ok->Bind(wxEVT_BUTTON, &CReasonLTC::OnBnClickedOK, this);
    Bind(wxEVT_CLOSE_WINDOW, &CReasonLTC::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CReasonLTC::OnKeyDown, this);
}

void CReasonLTC::OnBnClickedOK(wxCommandEvent&)
{
    TransferDataFromWindow();
    EndModal(CDrivLiftRules::s_IdOk);
}

void CReasonLTC::OnClose(wxCloseEvent&)
{
    EndModal(CDrivLiftRules::s_IdCancel);
}

void CReasonLTC::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        EndModal(CDrivLiftRules::s_IdCancel);
        return;
    }
    event.Skip();
}
