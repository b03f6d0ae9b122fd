#include "pages/PageDirect.h"
#include "ui/MenuKeys.h"

#include "pages/OneDirect.h"
#include "pages/PageUtil.h"
#include "pages/TessarineEvents.h"
#include "strings/TessarineRes.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

wxString Dec(long long v)
{
    return wxString::Format(wxS("%lld"), v);
}

// A column as wide as given, or wider when its title would not fit.
int HeaderWidth(wxWindow* list, const wxString& title, int width)
{
    return std::max(width, list->GetTextExtent(title).x + 24);
}

}  // namespace

// ================================================================== CListDirect

CListDirect::CListDirect(CDirect* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 192),
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL),
      m_pDirect(parent)
{
    const unsigned short titles[6] = {IDS_IDENTIFIER, IDS_IP_ADDRESS, IDS_DATA_PORT, IDS_VOICE_PORT, IDS_ALT_IP,
                                      IDS_RETURN_M};
    const int widths[6] = {100, 128, 80, 80, 128, 80};
    for (int i = 0; i < 6; ++i)
        InsertColumn(i, _W_(titles[i]), wxLIST_FORMAT_LEFT, HeaderWidth(this, _W_(titles[i]), widths[i]));
    Bind(wxEVT_RIGHT_DOWN, &CListDirect::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CListDirect::OnLButtonDblClk, this);
    Bind(wxEVT_MENU, &CListDirect::OnInsertDirect, this, IDS_MENU_INSERT_LINK);
    Bind(wxEVT_MENU, &CListDirect::OnUpdateDirect, this, IDS_MENU_UPDATE_LINK);
    Bind(wxEVT_MENU, &CListDirect::OnDeleteDirect, this, IDS_MENU_DELETE_LINK);
}

void CListDirect::ReInit()
{
    m_MaxCount = CDirectData::s_Records;
    DeleteAllItems();
    CTessarineCore& app = page::App();
    for (int i = 0; i < CDirectData::s_Records; ++i)
    {
        std::array<DBString, 6> col;
        if (!CDirectData::RowTexts(app.m_Image, i, app.m_HasDNS, col))
            continue;
        const long row = InsertItem(GetItemCount(), toWxString(col[0]));
        SetItemData(row, i);
        for (int c = 1; c < 6; ++c)
            SetItem(row, c, toWxString(col[static_cast<size_t>(c)]));
    }
}

long CListDirect::RowOfRecord(int index) const
{
    for (long r = 0; r < GetItemCount(); ++r)
        if (RecordOfRow(r) == index)
            return r;
    return -1;
}

std::vector<int> CListDirect::MenuAt(long row) const
{
    std::vector<int> ids;
    if (GetItemCount() < m_MaxCount)
        ids.push_back(IDS_MENU_INSERT_LINK);
    if (row >= 0)
    {
        ids.push_back(IDS_MENU_UPDATE_LINK);
        ids.push_back(IDS_MENU_DELETE_LINK);
    }
    return ids;
}

void CListDirect::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row >= 0)
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const std::vector<int> ids = MenuAt(row);
    if (ids.empty())
        return;
    wxMenu menu;
    for (int id : ids)
        menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void CListDirect::OnLButtonDblClk(wxMouseEvent&)
{
    wxCommandEvent e;
    OnUpdateDirect(e);
}

void CListDirect::Edited()
{
    m_Change = true;
    ReInit();
    wxQueueEvent(m_pDirect, new wxCommandEvent(ID_REFR_DIRECT, wxID_ANY));
}

bool CListDirect::Edit(int index)
{
    COneDirect dlg(this, index, wxGetTopLevelParent(this));
    return COneDirect::s_Run(dlg) == wxID_OK;
}

void CListDirect::OnInsertDirect(wxCommandEvent&)
{
    int index = -1;
    for (int i = 0; i < m_MaxCount && index < 0; ++i)
        if (CDirectData::IsFree(CDirectData::Kind(page::App().m_Image, i)))
            index = i;
    if (index < 0)
        return;
    if (Edit(index))
        Edited();
}

void CListDirect::OnUpdateDirect(wxCommandEvent&)
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    if (Edit(RecordOfRow(row)))
        Edited();
}

void CListDirect::OnDeleteDirect(wxCommandEvent&)
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    const wxString text = _W_(IDS_ASK_DELETE_LINK) + GetItemText(row, 0) + wxS(" ) ?");
    if (TavrMessageBox(text, wxString::FromUTF8(CTessarineCore::App), wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    CDirectData::Delete(page::App().m_Image, RecordOfRow(row));
    Edited();
}

// ================================================================== CListStatusDirect

CListStatusDirect::CListStatusDirect(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 192),
                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL)
{
    const unsigned short titles[8] = {IDS_NUM,       IDS_KEEP_M,     IDS_IDENTIFIER, IDS_IP_ADDRESS,
                                      IDS_DATA_PORT, IDS_VOICE_PORT, IDS_NUM_IP,     IDS_RETURN_M};
    const int widths[8] = {80, 80, 100, 128, 80, 80, 80, 80};
    for (int i = 0; i < 8; ++i)
        InsertColumn(i, _W_(titles[i]), wxLIST_FORMAT_LEFT, HeaderWidth(this, _W_(titles[i]), widths[i]));
}

void CListStatusDirect::ReInit()
{
    DeleteAllItems();
    for (const auto& [num, r] : m_MapDirect)
    {
        const long row = InsertItem(GetItemCount(), Dec(r.m_Num));
        SetItem(row, 1, Dec(r.m_Keep));
        SetItem(row, 2, Dec(r.m_Ident.GetNode()));
        SetItem(row, 3, toWxString(IPv4Text(r.m_IP)));
        SetItem(row, 4, Dec(r.m_DataPort));
        SetItem(row, 5, Dec(r.m_VoicePort));
        SetItem(row, 6, Dec(r.m_NumIP));
        SetItem(row, 7, Dec(r.m_Return));
    }
}

// ================================================================== CDirect

CDirect::CDirect(wxWindow* parent) : PropertySheetPanel(parent)
{
    m_pListStatus = new CListStatusDirect(this);
    m_pListDirect = new CListDirect(this);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* lists = new wxBoxSizer(wxVERTICAL);
    lists->Add(m_pListDirect, 1, wxEXPAND);
    lists->Add(m_pListStatus, 2, wxEXPAND);
    top->Add(lists, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_pBtnInsert = new wxButton(this, wxID_ANY, _W_(IDS_INSERT), wxDefaultPosition, wxSize(128, 32));
    m_pBtnUpdate = new wxButton(this, wxID_ANY, _W_(IDS_UPDATE), wxDefaultPosition, wxSize(128, 32));
    m_pBtnDelete = new wxButton(this, wxID_ANY, _W_(IDS_DELETE), wxDefaultPosition, wxSize(128, 32));
    auto* status = page::Label(this, IDS_LINKS_STATUS, wxSize(128, 64), true);
    auto* refresh = new wxButton(this, wxID_ANY, _W_(IDS_REFRESH), wxDefaultPosition, wxSize(128, 32));
    for (wxWindow* w : {static_cast<wxWindow*>(m_pBtnInsert), static_cast<wxWindow*>(m_pBtnUpdate),
                        static_cast<wxWindow*>(m_pBtnDelete), static_cast<wxWindow*>(status),
                        static_cast<wxWindow*>(refresh)})
        buttons->Add(w, 0, wxTOP, 32);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);

    m_pBtnInsert->Bind(wxEVT_BUTTON, &CDirect::OnBnClickedInsertDirect, this);
    m_pBtnUpdate->Bind(wxEVT_BUTTON, &CDirect::OnBnClickedEditDirect, this);
    m_pBtnDelete->Bind(wxEVT_BUTTON, &CDirect::OnBnClickedDeleteDirect, this);
    refresh->Bind(wxEVT_BUTTON, &CDirect::OnBnClickedDirectRefresh, this);
    Bind(ID_REFR_DIRECT, &CDirect::OnRefrDirect, this);
}

void CDirect::EnableButton()
{
    const int rows = m_pListDirect->GetItemCount();
    m_pBtnInsert->Enable(rows < CDirectData::s_Records);
    m_pBtnUpdate->Enable(rows > 0);
    m_pBtnDelete->Enable(rows > 0);
}

void CDirect::Tail()
{
    if (m_pListDirect->m_Change)
        page::EnableSave();
    EnableButton();
}

void CDirect::OnBnClickedInsertDirect(wxCommandEvent& e)
{
    m_pListDirect->OnInsertDirect(e);
    Tail();
}

void CDirect::OnBnClickedEditDirect(wxCommandEvent& e)
{
    m_pListDirect->OnUpdateDirect(e);
    Tail();
}

void CDirect::OnBnClickedDeleteDirect(wxCommandEvent& e)
{
    m_pListDirect->OnDeleteDirect(e);
    Tail();
}

void CDirect::OnRefrDirect(wxCommandEvent&)
{
    Tail();
}

void CDirect::SetActive()
{
    m_pListDirect->Init();
    m_pListStatus->Init();
    EnableButton();
    wxCommandEvent e;
    OnBnClickedDirectRefresh(e);
}

void CDirect::OnBnClickedDirectRefresh(wxCommandEvent&)
{
    m_pListStatus->m_MapDirect.clear();
    const unsigned char first = 1;
    page::App().PutAsk(5, &first, 1);
}

void CDirect::TakeState(const unsigned char* data, int n)
{
    CDirectOne r;
    int total = 0;
    if (!CDirectOne::Decode(data, n, r, total))
        return;
    // A record cut short is not shown; the asks and the redraw still follow it.
    if (n >= 17 && !r.IsEmptySlot())
        m_pListStatus->m_MapDirect[r.m_Num] = r;
    if (total > 1 && r.m_Num == 1)
        for (int k = 2; k <= total; ++k)
        {
            const unsigned char b = static_cast<unsigned char>(k);
            page::App().PutAsk(5, &b, 1);
        }
    if (r.m_Num == total)
        m_pListStatus->ReInit();
}
