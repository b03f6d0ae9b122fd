#include "dialogs/DialTerms.h"

#include "dialogs/DialLoadSoft.h"
#include "network/DrvTools.h"
#include "layout/LUIcons.h"
#include "strings/LURes.h"
#include "dialogs/LURules.h"
#include "host/AppHost.h"
#include "host/StartTool.h"
#include "layout/PageLayout.h"
#include "dialogs/RestartLU7.h"

#include "bus/Dev.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(CListTerms, wxListCtrl)
    EVT_RIGHT_DOWN(CListTerms::OnRButtonDown)
    EVT_MENU(IDL_FIRMWARE, CListTerms::OnLoadIdrex)
    EVT_MENU(IDL_BATTERY, CListTerms::OnLoadAmbrex)
    EVT_MENU(IDL_RESTART, CListTerms::OnRestart)
    EVT_MENU(IDL_TERM_BATCH_ONE, CListTerms::OnBatchLoadIdrexOne)
    EVT_MENU(IDL_TERM_BATCH_ALL, CListTerms::OnBatchLoadIdrexAll)
wxEND_EVENT_TABLE()

namespace {

wxString KindName(int typ)
{
    return toWxString(CDev::TypTerm7(static_cast<CDev::typTerm7>(typ), nullptr));
}

}  // namespace

CListTerms::CListTerms(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES)
{
}

void CListTerms::Init(Unit7* unit)
{
    m_Unit = unit;
    InsertColumn(0, _W_(IDL_ADDRESS), wxLIST_FORMAT_LEFT, 70);
    InsertColumn(1, _W_(IDL_TYPE), wxLIST_FORMAT_LEFT, 300);
    InsertColumn(2, _W_(IDL_VERSION_FW), wxLIST_FORMAT_LEFT, 100);
    InsertColumn(3, _W_(IDL_DATA_ARRIVAL), wxLIST_FORMAT_LEFT, 180);
    auto* images = new wxImageList(16, 16, true, 2);
    m_IconLink = images->Add(LUIcons::Make(LUIcons::Link));
    m_IconNoLink = images->Add(LUIcons::Make(LUIcons::NoLink));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    long row = 0;
    for (auto& [addr, t] : unit->m_Terms)
    {
        InsertItem(row, wxString::Format("%d", t.Addr), (t.Flags & 0x2) != 0 ? m_IconNoLink : m_IconLink);
        SetItem(row, 1, KindName(t.Typ));
        SetItem(row, 2, LURules::VersText(t.Vers));
        SetItem(row, 3, toWxString(t.LastInp.DatTimString()));
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&t));
        ++row;
    }
}

Unit7::CTermDev* CListTerms::TermAt(long row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<Unit7::CTermDev*>(GetItemData(row));
}

std::vector<int> CListTerms::MenuFor(long row)
{
    if (row < 0)
        return {};
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pCurrent = TermAt(row);
    std::vector<int> ids{IDL_BATTERY, IDL_FIRMWARE, IDL_RESTART};
    if (m_Unit != nullptr && (m_Unit->Flags & 0x2) == 0)
        ids.insert(ids.end(), {IDL_TERM_BATCH_ONE, IDL_TERM_BATCH_ALL});
    return ids;
}

void CListTerms::OnRButtonDown(wxMouseEvent& event)
{
    MerovaxPage::PopupIds(this, MenuFor(MerovaxPage::RowAt(this, event)), event.GetPosition());
}

void CListTerms::StartTool(const char* program)
{
    if (m_pCurrent == nullptr || m_Unit == nullptr)
        return;
    CAppHost& app = AppHost();
    ::StartToolCmd(LURules::UnitTool(program, app.Server().m_StrAddrServer, app.Domain()->UDPLU, m_Unit->Ident.GetNode(),
                                  m_Unit->KeyLU, g_StringENU, m_pCurrent->Addr));
}

void CListTerms::OnLoadIdrex(wxCommandEvent&)
{
    StartTool("Idrellan");
}

void CListTerms::OnLoadAmbrex(wxCommandEvent&)
{
    StartTool("Ambrel");
}

void CListTerms::OnRestart(wxCommandEvent&)
{
    if (m_pCurrent == nullptr || m_Unit == nullptr)
        return;
    const CIdentV7 ident(m_Unit->Ident.GetNode(), m_pCurrent->Addr);
    const wxString title = toWxString(ident.GetString()) + " " + KindName(m_pCurrent->Typ) + " " +
                           LURules::VersText(m_pCurrent->Vers);
    CRestartLU7 dialog(ident, m_Unit->KeyLU, title, this);
    dialog.ShowModal();
}

void CListTerms::BatchLoad(bool allUnits)
{
    if (m_pCurrent == nullptr || m_Unit == nullptr)
        return;
    DialLoadSoft dialog(m_Unit, m_pCurrent->Typ, m_pCurrent->Vers, allUnits, this);
    if (!dialog.m_Stop)
        dialog.ShowModal();
}

void CListTerms::OnBatchLoadIdrexOne(wxCommandEvent&)
{
    BatchLoad(false);
}

void CListTerms::OnBatchLoadIdrexAll(wxCommandEvent&)
{
    BatchLoad(true);
}

CDialTerms::CDialTerms(Unit7* unit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(IDL_TERMS_TITLE) + wxString::Format(" %d", unit->Ident.GetNode()),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_Unit(unit)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_List = new CListTerms(this);
    m_List->Init(unit);
    sizer->Add(m_List, 1, wxEXPAND);
    SetSizer(sizer);
    // Wide enough for the four columns.
    m_List->SetMinSize(wxSize(660, 200));
    Fit();
}
