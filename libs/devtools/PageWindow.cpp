#include "PageWindow.h"

#include "DeviceSilence.h"
#include "ToolLogs.h"

#include "base/AppStart.h"
#include "text/StringTable.h"
#include "ui/MenuKeys.h"
#include "ui/ModalWindows.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/aboutdlg.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

// The program's picture, 32x32: a chip in the program's colours with an arrow into it.
wxIcon ProgramIcon(CPageWindowLook::Rgb pen, CPageWindowLook::Rgb body)
{
    wxBitmap bmp(32, 32, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(pen.r, pen.g, pen.b), 2));
    dc.SetBrush(wxBrush(wxColour(body.r, body.g, body.b)));
    dc.DrawRectangle(8, 12, 18, 16);
    for (int x = 10; x < 26; x += 5) {
        dc.DrawLine(x, 28, x, 31);
        dc.DrawLine(x, 9, x, 12);
    }
    dc.SetBrush(wxBrush(wxColour(230, 150, 20)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxPoint arrow[3] = {wxPoint(12, 0), wxPoint(22, 0), wxPoint(17, 8)};
    dc.DrawPolygon(3, arrow);
    dc.SelectObject(wxNullBitmap);
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}

}  // namespace

CPageWindow::CPageWindow(const wxString& title, long style, const CPageWindowLook& look, CToolBadLog& log,
                         wxEventType needLoadFile, wxEventType needActivPage)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style), m_Look(look), m_Log(log),
      m_NeedLoadFile(needLoadFile), m_NeedActivPage(needActivPage)
{
}

CPageWindow::~CPageWindow() = default;

void CPageWindow::BuildWindow(BasePoolThread& pool)
{
    SetIcon(ProgramIcon(m_Look.iconPen, m_Look.iconBody));
    auto* menu = new wxMenu;
    menu->Append(m_Look.idQuit, "&" + _W_(25005) + "\tCtrl+Q");
    menu->Append(wxID_ABOUT, _W_(m_Look.about));
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&" + _W_(25004));
    SetMenuBar(bar);

    for (int i = 0; i < 9; ++i) {
        m_Page[static_cast<size_t>(i)] = std::make_unique<CPage>(pool, *this, m_Shared);
        m_Page[static_cast<size_t>(i)]->Init(i);
    }
    wxSizer* top = CPageRows::Build(this, m_Page, m_Look.rows, m_Look.idBtnRefresh, m_Look.idBtnJob0, m_pBtnRefresh,
                                    m_pStaticErr);
    for (auto& p : m_Page)
        p->m_pBtnJob->Bind(wxEVT_BUTTON, &CPageWindow::OnBnClickedJob, this);
    m_pBtnRefresh->Bind(wxEVT_BUTTON, &CPageWindow::OnBnClickedRefresh, this);
    SetSizerAndFit(top);

    Bind(wxEVT_CLOSE_WINDOW, &CPageWindow::OnClose, this);
    Bind(wxEVT_MENU, &CPageWindow::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CPageWindow::OnQuit, this, m_Look.idQuit);
    Bind(wxEVT_MENU, &CPageWindow::OnClearPage, this, m_Look.idMenuClear);
    Bind(wxEVT_MENU, &CPageWindow::OnCurrPage, this, m_Look.idMenuActiv);
    Bind(wxEventTypeTag<wxCommandEvent>(m_NeedActivPage), &CPageWindow::OnNeedActivPage, this);
}

void CPageWindow::Shutdown()
{
    if (m_Closed)
        return;
    m_Closed = true;
    // The pages' jobs are cancelled before the link goes: a job that meets a stopped link
    // first would end as a failure, not as the cancellation the person asked for.
    for (auto& p : m_Page)
        p->Close();
    Stop();
}

// ---------------------------------------------------------------- host of the pages

bool CPageWindow::DeviceIdent(CDeviceIdent& out)
{
    std::lock_guard lk(m_IdentMutex);
    if (m_DeviceTold)
        out = m_Device;
    return m_DeviceTold;
}

void CPageWindow::SetDevice(const CDeviceIdent& device, bool told)
{
    std::lock_guard lk(m_IdentMutex);
    m_Device = device;
    m_DeviceTold = told;
}

void CPageWindow::Log(const DBString& text, bool box) { m_Log.Put(text, box); }

void CPageWindow::LogErr(const DBString& text, int code, bool box) { m_Log.PutErr(text.c_str(), code, box); }

void CPageWindow::LogMes(const DBString& text, const unsigned char* bytes, int n)
{
    // The job's end tells the refusal with its cause; its bytes are for the log.
    m_Log.PutMes(text.c_str(), bytes, n, false);
}

std::optional<std::string> CPageWindow::AskImageFile()
{
    if (m_DialogAnswer) {
        if (m_DialogAnswer->empty())
            return std::nullopt;
        return *m_DialogAnswer;
    }
    DBString filter;
    const int hard = Page(0).m_Hard;
    filter.Format(_S_(m_Look.filter).c_str(), hard, hard);
    wxFileDialog dlg(this, _W_(m_Look.fileTitle), wxString::FromUTF8(CAppStart::Home() + "/TAVR/bin/"),
                     wxEmptyString, toWxString(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return toDBString(dlg.GetPath()).ToStr();
}

void CPageWindow::PopupPageMenu(CPage&)
{
    wxMenu menu;
    menu.Append(m_Look.idMenuClear, _W_(m_Look.pageClear));
    menu.Append(m_Look.idMenuActiv, _W_(m_Look.rows.activate));
    AssignMnemonics(&menu);
    PopupMenu(&menu);
}

// ---------------------------------------------------------------- commands

void CPageWindow::OnClose(wxCloseEvent&)
{
    if (m_Waits > 0) {
        m_CloseAsked = true;
        CancelWait();
        return;
    }
    EndWindow();
}

void CPageWindow::EndWindow()
{
    if (m_Ending)
        return;
    m_Ending = true;
    Shutdown();
    TavrModalWindows::DestroyWhenFree(this, true);
}

void CPageWindow::OnQuit(wxCommandEvent&) { Close(true); }

void CPageWindow::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName(wxString::FromUTF8(m_Look.rows.caption));
    info.SetVersion(m_Look.version);
    info.SetDescription(_W_(m_Look.description));
    ShowAboutBox(info, this);
}

void CPageWindow::ClearPage(int n)
{
    m_SelPage = n;
    Page(n).Ask(CPage::askClear);
}

void CPageWindow::CurrPage(int n)
{
    m_SelPage = n;
    Page(n).Ask(CPage::askActiv);
}

void CPageWindow::OnClearPage(wxCommandEvent&) { Page(m_SelPage).Ask(CPage::askClear); }

void CPageWindow::OnCurrPage(wxCommandEvent&) { Page(m_SelPage).Ask(CPage::askActiv); }

void CPageWindow::OnNeedActivPage(wxCommandEvent& e)
{
    const int n = e.GetInt();
    if (n < 0 || n > 8)
        return;
    // A batch run makes current only the page its own write filled (and the end of that
    // write read back): any other would run a program nobody here checked.
    if (Batch() && n != m_BatchWritten)
        return;
    Page(n).Ask(CPage::askActiv);
}

void CPageWindow::OnBnClickedRefresh(wxCommandEvent&)
{
    if (m_Look.clearErrOnClick)
        ClrErr();
    if (!Page(0).IsRunning())
        Page(0).Ask(CPage::askRefresh);
}

void CPageWindow::OnBnClickedJob(wxCommandEvent& e)
{
    const int n = e.GetId() - m_Look.idBtnJob0;
    if (n == 0)
        CPageRows::ClickLoader(this, m_Look.rows, Page(0), m_SelPage);
    else
        ClickedJob(n);
}

void CPageWindow::ClickedJob(int n)
{
    if (m_Look.clearErrOnClick)
        ClrErr();
    CPageRows::ClickJob(this, m_Look.rows, m_Shared, Page(std::clamp(n, 0, 8)), n, m_SelPage);
}

// ---------------------------------------------------------------- batch run

void CPageWindow::QueueActivPage(int n)
{
    auto* e = new wxCommandEvent(m_NeedActivPage, wxID_ANY);
    e->SetInt(n);
    GetEventHandler()->QueueEvent(e);
}

void CPageWindow::ChainBatch(CPage& page, int job)
{
    switch (job) {
    case CPage::askFind:
    case CPage::askClear: GetEventHandler()->QueueEvent(new wxCommandEvent(m_NeedLoadFile, wxID_ANY)); break;
    case CPage::askLoad:
        m_BatchWritten = page.m_NumPage;
        QueueActivPage(page.m_NumPage);
        break;
    default: break;
    }
}

CPageWindow::BatchStep CPageWindow::ChooseBatchStep(const std::array<BatchRow, 9>& rows, int total, bool loaderCounts)
{
    const int t = std::min(total, 8);
    if (t <= 0)
        return {CPage::askClear, 1};
    for (int k = 1; k <= t; ++k)
        if (rows[static_cast<size_t>(k)].sost == 2)
            return {CPage::askLoad, k};
    for (int k = 1; k <= t; ++k)
        if (rows[static_cast<size_t>(k)].sost == 1)
            return {CPage::askClear, k};
    int active = -1;
    if (loaderCounts && rows[0].activ)
        active = 0;
    else
        for (int k = 1; k <= t && active < 0; ++k)
            if (rows[static_cast<size_t>(k)].sost == 3 && rows[static_cast<size_t>(k)].activ)
                active = k;
    return {CPage::askClear, active >= 0 && active + 1 <= t ? active + 1 : 1};
}

std::vector<int> CPageWindow::PagesLeft(const std::array<BatchRow, 9>& rows, int total, const std::string& name,
                                        long long length)
{
    std::vector<int> out;
    const int t = std::min(total, 8);
    for (int k = 1; k <= t; ++k) {
        const BatchRow& r = rows[static_cast<size_t>(k)];
        if (r.sost == 3 && !r.activ && r.length == length && r.name == name)
            out.push_back(k);
    }
    return out;
}

void CPageWindow::TakeBatchStep(const std::string& file, bool loaderCounts, const DBString& name, long long length)
{
    std::array<BatchRow, 9> rows;
    {
        std::lock_guard lk(m_Shared.m_DataMutex);
        for (size_t i = 0; i < rows.size(); ++i) {
            const CPage& p = *m_Page[i];
            rows[i] = {p.m_Sost, p.m_Activ, static_cast<long long>(p.m_Length), p.m_NameIFD.ToStr()};
        }
    }
    const int total = m_Shared.TotlPage();
    for (const int k : PagesLeft(rows, total, name.ToStr(), length)) {
        const unsigned bit = 1u << k;
        if ((m_PagesToldLeft & bit) != 0)
            continue;
        m_PagesToldLeft |= bit;
        m_Log.Put(devsilence::PageLeft(k, name, length), false);
    }
    const BatchStep step = ChooseBatchStep(rows, total, loaderCounts);
    if (step.job != CPage::askLoad) {
        ClearPage(step.page);
        return;
    }
    m_SelPage = step.page;
    Page(step.page).m_FileName = file;
    Page(step.page).Ask(CPage::askLoad);
}
