#include "intercom/ListIntercom.h"
#include "ZandorPopup.h"
#include "ui/MenuKeys.h"

#include "cmodel/CloudStrPult.h"
#include "intercom/Intercom.h"
#include "intercom/IntercomRules.h"
#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"
#include "text/StringTable.h"
#include "tree/Clipboard.h"
#include "tree/TreeConv.h"
#include "tree/TreeDialogs.h"
#include "ui/MessageBox.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <memory>

using namespace TAVRCloud;

namespace intercomid {
enum : int
{
    edit = 30264,
    insert = 30265,
    remove = 30266,
    copy = 30267,
    paste = 30268,
    clear = 30269,
    available = 30275,
    add = 30276,
};
}  // namespace intercomid

// clang-format off
wxBEGIN_EVENT_TABLE(CListIntercom, wxListCtrl)
    EVT_MENU(intercomid::edit, CListIntercom::OnEditIntercom)
    EVT_MENU(intercomid::insert, CListIntercom::OnInsertIntercom)
    EVT_MENU(intercomid::remove, CListIntercom::OnDeleteIntercom)
    EVT_MENU(intercomid::copy, CListIntercom::OnCopyIntercomToClipboard)
    EVT_MENU(intercomid::paste, CListIntercom::OnPasteIntercomFromClipboard)
    EVT_MENU(intercomid::clear, CListIntercom::OnClearIntercom)
    EVT_RIGHT_DOWN(CListIntercom::OnRButtonDown)
    EVT_LEFT_DCLICK(CListIntercom::OnLButtonDblClk)
    EVT_KEY_DOWN(CListIntercom::OnKeyDown)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CDialListIntercom, wxDialog)
    EVT_BUTTON(intercomid::add, CDialListIntercom::OnBnClickedInsertIntercom)
    EVT_BUTTON(intercomid::available, CDialListIntercom::OnBnClickedTestIntercom)
    EVT_CLOSE(CDialListIntercom::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

CListIntercom::PopupHook CListIntercom::s_PopupHook;

namespace {

std::optional<std::set<int>> AskUnit(CLift& lift, wxWindow* parent)
{
    // The unit's terminal-device dialog: the devices that answered while it was open.
    return CLiftDialogs::Get().AskTermDevices(lift, parent);
}

void Error(wxWindow* parent, const DBString& text)
{
    TavrMessageBox(ToWxString(text), "Zandor", wxOK | wxICON_ERROR, parent);
}

bool Question(const DBString& text)
{
    return TavrMessageBox(ToWxString(text), "Zandor", wxYES_NO | wxICON_QUESTION) == wxYES;
}

// Takes the entry out of its table, then its element (the last entry takes the table's
// element with it), and frees it.
void DropEntry(CTabTermDevB& table, CTermDevB* entry)
{
    table.erase(entry->m_Address);
    entry->XMLRemoveG();
    delete entry;
    table.m_Modify = true;
}

}  // namespace

CDialListIntercom::ReportedDevices CDialListIntercom::s_Reported = &AskUnit;

CListIntercom::CListIntercom(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(488, 260), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES)
{
}

void CListIntercom::Init(CTabTermDevB* table)
{
    m_Table = table;
    InsertColumn(0, _W_(33132), wxLIST_FORMAT_LEFT, 64);
    InsertColumn(1, _W_(30270), wxLIST_FORMAT_LEFT, 128);
    InsertColumn(2, _W_(30271), wxLIST_FORMAT_LEFT, 288);
    InsertTab();
}

void CListIntercom::Fill(long row, CTermDevB* entry)
{
    SetItem(row, 0, wxString::Format("%d", entry->m_Address));
    SetItem(row, 1, ToWxString(entry->m_Short));
    SetItem(row, 2, ToWxString(entry->m_Name));
}

bool CListIntercom::InsertTab()
{
    DeleteAllItems();
    if (m_Table == nullptr)
        return true;
    long row = 0;
    for (const auto& [address, entry] : *m_Table)
    {
        if (entry == nullptr)
            continue;
        const long r = InsertItem(row, wxString::Format("%d", entry->m_Address));
        SetItemPtrData(r, reinterpret_cast<wxUIntPtr>(entry));
        Fill(r, entry);
        if (m_Absent.count(entry->m_Address) != 0)
        {
            SetItemBackgroundColour(r, wxColour(255, 255, 128));
            SetItemTextColour(r, *wxBLACK);
        }
        ++row;
    }
    return true;
}

bool CListIntercom::ClearTabDev()
{
    if (m_Table != nullptr)
        while (!m_Table->empty())
        {
            CTermDevB* entry = m_Table->begin()->second;
            if (entry == nullptr)
            {
                m_Table->erase(m_Table->begin());
                continue;
            }
            DropEntry(*m_Table, entry);
        }
    return InsertTab();
}

long CListIntercom::FirstSelected() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool CListIntercom::Editable()
{
    if (CLiftHost::Get().Mode() == 3)
        return true;
    Error(this, _S_(37015));
    return false;
}

std::vector<int> CListIntercom::MenuItems(bool onRow) const
{
    using namespace intercomid;
    const bool rows = GetItemCount() > 0;
    if (onRow)
        return {insert, edit, intercomid::remove, 0, copy, paste, clear};
    std::vector<int> v{insert, 0};
    if (rows)
        v.push_back(copy);
    v.push_back(paste);
    if (rows)
        v.push_back(clear);
    return v;
}

void CListIntercom::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row >= 0)
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const std::vector<int> items = MenuItems(row >= 0);
    if (s_PopupHook)
    {
        s_PopupHook(this, items);
        return;
    }
    wxMenu menu;
    for (int id : items)
    {
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, _W_(static_cast<unsigned short>(id)));
    }
    AssignMnemonics(&menu);
    CZandorPopup::Popup(this, menu);
}

void CListIntercom::OnLButtonDblClk(wxMouseEvent& event)
{
    wxCommandEvent e(wxEVT_MENU, intercomid::edit);
    OnEditIntercom(e);
    event.Skip();
}

void CListIntercom::OnKeyDown(wxKeyEvent& event)
{
    wxCommandEvent e(wxEVT_MENU);
    switch (event.GetKeyCode())
    {
    case WXK_INSERT: OnInsertIntercom(e); return;
    case WXK_DELETE: OnDeleteIntercom(e); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: OnEditIntercom(e); return;
    default: event.Skip();
    }
}

void CListIntercom::OnInsertIntercom(wxCommandEvent&)
{
    if (m_Table == nullptr || !Editable())
        return;
    const int address = CIntercomPlan::FirstFree(CIntercomPlan::Used(*m_Table));
    if (address < 0)
    {
        Error(this, _S_(37013));
        return;
    }
    auto entry = std::make_unique<CTermDevB>(m_Table);
    entry->m_Address = address;
    {
        CIntercom dlg(entry.get(), m_Table, false, this);
        if (RunDialog(dlg) != wxID_OK)
            return;
    }
    // The editor has put the entry into the table.
    entry.release();
    InsertTab();
}

void CListIntercom::OnEditIntercom(wxCommandEvent&)
{
    const long row = FirstSelected();
    if (row < 0 || m_Table == nullptr || !Editable())
        return;
    auto* entry = reinterpret_cast<CTermDevB*>(GetItemData(row));
    CIntercom dlg(entry, m_Table, true, this);
    if (RunDialog(dlg) == wxID_OK)
        Fill(row, entry);
}

void CListIntercom::OnDeleteIntercom(wxCommandEvent&)
{
    const long row = FirstSelected();
    if (row < 0 || m_Table == nullptr || !Editable())
        return;
    auto* entry = reinterpret_cast<CTermDevB*>(GetItemData(row));
    if (!Question(_S_(intercomid::remove) + L" " + ToDBString(GetItemText(row, 0)) + L" ?"))
        return;
    DropEntry(*m_Table, entry);
    DeleteItem(row);
}

void CListIntercom::OnCopyIntercomToClipboard(wxCommandEvent&)
{
    if (m_Table == nullptr)
        return;
    if (!CClipboard::SetText(CIntercomText::Format(*m_Table)))
        CModelHost::Get().Put(_S_(35062), true);
}

void CListIntercom::OnPasteIntercomFromClipboard(wxCommandEvent&)
{
    if (m_Table == nullptr || !Editable())
        return;
    CModelHost& log = CModelHost::Get();
    std::string text;
    if (!CClipboard::Read(text))
        return;
    std::vector<CIntercomText::Line> lines;
    int bad = 0;
    DBString badText;
    const CIntercomText::typParse result = CIntercomText::Parse(text, lines, bad, &badText);
    // The clipboard may hold anything the operator copied before: the log gets its size and
    // the verdict, not its text.
    DBString line;
    line.Format(L"CListIntercom: paste of %zu bytes, %zu devices, result %d", text.size(), lines.size(),
                static_cast<int>(result));
    log.Put(line, false);
    if (result != CIntercomText::parseOk)
    {
        DBString why;
        if (result == CIntercomText::parseDuplicate)
            why.Format(_S_(37010).c_str(), bad);
        else if (result == CIntercomText::parseRange)
            why.Format(_S_(37011).c_str(), badText.c_str());
        else if (result == CIntercomText::parseNumber)
            why.Format(_S_(37017).c_str(), badText.c_str());
        else if (result == CIntercomText::parseControl)
            why.Format(_S_(37016).c_str(), bad);
        else
            why = _S_(37012);
        Error(this, why);
        return;
    }
    if (GetItemCount() > 0)
    {
        if (!Question(_S_(30272)))
            return;
        ClearTabDev();
    }
    for (const CIntercomText::Line& l : lines)
    {
        auto entry = std::make_unique<CTermDevB>(m_Table);
        entry->m_Address = l.address;
        entry->m_Short = l.shortName;
        entry->m_Name = l.fullName;
        entry->m_Modify = true;
        entry->XMLAddG();
        m_Table->Insert(entry.release());
    }
    InsertTab();
}

void CListIntercom::OnClearIntercom(wxCommandEvent&)
{
    if (m_Table == nullptr || !Editable())
        return;
    if (Question(_S_(30273)))
        ClearTabDev();
}

// ---- the dialog --------------------------------------------------------------------------

CDialListIntercom::CDialListIntercom(CTabTermDevB* table, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(30274), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_Table(table)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_List = new CListIntercom(this);
    column->Add(m_List, 1, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* test = new wxButton(this, intercomid::available, _W_(30275));
    auto* lift = table != nullptr ? dynamic_cast<CLift*>(table->m_Parent) : nullptr;
    test->Enable(lift != nullptr && lift->DirectAccessPossible());
    m_Test = test;
    buttons->Add(test, 0, wxALL, 4);
    buttons->Add(new wxButton(this, intercomid::add, _W_(30276)), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
    m_List->Init(table);
    CentreOnParent();
}

void CDialListIntercom::OnBnClickedInsertIntercom(wxCommandEvent& event)
{
    m_List->OnInsertIntercom(event);
}

void CDialListIntercom::OnBnClickedTestIntercom(wxCommandEvent&)
{
    auto* lift = m_Table != nullptr ? dynamic_cast<CLift*>(m_Table->m_Parent) : nullptr;
    if (lift == nullptr || !lift->DirectAccessPossible())
        return;
    const std::optional<std::set<int>> reported = s_Reported(*lift, this);
    if (!reported)
        return;
    std::set<int> absent;
    for (const auto& [address, entry] : *m_Table)
        if (entry != nullptr && reported->count(address) == 0)
            absent.insert(address);
    m_List->SetAbsent(absent);
    m_List->InsertTab();
}

void CDialListIntercom::OnClose(wxCloseEvent&)
{
    FinishDialog(*this, wxID_CANCEL);
}
