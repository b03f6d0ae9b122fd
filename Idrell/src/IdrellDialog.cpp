#include "IdrellDialog.h"

#include "DeviceSilence.h"
#include "ui/MenuKeys.h"

#include "IdrellApp.h"
#include "IdrellRes.h"
#include "PageRows.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/Dev.h"
#include "bus/Mes.h"
#include "bus/PackMes.h"
#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <algorithm>
#include <cstdlib>

#include <wx/aboutdlg.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// The relay's window sends each bus packet five times before it gives it up: one wait
// covers all of them, and a job on a silent bus ends within the horizon (it used to wait
// five times 30 s).
int IdrellDialog::s_WaitMs = devsilence::s_WindowGiveUpMs;
int IdrellDialog::s_HorizonMs = devsilence::s_HorizonMs;
int IdrellDialog::s_AnswerMs = devsilence::s_AnswerMs;

const CPageRowTexts IdrellDialog::s_Texts = {IDS_ID_HDR_LENGTH, IDS_ID_HDR_HARD, IDS_ID_HDR_SOFT, IDS_ID_HDR_DESCR,
                                            IDS_ID_REFRESH,    IDS_ID_LOADER,   IDS_ID_PAGE,     IDS_ID_ACTIVATE,
                                            IDS_ID_NO_OPERATION, IDS_ID_ASK_CANCEL, IDS_ID_PAGE_MISSING, "Idrell"};

namespace {

IdrellApp& App() { return wxGetApp(); }

enum : int
{
    ID_MENU_CLEAR = 4102,
    ID_MENU_ACTIV = 4103,
    ID_BTN_REFRESH = 4300,
    ID_BTN_JOB0 = 4310,
};

// The program's picture: a chip with an arrow into it, 32x32.
wxIcon ProgramIcon()
{
    wxBitmap bmp(32, 32, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(30, 60, 100), 2));
    dc.SetBrush(wxBrush(wxColour(40, 110, 180)));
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

// ---------------------------------------------------------------- relay structure

bool CIdrexPult::Connect()
{
    IdrellApp& app = App();
    const CIdrellOpt& o = app.m_Opt;
    Build(o.subnet, o.unit, o.slot, o.addr);
    try {
        app.m_Relay->Start();
    } catch (ErrorXML& e) {
        app.m_Relay->Stop();
        app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    return true;
}

void CIdrexPult::Put(CPult*, CPackMes& packet)
{
    if (App().m_Relay)
        App().m_Relay->Put(packet);
}

void CIdrexPult::PutNoIdent(CPult* pult, CPackMes& packet) { Put(pult, packet); }

void CIdrexPult::Disconnect()
{
    if (App().m_Relay)
        App().m_Relay->Stop();
}

// ---------------------------------------------------------------- window

wxBEGIN_EVENT_TABLE(IdrellDialog, wxFrame)
    EVT_CLOSE(IdrellDialog::OnClose)
    EVT_MENU(wxID_ABOUT, IdrellDialog::OnAbout)
    EVT_MENU(wxID_CLOSE, IdrellDialog::OnQuit)
    EVT_MENU(ID_MENU_CLEAR, IdrellDialog::OnClearPage)
    EVT_MENU(ID_MENU_ACTIV, IdrellDialog::OnCurrPage)
    EVT_COMMAND(wxID_ANY, ID_EXISTS_PACK, IdrellDialog::OnExistsPack)
    EVT_COMMAND(wxID_ANY, ID_ERR_IDREX, IdrellDialog::OnErrIdrex)
    EVT_COMMAND(wxID_ANY, NEED_LOAD_FILE, IdrellDialog::OnNeedLoadFile)
    EVT_COMMAND(wxID_ANY, NEED_ACTIV_PAGE, IdrellDialog::OnNeedActivPage)
    EVT_COMMAND(wxID_ANY, ID_START_IDRELL, IdrellDialog::OnStartIdrell)
wxEND_EVENT_TABLE()

IdrellDialog::IdrellDialog(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP)
{
    SetIcon(ProgramIcon());
    auto* menu = new wxMenu;
    menu->Append(wxID_CLOSE, "&" + _W_(25005) + "\tCtrl+Q");
    menu->Append(wxID_ABOUT, _W_(IDS_ID_ABOUT));
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&" + _W_(25004));
    SetMenuBar(bar);

    BasePoolThread& pool = *App().m_Pool;
    for (int i = 0; i < 9; ++i) {
        m_Page[static_cast<size_t>(i)] = std::make_unique<CPage>(pool, *this, m_Shared);
        m_Page[static_cast<size_t>(i)]->Init(i);
    }

    wxSizer* top = CPageRows::Build(this, m_Page, s_Texts, ID_BTN_REFRESH, ID_BTN_JOB0, m_pBtnRefresh, m_pStaticErr);
    for (auto& p : m_Page)
        p->m_pBtnJob->Bind(wxEVT_BUTTON, &IdrellDialog::OnBnClickedJob, this);
    m_pBtnRefresh->Bind(wxEVT_BUTTON, &IdrellDialog::OnBnClickedRefresh, this);
    SetSizerAndFit(top);

    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_IDRELL, wxID_ANY));
}

IdrellDialog::~IdrellDialog()
{
    Shutdown();
    if (App().m_Frame == this)
        App().m_Frame = nullptr;
}

void IdrellDialog::Shutdown()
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

bool IdrellDialog::UnitMode() const { return App().m_Opt.unitMode; }

bool IdrellDialog::Batch() const { return !App().m_Opt.batchFile.empty(); }

bool IdrellDialog::TargetIap()
{
    if (UnitMode())
        return m_UnitIap;
    return m_Shared.m_SlotIap;
}

bool IdrellDialog::SendIap(const unsigned char* request, int n)
{
    if (UnitMode()) {
        if (m_Pult.m_pDev == nullptr)
            return false;
        m_Pult.m_pDev->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(17), request, n, -1);
        m_Pult.m_pDev->Put();
        return true;
    }
    if (m_Pult.m_pSlot == nullptr)
        return false;
    m_Pult.m_pSlot->AddMes(16, CMes::serv1, request, n);
    m_Pult.m_pSlot->Put();
    return true;
}

void IdrellDialog::SendUnitQueries()
{
    App().m_VerLU = 0;
    App().m_UserNVRAM = 0;
    CDev* d = m_Pult.m_pDev;
    if (d == nullptr)
        return;
    const unsigned char word0[4] = {0, 0, 0, 0};
    const unsigned char word8[4] = {8, 0, 0, 0};
    d->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), word0, 4, -1);
    d->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), word8, 4, -1);
    d->AddMes(16, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
    d->Put();
}

void IdrellDialog::SendFindQueries()
{
    if (CSlot* s = m_Pult.m_pSlot) {
        s->AddMes(16, CMes::mesConfig, 0);
        s->AddMes(16, CMes::mesStatePoll, 0);
        s->Put();
    }
}

void IdrellDialog::SendSlotConfig()
{
    if (CSlot* s = m_Pult.m_pSlot) {
        s->AddMes(16, CMes::mesConfig, 0);
        s->Put();
    }
}

DBString IdrellDialog::Text(int id) { return _S_(static_cast<unsigned short>(id)); }

unsigned long IdrellDialog::Heard() { return static_cast<unsigned long>(App().m_FromRelay.load()); }

DBString IdrellDialog::NoAnswer(const DBString& text, bool heard)
{
    // Nothing came from the starter's relay while the job waited: the device was never
    // asked (a relay stopped mid-job, or keyed from other installation keys, says nothing).
    // A relay that answers and a device behind it that does not: the device is named, with
    // what to check on the bus.
    IdrellApp& app = wxGetApp();
    if (app.m_Relay == nullptr)
        return text;
    const in6_addr& peer = app.m_Relay->Peer();
    const int port = app.m_Relay->PeerPort();
    if (!heard)
        return text + DBString(L": ") + devsilence::Relay(peer, port);
    const CIdrellOpt& o = app.m_Opt;
    return text + DBString(L": ") + devsilence::Device(devsilence::BusAddress(o.subnet, o.unit, o.slot, o.addr), peer, port);
}

DBString IdrellDialog::JobHead(int id, int page, const std::string& file)
{
    const CIdrellOpt& o = App().m_Opt;
    DBString s;
    s.Format(_S_(static_cast<unsigned short>(id)).c_str(), o.subnet, o.unit, o.slot, o.addr, page, file.c_str());
    return s;
}

void IdrellDialog::Log(const DBString& text, bool box) { App().m_BadLog.Put(text, box); }

void IdrellDialog::LogErr(const DBString& text, int code, bool box) { App().m_BadLog.PutErr(text.c_str(), code, box); }

void IdrellDialog::LogMes(const DBString& text, const unsigned char* bytes, int n)
{
    // The job's end tells the refusal with its cause; its bytes are for the log.
    App().m_BadLog.PutMes(text.c_str(), bytes, n, false);
}

void IdrellDialog::ShowErr(const DBString& text)
{
    if (Batch())
        App().m_End.Cause(text);
    {
        std::lock_guard lk(m_LockErr);
        m_ErrText = text;
    }
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_ERR_IDREX, wxID_ANY));
}

void IdrellDialog::ClrErr() { ShowErr(DBString()); }

wxString IdrellDialog::ErrText()
{
    std::lock_guard lk(m_LockErr);
    return toWxString(m_ErrText);
}

void IdrellDialog::OnErrIdrex(wxCommandEvent&)
{
    std::lock_guard lk(m_LockErr);
    CPageRows::ShowErrLine(m_pStaticErr, toWxString(m_ErrText));
}

IdrellDialog::Verdict IdrellDialog::VersionVerdict(const int file[3], const DBTime& fileDate, const int unit[3],
                                                   const DBTime& unitDate)
{
    const int v1 = file[0], v2 = file[1], v3 = file[2];
    const int major = unit[0], minor = unit[1], build = unit[2];
    Verdict v;
    char line[256];
    DBString cause;
    if (v1 != major) {
        // Another major version is another firmware line: neither older nor newer.
        std::snprintf(line, sizeof line, "Version in file %d != in LU %d  - stop with warning, exitcode=3 ", v1, major);
        cause.Format(_S_(IDS_ID_OTHER_MAJOR).c_str(), v1, major);
    } else if (v2 < minor || (v2 == minor && v3 < build)) {
        if (v2 < minor)
            std::snprintf(line, sizeof line, "Version in file %d.%d < in LU %d.%d  - stop with warning, exitcode=3 ", v1,
                          v2, major, minor);
        else
            std::snprintf(line, sizeof line,
                          "Version in file %d.%d.%d < in LU %d.%d.%d  - stop with warning, exitcode=3 ", v1, v2, v3,
                          major, minor, build);
        cause.Format(_S_(IDS_ID_OLDER).c_str(), v1, v2, v3, major, minor, build);
    } else if (v2 == minor && v3 == build && fileDate <= unitDate && !unitDate.IsEmpty()) {
        std::snprintf(line, sizeof line, "Data in file %s <= in LU %s - stop with warning,exitcode=3",
                      fileDate.DatShortString().ToStr().c_str(), unitDate.DatShortString().ToStr().c_str());
        cause = _S_(IDS_ID_END_ALREADY);
    } else {
        return v;
    }
    v.load = false;
    v.line = line;
    v.cause = cause;
    return v;
}

bool IdrellDialog::VersionCheck()
{
    IdrellApp& app = App();
    const CImageInfo& im = app.m_Image;
    if (!Batch() || !UnitMode() || im.local < 0 || im.numProc < 0 || im.typProc < 0)
        return true;
    const int file[3] = {im.version[1], im.version[2], im.version[3]};
    const int unit[3] = {app.VersionLB(0), app.VersionLB(1), app.VersionLB(2)};
    const Verdict v = VersionVerdict(file, im.date, unit, app.m_DatLU);
    if (v.load)
        return true;
    app.EndProcess(3, v.line, IDS_ID_END_WARNING, v.cause);
    return false;
}

bool IdrellDialog::DeviceIdent(CDeviceIdent& out)
{
    std::lock_guard lk(m_IdentMutex);
    if (m_DeviceTold)
        out = m_Device;
    return m_DeviceTold;
}

bool IdrellDialog::DeviceCheck()
{
    IdrellApp& app = App();
    CDeviceIdent device;
    if (!Batch() || !DeviceIdent(device))
        return true;
    const CFit fit = CheckImage(app.m_Image.ident, device);
    if (fit.Fits())
        return true;
    // The image is for another device: the run goes no further than this read.
    const DBString text = FitText(fit, app.m_Image.ident, device, [this](int id) { return Text(id); });
    app.m_BadLog.Put(text, false);
    app.m_End.Cause(text);
    return false;
}

bool IdrellDialog::OnParam(CPage&) { return DeviceCheck() && VersionCheck(); }

void IdrellDialog::JobEnded(CPage& page, int job, bool cancelled, bool failed)
{
    if (!Batch())
        return;
    IdrellApp& app = App();
    if (cancelled) {
        app.EndProcess(2, "stop due to cancellation, exitcode=2", IDS_ID_END_CANCELLED, DBString());
        return;
    }
    // A failed job ends the run: nothing after it may report the image as loaded.
    if (failed) {
        // Silent after the restart of an activation, the unit may already run the image.
        const bool unconfirmed = job == CPage::askActiv && !page.m_EndRowText.empty();
        app.EndProcess(2, "stop due to failure, exitcode=2", unconfirmed ? IDS_ID_END_UNCONFIRMED : IDS_ID_END_FAILED,
                       app.m_End.LastCause());
        return;
    }
    switch (job) {
    case CPage::askFind:
    case CPage::askClear: GetEventHandler()->QueueEvent(new wxCommandEvent(NEED_LOAD_FILE, wxID_ANY)); break;
    case CPage::askLoad: {
        auto* e = new wxCommandEvent(NEED_ACTIV_PAGE, wxID_ANY);
        e->SetInt(page.m_NumPage);
        GetEventHandler()->QueueEvent(e);
        break;
    }
    case CPage::askActiv: app.EndProcess(1, "stop with success, exitcode=1", IDS_ID_END_DONE, DBString()); break;
    default: break;
    }
}

std::optional<std::string> IdrellDialog::AskImageFile()
{
    if (m_DialogAnswer) {
        if (m_DialogAnswer->empty())
            return std::nullopt;
        return *m_DialogAnswer;
    }
    DBString filter;
    const int hard = Page(0).m_Hard;
    filter.Format(_S_(IDS_ID_FILTER).c_str(), hard, hard);
    wxFileDialog dlg(this, _W_(IDS_ID_FILE_TITLE), wxString::FromUTF8(CAppStart::Home() + "/TAVR/bin/"), wxEmptyString,
                     toWxString(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    return toDBString(dlg.GetPath()).ToStr();
}

void IdrellDialog::PopupPageMenu(CPage&)
{
    wxMenu menu;
    menu.Append(ID_MENU_CLEAR, _W_(IDS_ID_PAGE_CLEAR));
    menu.Append(ID_MENU_ACTIV, _W_(IDS_ID_ACTIVATE));
    AssignMnemonics(&menu);
    PopupMenu(&menu);
}

// ---------------------------------------------------------------- commands

void IdrellDialog::OnStartIdrell(wxCommandEvent&)
{
    if (!m_Pult.Connect()) {
        Destroy();
        return;
    }
    Page(0).Ask(CPage::askFind);
    m_pBtnRefresh->SafeEnable(true);
}

void IdrellDialog::Stop()
{
    m_Pult.Disconnect();
    m_Shared.SetIntercom(false);
}

void IdrellDialog::OnClose(wxCloseEvent&)
{
    Shutdown();
    Destroy();
}

void IdrellDialog::OnQuit(wxCommandEvent&) { Close(true); }

void IdrellDialog::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Idrell");
    info.SetVersion(IdrellApp::Version);
    info.SetDescription(_W_(IDS_ID_DESCRIPTION));
    ShowAboutBox(info, this);
}

void IdrellDialog::ClearPage(int n)
{
    m_SelPage = n;
    Page(n).Ask(CPage::askClear);
}

void IdrellDialog::CurrPage(int n)
{
    m_SelPage = n;
    Page(n).Ask(CPage::askActiv);
}

void IdrellDialog::OnClearPage(wxCommandEvent&) { Page(m_SelPage).Ask(CPage::askClear); }

void IdrellDialog::OnCurrPage(wxCommandEvent&) { Page(m_SelPage).Ask(CPage::askActiv); }

void IdrellDialog::OnNeedActivPage(wxCommandEvent& e)
{
    const int n = e.GetInt();
    if (n >= 0 && n <= 8)
        Page(n).Ask(CPage::askActiv);
}

void IdrellDialog::OnBnClickedRefresh(wxCommandEvent&)
{
    ClrErr();
    if (!Page(0).IsRunning())
        Page(0).Ask(CPage::askRefresh);
}

void IdrellDialog::OnBnClickedJob(wxCommandEvent& e)
{
    const int n = e.GetId() - ID_BTN_JOB0;
    if (n == 0)
        CPageRows::ClickLoader(this, s_Texts, Page(0), m_SelPage);
    else
        ClickedJob(n);
}

void IdrellDialog::ClickedJob(int n)
{
    ClrErr();
    CPageRows::ClickJob(this, s_Texts, m_Shared, Page(std::clamp(n, 0, 8)), n, m_SelPage);
}

void IdrellDialog::OnNeedLoadFile(wxCommandEvent&) { NeedLoadFile(); }

void IdrellDialog::NeedLoadFile()
{
    IdrellApp& app = App();
    const int t = std::min(m_Shared.s_TotlPage, 8);
    if (t <= 0) {
        ClearPage(1);
        return;
    }
    const std::string name = app.m_Image.name.ToStr();
    for (int k = 1; k <= t; ++k) {
        CPage& p = Page(k);
        if (p.m_Sost == 3 && !p.m_Activ && std::atoll(p.m_TextSost.ToStr().c_str()) == app.m_Image.factLen &&
            p.m_NameIFD.ToStr() == name) {
            auto* e = new wxCommandEvent(NEED_ACTIV_PAGE, wxID_ANY);
            e->SetInt(k);
            GetEventHandler()->QueueEvent(e);
            return;
        }
    }
    for (int k = 1; k <= t; ++k)
        if (Page(k).m_Sost == 2) {
            m_SelPage = k;
            Page(k).m_FileName = app.m_Opt.batchFile;
            Page(k).Ask(CPage::askLoad);
            return;
        }
    for (int k = 1; k <= t; ++k)
        if (Page(k).m_Sost == 1) {
            ClearPage(k);
            return;
        }
    for (int k = 1; k <= t; ++k)
        if (Page(k).m_Sost == 3 && Page(k).m_Activ) {
            ClearPage(k < t ? k + 1 : 1);
            return;
        }
    ClearPage(1);
}

// ---------------------------------------------------------------- bus messages

void IdrellDialog::OnExistsPack(wxCommandEvent&)
{
    IdrellApp& app = App();
    const CIdrellOpt& o = app.m_Opt;
    CPackMes pack;
    while (app.m_InpMes.Read(pack)) {
        pack.UnPack();
        if (!pack.IsValid() || pack.m_Subnet != o.subnet || m_Pult.m_pSlot == nullptr)
            continue;
        pack.BegGet();
        CMes m;
        while (pack.GetMes(m)) {
            if (o.liftCode < 1 && (m.m_OrigUM != o.unit || m.m_OrigSlot != o.slot))
                continue;
            if (m.m_Typ == CMes::mesAlert) {
                if (m.m_AlertCod == 1 && m.m_AlertVal == 1) {
                    m_Shared.SetIntercom(true);
                    for (auto& p : m_Page)
                        p->SetEventAsk();
                } else if (m.m_AlertCod == 1 && m.m_AlertVal == 2) {
                    m_Shared.SetIntercom(false);
                }
                continue;
            }
            if (m.m_Typ == CMes::mesConfigReply) {
                CSlot* s = m_Pult.m_pSlot;
                s->m_TypDev = m[2];
                s->m_VersMajor = m[3];
                s->m_VersMinor = m[4];
                if (!o.unitMode) {
                    {
                        // The slot names itself by its device kind.
                        CDeviceIdent device;
                        const bool told = SlotIdent(s->m_TypDev, device);
                        std::lock_guard lk(m_IdentMutex);
                        m_Device = device;
                        m_DeviceTold = told;
                    }
                    DBString t;
                    t.Format(L"Idrell (%d:%d:%d) %ls V %d", o.subnet, o.unit, o.slot,
                             CSlot::nameTypDev(s->m_TypDev).c_str(), s->m_VersMajor * 100 + s->m_VersMinor);
                    SetTitle(toWxString(t));
                }
                continue;
            }
            if (o.unitMode) {
                if (m.m_Typ == CMes::mesDevReply && (o.liftCode > 0 || m.m_Dev == o.addr))
                    MngUnitReply(m);
                continue;
            }
            if (m.m_Typ == CMes::mesStateCLB) {
                m_Shared.m_SlotIap = m.m_Len > 9 && (m[3] & 1) != 0;
                for (auto& p : m_Page)
                    p->MngFound(false);
            } else if (m.m_Typ == CMes::mesServiceReply && m[0] == 1 && m.m_Len > 7) {
                for (auto& p : m_Page)
                    p->MngAskChars(m.m_Mes + 7, m.m_Len - 7, true, m.m_Mes, m.m_Len);
            }
        }
    }
}

void IdrellDialog::MngUnitReply(const CMes& m)
{
    IdrellApp& app = App();
    CDev* dev = m_Pult.m_pDev;
    if (m.m_Ask == 17) {
        for (auto& p : m_Page)
            p->MngAskChars(m.m_Mes + 8, m.m_Len - 9, m.IsGood(), m.m_Mes, m.m_Len);
        return;
    }
    if (m.m_Ask == 15) {
        int addr = 0;
        unsigned short value = 0;
        bool word = true;
        if (m.IsGood() && m.GetLbNVRAM(addr, value, word) && word) {
            if (addr == 0)
                app.m_VerLU = value;
            else if (addr == 8)
                app.m_UserNVRAM = value >> 8;
        }
        return;
    }
    if (m.m_Ask != 0 || dev == nullptr)
        return;
    if (!m.IsGood()) {
        for (auto& p : m_Page)
            p->MngFound(true);
        return;
    }
    dev->SetParDev(m);
    // The device's fields belong to the window thread; the page workers read the flag.
    m_UnitIap = dev->m_Opt[3] != 0;
    {
        // A unit whose answer carries its firmware information names itself.
        CDeviceIdent device;
        if (DecodeV5Params(m, device)) {
            std::lock_guard lk(m_IdentMutex);
            m_Device = device;
            m_DeviceTold = true;
        }
    }
    if (dev->m_LongForm) {
        app.m_VerLU = dev->m_Vers;
        app.m_UserNVRAM = dev->m_OptBit ? 0x55 : 0;
        app.m_DatLU = DBTime(m[15] + (m[16] << 6), m[14], m[13], 0, 0, 0);
    }
    RebuildTitle();
    for (auto& p : m_Page)
        p->MngFound(false);
}

void IdrellDialog::RebuildTitle()
{
    IdrellApp& app = App();
    const CIdrellOpt& o = app.m_Opt;
    DBString t;
    if (o.liftCode > 0)
        t.Format(L"Idrell CodLift:%d ", o.liftCode);
    else
        t.Format(L"Idrell (%d:%d:%d:%d) ", o.subnet, o.unit, o.slot, o.addr);
    if (m_Pult.m_pDev != nullptr)
        t += m_Pult.m_pDev->TypLB();
    if (app.m_VerLU != 0) {
        DBString v;
        v.Format(L" v%d.%d.%d", app.VersionLB(0), app.VersionLB(1), app.VersionLB(2));
        t += v;
        if (!app.m_DatLU.IsEmpty())
            t += DBString(" ") + app.m_DatLU.DatShortString();
        if (app.m_UserNVRAM == 0x55)
            t += DBString(" User NVRAM");
    }
    if (Batch())
        t += DBString(" ") + DBString(o.batchFile);
    SetTitle(toWxString(t));
}
