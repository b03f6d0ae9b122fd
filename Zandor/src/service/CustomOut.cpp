#include "service/CustomOut.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "model/Tables.h"
#include "service/ServiceHost.h"
#include "service/ServiceOpen.h"
#include "common/AppServices.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using TAVRCloud::COutB;
using TAVRCloud::CTabOutB;

namespace service {

namespace {

const wchar_t* const s_Check = L"\u2714";

wxString NameOut(int n)
{
    return wxString::FromUTF8(CConsoleServices::NameOut(n));
}

}  // namespace

// ------------------------------------------------------------------ list

CListOut::CListOut(wxWindow* parent) : CDefinedList(parent, {30314, 30313, 30315}) {}

wxString CListOut::FirstColumn(const COutB& def) const
{
    return NameOut(def.m_Number);
}

void CListOut::Init(CTabOutB* table)
{
    m_Table = table;
    InsertColumn(0, wxT("N"), wxLIST_FORMAT_LEFT, 96);
    const struct
    {
        unsigned short id;
        int width;
    } columns[] = {{30316, 128}, {30317, 256}, {30318, 128}, {30319, 256}, {30297, 64}, {30299, 92}};
    for (int c = 0; c < 6; ++c)
        InsertColumn(c + 1, _W_(columns[c].id), wxLIST_FORMAT_LEFT, columns[c].width);
    InsertTab();
}

void CListOut::SetRow(long row, const COutB& d)
{
    SetItem(row, 1, toWxString(d.m_ShortOn));
    SetItem(row, 2, toWxString(d.m_LongOn));
    SetItem(row, 3, toWxString(d.m_ShortOff));
    SetItem(row, 4, toWxString(d.m_LongOff));
    SetItem(row, 5, d.m_InsLog != 0 ? wxString(s_Check) : wxString());
    SetItem(row, 6, d.m_Disabl != 0 ? wxString(s_Check) : wxString());
}

// ------------------------------------------------------------------ list dialog

CDialOut::CDialOut(CTabOutB* table, const wxString& caption, wxWindow* parent)
    : CTableDialog(parent, caption), m_pList(new CListOut(this))
{
    m_pList->Init(table);
    Arrange(m_pList, true);
}

// ------------------------------------------------------------------ editor

int CCustomOut::Offered(const CTabOutB& table)
{
    const TAVRCloud::CNodeB* owner = table.m_Parent;
    if (owner != nullptr && owner->TypNode() == TAVRCloud::CNodeB::nodeLift)
    {
        const auto* lift = static_cast<const TAVRCloud::CLiftB*>(owner);
        if (lift->m_Ident.GetNode() != 0 || lift->m_Ident.GetDev() != 0)
            return 6;
    }
    return 2;
}

std::vector<wxString> CCustomOut::Entries(const CTabOutB& table, bool edit)
{
    std::vector<wxString> out{wxString()};
    const int n = Offered(table);
    for (int i = 1; i <= n; ++i)
        out.push_back(!edit && table.IsExistAndDefine(i) ? wxString() : NameOut(i));
    return out;
}

CCustomOut::CCustomOut(COutB* def, CTabOutB* table, bool edit, wxWindow* parent)
    : CTableEditor(parent, _W_(30304), edit, false), m_Def(def), m_Table(table)
{
    m_Number = def->m_Number;
    m_ShortOn = toWxString(def->m_ShortOn);
    m_LongOn = toWxString(def->m_LongOn);
    m_ShortOff = toWxString(def->m_ShortOff);
    m_LongOff = toWxString(def->m_LongOff);
    m_Disabled = def->m_Disabl != 0;
    m_Log = def->m_InsLog != 0;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto label = [this](unsigned short id) {
        return new wxStaticText(this, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(288, -1), wxALIGN_RIGHT);
    };
    auto row = [&](std::initializer_list<wxWindow*> items) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : items)
            r->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        top->Add(r, 0, wxALL, 4);
    };
    m_pNumber = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, -1), 0, nullptr,
                               wxCB_READONLY | wxCB_DROPDOWN);
    std::vector<wxString> entries = Entries(*table, edit);
    // An existing output beyond those offered (its lift lost its identity) keeps its entry.
    for (int i = static_cast<int>(entries.size()); edit && i <= m_Number; ++i)
        entries.push_back(NameOut(i));
    for (const wxString& e : entries)
        m_pNumber->Append(e);
    m_pNumber->SetValidator(wxGenericValidator(&m_Number));
    m_pDisabled = new wxCheckBox(this, wxID_ANY, _W_(30306), wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&m_Disabled));
    row({label(30305), m_pNumber, m_pDisabled});
    auto text = [&](wxString* value, unsigned short id, int max) {
        auto* t = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(max > 0 ? 224 : 384, -1), 0,
                                 StringValidator(value, _W_(id), 0));
        if (max > 0)
            t->SetMaxLength(static_cast<unsigned long>(max));
        row({label(id), t});
        return t;
    };
    m_pShortOn = text(&m_ShortOn, 30307, 20);
    m_pLongOn = text(&m_LongOn, 30308, 0);
    m_pShortOff = text(&m_ShortOff, 30309, 20);
    m_pLongOff = text(&m_LongOff, 30310, 0);
    m_pLog = new wxCheckBox(this, wxID_ANY, _W_(30311), wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&m_Log));
    top->Add(m_pLog, 0, wxALL, 4);
    SetSizerAndFit(top);
    TransferDataToWindow();
    m_pNumber->SetSelection(m_Number >= 0 && m_Number < static_cast<int>(m_pNumber->GetCount()) ? m_Number : 0);
    if (edit)
        m_pNumber->Enable(false);
    Watch({m_pNumber, m_pDisabled, m_pShortOn, m_pLongOn, m_pShortOff, m_pLongOff, m_pLog});
    Centre();
}

bool CCustomOut::getContr()
{
    const bool taken = !IsEdit() && m_Table->IsExistAndDefine(m_Number);
    if (m_Number <= 0 || taken)
    {
        TavrMessageBox(_W_(30312), wxT("Zandor"), wxOK | wxICON_ERROR, this);
        return false;
    }
    m_Def->m_Number = m_Number;
    m_Def->m_ShortOn = toDBString(m_ShortOn);
    m_Def->m_LongOn = toDBString(m_LongOn);
    m_Def->m_ShortOff = toDBString(m_ShortOff);
    m_Def->m_LongOff = toDBString(m_LongOff);
    m_Def->m_Disabl = m_Disabled ? 1 : 0;
    m_Def->m_InsLog = m_Log ? 1 : 0;
    return true;
}

bool CCustomOut::Save()
{
    return getContr() && SaveDefinition(*m_Def, *m_Table, IsEdit(), this);
}

// ------------------------------------------------------------------ openers

int RunCustomOut(CTabOutB& table, const DBString& caption, wxWindow* parent)
{
    CDialOut dialog(&table, toWxString(caption), parent);
    return users::RunModal(dialog);
}

void RunTeamCustomOut(wxWindow* frame)
{
    IServiceHost* host = IServiceHost::Get();
    CTeam* team = host != nullptr ? host->Team() : nullptr;
    if (team != nullptr)
        RunCustomOut(team->m_TabOut, _S_(30303), frame);
}

}  // namespace service
