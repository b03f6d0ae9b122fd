/*
 * Manages the keys in the settings document: lists them by weight, adds, edits, deletes and
 * imports them, and sends them to the server. The rows of KeyList point straight at document
 * entries. CDialKey collects the input for one entry, and CCheckKey asks for an existing key again
 * before cloud use is switched on for it. Each change sets the m_ModifyKeys mark, which a save
 * that held clears. Reloading the server's copy can replace the entries, so the rows must be
 * rebuilt after every reload.
 */
#include "pages/PanelKey.h"

#include "server/CfgPort.h"
#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "host/AppHost.h"
#include "documents/Units.h"
#include "pages/PanelIP.h"
#include "strings/MerovaxRes.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"
#include "server/SaveCheck.h"

#include "base/ErrorXML.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <ctime>
#include <map>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using namespace MerovaxPage;

namespace {

// Overwrites a text that held a key before it is let go.
void Wipe(wxString& text)
{
    text = wxString(L'\0', text.length());
    text.clear();
}

// 10036 is also the string number of the delete question.
enum : int
{
    ID_INSERT_KEY = 10034,
    ID_UPDATE_KEY = 10035,
    ID_DELETE_KEY = 10036,
    ID_LOAD_KEY_CLOUD = 10037,
};

}  // namespace

// The rules are stored as five strings and joined into one message, which both key dialogs show
// when a key is not strong enough.
wxString KeyRulesText()
{
    return _W_(10330) + _W_(10331) + _W_(10332) + _W_(10333) + _W_(10334);
}

// ---- the list --------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(KeyList, wxListCtrl)
    EVT_RIGHT_DOWN(KeyList::OnRightClick)
    EVT_LEFT_DCLICK(KeyList::OnLeftDblClk)
    EVT_MENU(ID_INSERT_KEY, KeyList::OnInsertKey)
    EVT_MENU(ID_UPDATE_KEY, KeyList::OnUpdateKey)
    EVT_MENU(ID_DELETE_KEY, KeyList::OnDeleteKey)
    EVT_MENU(ID_LOAD_KEY_CLOUD, KeyList::OnLoadKeyCloud)
wxEND_EVENT_TABLE()

KeyList::KeyList(PanelKey* page)
    : wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxSize(-1, 288),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Page(page)
{
    Bind(wxEVT_LIST_COL_CLICK, &KeyList::OnColClk, this);
}

void KeyList::Init()
{
    InsertColumn(0, _W_(10352), wxLIST_FORMAT_LEFT, 60);
    InsertColumn(1, _W_(10353), wxLIST_FORMAT_LEFT, 60);
    InsertColumn(2, _W_(10354), wxLIST_FORMAT_LEFT, 240);
    MerovaxPage::FitColumnHeads(this);
    ReInit();
}

void KeyList::ReInit()
{
    DeleteAllItems();
    // The entry may have been deleted or replaced since it was selected, so the pointer must not
    // outlive the rows.
    m_pCurrent = nullptr;
    TAVRDomain::CDomainCFG& doc = Domain();
    // Sorted before the loop, because the positions given out below follow this order.
    doc.SortKeyByWeight();
    for (size_t i = 0; i < doc.KeyCount(); ++i)
    {
        TAVRDomain::CDomainKey* k = doc.Key(i);
        // Positions count from 1 and are kept in the entry, so that a click on the first column
        // can bring back the weight order after sorting by another one.
        k->m_Pos = static_cast<int>(i) + 1;
        const long item = InsertItem(static_cast<long>(i), wxString::Format("%3d", k->m_Pos));
        // Borrowed from the document, not owned. The selection, the commands and the compare
        // callback all get at the entry through this pointer.
        SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(k));
        SetItem(item, 1, wxString::Format("%3d", k->Weight));
        SetItem(item, 2, toWxString(k->Note));
        if (k->UseCloud)
        {
            SetItemBackgroundColour(item, wxColour(192, 255, 255));
            // The text colour is set along with the light background, as a dark theme's light text
            // would be hard to read on it.
            SetItemTextColour(item, *wxBLACK);
        }
    }
}

// The item has to be an existing row, and the pointer is good only until the entry is deleted or
// the document is loaded again.
TAVRDomain::CDomainKey* KeyList::EntryAt(long item) const
{
    return reinterpret_cast<TAVRDomain::CDomainKey*>(GetItemData(item));
}

void KeyList::Select(long item)
{
    SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pCurrent = EntryAt(item);
}

std::vector<int> KeyList::MenuIds(bool onRow)
{
    // Importing needs no selected key, so it is offered on a row and beside the rows alike.
    if (onRow)
        return {ID_INSERT_KEY, ID_UPDATE_KEY, ID_DELETE_KEY, 0, ID_LOAD_KEY_CLOUD};
    return {ID_INSERT_KEY, 0, ID_LOAD_KEY_CLOUD};
}

void KeyList::OnColClk(wxListEvent& event)
{
    if (event.GetColumn() != -1)
        SortItems(&KeyList::wxListCompareProc, event.GetColumn());
}

int wxCALLBACK KeyList::wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr column)
{
    const auto* a = reinterpret_cast<const TAVRDomain::CDomainKey*>(item1);
    const auto* b = reinterpret_cast<const TAVRDomain::CDomainKey*>(item2);
    // Comparing gives -1, 0 or 1 without the overflow that subtracting two integers could cause.
    auto cmp = [](auto x, auto y) { return x > y ? 1 : x < y ? -1 : 0; };
    switch (column)
    {
    case 0:
        return cmp(a->m_Pos, b->m_Pos);
    case 1:
        // The operands are swapped so that heavier keys come first: for weights 10 and 5 this is
        // cmp(5, 10), which is -1 and puts the 10 on top.
        return cmp(b->Weight, a->Weight);
    case 2:
        return a->Note.compare(b->Note) > 0 ? 1 : a->Note.compare(b->Note) < 0 ? -1 : 0;
    default:
        return 0;
    }
}

void KeyList::OnRightClick(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item != wxNOT_FOUND)
        Select(item);
    PopupIds(this, MenuIds(item != wxNOT_FOUND), event.GetPosition());
}

void KeyList::OnLeftDblClk(wxMouseEvent& event)
{
    const long item = RowAt(this, event);
    if (item == wxNOT_FOUND)
        return;
    Select(item);
    wxCommandEvent update;
    OnUpdateKey(update);
}

void KeyList::Changed()
{
    CAppHost& app = AppHost();
    app.Marks().m_ModifyKeys = true;
    // With m_ModifyDomain set the button is left alone, in line with Init, which hides it in that
    // case.
    if (!app.Marks().m_ModifyDomain)
        m_Page->SaveButton()->Enable();
    ReInit();
}

void KeyList::OnInsertKey(wxCommandEvent& /*event*/)
{
    auto entry = std::make_unique<TAVRDomain::CDomainKey>(&Domain());
    CDialKey dialog(entry.get(), false, this);
    // Any result other than wxID_OK means that the document never received the entry, so the
    // unique_ptr still frees it.
    if (dialog.ShowModal() != wxID_OK)
        return;  // the entry goes with its owner here
    entry.release();  // the document's list owns it now
    Changed();
}

void KeyList::OnUpdateKey(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    CDialKey dialog(m_pCurrent, true, this);
    if (dialog.ShowModal() == wxID_OK)
        Changed();
}

// Looks for a unit that uses the key and returns the first one found. `ident` is written only when
// the result is true.
bool KeyList::UnitWithKey(const CKeySys& key, wxString& ident)
{
    for (const Unit7* u : *AppHost().Units7())
        if (u->KeyLU == key)
        {
            ident = toWxString(u->Ident.GetString());
            return true;
        }
    return false;
}

void KeyList::OnDeleteKey(wxCommandEvent& /*event*/)
{
    if (m_pCurrent == nullptr)
        return;
    wxString ident;
    // A key that a unit still uses is not deleted, since the unit would be left with a key missing
    // from the list; the message names the unit.
    if (UnitWithKey(m_pCurrent->m_Key, ident))
    {
        MerovaxPage::Box(_W_(10355) + ident, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    if (MerovaxPage::Box(_W_(10036) + " \"" + toWxString(m_pCurrent->Note) + "\" ?", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    TAVRDomain::CDomainCFG& doc = Domain();
    // The XML node goes first, while the entry can still find it, and the entry leaves m_Child
    // before it is deleted, because Changed rebuilds the rows from that list.
    m_pCurrent->XMLRemove();
    doc.m_Child.Remove(m_pCurrent);
    delete m_pCurrent;
    m_pCurrent = nullptr;
    Changed();
}

void KeyList::OnLoadKeyCloud(wxCommandEvent& /*event*/)
{
    CAppHost& app = AppHost();
    try
    {
        wxString path;
        // Cancelling the file choice ends the import without a message and without a change mark.
        if (!PanelKey::s_ChooseFile(this, path))
            return;
        CCloud cloud;
        cloud.XMLLoadDispStructFile(path.utf8_str());
        // Exactly one team is expected: a file with none or with two is refused through the
        // handler below, before any key is touched.
        if (cloud.TeamCount() != 1)
            throw ErrorXML("Invalid files structure");
        // The map is ordered by key, so a key that occurs several times in the file is offered for
        // import once.
        std::map<CKeySys, int> keys;
        cloud.GetKeys(keys);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        // The prefix is made from the local time of the import and passed along with the keys to
        // be added.
        const CKeyImport::Result r = CKeyImport::Add(Domain(), keys, CKeyImport::Prefix(local));
        // This result and the next one end the import before Changed, so a file that brings
        // nothing new does not mark the keys as modified.
        if (r.result == CKeyImport::resNoKeys)
        {
            MerovaxPage::Box(_W_(10357), wxOK | wxICON_INFORMATION, this);
            return;
        }
        if (r.result == CKeyImport::resNoNew)
        {
            MerovaxPage::Box(_W_(10358), wxOK | wxICON_INFORMATION, this);
            return;
        }
        // Not a failure: the notice is followed by the number of keys that were added, and those
        // are kept.
        if (r.tooMany)
            MerovaxPage::Box(_W_(10359), wxOK | wxICON_INFORMATION, this);
        MerovaxPage::Box(_W_(10360) + wxString::Format(" %d", r.count), wxOK | wxICON_INFORMATION, this);
        Changed();
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
}

// ---- the page --------------------------------------------------------------------------------

std::function<bool(wxWindow*, wxString&)> PanelKey::s_ChooseFile = [](wxWindow* parent, wxString& path) {
    wxFileDialog files(parent, _W_(10356), wxString::FromUTF8(CAppHost::PathEtc()), wxEmptyString,
                       "Struct (*.xml)|*.xml", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Lives until the function returns, so it is in force for as long as the file dialog is open.
    StandardDialogFit fit(parent);
    if (files.ShowModal() != wxID_OK)
        return false;
    // The path is written only when a file was chosen; after a cancel the caller's string is
    // unchanged.
    path = files.GetPath();
    return true;
};

PanelKey::PanelKey(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelKey::Init()
{
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    m_List = new KeyList(this);
    page->Add(m_List, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    page->Add(buttons, 0, wxEXPAND | wxALL, 5);
    m_Add = new wxButton(this, wxID_ANY, _W_(10361), wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_Add, 0, wxBOTTOM, 32);
    m_Save = new wxButton(this, wxID_ANY, _W_(10346), wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_Save, 0);
    m_Add->Bind(wxEVT_BUTTON, &PanelKey::OnInsertKey, this);
    m_Save->Bind(wxEVT_BUTTON, &PanelKey::OnSaveKeys, this);
    SetSizer(page);
    page->Fit(this);
    CAppHost& app = AppHost();
    // The marks can be set before this page is built, so the button takes its first state from
    // them: hidden while m_ModifyDomain is set, otherwise enabled only when key changes are
    // waiting.
    if (app.Marks().m_ModifyDomain)
        m_Save->Hide();
    else
        m_Save->Enable(app.Marks().m_ModifyKeys);
    m_List->Init();
}

void PanelKey::SetActive()
{
    // Entries may have changed while another page was showing, and the rows must not keep pointers
    // to old ones.
    m_List->ReInit();
}

void PanelKey::OnInsertKey(wxCommandEvent& event)
{
    m_List->OnInsertKey(event);
}

void PanelKey::OnSaveKeys(wxCommandEvent& /*event*/)
{
    CAppHost& app = AppHost();
    TAVRDomain::CDomainCFG& doc = Domain();
    std::string body;
    try
    {
        // Raised only for the document that is sent; TakeServers lowers it again once the server's
        // copy is loaded.
        doc.UpdLog = true;
        // The document is updated before it is turned into text, as the text is what goes to the
        // server. If either step throws, nothing is sent and the change mark stays.
        doc.XMLUpdate();
        doc.XMLSaveStr(body);
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return;
    }
    const CChange change = SettingsChange(std::move(body), _W_(IDS_DOC_KEYS));
    const COutcome o = CServerChange::Send(app.CfgTarget(), change);
    if (o.Held())
    {
        // Cleared only when the outcome held, so a failed save can be repeated with the same
        // button.
        app.Marks().m_ModifyKeys = false;
        m_Save->Disable();
        // An empty copy means that there is nothing to load, and the document in memory stays as
        // it is.
        if (!o.serverCopy.empty())
            TakeServers(o.serverCopy);
    }
    else if (CMainHost* dialog = app.Main(); dialog != nullptr && !o.serverCopy.empty())
    {
        // Not done, and the server read: the pages show what it holds, with the keys changed
        // here still to send.
        dialog->TakeServersSettings(o);
    }
    // Both outcomes arrive here, so success and failure are reported alike, after the pages have
    // been brought up to date.
    COutcomeBox::Show(o, {_W_(IDS_DOC_KEYS), _W_(10362), wxString()}, app.BadLog(), this);
}

void PanelKey::TakeServers(const std::string& text)
{
    // The server's settings after the save, another writer's keys and addresses among them:
    // the page shows what the server holds, and the next save changes only what is changed
    // after this.
    CAppHost& app = AppHost();
    try
    {
        app.Domain()->XMLLoadStr(text.c_str());
        app.Domain()->UpdLog = false;
        // Set only after the text has parsed, so a text that does not parse never becomes the base
        // for later changes.
        app.ServerDocs()->SetBase("GetConfig", text);
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, false);
    }
    // Outside the try block on purpose: the rows have to match whatever the document holds now,
    // even when loading failed.
    m_List->ReInit();
    // The address page shows rows from the same document, so its pointers need renewing as well.
    if (CMainHost* dialog = app.Main())
        dialog->RefreshIP();
}

// ---- the key dialog --------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CDialKey, wxDialog)
    EVT_CLOSE(CDialKey::OnClose)
    EVT_INIT_DIALOG(CDialKey::OnInitDialog)
wxEND_EVENT_TABLE()

CDialKey::CDialKey(TAVRDomain::CDomainKey* entry, bool edit, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(10340)), m_Key(CKeyRules::s_KeyPlace), m_Repeat(CKeyRules::s_RepeatPlace),
      m_Weight(entry->Weight), m_Name(toWxString(entry->Note)), m_UseCloud(entry->UseCloud), m_Entry(entry),
      m_Edit(edit)
{
    // The two key members start from constants of CKeyRules and not from the entry, so opening an
    // existing key does not put its value into the fields. The other members are copies, which the
    // validators below read and write.
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = Row(this, column, _W_(10341), 288, 4);
    m_KeyField = MerovaxPage::Field(this, 160, 16, wxTE_PASSWORD);
    m_KeyField->SetValidator(StringValidator(&m_Key, wxEmptyString, 0));
    Add(row, m_KeyField);
    row = Row(this, column, _W_(10342), 288, 4);
    m_RepeatField = MerovaxPage::Field(this, 160, 16, wxTE_PASSWORD);
    m_RepeatField->SetValidator(StringValidator(&m_Repeat, wxEmptyString, 0));
    Add(row, m_RepeatField);
    row = Row(this, column, _W_(10343), 288, 4);
    m_CloudBox = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_UseCloud));
    Add(row, m_CloudBox);
    row = Row(this, column, _W_(10344), 288, 4);
    m_WeightField = MerovaxPage::Field(this, 96, 4);
    m_WeightField->SetValidator(IntValidator(&m_Weight, wxEmptyString, -1, -1));
    Add(row, m_WeightField);
    row = Row(this, column, _W_(10345), 288, 4);
    m_NameField = MerovaxPage::Field(this, 288, 32);
    m_NameField->SetValidator(StringValidator(&m_Name, wxEmptyString, 0));
    Add(row, m_NameField);
    // The key of an existing entry cannot be changed here, only its weight, name and cloud use.
    if (m_Edit)
    {
        m_KeyField->Disable();
        m_RepeatField->Disable();
    }
    m_KeyField->Bind(wxEVT_TEXT, &CDialKey::OnEnChangePass, this);
    m_RepeatField->Bind(wxEVT_TEXT, &CDialKey::OnEnChangePass, this);
    m_WeightField->Bind(wxEVT_TEXT, &CDialKey::OnEnChange, this);
    m_NameField->Bind(wxEVT_TEXT, &CDialKey::OnEnChange, this);
    m_CloudBox->Bind(wxEVT_CHECKBOX, &CDialKey::OnBnClickedUseCloud, this);
    SetSizer(column);
    column->Fit(this);
}

CDialKey::~CDialKey()
{
    Wipe(m_Key);
    Wipe(m_Repeat);
    // The fields' own copies of the typed key go with the windows; clear them first.
    m_KeyField->ChangeValue(wxEmptyString);
    // ChangeValue raises no text event, unlike SetValue, so no change handler runs while the
    // dialog is being destroyed.
    m_RepeatField->ChangeValue(wxEmptyString);
}

void CDialKey::OnInitDialog(wxInitDialogEvent& /*event*/)
{
    TransferDataToWindow();
    // Filling the fields can raise text events that set the flag, so it is reset after the
    // transfer and from then on means a change by the user.
    m_Modify = false;
}

void CDialKey::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

void CDialKey::OnEnChangePass(wxCommandEvent& /*event*/)
{
    m_Modify = true;
}

void CDialKey::OnBnClickedUseCloud(wxCommandEvent& /*event*/)
{
    m_Modify = true;
    m_UseCloud = m_CloudBox->GetValue();
    // Switching cloud use off needs no proof, and a new key is tested in OnClose. Only an existing
    // key has to be typed again, because its text is not at hand to be tested for strength.
    if (!m_Edit || !m_UseCloud)
        return;
    CCheckKey check(m_Entry, this);
    // Unchecking from code raises no event, so this handler is not entered again. m_UseCloud is
    // still true at this point, but OnClose reads the box anew before using it.
    if (check.ShowModal() != wxID_OK)
        m_CloudBox->SetValue(false);
}

// Called for a new key with cloud use only. An empty key gets a message of its own, and a weak one
// gets the full rules; in both cases the dialog stays open.
bool CDialKey::testKeyForCloud()
{
    if (m_Key.empty())
    {
        MerovaxPage::Box(_W_(10338), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    if (!CKeyRules::Strong(m_Key))
    {
        MerovaxPage::Box(KeyRulesText(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

bool CDialKey::getContr()
{
    CPageCheck c;
    try
    {
        // The dialog copies nothing into the entry itself: it hands the entry over together with
        // the typed values, and the outcome comes back as a text number with an optional suffix.
        c = CKeyRules::Contr(Domain(), *m_Entry, m_Edit, m_Key, m_Repeat, m_Name, m_Weight, m_UseCloud);
    }
    catch (ErrorXML& e)
    {
        // No installation keys: a key cannot be derived, and none is guessed.
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    if (c.Passed())
        return true;
    // The suffix completes the message with details that the fixed string cannot contain.
    MerovaxPage::Box(_W_(c.text) + c.suffix, wxOK | wxICON_ERROR, this);
    return false;
}

void CDialKey::OnClose(wxCloseEvent& event)
{
    // Only an existing entry left untouched counts as unchanged. A new one does not, even when
    // nothing was typed, which differs from the address dialog.
    if (!CloseToSave(this, event, m_Edit && !m_Modify, _W_(10346)))
        return;
    // The transfer has to precede the tests below, as they read the members and not the fields.
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (!m_Edit && m_UseCloud && !testKeyForCloud())
        return;
    // The last check before the document is touched: a refusal returns without EndModal, so the
    // input stays on screen for correction.
    if (!getContr())
        return;
    if (m_Edit)
        m_Entry->XMLUpdate();
    else
    {
        m_Entry->XMLAdd();
        // The list now holds the raw pointer, which is why OnInsertKey releases its own hold on
        // wxID_OK.
        Domain().m_Child.push_back(m_Entry);
    }
    EndModal(wxID_OK);
}

// ---- the key check ---------------------------------------------------------------------------

CCheckKey::CCheckKey(TAVRDomain::CDomainKey* entry, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(10335)), m_Entry(entry), m_Name(toWxString(entry->Note))
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 0, wxEXPAND | wxALL, 4);
    column->Add(new wxStaticText(this, wxID_ANY, _W_(10336) + m_Name), 0, wxBOTTOM, 4);
    m_Field = MerovaxPage::Field(this, 160, 16, wxTE_PASSWORD);
    // Ties the field to m_Key, which stays empty until the button's handler transfers the typed
    // text.
    m_Field->SetValidator(wxGenericValidator(&m_Key));
    column->Add(m_Field, 0);
    m_Check = new wxButton(this, wxID_ANY, _W_(10337), wxDefaultPosition, wxSize(160, -1));
    m_Check->Bind(wxEVT_BUTTON, &CCheckKey::OnBnClickedCheckKey, this);
    row->Add(m_Check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    SetSizer(row);
    row->Fit(this);
}

CCheckKey::~CCheckKey()
{
    Wipe(m_Key);
    // Clears the field's own copy of the typed key as well, in addition to the member.
    m_Field->ChangeValue(wxEmptyString);
}

void CCheckKey::OnBnClickedCheckKey(wxCommandEvent& /*event*/)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (m_Key.empty())
    {
        MerovaxPage::Box(_W_(10338), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // Tested before the comparison, so an existing key that breaks the rules cannot be approved
    // for cloud use even when it is typed correctly.
    if (!CKeyRules::Strong(m_Key))
    {
        MerovaxPage::Box(KeyRulesText(), wxOK | wxICON_ERROR, this);
        return;
    }
    CKeySys typed;
    try
    {
        // The entry holds a CKeySys and not the text, so the typed text is converted the same way
        // before comparing. If that fails, the error is logged and the dialog stays open.
        typed.Create(m_Key.wc_str());
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return;
    }
    // Only a match ends the dialog with wxID_OK; with any other ending CDialKey takes the check
    // mark back.
    if (typed == m_Entry->m_Key)
    {
        EndModal(wxID_OK);
        return;
    }
    // The dialog stays open after a mismatch, so the key can be typed again.
    MerovaxPage::Box(_W_(10339) + m_Name, wxOK | wxICON_EXCLAMATION, this);
}
