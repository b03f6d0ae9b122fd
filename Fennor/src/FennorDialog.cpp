#include "FennorDialog.h"

#include "Fennor.xpm.h"
#include "FennorApp.h"
#include "FennorRes.h"

#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/valgen.h>

namespace {

FennorSettings::typAnswer ToAnswer(int answer)
{
    switch (answer) {
    case wxYES:
        return FennorSettings::typAnswer::Yes;
    case wxNO:
        return FennorSettings::typAnswer::No;
    default:
        return FennorSettings::typAnswer::Cancel;
    }
}

void LogLine(const wxString& line)
{
    if (CBadLog* log = wxGetApp().BadLog())
        log->Put(toDBString(line), false);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The language page

wxIMPLEMENT_CLASS(PanelLanguage, wxPanel);

wxBEGIN_EVENT_TABLE(PanelLanguage, PropertySheetPanel)
wxEND_EVENT_TABLE()

PanelLanguage::PanelLanguage(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelLanguage::Init()
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    page->Add(row, 0, wxEXPAND | wxALL, 4);

    // The validator moves the language index into the list's selection and back.
    m_Combo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(192, 32), 0, nullptr,
                             wxCB_READONLY | wxCB_DROPDOWN, wxGenericValidator(&m_Index));
    row->Add(m_Combo, 0, 0, 0);
    m_Combo->Append(_W_(IDS_RUSSIAN));
    m_Combo->Append(_W_(IDS_ENGLISH));
    m_Combo->Bind(wxEVT_COMBOBOX, &PanelLanguage::OnEnChange, this);

    SetSizer(page);
    page->Fit(this);
}

void PanelLanguage::SetActive()
{
    m_Index = wxGetApp().Settings().Language();
    m_Combo->SetSelection(m_Index);
    TransferDataToWindow();
    m_Changed = false;
}

bool PanelLanguage::KillActive()
{
    if (!m_Changed)
        return true;
    if (!Validate() || !TransferDataFromWindow())
        return false;
    wxGetApp().Settings().StoreLanguage(m_Index);
    return true;
}

void PanelLanguage::OnEnChange(wxCommandEvent& /*event*/)
{
    m_Changed = true;
    FennorApp& app = wxGetApp();
    app.Settings().SetModified();
    app.SetModified(true);
}

// ---------------------------------------------------------------------------------------
// The dialog

wxBEGIN_EVENT_TABLE(FennorDialog, CSheetDialog)
    EVT_CLOSE(FennorDialog::OnClose)
    EVT_BUTTON(wxID_CLOSE, FennorDialog::OnQuit)
    EVT_BUTTON(wxID_HELP, FennorDialog::OnAbout)
    EVT_BUTTON(wxID_APPLY, FennorDialog::OnOK)
wxEND_EVENT_TABLE()

FennorDialog::FennorDialog()
{
    Create(nullptr, wxID_ANY, FennorApp::App, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    SetIcon(wxIcon(fennor_xpm));

    // Apply is the Save button; Help opens the About box; Close keeps its stock label.
    CreateButtons(wxAPPLY | wxCLOSE | wxHELP);
    m_Save = wxDynamicCast(FindWindow(wxID_APPLY), wxButton);
    m_Save->SetLabel(_W_(IDS_SAVE));
    if (auto* about = wxDynamicCast(FindWindow(wxID_HELP), wxButton))
        about->SetLabel(_W_(IDS_ABOUT));

    m_Language = new PanelLanguage(GetBookCtrl());
    m_Language->Init();
    GetBookCtrl()->AddPage(m_Language, _W_(IDS_LANGUAGE), true);
    BindPageProtocol();

    LayoutDialog(wxBOTH);
    m_Language->SetActive();

    // The size of the last run; the stored position is not used.
    RestoreSize();

    m_Save->Enable(false);
}

FennorDialog::~FennorDialog() = default;

void FennorDialog::EnableSave(bool enable) { m_Save->Enable(enable); }

bool FennorDialog::IsSaveEnabled() const { return m_Save->IsEnabled(); }

bool FennorDialog::SaveAll() { return m_Language->KillActive(); }

void FennorDialog::OnOK(wxCommandEvent& /*event*/)
{
    if (!SaveAll())
        return;
    FennorApp& app = wxGetApp();
    DBString error;
    int code = 0;
    switch (app.Settings().Save(error, code)) {
    case FennorSettings::typSave::Saved:
        // Saved over a file that could not be read: where the old one is kept, in the log
        // and in the same box.
        if (!error.empty())
            if (CBadLog* log = app.BadLog())
                log->Put(error, false);
        TavrMessageBox(error.empty() ? _W_(IDS_SAVED) : _W_(IDS_SAVED) + "\n" + toWxString(error), FennorApp::App,
                       wxOK | wxICON_INFORMATION, this);
        Destroy();
        break;
    case FennorSettings::typSave::Unchanged:
        Destroy();
        break;
    case FennorSettings::typSave::Failed:
        // The choice stays in the dialog: the user may save again or leave without it.
        if (CBadLog* log = app.BadLog())
            log->PutErr(error.c_str(), code, true);
        break;
    }
}

void FennorDialog::OnClose(wxCloseEvent& /*event*/)
{
    // The close request is never vetoed: when nothing below destroys the dialog, it
    // simply stays open.
    const FennorSettings& settings = wxGetApp().Settings();
    const FennorSettings::typCloseAsk ask = settings.CloseQuestion(SaveAll());
    FennorSettings::typAnswer answer = FennorSettings::typAnswer::Yes;
    if (CAppStartUI::EndSignalled()) {
        // Ended by a signal, nobody is there to answer: a choice not saved stays unsaved,
        // as a "No" would leave it, and the log says so.
        if (ask == FennorSettings::typCloseAsk::SaveChanges) {
            answer = FennorSettings::typAnswer::No;
            if (CBadLog* log = wxGetApp().BadLog())
                log->Put(CAppStartUI::EndUnsavedText(), false);
        }
    } else if (ask == FennorSettings::typCloseAsk::SaveChanges)
        answer = ToAnswer(TavrMessageBox(_W_(IDS_SAVE_CHANGES), FennorApp::App,
                                         wxYES_NO | wxCANCEL | wxICON_QUESTION, this));
    else if (ask == FennorSettings::typCloseAsk::FinishAnyway)
        answer = ToAnswer(TavrMessageBox(_W_(IDS_FINISH), FennorApp::App, wxYES_NO | wxICON_QUESTION, this));

    switch (FennorSettings::CloseAnswer(ask, answer)) {
    case FennorSettings::typCloseStep::Close:
        Destroy();
        break;
    case FennorSettings::typCloseStep::Save: {
        wxCommandEvent save;
        OnOK(save);
        break;
    }
    case FennorSettings::typCloseStep::Stay:
        break;
    }
}

void FennorDialog::OnQuit(wxCommandEvent& /*event*/)
{
    wxCloseEvent close = CloseRequest();
    OnClose(close);
}

void FennorDialog::OnAbout(wxCommandEvent& /*event*/)
{
    ShowAbout(FennorApp::App, FennorApp::Version, _W_(IDS_DESCRIPTION));
}

void FennorDialog::LogPage(const wxString& line)
{
    LogLine(line);
}
