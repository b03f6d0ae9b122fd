#include "service/FindLU.h"

#include "cmodel/CloudStrPult.h"
#include "lift/LiftDialogs.h"
#include "service/ServiceHost.h"
#include "service/ServiceOpen.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace service {

namespace {

unsigned short ProviderText(int kind)
{
    switch (kind)
    {
    case CTeam::provCLB: return 30327;
    case CTeam::provPro: return 34254;
    case CTeam::provDirect: return 34255;
    default: return 0;
    }
}

}  // namespace

FindLU::FindLU(wxWindow* parent, const CTeam& team) : wxDialog(parent, wxID_ANY, _W_(30348)), m_Team(team)
{
    SetVisible();
    Centre();
}

int FindLU::Kind(const CTeam& team)
{
    if (s_IndexSource < 0 || s_IndexSource >= team.m_countProviders || s_IndexSource >= 9)
        return CTeam::provNone;
    return team.m_typProviders[s_IndexSource];
}

CLift* FindLU::Search(const CTeam& team)
{
    switch (Kind(team))
    {
    case CTeam::provCLB: return team.FindLiftZevr(s_SubNet, s_NumUM, s_NumSLOT, s_AdrBus);
    case CTeam::provPro: return team.FindLiftZevr(s_IDPro + 65536, 0, 7, 1);
    case CTeam::provDirect: return s_Ident != 0 ? team.FindLiftIdent(CIdentV7(s_Ident, 0)) : nullptr;
    default: return nullptr;
    }
}

void FindLU::Fill(const CTeam& team, CFindLUQuery& q)
{
    q.Kind = Kind(team);
    q.SubNet = s_SubNet;
    q.NumUM = s_NumUM;
    q.NumSLOT = s_NumSLOT;
    q.AdrBus = s_AdrBus;
    q.IDPro = s_IDPro;
    q.Ident = s_Ident;
}

void FindLU::SetVisible()
{
    // The controls of the provider shown before go with their sizer.
    if (GetSizer() != nullptr)
        GetSizer()->Clear(true);
    m_Fields.clear();
    m_pProvider = nullptr;
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (m_Team.m_countProviders > 1)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, _W_(30326), wxDefaultPosition, wxSize(256, 32), wxALIGN_RIGHT), 0,
                 wxALL, 4);
        m_pProvider = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(288, 32), 0, nullptr,
                                     wxCB_READONLY | wxCB_DROPDOWN);
        for (int i = 0; i < m_Team.m_countProviders && i < 9; ++i)
            if (unsigned short id = ProviderText(m_Team.m_typProviders[i]); id != 0)
                m_pProvider->Append(_W_(id));
        m_pProvider->SetValidator(wxGenericValidator(&s_IndexSource));
        m_pProvider->Bind(wxEVT_COMBOBOX, &FindLU::OnCbnSelchangeTypProvider, this);
        row->Add(m_pProvider, 0, wxALL, 4);
        top->Add(row, 0, wxALL | wxEXPAND, 2);
    }
    auto field = [&](wxSizer* box, wxWindow* parent, unsigned short label, const wxString& name, int* value, int min,
                     int max, int width) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (label != 0)
            row->Add(new wxStaticText(parent, wxID_ANY, _W_(label), wxDefaultPosition, wxSize(128, 32), wxALIGN_RIGHT),
                     0, wxALL, 2);
        auto* t = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 32), 0,
                                 IntValidator(value, name, min, max));
        row->Add(t, 0, wxALL, 2);
        box->Add(row, 0, wxALL | wxEXPAND, 2);
        m_Fields.push_back(t);
    };
    const int kind = Kind(m_Team);
    if (kind == CTeam::provCLB || kind == CTeam::provPro || kind == CTeam::provDirect)
    {
        const unsigned short title = kind == CTeam::provCLB ? 30328 : kind == CTeam::provPro ? 30333 : 30334;
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(title));
        wxWindow* in = box->GetStaticBox();
        if (kind == CTeam::provCLB)
        {
            field(box, in, 30329, _W_(30329), &s_SubNet, 0, 65534, 96);
            field(box, in, 30330, _W_(30330), &s_NumUM, 0, 254, 64);
            field(box, in, 30331, _W_(30331), &s_NumSLOT, 0, 14, 64);
            field(box, in, 30332, _W_(30332), &s_AdrBus, 1, 31, 64);
        }
        else if (kind == CTeam::provPro)
            field(box, in, 0, _W_(30333), &s_IDPro, 1, 65534, 96);
        else
            field(box, in, 30335, _W_(30335), &s_Ident, 0, 9000000, 96);
        top->Add(box, 0, wxALL | wxEXPAND, 4);
    }
    auto* find = new wxButton(this, wxID_ANY, _W_(35029));
    find->SetDefault();
    find->Bind(wxEVT_BUTTON, &FindLU::OnBnClickedFind, this);
    top->Add(find, 0, wxALL | wxEXPAND, 4);
    SetSizer(top, true);
    Fit();
    TransferDataToWindow();
}

void FindLU::OnCbnSelchangeTypProvider(wxCommandEvent&)
{
    if (m_pProvider == nullptr || m_pProvider->GetSelection() < 0)
        return;
    s_IndexSource = m_pProvider->GetSelection();
    // The choice that sent the event goes with the rebuild: not from inside its handler.
    CallAfter([this] { SetVisible(); });
}

void FindLU::OnBnClickedFind(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    const int kind = Kind(m_Team);
    if (kind == CTeam::provDirect && s_Ident == 0)
        return;
    if (kind != CTeam::provCLB && kind != CTeam::provPro && kind != CTeam::provDirect)
        return;
    if (Search(m_Team) != nullptr)
    {
        EndModal(5100);
        return;
    }
    TavrMessageBox(_W_(35030), wxT("Zandor"), wxOK | wxICON_ERROR, this);
}

int RunFindLU(wxWindow* parent, CFindLUQuery& query)
{
    IServiceHost* host = IServiceHost::Get();
    CTeam* team = host != nullptr ? host->Team() : nullptr;
    if (team == nullptr)
        return 5101;
    FindLU dialog(parent, *team);
    const int result = users::RunModal(dialog);
    if (result == 5100)
        FindLU::Fill(*team, query);
    return result;
}

}  // namespace service
