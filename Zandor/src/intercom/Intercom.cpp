#include "intercom/Intercom.h"

#include "base/ErrorXML.h"
#include "cmodel/ModelHost.h"
#include "intercom/IntercomRules.h"
#include "model/Tables.h"
#include "text/StringTable.h"
#include "tree/TreeConv.h"
#include "tree/TreeDialogs.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cwchar>

using namespace TAVRCloud;

// clang-format off
wxBEGIN_EVENT_TABLE(CIntercom, wxDialog)
    EVT_CLOSE(CIntercom::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

CIntercom::CIntercom(CTermDevB* entry, CTabTermDevB* table, bool edit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(30250)), m_Edit(edit), m_Entry(entry), m_Table(table)
{
    m_Address = wxString::Format("%d", entry->m_Address);
    m_Short = ToWxString(entry->m_Short);
    m_Full = ToWxString(entry->m_Name);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // The captions share the width of the widest, right-aligned.
    int captionWidth = 0;
    for (unsigned short label : {30251, 30252, 30253})
        captionWidth = std::max(captionWidth, GetTextExtent(_W_(label)).x + 8);
    auto row = [this, column, captionWidth](unsigned short label, wxWindow* control) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(new wxStaticText(this, wxID_ANY, _W_(label), wxDefaultPosition, wxSize(captionWidth, -1),
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
               0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        r->Add(control, 1, wxALIGN_CENTER_VERTICAL);
        column->Add(r, 0, wxEXPAND | wxALL, 4);
    };

    wxArrayString items;
    int select = 0;
    if (m_Edit)
        items.Add(m_Address);
    else
    {
        const std::vector<DBString> list = CIntercomPlan::NewItems(CIntercomPlan::Used(*table));
        for (size_t i = 0; i < list.size(); ++i)
        {
            items.Add(ToWxString(list[i]));
            if (CIntercomPlan::ItemAddress(list[i]) == entry->m_Address)
                select = static_cast<int>(i);
        }
        // A new device starts on a free address (the one the caller gave when it is free).
        if (!list.empty())
            m_Address = wxString::Format("%d", CIntercomPlan::ItemAddress(list[static_cast<size_t>(select)]));
    }
    m_AddressBox = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(360, -1), items,
                                  wxCB_READONLY | wxCB_DROPDOWN);
    if (!items.empty())
        m_AddressBox->SetSelection(select);
    m_AddressBox->Enable(!m_Edit);
    m_AddressBox->Bind(wxEVT_COMBOBOX, &CIntercom::OnCbnSelchangeIntercomAddress, this);
    row(30251, m_AddressBox);

    m_ShortEntry = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, -1), 0,
                                  StringValidator(&m_Short, _W_(30252), 1));
    m_ShortEntry->SetMaxLength(20);
    m_ShortEntry->Bind(wxEVT_TEXT, &CIntercom::OnEnChange, this);
    row(30252, m_ShortEntry);
    m_FullEntry = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(360, -1), 0,
                                 StringValidator(&m_Full, _W_(30253), 1));
    m_FullEntry->SetMaxLength(64);
    m_FullEntry->Bind(wxEVT_TEXT, &CIntercom::OnEnChange, this);
    row(30253, m_FullEntry);

    SetSizerAndFit(column);
    TransferDataToWindow();
    CentreOnParent();
}

void CIntercom::OnEnChange(wxCommandEvent&)
{
    m_Modified = true;
}

void CIntercom::OnCbnSelchangeIntercomAddress(wxCommandEvent&)
{
    m_Modified = true;
    TransferDataFromWindow();
    const DBString item = ToDBString(m_AddressBox->GetStringSelection());
    const int address = CIntercomPlan::ItemAddress(item);
    if (address < 0)
        return;
    m_Address = wxString::Format("%d", address);
    // Names the operator typed are kept.
    if (m_Full.empty())
        m_Full = ToWxString(CIntercomPlan::ItemText(item));
    if (m_Short.empty())
        m_Short = ToWxString(CIntercomPlan::ShortName(address, ToDBString(m_Full)));
    TransferDataToWindow();
}

bool CIntercom::getContr()
{
    // An edited device keeps its address (its box is shut); a new one takes the address of
    // its item, read whole within the byte it is sent in.
    if (!m_Edit)
    {
        const std::optional<int> address = ReadFieldNumber(_W_(30251), m_Address, 0, 255, nullptr);
        if (!address)
            return false;
        m_Entry->m_Address = *address;
    }
    m_Entry->m_Short = ToDBString(m_Short);
    m_Entry->m_Name = ToDBString(m_Full);
    return true;
}

void CIntercom::OnClose(wxCloseEvent& event)
{
    if (!CloseAsksSave(*this, event, !m_Edit || m_Modified))
        return;
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (!m_Edit)
    {
        // One device an address: a second entry would replace the first in the table and
        // leave its element behind in the document.
        wxString refusal;
        const std::optional<int> address = ReadFieldNumber(_W_(30251), m_Address, 0, 255, &refusal);
        if (!address)
        {
            TavrMessageBox(refusal, "Zandor", wxOK | wxICON_ERROR, this);
            return;
        }
        if (m_Table->Find(*address) != nullptr || m_AddressBox->GetCount() == 0)
        {
            DBString text;
            text.Format(_S_(37014).c_str(), *address);
            TavrMessageBox(ToWxString(text), "Zandor", wxOK | wxICON_ERROR, this);
            return;
        }
    }
    getContr();
    try
    {
        m_Entry->m_Modify = true;
        if (m_Edit)
            m_Entry->XMLUpdateG();
        else
        {
            m_Entry->XMLAddG();
            m_Table->Insert(m_Entry);
        }
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().Put(e.m_Text, true);
        return;
    }
    FinishDialog(*this, wxID_OK);
}
