#include "IdrellanFrame.h"

#include "IdrellanApp.h"
#include "DeviceSilence.h"
#include "IdrellanRes.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include <wx/stattext.h>

int IdrellanFrame::s_WaitSerialMs = 2000;
int IdrellanFrame::s_WaitNetMs = 10000;
int IdrellanFrame::s_HorizonMs = devsilence::s_HorizonMs;
int IdrellanFrame::s_AnswerMs = devsilence::s_AnswerMs;
int IdrellanFrame::s_WhoSeconds = 5;
int IdrellanFrame::s_WhoCloudSeconds = 10;

const CPageWindowLook IdrellanFrame::s_Look = {
    .rows = {IDS_IL_HDR_LENGTH, IDS_IL_HDR_HARD, IDS_IL_HDR_SOFT, IDS_IL_HDR_DESCR, IDS_IL_REFRESH, IDS_IL_LOADER,
             IDS_IL_PAGE, IDS_IL_ACTIVATE, IDS_IL_NO_OPERATION, IDS_IL_ASK_CANCEL, IDS_IL_PAGE_MISSING, "Idrellan"},
    .idMenuClear = 2102,
    .idMenuActiv = 2103,
    .idBtnRefresh = 2500,
    .idBtnJob0 = 2510,
    .idQuit = wxID_EXIT,
    .about = IDS_IL_ABOUT,
    .pageClear = IDS_IL_PAGE_CLEAR,
    .filter = IDS_IL_FILTER,
    .fileTitle = IDS_IL_FILE_TITLE,
    .description = IDS_IL_DESCRIPTION,
    .version = IdrellanApp::Version,
    .iconPen = {20, 70, 50},
    .iconBody = {40, 150, 100},
    .clearErrOnClick = false,
};

namespace {

IdrellanApp& App() { return wxGetApp(); }

// The rules for a key typed for the cloud link: at least 8 characters, a letter and a
// digit, no character three times in a row.
bool GoodCloudKey(const std::string& k)
{
    if (k.size() < 8)
        return false;
    bool letter = false, digit = false;
    for (size_t i = 0; i < k.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(k[i]);
        letter |= std::isalpha(c) != 0 || c >= 0x80;
        digit |= std::isdigit(c) != 0;
        if (i >= 2 && k[i] == k[i - 1] && k[i] == k[i - 2])
            return false;
    }
    return letter && digit;
}

bool IsHexKey(const std::string& k)
{
    return k.size() == 32 && std::all_of(k.begin(), k.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

wxBEGIN_EVENT_TABLE(IdrellanFrame, CPageWindow)
    EVT_COMMAND(wxID_ANY, MNG_PACK, IdrellanFrame::OnMngPack)
    EVT_COMMAND(wxID_ANY, NO_LINK, IdrellanFrame::OnNoLink)
    EVT_COMMAND(wxID_ANY, LINK_BACK, IdrellanFrame::OnLinkBack)
    EVT_COMMAND(wxID_ANY, ID_CMD_CONNECT, IdrellanFrame::OnCmdConnect)
    EVT_COMMAND(wxID_ANY, NEED_LOAD_FILE, IdrellanFrame::OnNeedLoadFile)
wxEND_EVENT_TABLE()

IdrellanFrame::IdrellanFrame()
    : CPageWindow(wxString::FromUTF8(("Idrellan - " + App().ParConnect()).c_str()), wxDEFAULT_FRAME_STYLE, s_Look,
                  App().m_BadLog, NEED_LOAD_FILE, NEED_ACTIV_PAGE)
{
    BuildWindow(*App().m_Pool);
    Page(0).PageInUse();
    Page(0).m_pTextHard->SafeChangeValue("Pro ?");
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_CMD_CONNECT, -1));
}

IdrellanFrame::~IdrellanFrame()
{
    Shutdown();
    if (App().m_Frame == this)
        App().m_Frame = nullptr;
}

std::string IdrellanFrame::Tag() const
{
    return std::to_string(App().m_Node) + "." + std::to_string(App().m_CmdDev);
}

// ---------------------------------------------------------------- connection

void IdrellanFrame::OnCmdConnect(wxCommandEvent&)
{
    bool up;
    {
        // The connect waits for the unit with the window working: closed meanwhile, the
        // window goes once the wait has returned here, and no box tells the link not made.
        NestedWait wait(*this);
        up = Start();
    }
    if (CloseAsked() || !up) {
        EndWindow();
        return;
    }
    m_pBtnRefresh->SafeEnable(true);
}

void IdrellanFrame::CancelWait() { App().CancelWaitWho(); }

void IdrellanFrame::SendWhoRequest(const unsigned char* payload, int n)
{
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, 0, 1, payload, n);
    App().Put(p);
}

void IdrellanFrame::SendWho()
{
    // Also the ask after an activation: the answer then tells the version the unit now runs,
    // whatever the connection.
    m_Reidentify = true;
    SendWhoRequest(nullptr, 0);
}

in6_addr IdrellanFrame::Resolve(int port)
{
    IdrellanApp& app = App();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(app.m_CloudHost.c_str(), std::to_string(port).c_str(), &hints, &res);
    if (rc != 0)
        throw ErrorXML((app.m_CloudHost + " - " + ::gai_strerror(rc)).c_str());
    in6_addr out{};
    if (res == nullptr || res->ai_addr == nullptr)
        app.m_PortLog.PutUtf8(app.m_CloudHost + " address not read");
    else if (res->ai_family == AF_INET6)
        out = reinterpret_cast<sockaddr_in6*>(res->ai_addr)->sin6_addr;
    else if (res->ai_family == AF_INET)
        out = ToIPv6(static_cast<int>(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr));
    else
        app.m_PortLog.PutUtf8(app.m_CloudHost + " AF_???? " + std::to_string(res->ai_family));
    if (res != nullptr)
        ::freeaddrinfo(res);
    return out;
}

bool IdrellanFrame::Start()
{
    IdrellanApp& app = App();
    m_Connected = true;
    try {
        const std::string key = app.m_KeyText.ToStr();
        switch (app.m_TypConnect) {
        case 0:
            ShowErr(_S_(IDS_IL_CONNECTING));
            app.m_Send->m_Cloud = false;
            app.m_Receiv->m_Ident = CIdentV7(0, 1);
            app.m_Send->m_Ident = CIdentV7(0, 0);
            app.m_Port->Open((CPortV7::SerialDir() + app.m_PortName).c_str());
            app.ResetEventWaitWho();
            SendWho();
            if (!app.WaitEventWaitWho(s_WhoSeconds))
                throw ToolError(CloseAsked() ? L"" : NoWhoAnswer().c_str(), 0);
            break;
        case 1:
            if (app.m_CmdConnect && IsHexKey(key))
                app.m_Receiv->m_Key.Set(app.m_KeyText.c_str());
            else if (!key.empty())
                app.m_Receiv->m_Key.Create(app.m_KeyText.c_str());
            else
                app.m_Receiv->m_Key.SetDefault();
            app.m_OwnIdent.SetUnique();
            app.m_Receiv->m_Ident = app.m_OwnIdent;
            app.m_Receiv->m_BindAddr = in6addr_any;
            app.m_Send->m_AddrLU = app.m_UnitAddr;
            app.m_Send->m_PortLU = app.m_UnitPort;
            app.m_Send->m_Cloud = false;
            app.m_Send->m_Ident = CIdentV7(app.m_Node, app.m_CodDev);
            app.m_Receiv->Start();
            app.m_Send->Start();
            ShowErr(_S_(IDS_IL_CONNECTING));
            app.ResetEventWaitWho();
            SendWho();
            if (!app.WaitEventWaitWho(s_WhoSeconds))
                throw ToolError(CloseAsked() ? L"" : NoWhoAnswer().c_str(), 0);
            break;
        case 2:
        case 3:
            StartCloud(app.m_TypConnect);
            break;
        default:
            return true;
        }
        ClrErr();
        return m_Connected;
    } catch (ErrorXML& e) {
        m_Connected = false;
        // Closed while it connected: the person's close ends it, with no box of the link.
        if (CloseAsked())
            return false;
        ShowErr(e.m_Text);
        if (app.Batch()) {
            Stop();
            app.EndProcess(3, e.m_Text.ToStr() + " - " + Tag() + " stop with warning, exitcode=3", IDS_IL_END_WARNING,
                           e.m_Text);
            return false;
        }
        app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, !e.m_Text.empty());
        return false;
    }
}

DBString IdrellanFrame::SilentUnit() const
{
    // Which unit or port said nothing, and what to check: a unit that cannot read what the
    // program sends (another key) is as silent as one that is not there.
    IdrellanApp& app = App();
    if (app.m_TypConnect == 0)
        return devsilence::Port(app.m_PortName);
    // Where the link has the unit now: a unit that moved is named where it last proved
    // itself, not where the command line put it.
    in6_addr addr = app.m_UnitAddr;
    int port = app.m_UnitPort;
    if (app.m_TypConnect == 1 && app.m_Send && app.m_Send->IsRunning())
        app.m_Send->GetAddrLU(addr, port);
    return devsilence::Unit(app.m_Node, addr, port);
}

DBString IdrellanFrame::NoWhoAnswer() const { return _S_(IDS_IL_NO_LINK) + DBString(L": ") + SilentUnit(); }

unsigned long IdrellanFrame::Heard()
{
    IdrellanApp& app = App();
    return static_cast<unsigned long>(app.m_FromUnit.load() + app.m_HeardFromUnit.load());
}

DBString IdrellanFrame::NoAnswer(const DBString& text, bool)
{
    // The page gives up within the link's horizon: the unit has stopped answering, and the
    // run ends as for a lost link, with the unit named.
    m_SilentJob = true;
    return text + DBString(L": ") + SilentUnit();
}

void IdrellanFrame::StartCloud(int kind)
{
    IdrellanApp& app = App();
    const std::string key = app.m_KeyText.ToStr();
    app.m_UnitRefused = false;
    CKeySys unitKey;
    if (kind == 2) {
        app.m_CloudAnswered = false;
        ShowErr(_S_(IDS_IL_SEARCH_CLOUD));
        const in6_addr addr = Resolve(app.m_CloudPortButtons);
        ShowErr(_S_(IDS_IL_PRESS_BUTTONS));
        app.m_Receiv->m_Key.Set(app.m_GuestKey.Get());
        app.m_Send->m_AddrLU = addr;
        app.m_Send->m_PortLU = app.m_CloudPortButtons;
        app.m_Send->m_Cloud = false;
    } else {
        ClrErr();
        if (!app.m_CmdConnect) {
            if (key.empty()) {
                TavrMessageBox(_W_(IDS_IL_NO_KEY), "Idrellan", wxOK | wxICON_WARNING, this);
                throw ErrorXML("");
            }
            if (!GoodCloudKey(key)) {
                TavrMessageBox(_W_(IDS_IL_BAD_CLOUD_KEY), "Idrellan", wxOK | wxICON_WARNING, this);
                throw ErrorXML("");
            }
            unitKey.Create(app.m_KeyText.c_str());
        } else if (!key.empty()) {
            unitKey.Set(app.m_KeyText.c_str());
        } else {
            unitKey.SetDefault();
        }
        app.m_Receiv->m_Key = unitKey;
        const in6_addr addr = Resolve(app.m_CloudPortKey);
        app.m_Send->m_AddrCloud = addr;
        app.m_Send->m_PortCloud = app.m_CloudPortKey;
        app.m_Send->m_Cloud = true;
        ShowErr(_S_(IDS_IL_CONNECTING));
    }
    app.m_OwnIdent.SetUnique();
    app.m_Receiv->m_Ident = app.m_OwnIdent;
    app.m_Receiv->m_BindAddr = in6addr_any;
    app.m_Send->m_Ident = CIdentV7(app.m_Node, app.m_CodDev);
    app.m_Receiv->Start();
    app.m_Send->Start();
    app.ResetEventWaitWho();
    if (kind == 3)
        SendWhoRequest(unitKey.Data(), 16);
    else
        SendWho();
    if (app.WaitEventWaitWho(s_WhoCloudSeconds))
        return;
    if (CloseAsked())
        throw ErrorXML("");
    int text;
    if (kind == 2)
        text = !app.m_CloudAnswered ? IDS_IL_CLOUD_NOT_FOUND : app.m_UnitRefused ? IDS_IL_NOT_PRESSED : IDS_IL_LU_NOT_FOUND;
    else
        text = app.m_Receiv->LastCloudTime() == 0 ? IDS_IL_CLOUD_NOT_FOUND
               : app.m_UnitRefused                ? IDS_IL_WRONG_KEY
                                                  : IDS_IL_LU_NOT_FOUND;
    throw ToolError(_S_(static_cast<unsigned short>(text)).c_str(), 0);
}

void IdrellanFrame::Stop()
{
    IdrellanApp& app = App();
    m_Connected = false;
    try {
        if (app.m_TypConnect == 0) {
            if (app.m_Port)
                app.m_Port->Close();
        } else {
            if (app.m_Send)
                app.m_Send->Stop();
            if (app.m_Receiv)
                app.m_Receiv->Stop();
        }
    } catch (ErrorXML& e) {
        app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
}

void IdrellanFrame::OnNoLink(wxCommandEvent& e)
{
    IdrellanApp& app = App();
    // The notice was raised before the unit's latest packets (it went through a queue, or
    // counted packets given up before the unit answered again): the link is not lost.
    const long raisedAt = e.GetExtraLong();
    if (app.m_FromUnit.load() > raisedAt)
        return;
    // The link has taken the unit back since it told the loss (it answered a probe).
    if (app.m_TypConnect != 0 && app.m_Send && !app.m_Send->IsLost())
        return;
    if (app.Batch()) {
        Stop();
        app.EndProcess(3, NoWhoAnswer().ToStr() + " - " + Tag() + " stop with warning, exitcode=3", IDS_IL_END_WARNING,
                       NoWhoAnswer());
        return;
    }
    m_NoticeSeq = ShowLine(NoWhoAnswer());
    m_NoticeAt = raisedAt;
    m_Notice = true;
}

// ---------------------------------------------------------------- packets

void IdrellanFrame::OnMngPack(wxCommandEvent&)
{
    // Packets still queued when the window has been closed start nothing: a page job begun
    // now would outlive the window.
    CPackV7 p;
    while (App().m_InpV7.Read(p))
        if (!m_Closed)
            MngPack(p);
    // The unit answers again: the error line no longer says the link is lost, unless
    // something else has been written there since.
    if (App().m_FromUnit.load() > m_NoticeAt)
        TakeNoticeBack();
}

void IdrellanFrame::OnLinkBack(wxCommandEvent&)
{
    // The link proved the unit there again, though nothing may be asked of it for a while.
    TakeNoticeBack();
}

void IdrellanFrame::TakeNoticeBack()
{
    if (!m_Notice)
        return;
    m_Notice = false;
    if (m_ErrSeq.load() == m_NoticeSeq)
        ClrErr();
}

void IdrellanFrame::MngPack(const CPackV7& p)
{
    IdrellanApp& app = App();
    if (p.Class() == CPackV7::classLink) {
        if (p.Type() == CPackV7::typCloseLink) {
            Stop();
            Destroy();
        } else if (p.Type() == 0) {
            app.m_UnitRefused = true;
        } else if (p.Type() == CPackV7::typLink5 && p.PayloadLen() > 0 && p.Payload()[0] == 1) {
            if (p.Len() > 21) {
                CIdentV7 a, b;
                a.SetValue(p.Payload() + 1);
                b.SetValue(p.Payload() + 5);
                if (a.GetDev() != app.m_Receiv->m_Ident.GetDev() || b.GetDev() != app.m_Node)
                    return;
            }
            Stop();
            TavrMessageBox(_W_(IDS_IL_ALL_BUSY), "Idrellan", wxOK | wxICON_ERROR, this);
            Destroy();
        }
        return;
    }
    if (p.Class() != CPackV7::classData || p.Type() != CPackV7::typAskCmd || p.Dir() != 0)
        return;
    if (p.Ask() == 0) {
        // The first answer of the run identifies the unit and starts the read; later ones
        // count only as the answer to the Who after an activation, which renames the title.
        const bool first = app.m_UnitType == 0;
        if (!m_Reidentify.exchange(false) && !first)
            return;
        const unsigned char* d = p.Payload() + 1;
        const int n = p.PayloadLen() - 1;
        auto at = [&](int i) { return i < n ? d[i] : 0; };
        app.m_UnitType = at(0);
        app.m_UnitByte1 = at(1);
        app.m_UnitByte10 = at(10);
        for (int i = 0; i < 3; ++i)
            app.m_UnitVers[i] = at(12 + i);
        app.m_Unit.m_Typ = app.m_UnitType;
        app.m_Unit.m_SubTyp = app.m_UnitByte1;
        DBString title;
        title.Format(L"%d Idrellan - Ident %d.%d ", app.m_OwnIdent.GetNode(), app.m_Send->m_Ident.GetNode(),
                     app.m_Send->m_Ident.GetDev());
        title += app.m_Unit.TypLB();
        DBString v;
        v.Format(L" %d.%d.%d", app.m_UnitVers[0], app.m_UnitVers[1], app.m_UnitVers[2]);
        SetTitle(toWxString(title + v));
        if (first)
            Page(0).Ask(CPage::askFind);
    } else if (p.Ask() == 3) {
        for (auto& page : m_Page)
            page->MngAskServ(p);
    }
}

// ---------------------------------------------------------------- host of the pages

int IdrellanFrame::WaitMs() { return App().m_TypConnect == 0 ? s_WaitSerialMs : s_WaitNetMs; }

bool IdrellanFrame::Batch() const { return App().Batch(); }

int IdrellanFrame::FragCap() { return App().m_CodDev != 0 ? 29 : 31; }

bool IdrellanFrame::SendIap(const unsigned char* request, int n)
{
    CPackV7 p;
    if (!p.SetAsk(CPackV7::typAskCmd, 3, 1, request, n))
        return false;
    return App().Put(p);
}

bool IdrellanFrame::WaitRestart(CPage& page)
{
    IdrellanApp& app = App();
    const int percent = m_Shared.m_PausePercent;
    auto sleep = [&](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms * percent / 100)); };
    if (app.m_Send)
        app.m_Send->ClearReplyForSend();
    if (app.m_TypConnect != 0) {
        for (int i = 0; i < 20; ++i) {
            if (page.m_Break)
                return false;
            sleep(500);
        }
        return true;
    }
    app.m_Port->Close();
    for (int i = 0; i < 28; ++i) {
        if (page.m_Break)
            return false;
        sleep(512);
    }
    try {
        app.m_Port->Open((CPortV7::SerialDir() + app.m_PortName).c_str());
    } catch (ErrorXML&) {
        throw;
    }
    return true;
}

int IdrellanFrame::OwnTextId(int id)
{
    // The texts this program shares with the V5 programmer sit 1900 below their ids there,
    // save those the two tables number differently; a text of neither kind is this
    // program's own id already.
    switch (id) {
    case 4116: return 2215;
    case 4125: return 2224;
    case 4134: return 2233;
    case 4188: return 2291;
    case 4189: return 2292;
    case 4190: return 2293;
    case 4191: return IDS_IL_IFD_CRC;
    case 4192: return IDS_IL_NO_IFD;
    case 4193: return 2302;
    case 4194: return IDS_IL_BAD_LOCAL;
    case 4195: return IDS_IL_BAD_VARIANT;
    case 4196: return IDS_IL_BAD_PROC;
    case 4197: return 2305;
    case 4198: return 2306;
    case 4209: return IDS_IL_NOT_CURRENT;
    case 4210: return IDS_IL_OTHER_DEVICE;
    case 4211: return IDS_IL_NOT_FILE;
    case 4212: return IDS_IL_BAD_LENGTH;
    case 4220: return IDS_IL_PARTIAL;
    default: break;
    }
    return id >= 4105 && id <= 4187 ? id - 1900 : id;
}

DBString IdrellanFrame::Text(int id)
{
    return _S_(static_cast<unsigned short>(OwnTextId(id)));
}

DBString IdrellanFrame::JobHead(int id, int page, const std::string& file)
{
    DBString s;
    s.Format(Text(id).c_str(), page, file.c_str());
    return DBString(Tag() + " ") + s;
}

void IdrellanFrame::ShowErr(const DBString& text) { ShowLine(text); }

unsigned IdrellanFrame::ShowLine(const DBString& text)
{
    if (App().Batch())
        App().m_End.Cause(text);
    const wxString t = toWxString(text);
    // Taken and queued under one lock: the line ends with the text of the last number.
    std::lock_guard lk(m_ErrMutex);
    const unsigned seq = ++m_ErrSeq;
    CallAfter([this, t] {
        CPageRows::ShowErrLine(m_pStaticErr, t);
    });
    return seq;
}

wxString IdrellanFrame::ErrText() const { return m_pStaticErr->GetLabel(); }

bool IdrellanFrame::OnProc(CPage&, const unsigned char* d, int n, const unsigned char* raw, int rawLen)
{
    IdrellanApp& app = App();
    CDeviceIdent device;
    if (!DecodeProcAnswer(d, n, device))
        return false;
    SetDevice(device, true);
    if (!app.Batch())
        return true;
    // A batch image goes no further than the unit it names: type and model, localisation,
    // processor and variant.
    const CFit fit = CheckImage(app.m_Image, device);
    if (!fit.Fits()) {
        const DBString text = FitText(fit, app.m_Image, device, [this](int id) { return Text(id); });
        app.m_BadLog.PutMes(text.c_str(), raw, rawLen, true);
        app.m_End.Cause(text);
        return false;
    }
    // The same version, built no later than what the unit runs: nothing to load.
    if (app.m_Version[1] == app.m_UnitVers[0] && app.m_Version[2] == app.m_UnitVers[1] &&
        app.m_Version[3] == app.m_UnitVers[2] && device.builtKnown && app.m_FileTime <= device.built) {
        const std::string line = "Data in file " + app.m_FileTime.DatTimString().ToStr() + " <=  in LU " +
                                 device.built.DatTimString().ToStr() + " - " + Tag() + " stop with warning, exitcode=3";
        Stop();
        app.EndProcess(3, line, IDS_IL_END_WARNING, _S_(IDS_IL_END_ALREADY));
        return false;
    }
    return true;
}

void IdrellanFrame::JobEnded(CPage& page, int job, bool cancelled, bool failed)
{
    IdrellanApp& app = App();
    if (!app.Batch())
        return;
    if (cancelled) {
        Stop();
        app.EndProcess(2, Tag() + " stop due to cancellation, exitcode=2", IDS_IL_END_CANCELLED, DBString());
        return;
    }
    // A job that gave up on a silent unit has lost the link: the run ends as the link's loss
    // ends it, whichever of the two is told first. Silent after the restart of an
    // activation, the unit may already run the image: the run says it was not confirmed.
    if (failed && m_SilentJob.exchange(false)) {
        Stop();
        const DBString cause = app.m_End.LastCause();
        const bool unconfirmed = job == CPage::askActiv && !page.m_EndRowText.empty();
        app.EndProcess(3, cause.ToStr() + " - " + Tag() + " stop with warning, exitcode=3",
                       unconfirmed ? IDS_IL_END_UNCONFIRMED : IDS_IL_END_WARNING, cause);
        return;
    }
    // A failed job ends the run: nothing after it may report the firmware as loaded.
    if (failed) {
        Stop();
        app.EndProcess(2, Tag() + " stop due to failure, exitcode=2", IDS_IL_END_FAILED, app.m_End.LastCause());
        return;
    }
    if (job == CPage::askActiv) {
        Stop();
        app.EndProcess(1, Tag() + " stop with success, exitcode=1", IDS_IL_END_DONE, DBString());
    } else {
        ChainBatch(page, job);
    }
}

// ---------------------------------------------------------------- batch run

void IdrellanFrame::OnNeedLoadFile(wxCommandEvent&) { NeedLoadFile(); }

void IdrellanFrame::NeedLoadFile()
{
    IdrellanApp& app = App();
    TakeBatchStep(app.m_Opt.batchFile, true, app.m_Image.name, app.m_Image.factLen);
}
