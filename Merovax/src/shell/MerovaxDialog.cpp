#include "shell/MerovaxDialog.h"

#include "server/CfgPort.h"
#include "documents/Cloud.h"
#include "shell/Merovax.xpm.h"
#include "shell/MerovaxApp.h"
#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"
#include "pages/PanelConnect.h"
#include "pages/PanelDrv.h"
#include "pages/PanelConnects.h"
#include "pages/PanelIP.h"
#include "pages/PanelKey.h"
#include "pages/PanelLU.h"
#include "pages/PanelMenu.h"
#include "pages/PanelSIP.h"
#include "pages/PanelTeam.h"
#include "pages/PanelZevrLU.h"
#include "server/SaveCheck.h"
#include "pages/SettingsPages.h"
#include "server/UnitSave.h"

#include "base/ErrorXML.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/sizer.h>

#include <memory>
#include <string>

wxBEGIN_EVENT_TABLE(MerovaxDialog, CSheetDialog)
    EVT_CLOSE(MerovaxDialog::OnClose)
    EVT_BUTTON(wxID_CLOSE, MerovaxDialog::OnQuit)
    EVT_BUTTON(wxID_HELP, MerovaxDialog::OnAbout)
    EVT_BUTTON(wxID_APPLY, MerovaxDialog::OnOK)
    EVT_COMMAND(wxID_ANY, ID_CONNECT, MerovaxDialog::OnConnect)
wxEND_EVENT_TABLE()

namespace {

template <class Page>
Page* Make(wxWindow* book)
{
    auto* page = new Page(book);
    page->Init();
    return page;
}

}  // namespace

MerovaxDialog::MerovaxDialog()
{
    // 1, 2. The sheet and its icon.
    Create(nullptr, wxID_ANY, MerovaxApp::App, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    SetIcon(wxIcon(merovax_xpm));
    // 3. Apply is the Save button; Help opens the About box; Close keeps its stock label.
    CreateButtons(wxAPPLY | wxCLOSE | wxHELP);
    m_Save = wxDynamicCast(FindWindow(wxID_APPLY), wxButton);
    m_Save->SetLabel(_W_(IDS_SAVE));
    if (auto* about = wxDynamicCast(FindWindow(wxID_HELP), wxButton))
        about->SetLabel(_W_(IDS_ABOUT));
    // The stock label follows the system's language; the program's own may differ.
    if (auto* close = wxDynamicCast(FindWindow(wxID_CLOSE), wxButton))
        close->SetLabel("&" + _W_(IDS_CLOSE));
    // 4. Every page, each initialised at once.
    wxWindow* book = GetBookCtrl();
    m_Connect = Make<PanelConnect>(book);
    m_SQL = Make<PanelSQL>(book);
    m_NET = Make<PanelNET>(book);
    m_Key = Make<PanelKey>(book);
    m_LU = Make<PanelLU>(book);
    m_Drv = Make<PanelDrv>(book);
    m_ZevrLU = Make<PanelZevrLU>(book);
    m_Team = Make<PanelTeam>(book);
    m_Alert = Make<PanelAlert>(book);
    m_SIP = Make<PanelSIP>(book);
    m_OPC = Make<PanelOPC>(book);
    m_Menu = Make<PanelMenu>(book);
    m_Connects = Make<PanelConnects>(book);
    m_Debug = Make<PanelDebug>(book);
    m_IP = Make<PanelIP>(book);
    m_SaveOrder = {m_Key, m_LU,  m_SQL,      m_NET,   m_Menu, m_Team,   m_Alert,
                   m_SIP, m_OPC, m_Connects, m_Debug, m_IP,   m_ZevrLU, m_Drv};
    // 5, 6. Only the connect page, and the page protocol. The pages not in the book stay
    // hidden: they would lie over the connect page.
    for (PropertySheetPanel* page : m_SaveOrder)
        page->Hide();
    GetBookCtrl()->AddPage(m_Connect, _W_(IDS_CONNECT), true);
    BindPageProtocol();
    // 7, 8, 9. Layout, the connect page, the size of the last run.
    LayoutDialog(wxBOTH);
    m_Connect->SetActive();
    RestoreSize();
    // 10.
    m_Save->Enable(false);
}

MerovaxDialog::~MerovaxDialog() = default;

void MerovaxDialog::LogPage(const wxString& line)
{
    if (CBadLog* log = wxGetApp().BadLog())
        log->Put(toDBString(line), false);
}

void MerovaxDialog::EnableSave(bool enable)
{
    m_Save->Enable(enable);
}

bool MerovaxDialog::IsSaveEnabled() const
{
    return m_Save->IsEnabled();
}

CSaveMarks MerovaxDialog::Marks() const
{
    MerovaxApp& app = wxGetApp();
    CSaveMarks m;
    m.domain = app.m_ModifyDomain;
    m.log = app.m_ModifyLog;
    m.keys = app.m_ModifyKeys;
    m.structure = app.m_Cloud->IsModify();
    m.units = !app.m_Units7->OnlyExisting();
    return m;
}

void MerovaxDialog::OnConnect(wxCommandEvent& /*event*/)
{
    MerovaxApp& app = wxGetApp();
    SetTitle(wxString(MerovaxApp::App) + " " + wxString::FromUTF8(app.m_IPServer));
    wxBookCtrlBase* book = GetBookCtrl();
    m_SQL->Show();
    book->AddPage(m_SQL, "SQL", true);
    if (CSaveRules::AllPages(app.m_Domain->SrvState))
    {
        const std::pair<PropertySheetPanel*, wxString> pages[] = {
            {m_NET, _W_(IDS_TAB_NET)},       {m_Key, _W_(IDS_TAB_KEYS)},
            {m_LU, _W_(IDS_TAB_LU)},         {m_Drv, _W_(IDS_NET_ZEVR)},
            {m_ZevrLU, _W_(IDS_LU_NET_ZEVR)}, {m_Team, _W_(IDS_TAB_TEAMS)},
            {m_Alert, _W_(IDS_TAB_NOTIFY)},  {m_SIP, "SIP"},
            {m_OPC, "OPC"},                  {m_Menu, _W_(IDS_TAB_IMPORT)},
            {m_Connects, _W_(IDS_TAB_CONNECTIONS)}, {m_Debug, _W_(IDS_TAB_DEBUG)},
            {m_IP, _W_(IDS_TAB_ALLOWED)},
        };
        for (const auto& [page, title] : pages)
        {
            page->Show();
            book->AddPage(page, title, false);
        }
    }
    const int connect = book->FindPage(m_Connect);
    if (connect != wxNOT_FOUND)
        book->RemovePage(static_cast<size_t>(connect));
    m_Connect->Hide();
    if (app.m_Domain->IPCount() == 0)
        TavrMessageBox(_W_(IDS_ANY_IP) + _W_(IDS_ANY_IP_TAIL), MerovaxApp::App, wxOK | wxICON_WARNING, this);
}

bool MerovaxDialog::SaveAll()
{
    for (PropertySheetPanel* page : m_SaveOrder)
        if (!page->KillActive())
            return false;
    return true;
}

void MerovaxDialog::OnOK(wxCommandEvent& /*event*/)
{
    if (!SaveAll())
        return;
    MerovaxApp& app = wxGetApp();
    const CSaveMarks marks = Marks();
    app.m_Domain->UpdLog = CSaveRules::UpdLog(marks);
    const CCfgTarget target = app.CfgTarget();
    // The parts go in their order; each that the server holds (answered, or found taken after
    // a lost answer) loses its mark at once, so that a later Save sends only what it does not
    // hold. The first part that is not held ends the save.
    std::vector<wxString> held;
    wxString notes;
    bool sent = false;
    auto part = [&](const COutcome& o, int docText, int failText) {
        sent = true;
        if (o.Held())
        {
            held.push_back(_W_(docText));
            if (o.fate == CChangeFate::Taken)
                notes += "\n" + _W_(docText) + ": " + o.why;
            return true;
        }
        COutcome shown = o;
        if (held.size() > 0)
            shown.why += (shown.why.empty() ? "" : "\n") + COutcomeBox::PartsTaken(held);
        COutcomeBox::Show(shown, {_W_(docText), _W_(failText), wxString()}, app.m_BadLog.get(), this);
        return false;
    };
    try
    {
        if (CSaveRules::NeedConfig(marks))
        {
            app.m_Domain->XMLUpdate();
            std::string body;
            app.m_Domain->XMLSaveStr(body);
            const COutcome o = CServerChange::Send(target, SettingsChange(std::move(body), _W_(IDS_DOC_SETTINGS)));
            if (!o.serverCopy.empty())
                TakeServersSettings(o);
            if (!part(o, IDS_DOC_SETTINGS, IDS_SAVE_FAIL_CONFIG))
                return;
            // What the pages stored is on the server now: leaving them again stores nothing.
            app.m_ModifyDomain = app.m_ModifyLog = app.m_ModifyKeys = false;
            for (PropertySheetPanel* page : m_SaveOrder)
                if (auto* settings = dynamic_cast<CSettingsPage*>(page))
                    settings->SettingsTaken();
        }
        if (marks.structure)
        {
            std::string body;
            app.m_Cloud->XMLStr(body);
            const COutcome o = CServerChange::Send(target, StructureChange(std::move(body), _W_(IDS_DOC_STRUCTURE)));
            if (!o.serverCopy.empty())
                TakeServersStructure(o);
            if (!part(o, IDS_DOC_STRUCTURE, IDS_SAVE_FAIL_STRUCT))
                return;
            app.m_Cloud->ClearModify();
        }
        if (marks.units)
        {
            COutcome o;
            o.fate = CChangeFate::Done;
            // A list whose last send stayed unknown is checked against the server first; that
            // may find every edit there already.
            if (!CUnitSave::CheckUnsure(target, *app.m_Units7, o.why))
                o.fate = CChangeFate::NotTaken;
            else if (!app.m_Units7->OnlyExisting())
            {
                std::string text;
                app.m_Units7->XMLSaveUnit(text);
                CUnitNotes left;
                o.fate = CUnitSave::Send(target, *app.m_Units7, text, o.why, &left);
                o.declined = left.declined;
                if (!left.gone.empty())
                    notes += "\n" + left.gone;
            }
            // The records may have been replaced by the server's.
            m_LU->List()->UnitsReplaced();
            if (!part(o, IDS_DOC_UNITS, IDS_SAVE_FAIL_UNITS))
                return;
        }
    }
    catch (ErrorXML& e)
    {
        // A document that could not be written out: the dialog stays, with what is not sent.
        app.m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return;
    }
    if (sent)
        TavrMessageBox(_W_(IDS_SAVED) + notes, MerovaxApp::App, wxOK | wxICON_INFORMATION, this);
    Destroy();
}

void MerovaxDialog::RefreshIP()
{
    if (m_IP != nullptr)
        m_IP->SetActive();
}

void MerovaxDialog::TakeServersSettings(const COutcome& o)
{
    MerovaxApp& app = wxGetApp();
    try
    {
        app.m_Domain->XMLLoadStr(o.serverCopy.c_str());
    }
    catch (ErrorXML& e)
    {
        app.m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, false);
        return;
    }
    app.m_Domain->UpdLog = false;
    app.m_ServerDocs->SetBase("GetConfig", o.Base());
    // Held, nothing the pages stored is left to send; not, the document carries it still. A
    // page left again must not store its old fields over the document either way.
    if (o.Held())
        app.m_ModifyDomain = app.m_ModifyLog = app.m_ModifyKeys = false;
    for (PropertySheetPanel* page : m_SaveOrder)
        if (auto* settings = dynamic_cast<CSettingsPage*>(page))
            settings->SettingsTaken();
    // The keys and the allowed addresses list the document's own records.
    m_Key->SetActive();
    m_IP->SetActive();
    ShowAgain();
}

void MerovaxDialog::TakeServersStructure(const COutcome& o)
{
    MerovaxApp& app = wxGetApp();
    auto cloud = std::make_unique<CCloud>();
    try
    {
        cloud->XMLLoadStr(o.serverCopy.c_str());
    }
    catch (ErrorXML& e)
    {
        app.m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, false);
        return;
    }
    // Not held: the structure carries the changes made here still, for the next Save.
    if (!o.Held())
        cloud->m_Modify = true;
    app.m_Cloud = std::move(cloud);
    app.m_ServerDocs->SetBase("GetStruct", o.Base());
    m_Team->SetActive();
    ShowAgain();
}

void MerovaxDialog::ShowAgain()
{
    const int shown = GetBookCtrl()->GetSelection();
    if (shown == wxNOT_FOUND)
        return;
    if (auto* page = dynamic_cast<PropertySheetPanel*>(GetBookCtrl()->GetPage(static_cast<size_t>(shown))))
        if (page != m_Key && page != m_IP && page != m_Team)
            page->SetActive();
}

void MerovaxDialog::OnClose(wxCloseEvent& /*event*/)
{
    // The close request is never vetoed: not destroying the window keeps it open.
    // Ended by a signal, nobody is there to answer: the changes not saved stay unsaved
    // (nothing is written to the server that the user did not confirm), and the log says so.
    if (CAppStartUI::EndSignalled())
    {
        if (!SaveAll() || !CSaveRules::NothingToSave(Marks()))
            if (CBadLog* log = wxGetApp().BadLog())
                log->Put(CAppStartUI::EndUnsavedText(), false);
        Destroy();
        return;
    }
    if (!SaveAll())
    {
        if (TavrMessageBox(_W_(IDS_FINISH), MerovaxApp::App, wxYES_NO | wxICON_QUESTION, this) == wxYES)
            Destroy();
        return;
    }
    const CSaveMarks marks = Marks();
    if (CSaveRules::NothingToSave(marks))
    {
        Destroy();
        return;
    }
    switch (TavrMessageBox(_W_(CSaveRules::CloseQuestion(marks)), MerovaxApp::App,
                           wxYES_NO | wxCANCEL | wxICON_QUESTION, this))
    {
    case wxYES: {
        wxCommandEvent save;
        OnOK(save);
        break;
    }
    case wxNO:
        Destroy();
        break;
    default:
        break;
    }
}

void MerovaxDialog::OnQuit(wxCommandEvent& /*event*/)
{
    wxCloseEvent close = CloseRequest();
    OnClose(close);
}

void MerovaxDialog::OnAbout(wxCommandEvent& /*event*/)
{
    ShowAbout(MerovaxApp::App, MerovaxApp::Version, _W_(IDS_DESCRIPTION));
}
