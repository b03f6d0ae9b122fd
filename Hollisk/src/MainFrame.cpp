#include "MainFrame.h"

#include "HolliskApp.h"
#include "HolliskRes.h"

#include "base/FileSave.h"
#include "port/PortV7.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/icon.h>
#include <wx/notebook.h>
#include <wx/weakref.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace fs = std::filesystem;

namespace {

// The program's picture: a memory chip with a key-hole, 64x64.
wxBitmap IconImage()
{
    wxBitmap bmp(64, 64, 32);
    bmp.UseAlpha();
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxColour(255, 255, 255)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(40, 60, 90), 3));
    for (int i = 0; i < 5; ++i) {
        const int p = 14 + i * 9;
        dc.DrawLine(p, 2, p, 12);
        dc.DrawLine(p, 52, p, 62);
        dc.DrawLine(2, p, 12, p);
        dc.DrawLine(52, p, 62, p);
    }
    dc.SetBrush(wxBrush(wxColour(32, 96, 160)));
    dc.SetPen(wxPen(wxColour(20, 40, 70), 2));
    dc.DrawRoundedRectangle(10, 10, 44, 44, 5);
    dc.SetBrush(wxBrush(wxColour(250, 210, 60)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawCircle(32, 27, 7);
    dc.DrawRectangle(29, 30, 6, 14);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// The refresh picture: a circular arrow, 16x16.
wxBitmap UpdateImage()
{
    wxBitmap bmp(16, 16, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(30, 110, 50), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawArc(13, 8, 8, 13, 8, 8);
    dc.DrawArc(3, 8, 8, 3, 8, 8);
    dc.SetBrush(wxBrush(wxColour(30, 110, 50)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxPoint head[3] = {wxPoint(8, 0), wxPoint(12, 3), wxPoint(8, 6)};
    dc.DrawPolygon(3, head);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

std::string LowerCase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

MainFrame::MainFrame(AppContext& ctx)
    : wxFrame(nullptr, wxID_ANY,
              wxString::Format("%s %s", _W_(IDS_HK_TITLE), wxString::FromUTF8(HolliskApp::Version))),
      context(ctx), compactLayout(ctx.IsNetwork() ? 1 : 0), controller(ctx, *this), timeoutTimer(this)
{
    wxIcon icon;
    icon.CopyFromBitmap(IconImage());
    SetIcon(icon);

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    notebook = new wxNotebook(panel, wxID_ANY);
    panelSizer->Add(notebook, 1, wxALL | wxEXPAND, 8);
    panel->SetSizer(panelSizer);

    const bool compact = compactLayout != 0;
    notebook->AddPage(CreatePage(notebook, true, compact, readControls), _W_(IDS_HK_TAB_READ), true);
    notebook->AddPage(CreatePage(notebook, false, compact, writeControls), _W_(IDS_HK_TAB_WRITE), false);

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizerAndFit(frameSizer);
    const wxSize fitted = GetSize();
    SetMinSize(wxSize(std::max(fitted.x, 500), std::max(fitted.y, 280)));
    SetSize(GetMinSize());

    readControls.actionButton->Bind(wxEVT_BUTTON, &MainFrame::OnReadClicked, this);
    writeControls.actionButton->Bind(wxEVT_BUTTON, &MainFrame::OnWriteClicked, this);
    for (PageControls* c : {&readControls, &writeControls})
        if (c->refreshButton != nullptr)
            c->refreshButton->Bind(wxEVT_BUTTON, &MainFrame::OnRefreshPortsClicked, this);
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MainFrame::OnNotebookPageChanged, this);
    Bind(wxEVT_TIMER, &MainFrame::OnTimeoutTimer, this);
    Bind(EVT_NVRAM_STATUS, &MainFrame::OnStatus, this);
    Bind(EVT_NVRAM_PROGRESS, &MainFrame::OnProgress, this);
    Bind(EVT_NVRAM_OPERATION_FINISHED, &MainFrame::OnOperationFinished, this);

    timeoutTimer.Start(250);
    if (compact)
        controller.ConnectDevice(
            [this](bool ok, std::optional<std::string> message) { HandleDetectDevice(ok, message); });
    else
        UpdateCOMPorts();
    Centre(wxBOTH);
}

MainFrame::~MainFrame()
{
    timeoutTimer.Stop();
    if (HolliskApp* app = dynamic_cast<HolliskApp*>(wxTheApp); app != nullptr && app->m_Frame == this)
        app->m_Frame = nullptr;
}

wxPanel* MainFrame::CreatePage(wxWindow* parent, bool read, bool compact, PageControls& c)
{
    auto* page = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, _W_(read ? IDS_HK_BOX_READ : IDS_HK_BOX_WRITE));
    wxWindow* boxWin = box->GetStaticBox();
    if (!compact) {
        auto* grid = new wxFlexGridSizer(1, 2, 8, 12);
        grid->AddGrowableCol(1);
        grid->Add(new wxStaticText(boxWin, wxID_ANY, _W_(IDS_HK_PORT)), 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        c.portChoice = new wxChoice(boxWin, wxID_ANY);
        row->Add(c.portChoice, 1, wxEXPAND);
        c.refreshButton = new wxButton(boxWin, wxID_ANY, wxEmptyString);
        c.refreshButton->SetBitmap(UpdateImage(), wxLEFT);
        c.refreshButton->SetMinSize(wxSize(32, 30));
        c.refreshButton->SetToolTip(_W_(IDS_HK_REFRESH));
        row->Add(c.refreshButton, 0, wxLEFT, 6);
        grid->Add(row, 1, wxEXPAND);
        box->Add(grid, 0, wxALL | wxEXPAND, 12);
    }
    c.actionButton = new wxButton(boxWin, wxID_ANY, _W_(read ? IDS_HK_BTN_READ : IDS_HK_BTN_WRITE));
    if (compact)
        box->Add(c.actionButton, 0, wxALL | wxEXPAND, 12);
    else
        box->Add(c.actionButton, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    c.progressGauge = new wxGauge(boxWin, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    box->Add(c.progressGauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 12);
    c.statusText = new wxStaticText(boxWin, wxID_ANY, _W_(IDS_HK_READY));
    box->Add(c.statusText, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    sizer->Add(box, 0, wxALL | wxEXPAND, 8);
    page->SetSizer(sizer);
    return page;
}

// ---------------------------------------------------------------- ports

std::vector<std::string> MainFrame::ListPorts(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..")
            continue;
        const std::string low = LowerCase(name);
        if (low.find("mmi") != std::string::npos || low.find("voice") != std::string::npos)
            continue;
        names.push_back(name);
    }
    return names;
}

void MainFrame::UpdateCOMPorts()
{
    if (compactLayout)
        return;
    const std::vector<std::string> names = ListPorts(CPortV7::SerialDir());
    UpdatePortChoice(readControls.portChoice, names);
    UpdatePortChoice(writeControls.portChoice, names);
    // A port name longer than the list was laid out for widens the window, so the whole
    // name shows (the window is then kept on the screen).
    for (wxChoice* c : {readControls.portChoice, writeControls.portChoice})
        c->InvalidateBestSize();
    const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
    const wxSize now = GetSize();
    if (needed.x > now.x || needed.y > now.y) {
        SetSize(wxSize(std::max(needed.x, now.x), std::max(needed.y, now.y)));
        if (IsShown())
            FitToWorkArea(this);
    }
}

void MainFrame::UpdatePortChoice(wxChoice* choice, const std::vector<std::string>& names)
{
    if (choice == nullptr)
        return;
    const wxString selected = choice->GetStringSelection();
    choice->Clear();
    if (names.empty())
        return;
    for (const std::string& n : names)
        choice->Append(wxString(n.c_str(), wxConvLibc));
    const int at = choice->FindString(selected, true);
    choice->SetSelection(at != wxNOT_FOUND && !selected.empty() ? at : 0);
}

MainFrameController::Request MainFrame::MakeRequest(const PageControls& controls) const
{
    std::string text;
    if (controls.portChoice != nullptr && controls.portChoice->GetSelection() != wxNOT_FOUND)
        text = std::string(controls.portChoice->GetStringSelection().mb_str(wxConvLibc));
    MainFrameController::Request r;
    if (context.IsNetwork())
        r.port = "network";
    else if (!text.empty())
        r.port = CPortV7::SerialDir() + text;
    return r;
}

std::string MainFrame::GetInitialDumpPath(bool forSaving)
{
    const std::string dir = TAVRPath::Dumps();
    if (forSaving)
        return dir + "nvram.dmp";
    std::error_code ec;
    if (!fs::exists(dir, ec))
        return dir;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->path(), ec))
            return it->path().string();
    return dir;
}

// ---------------------------------------------------------------- view

void MainFrame::SetStatus(int type, const wxString& text) { GetControls(type).statusText->SetLabel(text); }

void MainFrame::SetProgress(int type, int value) { GetControls(type).progressGauge->SetValue(value); }

void MainFrame::ShowOperationMessage(const wxString& text, bool ok)
{
    // A failure's box is kept in the error log too, in its own words, for whoever reads the
    // log after the box was answered.
    if (!ok)
        context.errorLog.PutUtf8("Failed: " + text.utf8_string());
    TavrMessageBox(text, _W_(IDS_HK_TITLE), wxOK | (ok ? wxICON_INFORMATION : wxICON_ERROR), this);
}

void MainFrame::UpdateBusyState(bool busy)
{
    for (PageControls* c : {&readControls, &writeControls}) {
        c->actionButton->Enable(!busy);
        if (c->refreshButton != nullptr)
            c->refreshButton->Enable(!busy);
    }
}

std::optional<std::string> MainFrame::AskFile(bool save)
{
    if (m_DialogAnswer) {
        std::string a = *m_DialogAnswer;
        if (a.empty())
            return std::nullopt;
        return a;
    }
    const wxFileName initial(wxString(GetInitialDumpPath(save).c_str(), wxConvUTF8));
    const wxString dir = initial.GetPath(wxPATH_GET_VOLUME);
    wxFileDialog dlg(this, _W_(save ? IDS_HK_DLG_SAVE : IDS_HK_DLG_LOAD), dir, initial.GetFullName(),
                     _W_(IDS_HK_FILTER),
                     save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::string(dlg.GetPath().mb_str(wxConvLibc));
}

// ---------------------------------------------------------------- actions

void MainFrame::StartReadRequest()
{
    if (!controller.StartRead(MakeRequest(readControls))) {
        SetStatus(1, _W_(IDS_HK_READ_REFUSED));
        return;
    }
    readControls.progressGauge->Pulse();
    readControls.progressGauge->SetValue(0);
    UpdateBusyState(true);
}

void MainFrame::StartWriteRequest(const std::string& file)
{
    MainFrameController::Request r = MakeRequest(writeControls);
    r.file = file;
    if (!controller.StartWrite(r)) {
        SetStatus(2, _W_(IDS_HK_WRITE_REFUSED));
        return;
    }
    writeControls.progressGauge->Pulse();
    writeControls.progressGauge->SetValue(0);
    UpdateBusyState(true);
}

void MainFrame::OnReadClicked(wxCommandEvent&) { StartReadRequest(); }

void MainFrame::OnWriteClicked(wxCommandEvent&)
{
    const std::optional<std::string> file = AskFile(false);
    if (!file)
        return;
    StartWriteRequest(*file);
}

void MainFrame::OnRefreshPortsClicked(wxCommandEvent&) { UpdateCOMPorts(); }

void MainFrame::OnNotebookPageChanged(wxBookCtrlEvent& e)
{
    UpdateCOMPorts();
    e.Skip();
}

void MainFrame::OnTimeoutTimer(wxTimerEvent&) { controller.CheckTimeout(); }

void MainFrame::OnStatus(wxThreadEvent& e) { SetStatus(e.GetPayload<int>(), e.GetString()); }

void MainFrame::OnProgress(wxThreadEvent& e) { SetProgress(e.GetPayload<int>(), e.GetInt()); }

void MainFrame::OnOperationFinished(wxThreadEvent& e)
{
    const wxString message = e.GetString();
    const bool ok = e.GetInt() != 0;
    const int type = e.GetPayload<int>();
    controller.FinalizeOperation();
    if (type == 2)
        HandleWriteFinished(ok, message);
    else
        HandleReadFinished(ok, message);
    UpdateBusyState(false);
}

void MainFrame::HandleWriteFinished(bool ok, const wxString& message)
{
    SetStatus(2, message);
    SetProgress(2, ok ? 100 : 0);
    ShowOperationMessage(message, ok);
}

void MainFrame::HandleReadFinished(bool ok, const wxString& message)
{
    if (!ok) {
        SetStatus(1, message);
        SetProgress(1, 0);
        ShowOperationMessage(message, false);
        return;
    }
    switch (SaveReadDumpWithDialog()) {
    case 0:
        SetStatus(1, _W_(IDS_HK_SAVED));
        SetProgress(1, 100);
        ShowOperationMessage(_W_(IDS_HK_SAVED), true);
        break;
    case 1:
        SetStatus(1, _W_(IDS_HK_SAVE_CANCELED));
        SetProgress(1, 0);
        ShowOperationMessage(_W_(IDS_HK_SAVE_CANCELED), true);
        break;
    default:
        SetStatus(1, _W_(IDS_HK_SAVE_FAILED));
        SetProgress(1, 0);
        ShowOperationMessage(_W_(IDS_HK_SAVE_FAILED) + "\n" + m_SaveFailure, false);
        break;
    }
}

int MainFrame::SaveReadDumpWithDialog()
{
    const std::optional<std::string> path = AskFile(true);
    if (!path)
        return 1;
    int error = 0;
    if (controller.SaveReadDump(*path, &error))
        return 0;
    m_SaveFailure = toWxString(SaveFailureText(*path, error));
    return 2;
}

void MainFrame::HandleDetectDevice(bool ok, const std::optional<std::string>& message)
{
    if (ok) {
        SetStatus(1, _W_(IDS_HK_DETECTED));
        SetStatus(2, _W_(IDS_HK_DETECTED));
        return;
    }
    // The controller writes its detection failures in English; those the tables carry are
    // shown in the program's language, the others as written.
    wxString text = controller.Silent(_W_(IDS_HK_DEVICE_TIMEOUT));
    if (message && *message == "Controller is busy")
        text = _W_(IDS_HK_BUSY);
    else if (message && *message != "Device response timeout")
        text = wxString::FromUTF8(message->c_str());
    ShowOperationMessage(text, false);
    // Another box may still be open over the window (the error log's, shown on its own
    // thread's time): the window goes once it has returned, never from under it.
    TavrModalWindows::WhenNoneRunning([self = wxWeakRef<MainFrame>(this)] {
        if (self)
            self->Close(true);
    });
}
