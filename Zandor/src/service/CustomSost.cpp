#include "service/CustomSost.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "model/Tables.h"
#include "service/ServiceHost.h"
#include "service/ServiceOpen.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"
#include "views/LiftArt.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using TAVRCloud::CStateB;
using TAVRCloud::CTabStateB;

namespace service {

namespace {

// Input n is state bit n + 31.
constexpr int s_FirstBit = 32;
constexpr int s_LastBit = 35;
const wchar_t* const s_Check = L"\u2714";

wxString Number(int bit)
{
    return wxString::Format("%d", bit - 31);
}

}  // namespace

// ------------------------------------------------------------------ list

CListSostCustom::CListSostCustom(wxWindow* parent) : CDefinedList(parent, {30294, 30293, 30295}) {}

wxString CListSostCustom::FirstColumn(const CStateB& def) const
{
    return Number(def.m_Number);
}

void CListSostCustom::Init(CTabStateB* table)
{
    m_Table = table;
    const struct
    {
        unsigned short id;
        int width;
    } columns[] = {{30296, 64}, {30270, 128}, {30271, 256}, {30297, 96}, {30298, 96}, {30299, 96}};
    for (int c = 0; c < 6; ++c)
        InsertColumn(c, _W_(columns[c].id), wxLIST_FORMAT_LEFT, columns[c].width);
    m_Images = std::make_unique<wxImageList>(32, 32, true, 13);
    for (int icon = 0; icon <= 12; ++icon)
        m_Images->Add(LiftArt::MakeNamed(CLift::GetIcon(0, icon, 1), 32, 32));
    SetImageList(m_Images.get(), wxIMAGE_LIST_SMALL);
    InsertTab();
}

void CListSostCustom::SetRow(long row, const CStateB& d)
{
    SetItemImage(row, d.m_GroupSost >= 0 && d.m_GroupSost <= 12 ? d.m_GroupSost : 0);
    SetItem(row, 1, toWxString(d.m_ShortName));
    SetItem(row, 2, toWxString(d.m_MesForLog));
    SetItem(row, 3, d.m_InsLog != 0 ? wxString(s_Check) : wxString());
    SetItem(row, 4, d.m_Pulsar != 0 ? wxString(s_Check) : wxString());
    SetItem(row, 5, d.m_Disabl != 0 ? wxString(s_Check) : wxString());
}

// ------------------------------------------------------------------ list dialog

CListCustomSost::CListCustomSost(CTabStateB* table, const wxString& caption, wxWindow* parent)
    : CTableDialog(parent, caption), m_pList(new CListSostCustom(this))
{
    m_pList->Init(table);
    Arrange(m_pList, true);
}

// ------------------------------------------------------------------ editor

int CCustomSost::LevelText(int index)
{
    // Level 8 ("No link") shares its text with the rest of the console.
    static const int ids[s_Levels] = {30283, 30284, 30285, 30286, 30287, 30288, 30289, 30290, 30242, 30291};
    return index >= 0 && index < s_Levels ? ids[index] : 0;
}

CCustomSost::CCustomSost(CStateB* def, CTabStateB* table, bool edit, wxWindow* parent)
    : CTableEditor(parent, _W_(30277), edit, false), m_Def(def), m_Table(table)
{
    m_NumText = edit ? Number(def->m_Number) : wxString();
    m_ShortName = toWxString(def->m_ShortName);
    m_FullName = toWxString(def->m_MesForLog);
    m_Log = def->m_InsLog != 0;
    m_Sound = def->m_Pulsar != 0;
    m_Disabled = def->m_Disabl != 0;
    m_Level = def->m_GroupSost - 2;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto label = [this](unsigned short id) {
        return new wxStaticText(this, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(224, -1), wxALIGN_RIGHT);
    };
    auto row = [&](std::initializer_list<wxWindow*> items) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : items)
            r->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        top->Add(r, 0, wxALL, 4);
    };
    m_pNumber = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(96, -1), 0, nullptr,
                               wxCB_READONLY | wxCB_DROPDOWN, wxGenericValidator(&m_NumText));
    if (edit)
        m_pNumber->Append(m_NumText);
    else
        for (int bit = s_FirstBit; bit <= s_LastBit; ++bit)
            if (!table->IsExistAndDefine(bit))
                m_pNumber->Append(Number(bit));
    m_pDisabled = new wxCheckBox(this, wxID_ANY, _W_(30279), wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&m_Disabled));
    row({label(30278), m_pNumber, m_pDisabled});
    m_pShort = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, -1), 0,
                              StringValidator(&m_ShortName, _W_(30270), 0));
    m_pShort->SetMaxLength(8);
    row({label(30270), m_pShort});
    m_pFull = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(384, -1), 0,
                             StringValidator(&m_FullName, _W_(30271), 0));
    m_pFull->SetMaxLength(41);
    row({label(30271), m_pFull});
    m_pLog = new wxCheckBox(this, wxID_ANY, _W_(30280), wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&m_Log));
    top->Add(m_pLog, 0, wxALL, 4);
    m_pSound = new wxCheckBox(this, wxID_ANY, _W_(30281), wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&m_Sound));
    top->Add(m_pSound, 0, wxALL, 4);
    m_pLevel = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(288, -1), 0, nullptr,
                              wxCB_READONLY | wxCB_DROPDOWN, wxGenericValidator(&m_Level));
    for (int i = 0; i < s_Levels; ++i)
        m_pLevel->Append(_W_(static_cast<unsigned short>(LevelText(i))));
    row({label(30282), m_pLevel});
    SetSizerAndFit(top);
    TransferDataToWindow();
    if (edit)
        m_pNumber->Enable(false);
    Watch({m_pNumber, m_pDisabled, m_pShort, m_pFull, m_pLog, m_pSound, m_pLevel});
    Centre();
}

bool CCustomSost::getContr()
{
    if (m_NumText.empty())
    {
        TavrMessageBox(_W_(30292), wxT("Zandor"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // An edited definition keeps its number (the field is shut, and a stored one may lie
    // outside the inputs offered now); a new one takes an input of the list, read whole.
    if (!IsEdit())
    {
        wxString refusal;
        const std::optional<int> input =
            ReadFieldNumber(_W_(30278), m_NumText, s_FirstBit - 31, s_LastBit - 31, &refusal);
        if (!input)
        {
            TavrMessageBox(refusal, wxT("Zandor"), wxOK | wxICON_ERROR, this);
            return false;
        }
        m_Def->m_Number = *input + 31;
    }
    m_Def->m_ShortName = toDBString(m_ShortName);
    m_Def->m_MesForLog = toDBString(m_FullName);
    m_Def->m_InsLog = m_Log ? 1 : 0;
    m_Def->m_Pulsar = m_Sound ? 1 : 0;
    m_Def->m_Disabl = m_Disabled ? 1 : 0;
    // A stored level outside the list keeps its value unless another one is chosen.
    if (m_Level >= 0 && m_Level < s_Levels)
        m_Def->m_GroupSost = m_Level + 2;
    return true;
}

bool CCustomSost::Save()
{
    return getContr() && SaveDefinition(*m_Def, *m_Table, IsEdit(), this);
}

// ------------------------------------------------------------------ openers

int RunCustomSost(CTabStateB& table, const DBString& caption, wxWindow* parent)
{
    CListCustomSost dialog(&table, toWxString(caption), parent);
    return users::RunModal(dialog);
}

void RunTeamCustomSost(wxWindow* frame)
{
    IServiceHost* host = IServiceHost::Get();
    CTeam* team = host != nullptr ? host->Team() : nullptr;
    if (team != nullptr)
        RunCustomSost(team->m_TabState, _S_(30303), frame);
}

}  // namespace service
