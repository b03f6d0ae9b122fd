#include "pages/PanelZevrLU.h"
#include "ui/MenuKeys.h"

#include "server/CfgPort.h"
#include "documents/ConfigDomain.h"
#include "dialogs/DialLoadSoft.h"
#include "network/DrvTools.h"
#include "layout/LUIcons.h"
#include "strings/LURes.h"
#include "host/AppHost.h"
#include "host/StartTool.h"
#include "host/ErrLog.h"
#include "layout/PageLayout.h"

#include "base/ErrorXML.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(PanelZevrLU, wxPanel);

int CListUnitsZevr::m_IconNoLink = 0;
int CListUnitsZevr::m_IconLink = 1;

namespace {

// The list being sorted: the comparison takes the texts of its rows.
const CListUnitsZevr* s_Sorting = nullptr;
const std::vector<std::vector<wxString>>* s_SortTexts = nullptr;

const std::vector<wxString>* TextsOf(const UnitZevr* u)
{
    if (s_SortTexts == nullptr || u->m_Row < 0 || static_cast<std::size_t>(u->m_Row) >= s_SortTexts->size())
        return nullptr;
    return &(*s_SortTexts)[static_cast<std::size_t>(u->m_Row)];
}

}  // namespace

// ---- the page ------------------------------------------------------------------------------------

PanelZevrLU::PanelZevrLU(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelZevrLU::Init()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_List = new CListUnitsZevr(this);
    sizer->Add(m_List, 1, wxEXPAND, 0);
    m_List->Init();
    SetSizer(sizer);
    sizer->Fit(this);
}

void PanelZevrLU::SetActive()
{
    if (m_List->Fetch())
        m_List->ReInit(0);
}

// ---- the list ------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CListUnitsZevr, wxListCtrl)
    EVT_RIGHT_DOWN(CListUnitsZevr::OnRButtonDown)
    EVT_MENU(IDL_REFRESH, CListUnitsZevr::OnRefresh)
    EVT_MENU(IDL_CREATE_FILTER, CListUnitsZevr::OnCreateFiltr)
    EVT_MENU(IDL_UPDATE_FILTER, CListUnitsZevr::OnUpdateFiltr)
    EVT_MENU(IDL_DELETE_FILTER, CListUnitsZevr::OnDeleteFiltr)
    EVT_MENU(IDL_BATCH_FIRMWARE, CListUnitsZevr::OnBatchLoadIdrex)
    EVT_MENU(IDL_NVRAM, CListUnitsZevr::OnTool)
    EVT_MENU(IDL_TOOL, CListUnitsZevr::OnTool)
    EVT_MENU(IDL_DOVRIN, CListUnitsZevr::OnTool)
    EVT_MENU(IDL_WRENLO, CListUnitsZevr::OnTool)
    EVT_MENU(IDL_KORDALE, CListUnitsZevr::OnTool)
    EVT_MENU(IDL_FIRMWARE, CListUnitsZevr::OnTool)
wxEND_EVENT_TABLE()

CListUnitsZevr::CListUnitsZevr(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES)
{
    Bind(wxEVT_LIST_COL_CLICK, &CListUnitsZevr::OnColClk, this);
}

void CListUnitsZevr::Init()
{
    InsertColumn(0, _W_(IDL_ZEVR_ADDRESS), wxLIST_FORMAT_LEFT, 160);
    InsertColumn(1, _W_(IDL_TYPE_LU), wxLIST_FORMAT_LEFT, 160);
    InsertColumn(2, _W_(IDL_VERSION_MP), wxLIST_FORMAT_LEFT, 100);
    InsertColumn(3, _W_(IDL_NOTE_ZEVR), wxLIST_FORMAT_LEFT, 400);
    MerovaxPage::FitColumnHeads(this);
    auto* images = new wxImageList(16, 16, true, 2);
    m_IconNoLink = images->Add(LUIcons::Make(LUIcons::NoEntry));
    m_IconLink = images->Add(LUIcons::Make(LUIcons::Link));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
}

int CListUnitsZevr::Icon(UnitZevr* unit)
{
    return LURules::ZevrIcon(*unit) == 0 ? m_IconNoLink : m_IconLink;
}

bool CListUnitsZevr::Fetch()
{
    CAppHost& app = AppHost();
    try
    {
        std::string answer;
        CCfgPort port(app.CfgTarget());
        if (!port.SendRequestGET("GetUnitZevr", answer))
            throw ErrorXML(IDL_GET_ZEVR_FAILED);
        // From here on the old records go: no row may keep one.
        m_pCurrent = nullptr;
        DeleteAllItems();
        m_Texts.clear();
        app.UnitsZevr()->XMLLoadUnit(answer);
        return true;
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void CListUnitsZevr::ReInit(long long node)
{
    DeleteAllItems();
    m_Texts.clear();
    const UnitZevrArray* units = AppHost().UnitsZevr();
    if (units == nullptr)
        return;
    for (UnitZevr* u : *units)
    {
        std::vector<wxString> texts = LURules::ZevrTexts(*u);
        if (!m_Filter.Passes(texts))
        {
            u->m_Row = -1;
            continue;
        }
        const long row = GetItemCount();
        InsertItem(row, texts[0], Icon(u));
        u->m_Row = static_cast<int>(m_Texts.size());
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(u));
        SetItem(row, 1, texts[1]);
        SetItem(row, 2, texts[2]);
        SetItem(row, 3, texts[3]);
        m_Texts.push_back(std::move(texts));
    }
    // The rows stand as the fill made them: the texts' index is the row.
    if (node > 0)
        SetFocusIdent(node);
}

long long CListUnitsZevr::GetFocusIdent() const
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return 0;
    const UnitZevr* u = UnitAt(row);
    return u != nullptr ? u->Ident.GetBigNode() : 0;
}

void CListUnitsZevr::SetFocusIdent(long long node)
{
    const UnitZevrArray* units = AppHost().UnitsZevr();
    if (units == nullptr)
        return;
    for (const UnitZevr* u : *units)
        if (u->Ident.GetBigNode() == node)
        {
            const long row = FindItem(-1, reinterpret_cast<wxUIntPtr>(u));
            if (row >= 0)
                SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            return;
        }
}

int wxCALLBACK CListUnitsZevr::wxListCompareProc(wxIntPtr unit1, wxIntPtr unit2, wxIntPtr key)
{
    const auto* a = reinterpret_cast<const UnitZevr*>(unit1);
    const auto* b = reinterpret_cast<const UnitZevr*>(unit2);
    return LURules::ZevrCompare(*a, *b, static_cast<int>(key), TextsOf(a), TextsOf(b));
}

void CListUnitsZevr::OnColClk(wxListEvent& event)
{
    const int column = event.GetColumn();
    bool ascending = true;
    for (long i = 0; i + 1 < GetItemCount(); ++i)
        if (UnitAt(i)->Ident.GetBigNode() > UnitAt(i + 1)->Ident.GetBigNode())
        {
            ascending = false;
            break;
        }
    const int key = LURules::ZevrSortKey(column, ascending);
    if (key < 0)
        return;
    const long long selected = GetFocusIdent();
    // The texts are found through the row index of the fill, which the sort must not see
    // change: the positions are written only after it.
    s_Sorting = this;
    s_SortTexts = &m_Texts;
    std::vector<std::vector<wxString>> texts = m_Texts;
    SortItems(&CListUnitsZevr::wxListCompareProc, key);
    s_Sorting = nullptr;
    s_SortTexts = nullptr;
    m_Texts.clear();
    for (long i = 0; i < GetItemCount(); ++i)
    {
        UnitZevr* u = UnitAt(i);
        m_Texts.push_back(texts[static_cast<std::size_t>(u->m_Row)]);
        u->m_Row = static_cast<int>(i);
    }
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, 0, wxLIST_STATE_SELECTED);
    if (selected > 0)
        SetFocusIdent(selected);
}

std::vector<int> CListUnitsZevr::MenuFor(wxString& countText)
{
    LURules::CZevrMenuAsk ask;
    ask.selected = GetSelectedItemCount();
    ask.filter = !IsEmptyFiltr();
    const UnitZevrArray* units = AppHost().UnitsZevr();
    ask.total = units != nullptr ? static_cast<int>(units->size()) : 0;
    if (ask.selected == 1)
    {
        m_pCurrent = UnitAt(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
        ask.unit = m_pCurrent;
    }
    return LURules::ZevrMenu(ask, countText);
}

void CListUnitsZevr::OnRButtonDown(wxMouseEvent& event)
{
    // The press is consumed: the menu acts on the rows selected before.
    wxString count;
    const std::vector<int> ids = MenuFor(count);
    wxMenu menu;
    for (int id : ids)
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, id == IDL_SELECTED ? count : _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void CListUnitsZevr::OnRefresh(wxCommandEvent&)
{
    const long long selected = GetFocusIdent();
    if (Fetch())
        ReInit(selected);
}

bool CListUnitsZevr::EditFilter(LURules::CZevrFilter& filter)
{
    FiltrUnitsZevr dialog(this);
    dialog.m_Address = filter.m_Address;
    dialog.m_Type = filter.m_Type;
    dialog.m_Version = filter.m_Version;
    dialog.m_Note = filter.m_Note;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    filter.m_Address = dialog.m_Address;
    filter.m_Type = dialog.m_Type;
    filter.m_Version = dialog.m_Version;
    filter.m_Note = dialog.m_Note;
    return true;
}

void CListUnitsZevr::OnCreateFiltr(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    const std::vector<wxString> texts = LURules::ZevrTexts(*m_pCurrent);
    LURules::CZevrFilter filter;
    filter.m_Address = texts[0];
    filter.m_Type = texts[1];
    filter.m_Version = texts[2];
    filter.m_Note = texts[3];
    if (!EditFilter(filter))
        return;
    m_Filter = filter;
    ReInit(0);
}

void CListUnitsZevr::OnUpdateFiltr(wxCommandEvent&)
{
    LURules::CZevrFilter filter = m_Filter;
    if (!EditFilter(filter))
        return;
    m_Filter = filter;
    ReInit(0);
}

void CListUnitsZevr::OnDeleteFiltr(wxCommandEvent&)
{
    m_Filter = LURules::CZevrFilter();
    ReInit(0);
}

void CListUnitsZevr::OnBatchLoadIdrex(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    // Shown even when the choice of the image was cancelled: an empty window the close box ends.
    DialLoadSoftZevr dialog(m_pCurrent, -1, m_pCurrent->VersSoft, this);
    dialog.ShowModal();
}

void CListUnitsZevr::OnTool(wxCommandEvent& event)
{
    if (!DrvPortOrReport())
        return;
    const char* program = LURules::ZevrToolProgram(event.GetId());
    if (m_pCurrent == nullptr || program == nullptr)
        return;
    CAppHost& app = AppHost();
    StartToolCmd(LURules::ZevrTool(program, *m_pCurrent, app.Domain()->UDPDrv, app.Server().m_StrAddrServer, g_StringENU));
}

// ---- the filter dialog ----------------------------------------------------------------------------

FiltrUnitsZevr::FiltrUnitsZevr(wxWindow* parent) : wxDialog(parent, wxID_ANY, _W_(IDL_FILTER_TITLE))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto row = [&](unsigned short label, wxString* value, int width, unsigned short button,
                         void (FiltrUnitsZevr::*handler)(wxCommandEvent&)) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        // As high as its text, so that it stands level with its field.
        line->Add(MerovaxPage::Label(this, _W_(label), 160), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 32), 0,
                                     wxGenericValidator(value));
        line->Add(field, 0, (button != 0 ? wxRIGHT : 0) | wxALIGN_CENTER_VERTICAL, 4);
        if (button != 0)
        {
            auto* b = new wxButton(this, wxID_ANY, _W_(button), wxDefaultPosition, wxSize(128, 32));
            b->Bind(wxEVT_BUTTON, handler, this);
            line->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        }
        column->Add(line, 0, wxALL | wxEXPAND, 2);
    };
    row(IDL_ZEVR_ADDRESS, &m_Address, 288, IDL_USE, &FiltrUnitsZevr::OnOK);
    row(IDL_TYPE_LU, &m_Type, 288, IDL_CANCEL, &FiltrUnitsZevr::OnCancel);
    row(IDL_VERSION_MP, &m_Version, 160, 0, nullptr);
    row(IDL_NOTE_ZEVR, &m_Note, 384, 0, nullptr);
    auto* hint = new wxStaticText(this, wxID_ANY, _W_(IDL_FILTER_HINT), wxDefaultPosition, wxSize(544, 64));
    hint->Wrap(544);
    column->Add(hint, 0, wxALL | wxEXPAND, 2);
    SetSizerAndFit(column);
}

void FiltrUnitsZevr::OnOK(wxCommandEvent&)
{
    TransferDataFromWindow();
    EndModal(wxID_OK);
}

void FiltrUnitsZevr::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
