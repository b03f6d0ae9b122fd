#include "pages/PanelLU.h"
#include "ui/MenuKeys.h"

#include "server/CfgPort.h"
#include "dialogs/DialLU.h"
#include "dialogs/DialLoadSoft.h"
#include "dialogs/DialTerms.h"
#include "network/DrvTools.h"
#include "v7link/KeyBatch.h"
#include "layout/LUIcons.h"
#include "strings/LURes.h"
#include "dialogs/LURules.h"
#include "v7link/MQTTBatch.h"
#include "host/AppHost.h"
#include "host/StartTool.h"
#include "documents/Cloud.h"
#include "strings/MerovaxRes.h"
#include "v7link/InnerLU.h"
#include "layout/PageLayout.h"
#include "dialogs/RestartLU7.h"
#include "server/UnitSave.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/Team.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>

wxIMPLEMENT_CLASS(PanelLU, wxPanel);

PanelLU::PanelLU(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelLU::Init()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_List = new LUList(this);
    sizer->Add(m_List, 1, wxEXPAND | wxALL, 0);
    m_List->Init();
    SetSizer(sizer);
    sizer->Fit(this);
}

void PanelLU::SetActive()
{
    m_List->ReInit();
}

// ---- the list --------------------------------------------------------------------------------

int LUList::m_IconLink = 0;
int LUList::m_IconNoLink = 1;
int LUList::m_IconApp = 2;
int LUList::m_IconAdd = 3;
int LUList::m_IconEdit = 4;
int LUList::m_IconDelete = 5;

wxBEGIN_EVENT_TABLE(LUList, wxListCtrl)
    EVT_RIGHT_DOWN(LUList::OnRButtonDown)
    EVT_LEFT_DCLICK(LUList::OnLButtonDblClk)
    EVT_MENU(IDL_CFG, LUList::OnTool)
    EVT_MENU(IDL_PELLICK, LUList::OnTool)
    EVT_MENU(IDL_SORVANE, LUList::OnTool)
    EVT_MENU(IDL_VASSEN, LUList::OnTool)
    EVT_MENU(IDL_KORDALE, LUList::OnTool)
    EVT_MENU(IDL_WRENLO, LUList::OnTool)
    EVT_MENU(IDL_FIRMWARE, LUList::OnTool)
    EVT_MENU(IDL_BATTERY, LUList::OnTool)
    EVT_MENU(IDL_HOLLISK, LUList::OnTool)
    EVT_MENU(IDL_RESTART, LUList::OnRestart)
    EVT_MENU(IDL_REFRESH, LUList::OnRefresh)
    EVT_MENU(IDL_TERMS, LUList::OnTerms)
    EVT_MENU(IDL_ADD, LUList::OnAdd)
    EVT_MENU(IDL_EDIT, LUList::OnEdit)
    EVT_MENU(IDL_DELETE, LUList::OnDelete)
    EVT_MENU(IDL_UNDO_DELETE, LUList::OnCancelDel)
    EVT_MENU(IDL_BATCH_FIRMWARE, LUList::OnBatchLoadIdrex)
    EVT_MENU(IDL_INS_LINK, LUList::OnInsStaticLink)
    EVT_MENU(IDL_UPD_LINK, LUList::OnUpdStaticLink)
    EVT_MENU(IDL_INS_UPD_LINK, LUList::OnInsOrUpdStaticLink)
    EVT_MENU(IDL_DEL_LINK, LUList::OnDelStaticLink)
    EVT_MENU(IDL_INS_LINKS, LUList::OnInsStaticLinks)
    EVT_MENU(IDL_UPD_LINKS, LUList::OnUpdStaticLinks)
    EVT_MENU(IDL_INS_UPD_LINKS, LUList::OnInsOrUpdStaticLinks)
    EVT_MENU(IDL_DEL_LINKS, LUList::OnDelStaticLinks)
    EVT_MENU(IDL_SELECT_ALL, LUList::OnSelectAll)
    EVT_MENU(IDL_APPLY, LUList::OnApply)
    EVT_MENU(IDL_MQTTS, LUList::OnUpdateMQTTS)
    EVT_MENU(IDL_MQTT, LUList::OnUpdateMQTT)
    EVT_MENU(IDL_KEYS, LUList::OnUpdateKeys)
    EVT_MENU(IDL_KEY, LUList::OnUpdateKey)
wxEND_EVENT_TABLE()

namespace {

// The list being sorted: the comparison takes the texts of its rows.
const LUList* s_Sorting = nullptr;

// The colours of rows, one attribute per colour.
const wxColour kPalette[] = {wxColour(0, 255, 192), wxColour(192, 255, 255), wxColour(0, 192, 255),
                             wxColour(192, 192, 255), wxColour(192, 255, 192)};

int PaletteIndex(int flags)
{
    wxColour bg;
    if (!LURules::RowColour(flags, bg))
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(kPalette)); ++i)
        if (kPalette[i] == bg)
            return i;
    return -1;
}

CAppHost& App()
{
    return AppHost();
}

}  // namespace

LUList::LUList(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES)
{
    Bind(wxEVT_LIST_COL_CLICK, &LUList::OnColClk, this);
}

void LUList::Init()
{
    const struct
    {
        int id;
        int width;
    } columns[] = {{0, 80},           {IDL_NOTE, 160},   {IDL_KEY_LABEL, 100},      {IDL_TYPE, 100},
                   {IDL_VERSION_FW, 100}, {IDL_INSTAL_PLACE, 200}, {IDL_IFACE, 170}, {IDL_CHANGE_IP, 170},
                   {IDL_DATA_ARRIVAL, 170}};
    long c = 0;
    m_Widths.clear();
    for (const auto& col : columns)
    {
        InsertColumn(c++, col.id == 0 ? wxString("Ident") : _W_(static_cast<unsigned short>(col.id)),
                     wxLIST_FORMAT_LEFT, col.width);
        m_Widths.push_back(col.width);
    }
    auto* images = new wxImageList(16, 16, true, 6);
    const LUIcons::Kind kinds[] = {LUIcons::Link, LUIcons::NoLink, LUIcons::App,
                                   LUIcons::Add,  LUIcons::Edit,   LUIcons::Delete};
    int* indexes[] = {&m_IconLink, &m_IconNoLink, &m_IconApp, &m_IconAdd, &m_IconEdit, &m_IconDelete};
    for (int i = 0; i < 6; ++i)
        *indexes[i] = images->Add(LUIcons::Make(kinds[i]));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    ReInit();
}

void LUList::ReInit()
{
    CAppHost& app = App();
    // The selection belongs to the old rows.
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, 0, wxLIST_STATE_SELECTED);
    m_Rows.clear();
    m_Texts.clear();
    m_Coloured.clear();
    const Unit7Array* units = app.Units7();
    if (units != nullptr)
    {
        m_Rows.assign(units->begin(), units->end());
        m_Texts.reserve(m_Rows.size());
        m_Coloured.reserve(m_Rows.size());
        const TAVRDomain::CDomainCFG* domain = app.Domain();
        const TAVRDomain::CDomainKey* lastKey = nullptr;
        for (std::size_t i = 0; i < m_Rows.size(); ++i)
        {
            Unit7* u = m_Rows[i];
            u->m_Row = static_cast<int>(i);
            // Units share few keys: the last key found is tried first.
            const TAVRDomain::CDomainKey* k =
                lastKey != nullptr && lastKey->m_Key == u->KeyLU ? lastKey
                                                                 : (domain != nullptr ? domain->FindKey(u->KeyLU) : nullptr);
            if (k != nullptr)
                lastKey = k;
            u->m_KeyName = k != nullptr ? k->Note : DBString(L"???");
            m_Texts.push_back(LURules::RowTexts(*u));
            m_Coloured.push_back(PaletteIndex(u->Flags));
        }
    }
    SetItemCount(static_cast<long>(m_Rows.size()));
    FitColumns();
    if (!m_Rows.empty())
        RefreshItems(0, static_cast<long>(m_Rows.size()) - 1);
    else
        wxListCtrl::Refresh();
}

void LUList::FitColumns()
{
    // Each column at least as wide as it was made, its header and its longest text (the
    // first also holds the row's picture). Only the texts near the longest in characters
    // are measured: a list may hold thousands of units.
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        wxListItem head;
        head.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, head);
        int width = std::max(m_Widths.size() > static_cast<std::size_t>(c) ? m_Widths[c] : 0,
                             GetTextExtent(head.GetText()).x + 24);
        std::size_t longest = 0;
        for (const std::vector<wxString>& row : m_Texts)
            if (static_cast<std::size_t>(c) < row.size())
                longest = std::max(longest, row[c].length());
        const int lead = c == 0 ? 24 : 0;
        for (const std::vector<wxString>& row : m_Texts)
            if (static_cast<std::size_t>(c) < row.size() && row[c].length() * 4 >= longest * 3 && !row[c].empty())
                width = std::max(width, lead + GetTextExtent(row[c]).x + 16);
        SetColumnWidth(c, width);
    }
}

int LUList::Icon(Unit7* unit)
{
    const int icons[] = {m_IconLink, m_IconNoLink, m_IconApp, m_IconAdd, m_IconEdit, m_IconDelete};
    return icons[LURules::UnitIcon(*unit)];
}

int wxCALLBACK LUList::wxListCompareProc(wxIntPtr unit1, wxIntPtr unit2, wxIntPtr key)
{
    const auto* a = reinterpret_cast<const Unit7*>(unit1);
    const auto* b = reinterpret_cast<const Unit7*>(unit2);
    const std::vector<wxString>* ta = s_Sorting != nullptr ? &s_Sorting->Texts(a) : nullptr;
    const std::vector<wxString>* tb = s_Sorting != nullptr ? &s_Sorting->Texts(b) : nullptr;
    return LURules::Compare(*a, *b, static_cast<int>(key), ta, tb);
}

void LUList::SortRows(int key)
{
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, 0, wxLIST_STATE_SELECTED);
    if (key >= 1 && key <= 6)
    {
        // The text columns compare their shown texts. Fresh copies lie together in memory:
        // sorting them keeps the sort of many thousand rows near that of the bare keys.
        std::vector<std::pair<std::wstring, Unit7*>> keyed;
        keyed.reserve(m_Rows.size());
        for (Unit7* u : m_Rows)
            keyed.emplace_back(m_Texts[static_cast<std::size_t>(u->m_Row)][static_cast<std::size_t>(key)].ToStdWstring(),
                               u);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            m_Rows[i] = keyed[i].second;
    }
    else
    {
        s_Sorting = this;
        std::sort(m_Rows.begin(), m_Rows.end(), [key](const Unit7* a, const Unit7* b) {
            return wxListCompareProc(reinterpret_cast<wxIntPtr>(a), reinterpret_cast<wxIntPtr>(b), key) < 0;
        });
        s_Sorting = nullptr;
    }
    if (!m_Rows.empty())
        RefreshItems(0, static_cast<long>(m_Rows.size()) - 1);
}

Unit7* LUList::UnitAt(long row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_Rows.size() ? m_Rows[static_cast<std::size_t>(row)] : nullptr;
}

long LUList::RowOf(const Unit7* unit) const
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i] == unit)
            return static_cast<long>(i);
    return -1;
}

const std::vector<wxString>& LUList::Texts(const Unit7* unit) const
{
    return m_Texts[static_cast<std::size_t>(unit->m_Row)];
}

std::vector<const Unit7*> LUList::SelectedUnits() const
{
    std::vector<const Unit7*> out;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        out.push_back(UnitAt(i));
    return out;
}

void LUList::SelectOnly(long row)
{
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        SetItemState(i, 0, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= GetItemCount())
        return;
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
}

wxString LUList::OnGetItemText(long item, long column) const
{
    const Unit7* u = UnitAt(item);
    if (u == nullptr)
        return wxString();
    const std::vector<wxString>& t = Texts(u);
    return column >= 0 && static_cast<std::size_t>(column) < t.size() ? t[static_cast<std::size_t>(column)] : wxString();
}

int LUList::OnGetItemImage(long item) const
{
    Unit7* u = UnitAt(item);
    return u != nullptr ? Icon(u) : -1;
}

wxItemAttr* LUList::OnGetItemAttr(long item) const
{
    static wxItemAttr attrs[std::size(kPalette)];
    const Unit7* u = UnitAt(item);
    if (u == nullptr)
        return nullptr;
    const int c = m_Coloured[static_cast<std::size_t>(u->m_Row)];
    if (c < 0)
        return nullptr;
    wxItemAttr& a = attrs[c];
    if (!a.HasBackgroundColour())
    {
        a.SetBackgroundColour(kPalette[c]);
        a.SetTextColour(*wxBLACK);
    }
    return &a;
}

void LUList::ShowRow(const Unit7* unit)
{
    const long row = RowOf(unit);
    if (row >= 0)
        SelectOnly(row);
}

// ---- sorting and the mouse ------------------------------------------------------------------

void LUList::OnColClk(wxListEvent& event)
{
    const int column = event.GetColumn();
    bool ascending = true;
    for (std::size_t i = 1; i < m_Rows.size() && ascending; ++i)
        ascending = m_Rows[i - 1]->Ident.GetNode() <= m_Rows[i]->Ident.GetNode();
    const int key = LURules::SortKey(column, ascending);
    if (key >= 0)
        SortRows(key);
}

std::vector<int> LUList::MenuFor(long row, wxString& countText)
{
    LURules::CMenuAsk ask;
    ask.onRow = row >= 0;
    ask.selected = GetSelectedItemCount();
    ask.onlyExisting = App().Units7()->OnlyExisting();
    ask.extended = App().EditLinks();
    ask.total = static_cast<int>(App().Units7()->size());
    if (ask.onRow && ask.selected <= 1)
    {
        m_pCurrent = UnitAt(row);
        ask.unit = m_pCurrent;
    }
    return LURules::Menu(ask, countText);
}

void LUList::OnRButtonDown(wxMouseEvent& event)
{
    const long row = MerovaxPage::RowAt(this, event);
    wxString count;
    const std::vector<int> ids = MenuFor(row, count);
    wxMenu menu;
    for (int id : ids)
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, id == IDL_SELECTED ? count : _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void LUList::OnLButtonDblClk(wxMouseEvent& event)
{
    const long row = MerovaxPage::RowAt(this, event);
    if (row < 0)
        return;
    SelectOnly(row);
    m_pCurrent = UnitAt(row);
    if (m_pCurrent != nullptr && !LURules::IsApp(*m_pCurrent))
    {
        wxCommandEvent edit;
        OnEdit(edit);
    }
}

// ---- edit states -------------------------------------------------------------------------------

bool LUList::Fetch()
{
    CAppHost& app = App();
    std::string answer;
    CCfgPort port(app.CfgTarget());
    if (!port.SendRequestGET("GetUnit", answer))
        throw ErrorXML(IDL_REFRESH_FAILED);
    // From here on the old records go: no row may keep one.
    m_pCurrent = nullptr;
    try
    {
        app.Units7()->XMLLoadUnit(answer);
    }
    catch (ErrorXML&)
    {
        ReInit();
        throw;
    }
    ReInit();
    return true;
}

bool LUList::RefreshUnits()
{
    try
    {
        return Fetch();
    }
    catch (ErrorXML& e)
    {
        App().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void LUList::ApplyFailed(CUnitSend fate, const wxString& why)
{
    COutcome o;
    o.fate = fate;
    o.why = why;
    COutcomeBox::Show(o, {_W_(IDS_DOC_UNITS), _W_(IDL_APPLY_FAILED), wxString()}, App().BadLog(), this);
}

bool LUList::ApplyUnits()
{
    CAppHost& app = App();
    const CCfgTarget target = app.CfgTarget();
    wxString why;
    CUnitSend result = CUnitSend::Done;
    // A list whose last Apply stayed unknown is checked against the server first: what the
    // server holds already is not sent again.
    const bool checked = CUnitSave::CheckUnsure(target, *app.Units7(), why);
    bool any = checked && !app.Units7()->OnlyExisting();
    CUnitNotes left;
    if (any)
    {
        std::string body;
        app.Units7()->XMLSaveUnit(body);
        result = CUnitSave::Send(target, *app.Units7(), body, why, &left);
    }
    UnitsReplaced();
    if (left.declined)
        return false;
    // Edits that could not go because their unit is gone are told whatever became of the rest.
    if (!left.gone.empty())
        MerovaxPage::Box(left.gone, wxOK | wxICON_WARNING, this);
    if (!checked)
        result = CUnitSend::NotTaken;
    if (result != CUnitSend::Done)
    {
        // Taken: the list already shows what the server holds.
        ApplyFailed(result, why);
        return result == CUnitSend::Taken;
    }
    if (!any)
        return true;
    try
    {
        // The server has the edits now: were the list not to be read back, a later Apply
        // must not send them (and add the added units) a second time.
        for (Unit7* u : *app.Units7())
            u->Status = Unit7::stUnchanged;
        ReInit();
        return Fetch();
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void LUList::OnRefresh(wxCommandEvent&)
{
    RefreshUnits();
}

void LUList::OnApply(wxCommandEvent&)
{
    ApplyUnits();
}

void LUList::OnAdd(wxCommandEvent&)
{
    auto unit = std::make_unique<Unit7>();
    unit->Flags |= Unit7::flCloud;
    unit->Status = Unit7::stNew;
    int result = wxID_CANCEL;
    {
        CDialLU dialog(unit.get(), false, this);
        result = dialog.ShowModal();
    }
    if (result != wxID_OK)
        return;
    Unit7* u = unit.release();
    App().Units7()->push_back(u);
    ReInit();
    ShowRow(u);
}

void LUList::OnEdit(wxCommandEvent&)
{
    Unit7* u = m_pCurrent;
    if (u == nullptr || !LURules::CanEdit(*u))
        return;
    int result = wxID_CANCEL;
    {
        CDialLU dialog(u, true, this);
        result = dialog.ShowModal();
    }
    if (result == wxID_OK)
    {
        if (u->Status == Unit7::stUnchanged)
            u->Status = Unit7::stChanged;
        ReInit();
        ShowRow(u);
    }
    m_pCurrent = nullptr;
}

void LUList::OnDelete(wxCommandEvent&)
{
    Unit7* u = m_pCurrent;
    if (u == nullptr)
        return;
    CAppHost& app = App();
    const TAVRCloud::CLiftB* lift =
        (u->Status == Unit7::stUnchanged || u->Status == Unit7::stChanged) && app.Cloud() != nullptr
            ? app.Cloud()->FindIdentLU(u->Ident.GetNode())
            : nullptr;
    switch (LURules::Delete(*u, lift != nullptr))
    {
    case LURules::DeleteAction::InUse: {
        const TAVRCloud::CTeamB* team = lift->Team();
        const wxString text = _W_(IDL_LU_IN_USE) + " - " + (team != nullptr ? toWxString(team->m_Name) : wxString()) +
                              ": " + toWxString(lift->FullAdr());
        MerovaxPage::Warn(text, this);
        break;
    }
    case LURules::DeleteAction::Mark:
        u->Status = Unit7::stDelete;
        ReInit();
        ShowRow(u);
        break;
    case LURules::DeleteAction::Remove: {
        const int row = u->m_Row;
        app.Units7()->Remove(u->Ident.GetNode());
        m_pCurrent = nullptr;
        ReInit();
        if (row > 0)
            SelectOnly(row - 1);
        break;
    }
    case LURules::DeleteAction::None:
        break;
    }
}

void LUList::OnCancelDel(wxCommandEvent&)
{
    if (m_pCurrent == nullptr || m_pCurrent->Status != Unit7::stDelete)
        return;
    m_pCurrent->Status = Unit7::stUnchanged;
    ReInit();
}

void LUList::OnSelectAll(wxCommandEvent&)
{
    for (long i = 0; i < GetItemCount(); ++i)
        SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// ---- commands on one unit ------------------------------------------------------------------------

void LUList::OnRestart(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    const Unit7& u = *m_pCurrent;
    const wxString title = toWxString(u.Ident.GetString()) + " " + LURules::ModelName(u.TypDev, u.TypExt) + " " +
                           LURules::VersText(u.VersSoft);
    CRestartLU7 dialog(u.Ident, u.KeyLU, title, this);
    dialog.ShowModal();
}

void LUList::OnTerms(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    CDialTerms dialog(m_pCurrent, this);
    dialog.ShowModal();
}

void LUList::OnBatchLoadIdrex(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    DialLoadSoft dialog(m_pCurrent, -1, m_pCurrent->VersSoft, false, this);
    if (!dialog.m_Stop)
        dialog.ShowModal();
}

void LUList::OnTool(wxCommandEvent& event)
{
    const char* program = LURules::UnitToolProgram(event.GetId());
    if (m_pCurrent == nullptr || program == nullptr)
        return;
    CAppHost& app = App();
    StartToolCmd(LURules::UnitTool(program, app.Server().m_StrAddrServer, app.Domain()->UDPLU, m_pCurrent->Ident.GetNode(),
                                m_pCurrent->KeyLU, g_StringENU));
}

// ---- changes inside the units ----------------------------------------------------------------

void LUList::MngStaticLink(int kind)
{
    if (m_pCurrent == nullptr)
        return;
    CAppHost& app = App();
    InnerLU::InnerLinkLU dialog(this, m_pCurrent->Ident.GetNode(), app.Server().m_AddrServer, app.Domain()->UDPLU,
                                m_pCurrent->KeyLU.GetString(), static_cast<ChangLinksV7::typChangLink>(kind), false,
                                false);
    dialog.ShowModal();
}

void LUList::MngStaticLinks(int kind)
{
    CAppHost& app = App();
    auto units = LURules::Gather<InnerLU::LUForCfg>(SelectedUnits());
    InnerLU::InnerBatchLinkLU dialog(this, units, app.Server().m_AddrServer, app.Domain()->UDPLU,
                                     static_cast<ChangLinksV7::typChangLink>(kind));
    dialog.ShowModal();
}

void LUList::OnInsStaticLink(wxCommandEvent&) { MngStaticLink(ChangLinksV7::typInsert); }
void LUList::OnUpdStaticLink(wxCommandEvent&) { MngStaticLink(ChangLinksV7::typUpdate); }
void LUList::OnInsOrUpdStaticLink(wxCommandEvent&) { MngStaticLink(ChangLinksV7::typInsertOrUpdate); }
void LUList::OnDelStaticLink(wxCommandEvent&) { MngStaticLink(ChangLinksV7::typDelete); }
void LUList::OnInsStaticLinks(wxCommandEvent&) { MngStaticLinks(ChangLinksV7::typInsert); }
void LUList::OnUpdStaticLinks(wxCommandEvent&) { MngStaticLinks(ChangLinksV7::typUpdate); }
void LUList::OnInsOrUpdStaticLinks(wxCommandEvent&) { MngStaticLinks(ChangLinksV7::typInsertOrUpdate); }
void LUList::OnDelStaticLinks(wxCommandEvent&) { MngStaticLinks(ChangLinksV7::typDelete); }

void LUList::OnUpdateMQTT(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    CAppHost& app = App();
    MQTTBatch::MQTTLU dialog(this, m_pCurrent->Ident.GetNode(), app.Server().m_AddrServer, app.Domain()->UDPLU,
                             m_pCurrent->KeyLU.GetString(), false, true);
    dialog.ShowModal();
}

void LUList::OnUpdateMQTTS(wxCommandEvent&)
{
    CAppHost& app = App();
    auto units = LURules::Gather<MQTTBatch::LUForCfg>(SelectedUnits());
    MQTTBatch::MQTTBatchLU dialog(this, units, app.Server().m_AddrServer, app.Domain()->UDPLU);
    dialog.ShowModal();
}

void LUList::OnUpdateKey(wxCommandEvent&)
{
    if (m_pCurrent == nullptr)
        return;
    CAppHost& app = App();
    const int node = m_pCurrent->Ident.GetNode();
    bool written = false;
    {
        KeyBatch::KeyLU dialog(this, node, app.Server().m_AddrServer, app.Domain()->UDPLU, m_pCurrent->KeyLU.GetString(),
                               false, true);
        // A unit that already held the key needs no new record.
        written = dialog.ShowModal() == wxID_OK && dialog.Outcome() == CChangRun::Outcome::Done;
    }
    if (written)
        KeysChanged({node}, KeyBatch::KeyLU::s_Key);
}

void LUList::OnUpdateKeys(wxCommandEvent&)
{
    CAppHost& app = App();
    auto units = LURules::Gather<KeyBatch::LUForCfg>(SelectedUnits());
    std::vector<int> done;
    {
        KeyBatch::KeyBatchLU dialog(this, units, app.Server().m_AddrServer, app.Domain()->UDPLU);
        dialog.ShowModal();
        // Only the units that took the new key (not those that already held it).
        for (const KeyBatch::LUForCfg& r : dialog.Units())
            if (r.m_Status == 1)
                done.push_back(r.m_Node);
    }
    if (!done.empty())
        KeysChanged(done, KeyBatch::KeyLU::s_Key);
}

void LUList::KeysChanged(const std::vector<int>& nodes, const CKeySys& key)
{
    // The units code with the new key after their restart: the server must have it too, or
    // it could no longer reach them.
    CAppHost& app = App();
    bool any = false;
    for (int node : nodes)
        if (Unit7* u = app.Units7()->FindUnit(node))
        {
            u->KeyLU = key;
            if (u->Status == Unit7::stUnchanged)
                u->Status = Unit7::stChanged;
            any = true;
        }
    if (!any)
        return;
    const CCfgTarget target = app.CfgTarget();
    wxString why;
    CUnitSend result = CUnitSend::Done;
    // The check may replace the records: the changed ones are found again afterwards.
    const bool checked = CUnitSave::CheckUnsure(target, *app.Units7(), why);
    std::vector<const Unit7*> changed;
    if (checked)
        for (int node : nodes)
            if (const Unit7* u = app.Units7()->FindUnit(node); u != nullptr && u->Status != Unit7::stUnchanged)
                changed.push_back(u);
    if (!changed.empty())
    {
        std::string body;
        Unit7Array::XMLSaveUnits(changed, body);
        CUnitNotes left;
        result = CUnitSave::Send(target, *app.Units7(), body, why, &left);
        if (!left.gone.empty())
            app.BadLog()->Put(toDBString(left.gone).c_str(), true);
        if (result == CUnitSend::Done)
            for (int node : nodes)
                if (Unit7* u = app.Units7()->FindUnit(node))
                    u->Status = Unit7::stUnchanged;
    }
    if (!checked)
        result = CUnitSend::NotTaken;
    if (result == CUnitSend::Done || result == CUnitSend::Taken)
        app.BadLog()->Put(_S_(IDL_KEY_RECORDS_SENT), false);
    else
        ApplyFailed(result, why);  // the records keep their edited state: Apply or Save sends them
    UnitsReplaced();
}
