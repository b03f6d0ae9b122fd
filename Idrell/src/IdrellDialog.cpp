#include "IdrellDialog.h"

#include "DeviceSilence.h"

#include "IdrellApp.h"
#include "IdrellRes.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/Dev.h"
#include "bus/Mes.h"
#include "bus/PackMes.h"
#include "bus/Slot.h"
#include "ui/WxText.h"

#include <algorithm>

// The relay's window sends each bus packet five times before it gives it up: one wait
// covers all of them, and a job on a silent bus ends within the horizon (it used to wait
// five times 30 s).
int IdrellDialog::s_WaitMs = devsilence::s_WindowGiveUpMs;
int IdrellDialog::s_HorizonMs = devsilence::s_HorizonMs;
int IdrellDialog::s_AnswerMs = devsilence::s_AnswerMs;

const CPageWindowLook IdrellDialog::s_Look = {
    .rows = {IDS_ID_HDR_LENGTH, IDS_ID_HDR_HARD, IDS_ID_HDR_SOFT, IDS_ID_HDR_DESCR, IDS_ID_REFRESH, IDS_ID_LOADER,
             IDS_ID_PAGE, IDS_ID_ACTIVATE, IDS_ID_NO_OPERATION, IDS_ID_ASK_CANCEL, IDS_ID_PAGE_MISSING, "Idrell"},
    .idMenuClear = 4102,
    .idMenuActiv = 4103,
    .idBtnRefresh = 4300,
    .idBtnJob0 = 4310,
    .idQuit = wxID_CLOSE,
    .about = IDS_ID_ABOUT,
    .pageClear = IDS_ID_PAGE_CLEAR,
    .filter = IDS_ID_FILTER,
    .fileTitle = IDS_ID_FILE_TITLE,
    .description = IDS_ID_DESCRIPTION,
    .version = IdrellApp::Version,
    .iconPen = {30, 60, 100},
    .iconBody = {40, 110, 180},
    .clearErrOnClick = true,
};

namespace {

IdrellApp& App() { return wxGetApp(); }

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

wxBEGIN_EVENT_TABLE(IdrellDialog, CPageWindow)
    EVT_COMMAND(wxID_ANY, ID_EXISTS_PACK, IdrellDialog::OnExistsPack)
    EVT_COMMAND(wxID_ANY, ID_ERR_IDREX, IdrellDialog::OnErrIdrex)
    EVT_COMMAND(wxID_ANY, NEED_LOAD_FILE, IdrellDialog::OnNeedLoadFile)
    EVT_COMMAND(wxID_ANY, ID_START_IDRELL, IdrellDialog::OnStartIdrell)
wxEND_EVENT_TABLE()

IdrellDialog::IdrellDialog(const wxString& title)
    : CPageWindow(title, wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP, s_Look, App().m_BadLog, NEED_LOAD_FILE,
                  NEED_ACTIV_PAGE)
{
    BuildWindow(*App().m_Pool);
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_IDRELL, wxID_ANY));
}

IdrellDialog::~IdrellDialog()
{
    Shutdown();
    if (App().m_Frame == this)
        App().m_Frame = nullptr;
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

bool IdrellDialog::PeerGone()
{
    // The relay let a packet go unacknowledged since it last sent anything: it is the relay
    // that is silent. Else the slot is asked for its configuration and state, which the relay
    // must acknowledge, and which leave the unit's IAP service alone.
    IdrellApp& app = App();
    if (app.m_Relay == nullptr)
        return false;
    if (app.m_Relay->RelaySilent())
        return true;
    SendFindQueries();
    return false;
}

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
    if (!heard || app.m_Relay->RelaySilent())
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
    if (job == CPage::askActiv)
        app.EndProcess(1, "stop with success, exitcode=1", IDS_ID_END_DONE, DBString());
    else
        ChainBatch(page, job);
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

void IdrellDialog::OnNeedLoadFile(wxCommandEvent&) { NeedLoadFile(); }

void IdrellDialog::NeedLoadFile()
{
    // A page that holds a program of the image's name and length is not taken for the image:
    // its descriptor tells neither version nor content. The image is written, and only the
    // page written is made current.
    IdrellApp& app = App();
    TakeBatchStep(app.m_Opt.batchFile, false, app.m_Image.name, app.m_Image.factLen);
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
                    // The slot names itself by its device kind.
                    CDeviceIdent device;
                    const bool told = SlotIdent(s->m_TypDev, device);
                    SetDevice(device, told);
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
        if (DecodeV5Params(m, device))
            SetDevice(device, true);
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
