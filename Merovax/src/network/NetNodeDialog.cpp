#include "network/NetNodeDialog.h"

#include "strings/DrvRes.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CNetNodeDialog::CNetNodeDialog(wxWindow* parent, unsigned short titleId, bool existing, long style)
    : wxDialog(parent, wxID_ANY, _W_(titleId), wxDefaultPosition, wxDefaultSize, style), m_Existing(existing)
{
    Bind(wxEVT_CLOSE_WINDOW, &CNetNodeDialog::OnClose, this);
}

void CNetNodeDialog::Refuse(unsigned short id)
{
    Refuse(_W_(id));
}

void CNetNodeDialog::Refuse(const wxString& text)
{
    TavrMessageBox(text, "Merovax", wxOK | wxCENTRE);
}

wxSizer* CNetNodeDialog::Row(wxWindow* parent, unsigned short labelId, const wxSize& labelSize, wxWindow* field)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, _W_(labelId), wxDefaultPosition, labelSize, wxALIGN_RIGHT), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

void CNetNodeDialog::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

int CNetNodeDialog::Confirm(bool canVeto)
{
    if (!canVeto || m_CloseAtOnce || (m_Existing && !m_Changed))
        return ResultLeft;
    switch (TavrMessageBox(_W_(IDD_SAVE), "Merovax", wxYES_NO | wxCANCEL | wxICON_QUESTION))
    {
    case wxYES:
        if (!Validate() || !TransferDataFromWindow() || !getContr())
            return 0;
        MarkChanged();
        return ResultSaved;
    case wxNO:
        return ResultLeft;
    default:
        return 0;
    }
}

void CNetNodeDialog::OnClose(wxCloseEvent& event)
{
    const int code = Confirm(event.CanVeto());
    if (code == 0)
    {
        event.Veto();
        return;
    }
    Finish(code);
}
