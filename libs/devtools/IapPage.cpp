#include "IapPage.h"

#include "DeviceSilence.h"
#include "IapTexts.h"
#include "ToolLogs.h"

#include "base/BaseLog.h"
#include "base/ErrorXML.h"
#include "ui/WxText.h"
#include "v7/PackV7.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const wchar_t* const kStars = L"**************";

using namespace iaptext;

DBString Fmt(const DBString& format, int a)
{
    DBString s;
    s.Format(format.c_str(), a);
    return s;
}

DBString Fmt(const DBString& format, int a, int b)
{
    DBString s;
    s.Format(format.c_str(), a, b);
    return s;
}

// The device's error codes the job reads: a write into the page it runs (another program
// has just loaded and activated it), and a request refused while an earlier one is still
// being done.
constexpr int kErrActivePage = 3;
constexpr int kErrBusy = 7;

// Cancel, or a fault already reported: the job ends without a further report.
[[noreturn]] void Silent() { throw ErrorXML(""); }

}  // namespace

void CPageShared::SetIntercom(bool busy)
{
    {
        std::lock_guard lk(s_forOffGGS);
        m_GgsBusy = busy;
    }
    if (!busy)
        s_hOffGGS.notify_all();
}

CPage::CPage(BasePoolThread& pool, CPageHost& host, CPageShared& shared)
    : m_Host(host), m_Shared(shared), m_Thread(&pool, "CPage::AskLift", &CPage::AskLift, this)
{
}

void CPage::Init(int number)
{
    m_NumPage = number;
    if (number >= 0 && number < 9)
        m_Shared.m_Pages[number] = this;
}

CPage::~CPage()
{
    // The job's thread uses this page: it ends before the page goes.
    if (m_Thread.IsStart())
        Break(false);
    if (m_File != nullptr)
        std::fclose(m_File);
}

// ---------------------------------------------------------------- lifecycle

bool CPage::Ask(typAsk job)
{
    if (m_Closed)
        return false;
    // A batch's next step is handed on from the end of the job before it, and may come
    // before that job's thread has gone back to the pool; the pool would take the new job
    // for the one still running and start nothing, and the batch would wait for ever.
    if (m_Finished && m_Thread.IsStart())
        m_Thread.Stop();
    m_typAsk = job;
    m_EndRowText = DBString();
    m_RefusedEnd = false;
    m_Break = false;
    m_Touched = false;
    m_Finished = false;
    m_TakesNoAnswers = false;
    // The error line tells the outcome of the job in hand, not of an earlier one.
    m_Host.ShowErr(DBString());
    if (m_pBtnJob != nullptr) {
        if (job == askClear || job == askActiv) {
            m_pBtnJob->SafeEnable(false);
            m_pBtnJob->SafeSetLabel(toWxString(T(tNoOperation)));
        } else {
            m_pBtnJob->SafeSetLabel(toWxString(T(tCancel)));
        }
    }
    if (m_Host.IsV7()) {
        char name[64];
        std::snprintf(name, sizeof name, "CPage::AskLift %d %d", m_NumPage, static_cast<int>(job));
        m_Thread.Start(name, 0, 0);
    } else {
        m_Thread.Start(0, 0);
    }
    return true;
}

void CPage::RequestBreak()
{
    {
        // Set under the lock a job tests it under before it waits for the intercom.
        std::lock_guard lk(m_Shared.s_forOffGGS);
        m_Break = true;
    }
    SetEventAsk();
    m_Shared.s_hOffGGS.notify_all();
}

void CPage::Cancel()
{
    if (!m_Thread.IsStart())
        return;
    // The button is greyed before the job may see the request: its end, which gives the
    // button back, then comes after this in the button's queue.
    if (m_pBtnJob != nullptr)
        m_pBtnJob->SafeEnable(false);
    TextCtrlThreadSafe* field = m_NumPage == 0 ? m_pTextHard : m_pTextSost;
    if (field != nullptr)
        field->SafeChangeValue(toWxString(T(tCancelled)));
    m_Cancelling = true;
    RequestBreak();
    // The job ended before it could see the request: nobody else gives the button back.
    if (m_Finished.load() && m_Cancelling.exchange(false) && m_pBtnJob != nullptr)
        m_pBtnJob->SafeEnable(true);
}

void CPage::Break(bool show)
{
    RequestBreak();
    TextCtrlThreadSafe* field = m_NumPage == 0 ? m_pTextHard : m_pTextSost;
    if (show && !m_Host.IsV7() && field != nullptr)
        field->SafeChangeValue(toWxString(T(tCancelled)));
    m_Thread.Stop();
    if (show && m_Host.IsV7() && field != nullptr)
        field->SafeChangeValue(toWxString(T(tCancelled)));
}

void CPage::Close()
{
    m_Closed = true;
    if (m_Thread.IsStart())
        Break(!m_Host.IsV7());
}

void CPage::SetEventAsk()
{
    m_EventAsk = true;
    std::lock_guard lk(m_Mutex);
    m_hEventAsk.notify_one();
}

bool CPage::AskLift(void* arg)
{
    static_cast<CPage*>(arg)->Run();
    return true;
}

void CPage::Run()
{
    bool failed = false;
    try {
        switch (m_typAsk.load()) {
        case askFind: Find(); break;
        case askClear: Clear(); break;
        case askActiv: Activ(); break;
        case askLoad: Load(); break;
        case askRefresh: RefreshIAP(); break;
        default: break;
        }
    } catch (ErrorXML& e) {
        // An empty text is a cancel or a fault already reported; a cancel is no failure.
        failed = !(m_Break && e.m_Text.empty());
        Fail(e.m_Text, e.m_Code);
    }
    Ending(failed);
}

// ---------------------------------------------------------------- requests and answers

void CPage::SendMsgIAP(const unsigned char* req, int n)
{
    // The request the answers are matched against changes, with its number, before the
    // wake is cleared: a late answer to the previous request (a repeat) then no longer
    // matches, and one matched just before cannot wake the wait for this one as if it were
    // its answer (MngIAP).
    {
        std::lock_guard ask(m_AskMutex);
        ++m_AskGen;
        m_AskTyp = 17;
        if (m_Host.IsV7()) {
            m_AskSub = req[0] & 0x7F;
            m_AskPage = req[1];
        } else {
            m_AskSub = req[0] & 0x1F;
            m_AskPage = req[1] & 0x0F;
        }
        m_BadAnsw = false;
        m_Repeat = false;
        m_ErrAnsw = false;
        m_Answered = false;
        ResetEventAsk();
    }
    if (!m_Host.IsV7())
        WaitGGS();
    if (m_Break)
        Silent();
    n = std::min<int>(n, sizeof m_LastMes);
    if (req != m_LastMes)
        std::memcpy(m_LastMes, req, static_cast<size_t>(n));
    m_LenMes = n;
    std::lock_guard lk(m_Shared.m_SendMutex);
    m_HeardAtSend = m_Host.Heard();
    m_Host.SendIap(m_LastMes, m_LenMes);
}

void CPage::SendMsgIAP(int sub, int page)
{
    unsigned char req[4];
    const int n = m_Host.IsV7() ? iap::RequestV7(req, sub, page) : iap::Request(req, sub, page);
    if (!m_Host.IsV7() && sub == iap::iapState && m_Host.UnitMode())
        SendQueries(&CPageHost::SendUnitQueries);
    SendMsgIAP(req, n);
}

void CPage::SendQueries(void (CPageHost::*send)())
{
    // The queries go out through the same bus structure as the other pages' requests.
    std::lock_guard lk(m_Shared.m_SendMutex);
    (m_Host.*send)();
}

void CPage::SendFragment(const unsigned char* bytes, int n, int page, int frag, bool last, int count)
{
    unsigned char req[1100];
    int k;
    if (m_Host.IsV7())
        k = iap::WriteRequestV7(req, sizeof req, page, frag, bytes, n, last);
    else
        k = iap::WriteRequest(req, page, frag, bytes, last);
    m_SendFrag = frag;
    m_LastFrag = last;
    m_SendCount = count;
    m_AnswFrag = -1;
    m_Touched = true;
    m_ReportsAtTouch = m_Reports.load();
    SendMsgIAP(req, k);
}

void CPage::WaitGGS()
{
    std::unique_lock lk(m_Shared.s_forOffGGS);
    if (!m_Shared.m_GgsBusy || m_Break)
        return;
    // An intercom session holds every request of the line until its end alert. An alert
    // lost on the way would hold the job for ever: past the link's horizon it ends, and
    // says why, and meanwhile the row says what it waits for.
    m_Host.ShowErr(devsilence::IntercomWait());
    const int bound = m_Host.HorizonMs();
    if (!m_Shared.s_hOffGGS.wait_for(lk, std::chrono::milliseconds(bound),
                                     [this] { return !m_Shared.m_GgsBusy || m_Break; }))
        throw ToolError(devsilence::IntercomHeld((bound + 999) / 1000).c_str(), 0);
    m_Host.ShowErr(DBString());
}

DBString CPage::Refusal(int code)
{
    m_RefusedEnd = true;
    DBString text;
    {
        std::lock_guard lk(m_ErrMutex);
        text = m_ErrText;
    }
    // Busy with another request: another program may be loading the unit. A write into the
    // page the unit runs is that, not a busy unit.
    if (code == kErrBusy)
        text += DBString(L": ") + devsilence::OtherTool();
    else if (code == kErrActivePage)
        text += DBString(L": ") + devsilence::ActivePage();
    return text;
}

void CPage::OnRefused(AnswerWait& w)
{
    const int code = m_ErrCode;
    if (code != kErrBusy)
        throw ToolError(Refusal(code).c_str(), 0);
    // The device still works on a request it took before (this one's first send, or the last
    // request's copy): its answer is waited for, never taken for a failure.
    w.busy = true;
    w.heardEver = true;
    {
        std::lock_guard ask(m_AskMutex);
        m_ErrAnsw = false;
        m_Answered = false;
        ResetEventAsk();
    }
    if (std::chrono::steady_clock::now() - w.first >= std::chrono::milliseconds(m_Host.AnswerMs()))
        throw ToolError(Refusal(kErrBusy).c_str(), 0);
}

bool CPage::OnNoAnswer(AnswerWait& w, const DBString& text)
{
    if (w.busy && w.sends > 1 && m_AskSub == iap::iapWrite) {
        // The device refused a copy of the write as one it is past: it took an earlier copy,
        // whose answer was lost in its silence. The write stands (the read-back at the end of
        // the load tells a page that is not whole).
        return true;
    }
    const unsigned long now = m_Host.Heard();
    if (now != w.heardAt)
        w.heardEver = true;
    w.heardAt = now;
    if (w.heardEver) {
        // The link heard from its peer since the request went: the device took it and works
        // on it. A request sent again into a busy unit is refused; its answer is waited for up
        // to the answer wait. A relay that took the request and then fell silent itself
        // (stopped mid-job) is told apart by the link, within its horizon (each wait asks it
        // for a sign of life, which the link gives up well within the next), and named.
        bool gone;
        {
            std::lock_guard lk(m_Shared.m_SendMutex);
            gone = m_Host.PeerGone();
        }
        if (gone)
            throw ToolError(m_Host.NoAnswer(text, false).c_str(), 0);
        if (std::chrono::steady_clock::now() - w.first < std::chrono::milliseconds(m_Host.AnswerMs()))
            return false;
        if (w.busy)
            throw ToolError(Refusal(kErrBusy).c_str(), 0);
        throw ToolError(m_Host.NoAnswer(text, true).c_str(), 0);
    }
    // Nothing at all: the link below has already sent the request again and again, and past
    // its horizon nothing more comes; the job ends with the silent peer named.
    ++w.silent;
    if (w.sends >= 5 || !devsilence::SendAgain(w.silent, m_Host.WaitMs(), w.horizon))
        throw ToolError(m_Host.NoAnswer(text, false).c_str(), 0);
    ++w.sends;
    SendMsgIAP(m_LastMes, m_LenMes);
    w.heardAt = m_HeardAtSend;
    return false;
}

bool CPage::WriteAcknowledged()
{
    const int s = m_SendFrag, a = m_AnswFrag;
    iap::typAck ack;
    int expected;
    if (m_Host.IsV7()) {
        ack = iap::CheckAckV7(s, a, m_SendCount);
        expected = s + m_SendCount;
        if (ack == iap::ackPartial) {
            SendRest(a);
            return false;
        }
    } else {
        ack = iap::CheckAck(s, a, m_LastFrag);
        expected = m_LastFrag ? s : s + 1;
    }
    if (ack == iap::ackDone)
        return true;
    if (ack == iap::ackBroken)
        throw ToolError(Fmt(T(tFragBroken), expected, a).c_str(), 0);
    ResetEventAsk();
    return false;
}

void CPage::WaitAnswMsgIAP(const DBString& text)
{
    const bool v7 = m_Host.IsV7();
    AnswerWait w;
    w.horizon = m_HorizonLeft > 0 ? m_HorizonLeft : m_Host.HorizonMs();
    m_HorizonLeft = 0;
    w.heardAt = m_HeardAtSend;
    w.first = std::chrono::steady_clock::now();
    for (;;) {
        bool woken;
        {
            std::unique_lock lk(m_Mutex);
            woken = m_hEventAsk.wait_for(lk, std::chrono::milliseconds(m_Host.WaitMs()),
                                         [this] { return m_EventAsk.load(); });
        }
        if (woken && !v7) {
            bool ggs;
            {
                std::lock_guard lk(m_Shared.s_forOffGGS);
                ggs = m_Shared.m_GgsBusy;
            }
            if (ggs && !m_Break) {
                // An intercom session holds the line. The device may have taken the request
                // before it began, and its answer may come while it runs: once it has ended,
                // an answer that is there is taken, and only a request without one goes
                // again (a fragment the device already has would be refused as out of turn).
                WaitGGS();
                if (m_Break)
                    Silent();
                if (!m_Answered) {
                    SendMsgIAP(m_LastMes, m_LenMes);
                    w.heardAt = m_HeardAtSend;
                    continue;
                }
            }
        }
        if (m_Break)
            Silent();
        if (woken && m_ErrAnsw) {
            OnRefused(w);
            continue;
        }
        if (woken && (m_BadAnsw || (v7 && !m_Host.Connected())))
            Silent();
        if (!woken) {
            if (OnNoAnswer(w, text))
                return;
            continue;
        }
        if (!v7 && m_Repeat) {
            // A reply the unit marked faulty is asked again, five sends at most.
            if (w.sends >= 5)
                throw ToolError(m_Host.NoAnswer(text, true).c_str(), 0);
            ++w.sends;
            SendMsgIAP(m_LastMes, m_LenMes);
            continue;
        }
        if (m_AskSub != iap::iapWrite || WriteAcknowledged())
            return;
    }
}

void CPage::WaitInFlight()
{
    std::unique_lock lk(m_Mutex);
    m_hEventAsk.wait_for(lk, std::chrono::milliseconds(m_Host.WaitMs()), [this] { return m_Answered.load(); });
}

void CPage::SendRest(int next)
{
    // The request's bytes after its 4-byte head are its fragments, 32 bytes each.
    const int taken = next - m_SendFrag;
    const int from = 4 + taken * iap::s_FragBytes;
    unsigned char req[1100];
    const int n = iap::WriteRequestV7(req, sizeof req, m_AskPage, next, m_LastMes + from, m_LenMes - from, m_LastFrag);
    m_SendFrag = next;
    m_SendCount -= taken;
    m_AnswFrag = -1;
    SendMsgIAP(req, n);
}

void CPage::MngAskChars(const unsigned char* c, int n, bool good, const unsigned char* raw, int rawLen)
{
    if (n < 4)
        return;
    const iap::Header h = iap::GetHeader(c);
    if (!good) {
        // A unit reply marked faulty: the page that asked repeats its request.
        if (m_AskTyp == 17 && h.sub == m_AskSub && h.page == m_AskPage) {
            m_Repeat = true;
            SetEventAsk();
        }
        return;
    }
    m_ErrAnsw = h.flag;
    m_ErrCode = h.flag && n > 4 ? c[4] : 0;
    DBString err;
    if (h.flag) {
        const int code = n > 4 ? c[4] : 0;
        err.Format(L" (%d) %ls", code, mesErrorIAP(m_Host, code).c_str());
    }
    unsigned char data[40];
    const int k = h.flag ? 0 : iap::Unpack(c + 4, n - 4, data, sizeof data);
    MngIAP(h.sub, h.page, h.frag, err, data, k, m_AskTyp == 17, raw, rawLen);
}

void CPage::MngAskServ(const CPackV7& pack)
{
    const unsigned char* p = pack.Data() + CPackV7::s_Header + 1;
    const int n = pack.Len() - CPackV7::s_Header - 1;
    iap::AnswerV7 a;
    if (!iap::DecodeV7(p, n, a))
        return;
    m_ErrAnsw = a.err;
    m_ErrCode = a.err ? a.errorCode : 0;
    DBString err;
    if (a.err)
        err.Format(L" (%d) %ls", a.errorCode, mesErrorIAP(m_Host, a.errorCode).c_str());
    const int off = a.dataOffset;
    MngIAP(a.sub, a.page, a.value, err, p + off, std::max(0, n - off), m_AskSub != 0, pack.Data(), pack.Len());
}

void CPage::MngFound(bool repeat)
{
    if (m_AskTyp != 0)
        return;
    if (repeat)
        m_Repeat = true;
    SetEventAsk();
}

void CPage::ShowUnasked(int sub, int page, const unsigned char* data, int n)
{
    if (sub == iap::iapParam && n >= 4 && m_NumPage == 0)
        DisplayIAPTotal(data);
    else if (sub == iap::iapDescr && n >= 16 && page >= 1 && page <= 8 && page == m_NumPage)
        DisplayIAPPage(data);
}

bool CPage::TakeParam(const unsigned char* data, int n)
{
    const bool v7 = m_Host.IsV7();
    const int frag = v7 ? std::min(n >= 5 && data[4] != 0 ? static_cast<int>(data[4]) : 1, m_Host.FragCap()) : 0;
    {
        std::lock_guard lk(m_Shared.m_DataMutex);
        if (m_NumPage == 0) {
            m_HaveTotal = true;
            m_Hard = data[0];
            m_Soft = data[1];
        }
        m_Shared.s_TotlPage = data[2];
        m_Shared.s_CurrPage = data[3];
        if (v7)
            m_Shared.s_MaxTotFrag = frag;
    }
    return v7 || m_Host.OnParam(*this);
}

void CPage::MngIAP(int sub, int page, int value, const DBString& errText, const unsigned char* data, int n,
                   bool pending, const unsigned char* raw, int rawLen)
{
    bool own;
    unsigned gen;
    {
        std::lock_guard ask(m_AskMutex);
        own = pending && sub == m_AskSub && page == m_AskPage;
        gen = m_AskGen;
    }
    const bool err = !errText.empty() || m_ErrAnsw;
    if (!own) {
        if ((!m_Thread.IsStart() || m_TakesNoAnswers) && !err)
            ShowUnasked(sub, page, data, n);
        return;
    }
    // The device's refusal names the act (the text of `id`) and the page it was asked of;
    // the answer's bytes go to the log only.
    // Kept for the job's end before the job is woken.
    auto logMes = [&](int id) {
        const DBString text = OnPage(T(id) + errText);
        {
            std::lock_guard lk(m_ErrMutex);
            m_ErrText = text;
        }
        m_Host.LogMes(text, raw, rawLen);
    };
    // The page's own answer, once what it carries is stored; `bad` when it cannot be used.
    // The job may have sent its next request since the answer was matched (it woke on an
    // earlier copy of this one): then it is that request's wait, and this answer is no part
    // of it.
    auto answered = [this, gen](bool bad = false, int frag = -1) {
        std::lock_guard ask(m_AskMutex);
        if (gen != m_AskGen)
            return;
        if (bad)
            m_BadAnsw = true;
        if (frag >= 0)
            m_AnswFrag = frag;
        m_Answered = true;
        SetEventAsk();
    };
    switch (sub) {
    case iap::iapParam:
        if (err) {
            logMes(tParamErr);
            answered();
        } else if (n < 4) {
            answered(true);
            logMes(tParamBad);
        } else {
            answered(!TakeParam(data, n));
            if (m_NumPage == 0)
                DisplayIAPTotal(data);
        }
        break;
    case iap::iapDescr:
        if (err) {
            logMes(tDescrErr);
            answered();
        } else if (n < 16) {
            answered(true);
            logMes(tDescrBad);
        } else if (page < 1 || page > 8) {
            answered();
        } else {
            answered();
            if (page == m_NumPage)
                DisplayIAPPage(data);
        }
        break;
    case iap::iapClear:
    case iap::iapActiv:
    case iap::iapState:
        if (err)
            logMes(sub == iap::iapClear ? tClearErr : sub == iap::iapActiv ? tActivErr : tStateErr);
        answered();
        break;
    case iap::iapWrite:
        if (err)
            logMes(tWriteErr);
        answered(false, value);
        break;
    case iap::iapProc:
        if (!m_Host.IsV7())
            break;
        if (err) {
            logMes(tProcErr);
            answered();
        } else if (n < 5 || n < 5 * data[4] + 5) {
            m_Host.LogMes(T(tProcBad), raw, rawLen);
            answered(true);
        } else {
            answered(!m_Host.OnProc(*this, data, n, raw, rawLen));
        }
        break;
    default:
        break;
    }
}

DBString CPage::OnPage(const DBString& text)
{
    if (m_NumPage < 1)
        return text;
    return Fmt(T(tPageOf), m_NumPage) + DBString(": ") + text;
}

std::vector<DBString> CPage::StateTexts()
{
    std::vector<DBString> out;
    for (const int id : {tEmpty, tPartial, tGarbage, tLoading, tClearing, tRefresh, tRefreshShort, tRead, tActivation,
                         tCancelled})
        out.push_back(T(id));
    out.push_back(Fmt(T(tFragOf), 9999, 9999));
    out.push_back(devsilence::UnconfirmedRow());
    return out;
}

DBString CPage::mesErrorIAP(CPageHost& host, int code)
{
    const int id = iap::ErrorTextId(code);
    return id == 0 ? DBString("???") : host.Text(id);
}

// ---------------------------------------------------------------- display

void CPage::Progress(const DBString& text)
{
    TextCtrlThreadSafe* field = m_NumPage == 0 ? m_pTextHard : m_pTextSost;
    if (field != nullptr)
        field->SafeChangeValue(toWxString(text));
}

void CPage::PageInUse()
{
    const wxString stars(kStars);
    if (m_pTextHard != nullptr)
        m_pTextHard->SafeChangeValue(stars);
    if (m_pTextSoft != nullptr)
        m_pTextSoft->SafeChangeValue(stars);
    if (m_NumPage != 0) {
        if (m_pTextSost != nullptr)
            m_pTextSost->SafeChangeValue(wxString());
        if (m_pTextName != nullptr)
            m_pTextName->SafeChangeValue(stars);
    }
}

void CPage::DisplayIAPPage(const unsigned char* d)
{
    ++m_Reports;
    std::memcpy(m_LastDescr, d, sizeof m_LastDescr);
    m_HaveDescr = true;
    const iap::Descr r = iap::DecodeDescr(d);
    int button = tClear;
    bool enable = true;
    DBString text, name;
    switch (d[0]) {
    case 0x55:
        text = T(tEmpty);
        button = tLoad;
        break;
    case 0xAA:
        text = Fmt(DBString("%d"), static_cast<int>(r.length));
        name = DBString(r.name);
        button = r.activ ? tNoOperation : tMenu;
        enable = !r.activ;
        break;
    case 0xBB:
        // The device's own word for the page: written part way and left so. "Loading" here
        // read as a load still running, with a Clear button beside it.
        text = T(tPartial);
        break;
    default:
        text = T(tGarbage);
        break;
    }
    {
        std::lock_guard lk(m_Shared.m_DataMutex);
        m_Hard = r.hard;
        m_Soft = r.soft;
        m_Length = r.length;
        m_TextSost = text;
        m_NameIFD = name;
    }
    m_Sost = r.sost;
    m_Activ = r.activ;
    if (m_pCheckActiv != nullptr) {
        m_pCheckActiv->SafeEnable(enable);
        m_pCheckActiv->SafeSetValue(r.activ);
    }
    if (m_pBtnJob != nullptr) {
        m_pBtnJob->SafeSetLabel(toWxString(T(button)));
        m_pBtnJob->SafeEnable(enable);
    }
    if (m_pTextSost != nullptr)
        m_pTextSost->SafeChangeValue(toWxString(text));
    if (m_pTextHard != nullptr)
        m_pTextHard->SafeChangeValue(wxString::Format("%d", r.hard));
    if (m_pTextSoft != nullptr)
        m_pTextSoft->SafeChangeValue(wxString::Format("%d", r.soft));
    if (m_pTextName != nullptr)
        m_pTextName->SafeChangeValue(toWxString(name));
}

void CPage::RestoreRow()
{
    if (m_NumPage < 1 || m_Closed)
        return;
    if (!m_EndRowText.empty()) {
        // What the job knows is better than the last report: the page may run already.
        if (m_pTextSost != nullptr)
            m_pTextSost->SafeChangeValue(toWxString(m_EndRowText));
        {
            std::lock_guard lk(m_Shared.m_DataMutex);
            m_TextSost = m_EndRowText;
        }
        return;
    }
    // The device reported the page after the job last wrote or erased it (the failed job's
    // own read-back of a bus device, say, handed over before this): that report stands.
    if (m_Touched && m_Reports.load() != m_ReportsAtTouch.load())
        return;
    unsigned char d[16];
    std::memcpy(d, m_LastDescr, sizeof d);
    if (m_Touched) {
        // Partly written (or erased part way): the device's own mark for such a page.
        d[0] = 0xBB;
    } else if (!m_HaveDescr) {
        return;
    }
    // DisplayIAPPage keeps what it shows as the last descriptor: the guess must not stand in
    // for the device's own report.
    const bool had = m_HaveDescr;
    unsigned char last[16];
    std::memcpy(last, m_LastDescr, sizeof last);
    DisplayIAPPage(d);
    std::memcpy(m_LastDescr, last, sizeof last);
    m_HaveDescr = had;
    // Asked now that the job has ended, the answer is shown on the row (a running job's row
    // takes only its own answers). A bus device is asked by the failed job itself, with the
    // pause its unit needs.
    if (!m_Host.IsV7() || !m_Host.Connected())
        return;
    unsigned char req[4];
    std::lock_guard lk(m_Shared.m_SendMutex);
    m_Host.SendIap(req, iap::RequestV7(req, iap::iapState, m_NumPage));
    m_Host.SendIap(req, iap::RequestV7(req, iap::iapDescr, m_NumPage));
}

int CPage::ReportedHard()
{
    std::lock_guard lk(m_Shared.m_DataMutex);
    return m_Hard;
}

void CPage::DisplayIAPTotal(const unsigned char* d)
{
    {
        std::lock_guard lk(m_Shared.m_DataMutex);
        m_HaveTotal = true;
        m_Hard = d[0];
        m_Soft = d[1];
        m_Shared.s_TotlPage = d[2];
        m_Shared.s_CurrPage = d[3];
    }
    m_Activ = d[3] == 0;
    if (m_pBtnJob != nullptr)
        m_pBtnJob->SafeEnable(d[3] != 0);
    if (m_pCheckActiv != nullptr)
        m_pCheckActiv->SafeSetValue(d[3] == 0);
    if (m_pTextHard != nullptr)
        m_pTextHard->SafeChangeValue(wxString::Format("%d", static_cast<int>(d[0])));
    if (m_pTextSoft != nullptr)
        m_pTextSoft->SafeChangeValue(wxString::Format("%d", static_cast<int>(d[1])));
    // Rows beyond the device's pages.
    for (int k = d[2] + 1; k <= 8; ++k) {
        CPage* p = m_Shared.m_Pages[k];
        if (p == nullptr)
            continue;
        if (p->m_pCheckActiv != nullptr)
            p->m_pCheckActiv->SafeSetValue(false);
        for (TextCtrlThreadSafe* f : {p->m_pTextSost, p->m_pTextHard, p->m_pTextSoft, p->m_pTextName})
            if (f != nullptr)
                f->SafeChangeValue(wxString());
        if (p->m_pBtnJob != nullptr) {
            p->m_pBtnJob->SafeSetLabel(toWxString(T(tMissing)));
            p->m_pBtnJob->SafeEnable(false);
        }
    }
}

// ---------------------------------------------------------------- jobs

void CPage::Pause(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * m_Shared.m_PausePercent / 100);
    while (!m_Break && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CPage::Find()
{
    if (m_Host.IsV7()) {
        Init();
        return;
    }
    PageInUse();
    Progress(DBString("IAP ?"));
    const unsigned long heardAt = m_Host.Heard();
    int attempts = 0;
    while (attempts < 5) {
        ResetEventAsk();
        m_Repeat = false;
        if (m_Host.UnitMode())
            SendQueries(&CPageHost::SendUnitQueries);
        else
            SendQueries(&CPageHost::SendFindQueries);
        m_AskTyp = 0;
        {
            std::unique_lock lk(m_Mutex);
            m_hEventAsk.wait_for(lk, std::chrono::milliseconds(2000), [this] { return m_EventAsk.load(); });
        }
        bool busy;
        {
            std::lock_guard lk(m_Shared.s_forOffGGS);
            busy = m_Shared.m_GgsBusy;
        }
        if (busy && !m_Break) {
            WaitGGS();
            continue;
        }
        ++attempts;
        if (m_Break)
            Silent();
        if (m_Host.TargetIap())
            break;
    }
    if (!m_Host.TargetIap())
        throw ToolError(m_Host.NoAnswer(T(tNoIap), m_Host.Heard() != heardAt).c_str(), 0);
    Init();
}

void CPage::Init()
{
    if (m_pTextHard != nullptr)
        m_pTextHard->SafeChangeValue(toWxString(T(tRefreshShort)));
    if (m_Break)
        Silent();
    if (!m_Host.IsV7() && m_Host.UnitMode()) {
        SendQueries(&CPageHost::SendUnitQueries);
        Pause(1000);
        if (m_Break)
            Silent();
    }
    GetParamIAP();
}

void CPage::GetParamIAP()
{
    Progress(DBString("IAP"));
    SendMsgIAP(iap::iapParam, 0);
    WaitAnswMsgIAP(T(tNoParam));
    // A batch run checks its image against the device before it clears or writes anything:
    // a V7 device names itself in its processor descriptors. Asked once, when the device is
    // found: after the image runs, the same check would take it for one already there.
    if (m_Host.IsV7() && m_Host.Batch() && m_typAsk == askFind) {
        SendMsgIAP(iap::iapProc, 0);
        WaitAnswMsgIAP(T(tProcNoAnswer));
    }
    for (int k = 1; k <= std::min(m_Shared.TotlPage(), 8); ++k) {
        Progress(Fmt(T(tPageOf), k));
        if (m_Break)
            Silent();
        SendMsgIAP(iap::iapDescr, k);
        WaitAnswMsgIAP(T(tNoAnswer) + Fmt(T(tSufParam), k));
    }
    TextCtrlThreadSafe* field = m_NumPage == 0 ? m_pTextHard : m_pTextSost;
    if (field != nullptr)
        field->SafeChangeValue(toWxString(ReportedRow()));
}

DBString CPage::ReportedRow()
{
    std::lock_guard lk(m_Shared.m_DataMutex);
    return m_NumPage == 0 ? Fmt(DBString("%d"), m_Hard) : m_TextSost;
}

void CPage::RefreshIAP()
{
    Progress(T(tRefreshShort));
    SendMsgIAP(iap::iapState, 0);
    WaitAnswMsgIAP(T(tNoState));
    if (m_Break)
        Silent();
    if (!m_Host.IsV7() && m_Host.UnitMode()) {
        Pause(1000);
        if (m_Break)
            Silent();
    }
    GetParamIAP();
}

void CPage::Clear()
{
    const int p = m_NumPage;
    m_Host.Log(m_Host.JobHead(tLogClear, p, {}) + T(tBegin), false);
    PageInUse();
    if (m_pTextSost != nullptr)
        m_pTextSost->SafeChangeValue(toWxString(T(tClearing)));
    m_Touched = true;
    m_ReportsAtTouch = m_Reports.load();
    SendMsgIAP(iap::iapClear, p);
    WaitAnswMsgIAP(T(tNoClear) + Fmt(T(tSufPage), p));
    if (m_Break)
        Silent();
    if (!m_Host.IsV7() && m_Host.UnitMode()) {
        Pause(2000);
        if (m_Break)
            Silent();
    }
    Progress(T(tRefresh));
    SendMsgIAP(iap::iapDescr, p);
    WaitAnswMsgIAP(T(tNoDescr) + Fmt(T(tSufPage), p));
    m_Host.Log(m_Host.JobHead(tLogClear, p, {}) + T(tEnd), false);
}

void CPage::Activ()
{
    const int p = m_NumPage;
    m_Host.Log(m_Host.JobHead(tLogActiv, p, {}) + T(tBegin), false);
    PageInUse();
    Progress(T(tActivation));
    SendMsgIAP(iap::iapActiv, p);
    WaitAnswMsgIAP(p == 0 ? T(tNoActivLoader) : T(tNoActiv) + Fmt(T(tSufPage), p));
    if (m_Break)
        Silent();
    const auto restart = std::chrono::steady_clock::now();
    if (m_Host.IsV7()) {
        if (!m_Host.WaitRestart(*this))
            Silent();
    } else {
        Pause(p == 0 ? 5000 : 3000);
        if (m_Break)
            Silent();
    }
    // The device is asked again which page it runs: an activation counts only when the page
    // it names is the one made current. The time the unit was given to restart counts
    // against the silence horizon: a unit that stays silent ends the job within it.
    const long long spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - restart).count();
    m_HorizonLeft = static_cast<int>(std::max<long long>(m_Host.WaitMs(), m_Host.HorizonMs() - spent));
    try {
        GetParamIAP();
    } catch (ErrorXML& e) {
        if (m_Break || e.m_Text.empty())
            throw;
        // The unit took the activation and restarted: the new image may already run. Its
        // silence after the restart leaves the activation unconfirmed, not the image unloaded.
        const DBString text = devsilence::ActivUnconfirmed(p, e.m_Text);
        m_EndRowText = devsilence::UnconfirmedRow();
        throw ToolError(text.c_str(), 0);
    }
    if (!m_Host.IsV7()) {
        if (m_Host.UnitMode())
            SendQueries(&CPageHost::SendUnitQueries);
        else
            SendQueries(&CPageHost::SendSlotConfig);
    }
    if (m_Shared.CurrPage() != p)
        throw ToolError(Fmt(T(tNotCurrent), p).c_str(), 0);
    m_Host.Log(m_Host.JobHead(tLogActiv, p, {}) + T(tEnd), false);
    if (m_Host.IsV7() && !m_Host.Batch())
        m_Host.SendWho();
}

void CPage::Load()
{
    const int p = m_NumPage;
    const bool v7 = m_Host.IsV7();
    PageInUse();
    if (m_pTextSost != nullptr)
        m_pTextSost->SafeChangeValue(toWxString(T(tLoading)));
    CheckImageFile();
    m_File = std::fopen(m_FileName.c_str(), "rb");
    if (m_File == nullptr) {
        const int e = errno;
        throw ToolError(WithPath(T(tOpenFile), m_FileName).c_str(), e);
    }
    std::fseek(m_File, 0, SEEK_END);
    const long length = std::ftell(m_File);
    std::fseek(m_File, 0, SEEK_SET);
    if (length < 0 || length % 32 != 0)
        throw ToolError(T(tNot32).c_str(), 0);
    const int fragments = static_cast<int>(length / 32);
    m_Host.Log(m_Host.JobHead(tLogLoad, p, m_FileName) + T(tBegin), false);
    if (v7) {
        const int per = std::max(1, m_Shared.MaxTotFrag());
        const int requests = (fragments + per - 1) / per;
        std::vector<unsigned char> buf(static_cast<size_t>(per) * 32);
        for (int i = 0; i < requests && !m_Break; ++i) {
            const size_t got = std::fread(buf.data(), 1, buf.size(), m_File);
            Progress(Fmt(T(tFragOf), i + 1, requests));
            const int count = static_cast<int>((got + 31) / 32);
            SendFragment(buf.data(), static_cast<int>(got), p, i * per, i == requests - 1, count);
            try {
                WaitAnswMsgIAP(Fmt(T(tNoFrag), p, i + 1));
            } catch (ErrorXML&) {
                if (!m_Break)
                    throw;
            }
        }
        std::fclose(m_File);
        m_File = nullptr;
        if (m_Break) {
            // A half-written page is erased again and its row read back, once the device has
            // done with the write it was given: an erase sent while that write is still under
            // way would meet it half done.
            WaitInFlight();
            unsigned char req[4];
            std::lock_guard lk(m_Shared.m_SendMutex);
            m_Host.SendIap(req, iap::RequestV7(req, iap::iapClear, p));
            m_Host.SendIap(req, iap::RequestV7(req, iap::iapDescr, p));
            Silent();
        }
    } else {
        unsigned char buf[32];
        for (int i = 0; i < fragments; ++i) {
            if (std::fread(buf, 1, 32, m_File) != 32)
                throw ToolError(T(tShortRead).c_str(), 0);
            Progress(Fmt(T(tFragOf), i + 1, fragments));
            SendFragment(buf, 32, p, i, i == fragments - 1, 1);
            WaitAnswMsgIAP(Fmt(T(tNoFrag), p, i + 1));
        }
        std::fclose(m_File);
        m_File = nullptr;
    }
    Progress(T(tRefresh));
    SendMsgIAP(iap::iapState, p);
    WaitAnswMsgIAP(T(tNoRefresh) + Fmt(T(tSufState), p));
    if (m_Break)
        Silent();
    if (!v7 && m_Host.UnitMode()) {
        Pause(2000);
        if (m_Break)
            Silent();
    }
    Progress(T(tRead));
    SendMsgIAP(iap::iapDescr, p);
    WaitAnswMsgIAP(T(tNoRead) + Fmt(T(tSufDescr), p));
    m_Host.Log(m_Host.JobHead(tLogLoad, p, m_FileName) + T(tEnd), false);
}

void CPage::CheckImageFile()
{
    const CImageIdent image =
        ReadImageIdent(m_FileName, {tOpenFile, tNot32, tNoIfd, tIfdCrc, tNotFile, tBadLength},
                       [this](int id) { return T(id); });
    CDeviceIdent device;
    bool told = m_Host.DeviceIdent(device);
    if (!told && m_Host.IsV7()) {
        SendMsgIAP(iap::iapProc, 0);
        WaitAnswMsgIAP(T(tProcNoAnswer));
        told = m_Host.DeviceIdent(device);
        if (!told)
            throw ToolError(T(tProcBad).c_str(), 0);
    }
    // A device that tells nothing of itself (an older bus device) is programmed as it
    // always was; one that does is never given an image built for another.
    if (!told)
        return;
    const CFit fit = CheckImage(image, device);
    if (!fit.Fits())
        throw ToolError(FitText(fit, image, device, [this](int id) { return T(id); }).c_str(), 0);
}

void CPage::Fail(const DBString& text, int code)
{
    if (m_File != nullptr) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    const int p = m_NumPage;
    unsigned char req[4];
    if (m_Host.IsV7()) {
        // Page 0 is read back here; a memory page's row is set right when the job has ended
        // (RestoreRow).
        m_TakesNoAnswers = true;
        if (p == 0 && m_Host.Connected()) {
            std::lock_guard lk(m_Shared.m_SendMutex);
            m_Host.SendIap(req, iap::RequestV7(req, iap::iapState, p));
            m_Host.SendIap(req, iap::RequestV7(req, iap::iapDescr, p));
        }
        if (!text.empty()) {
            if (code != 0)
                m_Host.LogErr(text, code, true);
            else
                m_Host.Log(text, m_RefusedEnd);
            // Whoever works the window is told why the job stopped.
            m_Host.ShowErr(CBaseLog::CnvErr(text.c_str(), code));
        }
        return;
    }
    m_Sost = 0;
    // The read-back's answers may come before the job's thread has gone: they are the page
    // as the device holds it.
    m_TakesNoAnswers = true;
    if (m_Host.TargetIap()) {
        {
            std::lock_guard lk(m_Shared.m_SendMutex);
            m_Host.SendIap(req, iap::Request(req, iap::iapState, p));
        }
        if (m_Host.UnitMode()) {
            Pause(2000);
            std::lock_guard lk(m_Shared.m_SendMutex);
            m_Host.SendIap(req, iap::Request(req, iap::iapDescr, p));
        }
    }
    if (!text.empty()) {
        m_Host.ShowErr(CBaseLog::CnvErr(text.c_str(), code));
        m_Host.LogErr(text, code, m_RefusedEnd);
    }
}

void CPage::Ending(bool failed)
{
    m_TakesNoAnswers = true;
    m_Finished = true;
    if (m_Cancelling.exchange(false) && m_pBtnJob != nullptr)
        m_pBtnJob->SafeEnable(true);
    if (m_NumPage == 0 && m_pBtnJob != nullptr) {
        const bool label = m_Host.IsV7() ? (!m_Break && m_Host.Connected()) : m_Host.TargetIap();
        if (label)
            m_pBtnJob->SafeSetLabel(toWxString(T(tActivate)));
    }
    m_AskSub = 0;
    m_AskPage = 0;
    if ((failed || m_Break) && m_NumPage >= 1) {
        // The row's fields and button still show the job's progress and its Cancel: they go
        // back to the page's state on the window thread.
        if (m_pBtnJob != nullptr)
            m_pBtnJob->CallAfter([this] { RestoreRow(); });
        else
            RestoreRow();
    }
    if ((failed || m_Break) && m_NumPage == 0 && m_pTextHard != nullptr) {
        // The loader's hardware field said "refreshing" while the job asked; what the device
        // last reported stands there again (nothing, if it never did), or it reads as a
        // refresh still under way long after the unit is back.
        const wxString hard = m_HaveTotal ? wxString::Format("%d", ReportedHard()) : wxString();
        m_pTextHard->CallAfter([this, hard] {
            if (!m_Closed)
                m_pTextHard->SafeChangeValue(hard);
        });
    }
    m_Host.JobEnded(*this, m_typAsk, m_Break, failed);
}

// ---------------------------------------------------------------- row button

void CPage::ClickedJob()
{
    switch (m_Sost) {
    case 1: Ask(askClear); break;
    case 2: LoadPage(); break;
    case 3:
        if (m_Activ)
            Ask(askClear);
        else
            m_Host.PopupPageMenu(*this);
        break;
    default: break;
    }
}

void CPage::LoadPage()
{
    const std::optional<std::string> file = m_Host.AskImageFile();
    if (!file)
        return;
    m_FileName = *file;
    Ask(askLoad);
}
