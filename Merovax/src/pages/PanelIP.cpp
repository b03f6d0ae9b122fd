/*
 * Edits the list of allowed addresses inside the settings document. Each row carries a pointer to
 * its document entry, and the update and delete commands act on the entry selected last. CDialIP
 * works on copies and writes them to the entry only when it is closed and every check has passed.
 * After each change the rows are rebuilt from the document, which also forgets the current entry.
 */
#include "pages/PanelIP.h"

#include "host/AppHost.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"

#include "ui/Validators.h"
#include "ui/WxText.h"

#include <cstring>
#include <memory>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using namespace MerovaxPage;
using TAVRDomain::CPermissibleIP;

namespace {

// 10084 serves both as the delete command and as the string number of its question.
enum : int
{
    ID_INSERT_IP = 10082,
    ID_UPDATE_IP = 10083,
    ID_DELETE_IP = 10084,
};

}  // namespace

wxBEGIN_EVENT_TABLE(CListIPs, wxListCtrl)
    EVT_RIGHT_DOWN(CListIPs::OnRightClick)
    EVT_LEFT_DCLICK(CListIPs::OnLeftDblClk)
    EVT_MENU(ID_INSERT_IP, CListIPs::OnInsertIP)
    EVT_MENU(ID_UPDATE_IP, CListIPs::OnUpdateIP)
    EVT_MENU(ID_DELETE_IP, CListIPs::OnDeleteIP)
wxEND_EVENT_TABLE()

CListIPs::CListIPs(PanelIP* page)
    : wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxSize(-1, 288),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Page(page)
{
    Bind(wxEVT_LIST_COL_CLICK, &CListIPs::OnColClk, this);
}

void CListIPs::Init()
{
    InsertColumn(0, _W_(10079), wxLIST_FORMAT_LEFT, 224);
    InsertColumn(1, _W_(10080), wxLIST_FORMAT_LEFT, 96);
    InsertColumn(2, _W_(10081), wxLIST_FORMAT_LEFT, 256);
    ReInit();
}

void CListIPs::ReInit()
{
    DeleteAllItems();
    // The selection goes with the rows and its entry may already be deleted; with null here,
    // update and delete do nothing until a row is selected again.
    m_pCurrent = nullptr;
    const TAVRDomain::CDomainCFG& doc = Domain();
    for (size_t i = 0; i < doc.IPCount(); ++i)
    {
        CPermissibleIP* e = doc.IPEntry(i);
        const long item = InsertItem(static_cast<long>(i), wxString::FromUTF8(CAppHost::ToStr(e->IPv6)));
        // The stored prefix need not be the one the user typed, as the dialog saves it through
        // StoredPrefix, so the column converts it back for display.
        SetItem(item, 1, wxString::Format("%d", CPermissibleIP::ShownPrefix(e->IPv6, e->Pref)));
        SetItem(item, 2, toWxString(e->Note));
        // The row borrows the entry, which belongs to the document. Sorting keeps the pair
        // together, but deleting the entry or reloading the document makes the pointer stale until
        // ReInit.
        SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(e));
    }
}

void CListIPs::Select(long item)
{
    SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pCurrent = reinterpret_cast<CPermissibleIP*>(GetItemData(item));
}

std::vector<int> CListIPs::MenuIds(bool onRow)
{
    if (onRow)
        return {ID_INSERT_IP, ID_UPDATE_IP, ID_DELETE_IP};
    return {ID_INSERT_IP};
}

void CListIPs::OnColClk(wxListEvent& event)
{
    if (event.GetColumn() != -1)
        SortItems(&CListIPs::wxListCompareProc, event.GetColumn());
}

int wxCALLBACK CListIPs::wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column)
{
    const auto* a = reinterpret_cast<const CPermissibleIP*>(item1);
    const auto* b = reinterpret_cast<const CPermissibleIP*>(item2);
    switch (column)
    {
    case 0:
        // The bytes are stored with the most significant first, so comparing them in memory order
        // is numeric order: an address starting with byte 0x20 comes before one starting with
        // 0xfe.
        return std::memcmp(a->IPv6.s6_addr, b->IPv6.s6_addr, 16);
    case 1:
        return a->Pref > b->Pref ? 1 : a->Pref < b->Pref ? -1 : 0;
    case 2: {
        const int c = a->Note.compare(b->Note);
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    default:
        return 0;
    }
}

void CListIPs::OnRightClick(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    // A click beside the rows leaves m_pCurrent as it was, which is harmless because the menu then
    // offers only the insert command.
    if (item != wxNOT_FOUND)
        Select(item);
    PopupIds(this, MenuIds(item != wxNOT_FOUND), event.GetPosition());
}

void CListIPs::OnLeftDblClk(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item == wxNOT_FOUND)
        return;
    Select(item);
    // OnUpdateIP ignores its event, so an empty one is enough to share the menu's path.
    wxCommandEvent update;
    OnUpdateIP(update);
}

void CListIPs::Changed()
{
    MarkDomain();
    ReInit();
}

void CListIPs::OnInsertIP(wxCommandEvent& /*event*/)
{
    // The handler owns the entry while the dialog is open, so a cancelled dialog frees it on
    // return.
    auto entry = std::make_unique<CPermissibleIP>(&Domain());
    entry->IP = 0;
    entry->Mask = -1;
    // With a 128-bit address, a prefix of 128 covers exactly one address, so a new entry starts as
    // a single host and not as a network.
    entry->Pref = 128;
    entry->IPv6 = in6_addr{};
    CDialIP dialog(entry.get(), false, this);
    // wxID_OK means that CDialIP::OnClose has already put the raw pointer into the document's
    // list. Only then may the unique_ptr let go of it, or both would own the entry.
    if (dialog.ShowModal() != wxID_OK)
        return;
    entry.release();  // the document's list owns it now
    Changed();
}

void CListIPs::OnUpdateIP(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    CDialIP dialog(m_pCurrent, true, this);
    if (dialog.ShowModal() == wxID_OK)
        Changed();
}

void CListIPs::OnDeleteIP(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    if (MerovaxPage::Box(_W_(10084) + " \"" + toWxString(m_pCurrent->Note) + "\" ?", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    // The order matters: the entry removes its own node while it still exists, then leaves the
    // list, and only then is deleted. Changed walks the list right afterwards and must not meet a
    // freed entry.
    m_pCurrent->XMLRemove();
    Domain().m_IPs.Remove(m_pCurrent);
    delete m_pCurrent;
    m_pCurrent = nullptr;
    Changed();
}

PanelIP::PanelIP(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelIP::Init()
{
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    m_List = new CListIPs(this);
    page->Add(m_List, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    page->Add(buttons, 0, wxEXPAND | wxALL, 5);
    m_Add = new wxButton(this, wxID_ANY, _W_(10329), wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_Add, 0, wxBOTTOM, 32);
    m_Add->Bind(wxEVT_BUTTON, &PanelIP::OnBnClickedInsertIP, this);
    SetSizer(page);
    page->Fit(this);
    // Fills the rows as well as creating the columns, so the settings document has to be available
    // by now.
    m_List->Init();
}

void PanelIP::SetActive()
{
    // The rows hold pointers into the document, which may have changed while another page was
    // showing.
    m_List->ReInit();
}

void PanelIP::OnBnClickedInsertIP(wxCommandEvent& event)
{
    m_List->OnInsertIP(event);
}

// ---- the address dialog ----------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CDialIP, wxDialog)
    EVT_CLOSE(CDialIP::OnClose)
    EVT_INIT_DIALOG(CDialIP::OnInitDialog)
wxEND_EVENT_TABLE()

CDialIP::CDialIP(CPermissibleIP* entry, bool edit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(10328)), m_Addr(entry->IPv6),
      m_Prefix(CPermissibleIP::ShownPrefix(entry->IPv6, entry->Pref)), m_Note(toWxString(entry->Note)),
      m_Entry(entry), m_Edit(edit)
{
    // The initialisers have copied the address, prefix and note into members, and the validators
    // below point at those copies. The entry itself stays untouched until getContr accepts the
    // input.
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, _W_(10079), 160, 4);
    m_AddrField = MerovaxPage::Field(this, 288);
    // The refusal names the field as its row does; without a name it would begin with ": ".
    m_AddrField->SetValidator(IPv6Validator(&m_Addr, _W_(10079)));
    Add(row, m_AddrField);
    row = Row(this, column, _W_(10080), 160, 4);
    m_PrefixField = MerovaxPage::Field(this, 96);
    // This range suits either kind of address. A prefix of 64 typed for an IPv4 address passes
    // here and is refused later by CIPRules::Check.
    m_PrefixField->SetValidator(IntValidator(&m_Prefix, _W_(10080), 1, 128));
    Add(row, m_PrefixField);
    row = Row(this, column, _W_(10081), 160, 4);
    m_NoteField = MerovaxPage::Field(this, 288);
    m_NoteField->SetValidator(wxGenericValidator(&m_Note));
    Add(row, m_NoteField);
    for (wxTextCtrl* f : {m_AddrField, m_PrefixField, m_NoteField})
        f->Bind(wxEVT_TEXT, &CDialIP::OnEnChange, this);
    SetSizer(column);
    column->Fit(this);
}

void CDialIP::OnInitDialog(wxInitDialogEvent& /*event*/)
{
    TransferDataToWindow();
    // Reset after the transfer, because filling the fields can raise text events that set the
    // flag.
    m_Modify = false;
}

void CDialIP::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

bool CDialIP::getContr()
{
    // The field checks come first, so the rules below see only an address that parses and a prefix
    // within 1 to 128.
    if (!Validate() || !TransferDataFromWindow())
        return false;
    const CPageCheck c = CIPRules::Check(Domain(), m_Entry, m_Addr, m_Prefix);
    // The check's text number doubles as its verdict: 10080, the prefix label, stands for a prefix
    // out of range and needs the limits from c.low and c.high in its message.
    if (c.text == 10080)
    {
        // An IPv4 prefix longer than its 32 bits is refused like any value out of range.
        MerovaxPage::Box(_W_(10080) + ": " + m_PrefixField->GetValue() + " - " + _W_(25002) +
                wxString::Format(" %d...%d", c.low, c.high),
            wxOK | wxCENTRE, this);
        m_PrefixField->SetFocus();
        return false;
    }
    if (!c.Passed())
    {
        MerovaxPage::Box(_W_(c.text), wxOK | wxICON_ERROR, this);
        return false;
    }
    // Reached only when every check has passed, so a refusal leaves the entry exactly as it was.
    // StoredPrefix is given the address too, since the stored form depends on its kind.
    m_Entry->IPv6 = m_Addr;
    m_Entry->Pref = CPermissibleIP::StoredPrefix(m_Addr, m_Prefix);
    m_Entry->Note = toDBString(m_Note);
    return true;
}

// The dialog has no button of its own for accepting; closing the window is what leads to saving.
// When getContr refuses the input, the method returns without EndModal and the user can correct
// it.
void CDialIP::OnClose(wxCloseEvent& event)
{
    // A new entry closed untouched is dropped without a question too.
    if (!CloseToSave(this, event, !m_Modify, _W_(10054)) || !getContr())
        return;
    if (m_Edit)
        m_Entry->XMLUpdate();
    else
    {
        // A new entry has to be added both to the XML document and to the list of entries. The
        // caller then gives up its ownership on seeing wxID_OK.
        m_Entry->XMLAdd();
        Domain().m_IPs.push_back(m_Entry);
    }
    EndModal(wxID_OK);
}
