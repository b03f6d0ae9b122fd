#include "KordaleApp.h"

#include "ConsoleCloud.h"

#include "DrivLift.h"
#include "KordaleEvents.h"
#include "KordaleFrame.h"
#include "KordaleRes.h"
#include "LiftVoice.h"
#include "ToolPeerText.h"

#include "base/AppStart.h"
#include "base/BaseThread.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WxText.h"

#include <wx/msgdlg.h>
#include "v7/KeySys.h"

#include <X11/Xlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <ctime>

void foo(void* /*context*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    if (wxTheApp)
        if (CBadLog* log = wxGetApp().BadLog())
            log->Put(text, false);
}

const char* KordaleApp::s_SoundDevice = "pulse";
const std::chrono::milliseconds KordaleApp::s_LastMessages{300};

std::string KordaleApp::PathLogs() { return CAppStart::PathLogs(App); }

std::string KordaleApp::PathShare() { return CShareBlock::DefaultName(); }

bool KordaleApp::OnInit()
{
    g_StringENU = false;
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, App);
    // Asked to end by the session or a service manager (SIGTERM, SIGINT, SIGHUP), the program
    // ends as its frame's close ends it: the links closed, the logs written out, the shared
    // block removed. From its first box on: a refusal box at start is answered as its OK.
    CAppStartUI::EndOnSignals([](int) { wxGetApp().AskToEnd(); });
    CAppStart::InitXml(foo);
    m_PidText = " PID: " + std::to_string(static_cast<long>(syscall(SYS_gettid)));
    m_Params = KordaleParams();
    m_Cleaned = false;
    m_HandedOver = false;
    m_EndAsked = false;
    m_NoticeGate.Clear();
    m_NoticeWindows.clear();
    NoticeQueue().Take();

    CAppStart::FillLibTables();
    Kordale_rc();
    KordaleENU_rc();
    DBString langError;
    const bool langRead = CAppStart::SetDefLanguage(&langError);

    // The words as UTF-8, whatever the locale: names and floors are read as UTF-8.
    const std::vector<std::string> words = Utf8Words();
    std::vector<const char*> wordPtrs;
    for (const std::string& w : words)
        wordPtrs.push_back(w.c_str());
    CAppArgs args(argc, wordPtrs.data(), g_KordaleLetters);
    if (args.Enu())
        g_StringENU = true;
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    const CArgRefusal argRefusal = ReadLaunchParams(args, m_Params);
    const std::string startText = args.StartText(lang);

    CAppStart::SetNumericLocale();
    // Every thread's start and end goes to the error log.
    BaseThread::s_IsAllLog = true;
    m_BadLog = std::make_unique<CKordaleBadLog>(PathLogs(), m_PidText);
    m_BadLog->Open("C", "log");
    m_BadLog->PutUtf8(std::string("Start ") + Version + startText);
    if (!langRead)
        m_BadLog->Put(langError, false);
    CAppStartUI::TellSettingsProblem("Kordale", [this](const DBString& text) { m_BadLog->Put(text, false); });

    TakeKeyPhrase();

    // A launch that names no lift the monitor can reach says so; it neither shows nor
    // hands over a made-up lift.
    if (const DBString refusal = argRefusal.empty() ? LaunchRefusal(m_Params) : argRefusal.Say(); !refusal.empty()) {
        m_BadLog->Put(refusal, true);
        Cleanup();
        return false;
    }

    m_Block = std::make_unique<CShareBlock>(PathShare());
    const CShareBlock::Result r = m_Block->Begin(m_Params);
    if (r.outcome == CShareBlock::Outcome::HandedOver) {
        m_BadLog->Put(L"Add new lift", false);
        Cleanup();
        m_HandedOver = true;
        return true;
    }
    if (r.outcome == CShareBlock::Outcome::Failed) {
        const DBString text = ShareFailure(r.step, m_Block->Path());
        m_BadLog->Put(DBString(r.why), false);
        m_BadLog->PutErr(text.c_str(), r.code, true);
        Cleanup();
        return false;
    }

    // The installation keys the lift's link needs, before any window opens: a missing or
    // broken file is refused with the reason, which names the file and the value.
    if (!KeysReady(m_Params, true)) {
        Cleanup();
        return false;
    }

    OpenFrame();
    return true;
}

std::vector<std::string> KordaleApp::Utf8Words() const
{
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(argv[i].utf8_string());
    return words;
}

void KordaleApp::TakeKeyPhrase()
{
    // The phrase gives the key and is wiped: nothing keeps it after the start.
    if (!m_Params.KeyPhrase.empty() && m_Params.Key.empty()) {
        try {
            CKeySys key;
            key.Create(m_Params.KeyPhrase.c_str());
            m_Params.Key = key.GetString();
        } catch (ErrorXML& e) {
            m_BadLog->Put(DBString(_S_(IDS_KEY_PHRASE)) + L": " + e.m_Text, false);
        }
    }
    std::fill(m_Params.KeyPhrase.begin(), m_Params.KeyPhrase.end(), L'\0');
    m_Params.KeyPhrase.clear();
}

DBString KordaleApp::ShareFailure(int step, const std::string& path)
{
    DBString text;
    if (step == 7)
        text = _S_(IDS_NOT_TAKEN);
    else
        text.Format(L"%ls %d", _S_(IDS_SHM_ERROR).c_str(), step);
    if (step == 6) {
        text += L": ";
        text += _S_(IDS_SHM_FOREIGN);
        // The file on a line of its own, so that the box shows it whole.
        text += L".\n";
        text += _S_(IDS_SHM_REMOVE);
        text += L"\n";
        text += DBString(path);
    }
    return text;
}

void KordaleApp::OpenFrame()
{
    m_Pool = std::make_unique<CToolLink::Pool>("KordaleApp", *m_BadLog);
    m_Ggs = std::make_unique<CKordaleGGS>(m_Pool.get(), m_BadLog.get());
    m_XDisplay = XOpenDisplay(nullptr);
    m_Table = std::make_unique<CTabLift>([this](const DBString& why) { m_BadLog->Put(why, false); });
    m_Geometry = CLayoutGeometry();
    CreateImage(0);

    // The frame adds the launched lift once the event loop runs.
    auto* frame = new KordaleFrame(App);
    m_Frame = frame;
    frame->Show();

    m_Poll = std::make_unique<wxTimer>();
    m_Poll->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerAddNext(); });
    m_Poll->Start(200);
    // An end asked in a box on the way here (one the start went on after) ends the frame
    // as soon as the loop runs.
    if (m_EndAsked)
        CallAfter([] { wxGetApp().EndWhenAsked(); });
}

DBString KordaleApp::LaunchRefusal(const KordaleParams& params)
{
    const int problem = LaunchProblem(params);
    if (problem == 0)
        return {};
    DBString text = _S_(problem);
    if (problem == IDS_BAD_PEER)
        for (const DBString& part : {params.TextLift, params.NameLift, LaunchPeerText(params)})
            if (!part.empty())
                text += L" " + part;
    return text;
}

bool KordaleApp::KeysReady(const KordaleParams& params, bool box)
{
    try {
        CLiftLink::CheckKeys(params);
        return true;
    } catch (ErrorXML& e) {
        const DBString text = CBaseLog::CnvErr(e.m_Text.c_str(), e.m_Code);
        m_BadLog->Put(text, false);
        if (box)
            TavrMessageBox(toWxString(BoxLines(text)), App, wxOK | wxICON_ERROR);
        else
            Notice(text);
        return false;
    }
}

CNoticeQueue& KordaleApp::NoticeQueue()
{
    static CNoticeQueue queue;
    return queue;
}

void KordaleApp::ShowNotices()
{
    for (const DBString& text : NoticeQueue().Take())
        Notice(NoticeText(text));
}

int KordaleApp::NoticesOpen()
{
    std::erase_if(m_NoticeWindows, [](const wxWeakRef<KordaleInfoMsg>& w) { return !w; });
    return static_cast<int>(m_NoticeWindows.size());
}

void KordaleApp::Notice(const DBString& text)
{
    // Without the frame (the program ending) the log has said it all.
    KordaleFrame* frame = Frame();
    if (!frame || m_Cleaned)
        return;
    if (!m_NoticeGate.Offer(text, NoticesOpen(), static_cast<int64_t>(time(nullptr))))
        return;
    m_NoticeWindows.emplace_back(new KordaleInfoMsg(frame, text, true, KordaleInfoMsg::s_BoxSeconds));
}

void KordaleApp::AskToEnd()
{
    if (m_Cleaned || m_EndAsked)
        return;
    m_EndAsked = true;
    if (m_BadLog)
        m_BadLog->Put(L"End asked", false);
    // Modal loops end first: the control dialog closes, questions are answered Cancel,
    // and the boxes open (a lost unit's, say) are closed. The frame goes once every loop
    // has returned, not under one.
    if (m_Driv && m_Driv->IsModal() && !m_Driv->Closing())
        m_Driv->Close();
    TavrMessageBoxCancelAll();
    // A loop opened before the frame goes (a lost unit's box) is ended too and waited out.
    TavrModalWindows::EndAllThen([] { wxGetApp().EndWhenAsked(); }, m_Driv);
}

void KordaleApp::EndWhenAsked()
{
    if (!m_EndAsked || m_Cleaned)
        return;
    if (KordaleFrame* frame = Frame()) {
        frame->Destroy();
        // The frame is deleted when the program is next idle: now, not at the next event.
        wxWakeUpIdle();
    }
}

void KordaleApp::OnTimerAddNext()
{
    if (!m_Block)
        return;
    KordaleParams p = m_Params;  // the running copy keeps its own RowMode and CloudPort
    if (m_Block->Poll(p))
        AddLift(p);
    if (m_Table) {
        const auto now = CLiftPoll::Clock::now();
        for (int i = 0; i < m_Table->Count(); ++i) {
            CLift* lift = m_Table->GetLift(i);
            if (!lift->Link)
                continue;
            // The unit's messages that waited after a status, once their wait is over.
            if (lift->Link->HeldDue(now))
                Redraw(lift, lift->Link->TakeHeld(lift->State, now).changes);
            lift->Link->Poll(lift->State, now);
        }
    }
}

CLift* KordaleApp::FindLift(unsigned serial) const
{
    if (m_Table)
        for (int i = 0; i < m_Table->Count(); ++i)
            if (CLift* lift = m_Table->GetLift(i); lift->Serial == serial)
                return lift;
    return nullptr;
}

void KordaleApp::OnLiftNews(unsigned serial, CLiftLink::News news)
{
    CLift* lift = FindLift(serial);
    if (!lift || !lift->Link)
        return;
    lift->Link->NewsTaken(news);
    switch (news) {
    case CLiftLink::newsV7:
        DrainV7(lift);
        break;
    case CLiftLink::newsBus:
        Redraw(lift, lift->Link->TakeBus(lift->State).changes);
        break;
    case CLiftLink::newsNoLink:
        OnLinkLost(lift);
        break;
    case CLiftLink::newsClose:
        if (KordaleFrame* frame = Frame())
            frame->Post(TAVR_LIFT_DEL, 0, static_cast<long>(serial));
        break;
    }
}

void KordaleApp::OnLinkLost(CLift* lift)
{
    // Told once per loss, however often the link says it until the unit answers again.
    CLiftState::Changes changes;
    if (!lift->State.LoseLink(changes))
        return;
    DBString text;
    text.Format(L"%ls %ls %ls", _S_(IDS_NO_LINK).c_str(), lift->P.TextLift.c_str(), lift->P.NameLift.c_str());
    // Who fell silent is named with what to check: the starter's relay when it is the relay
    // that stopped answering; over V7 else the unit, where the link had it last (behind the
    // starter's V7 relay, or reached directly).
    CToolLink& link = lift->Link->Link();
    if (const bool relaySilent = link.RelaySilent(); relaySilent || link.m_Opt.IsV7())
        text += DBString(L": ") + devsilence::LinkSilent(link, relaySilent);
    m_BadLog->Put(text, false);
    Redraw(lift, changes);
    // A box that waits for the operator's OK: a lost lift is an alarm, not a passing note.
    // The lift may be gone once the box is answered; nothing here looks at it again.
    KordaleFrame* frame = Frame();
    const std::wstring said(text.c_str());
    if (!frame || m_Cleaned || m_EndAsked || std::find(m_NoLinkBoxes.begin(), m_NoLinkBoxes.end(), said) != m_NoLinkBoxes.end())
        return;
    m_NoLinkBoxes.push_back(said);
    TavrMessageBox(toWxString(text), App, wxOK | wxICON_ERROR, frame);
    std::erase(m_NoLinkBoxes, said);
}

void KordaleApp::DrainV7(CLift* lift)
{
    const unsigned serial = lift->Serial;
    CKordaleGGS* ggs = m_Ggs.get();
    const CLiftLink::Taken t = lift->Link->TakeV7(lift->State, [ggs, serial](const unsigned char* voice, int n) {
        if (ggs)
            ggs->PutG723(serial, n, voice);
    });
    for (const DBString& line : t.bad) {
        m_BadLog->Put(line, false);
        Notice(line);
    }
    if (t.gone) {
        if (KordaleFrame* frame = Frame())
            frame->Post(TAVR_LIFT_DEL, 0, static_cast<long>(serial));
        return;
    }
    if (t.busy) {
        lift->Link->Disconnect();
        DBString text;
        text.Format(L"%ls %ls %ls", _S_(IDS_LINKS_BUSY).c_str(), lift->P.TextLift.c_str(), lift->P.NameLift.c_str());
        m_BadLog->Put(text, false);
        Notice(text);
        return;
    }
    if (FindLift(serial))
        Redraw(lift, t.changes);
}

void KordaleApp::Redraw(CLift* lift, const CLiftState::Changes& changes)
{
    if (changes.back) {
        lift->SelFloor = 0;
        m_BadLog->Put(L"Link back " + lift->P.TextLift + L" " + lift->P.NameLift, false);
        OnLinkBack(lift);
    }
    if (changes.relayout)
        Relayout = true;
    if (KordaleFrame* frame = Frame())
        for (int type : changes.events)
            frame->Post(type, lift->Index);
    if (changes.update && m_Driv && m_Driv->Serial() == lift->Serial)
        m_Driv->OnUpdateDate();
}

bool KordaleApp::OpenPoint(unsigned serial, int point)
{
    CLift* lift = FindLift(serial);
    if (!lift || !lift->Link)
        return false;
    if (m_GgsLift != 0)
        EndTalk(m_GgsLift);
    m_GgsPoint = lift->Link->OnGgs(point, lift->P.Ident > 0 && lift->State.SupportsSubscription());
    // A relay opens the point with the voice, which carries the point and the talk.
    m_GuidGgs.Generate();
    m_GgsLift = serial;
    return true;
}

bool KordaleApp::StartAudio(unsigned serial)
{
    CLift* lift = FindLift(serial);
    if (!lift || !lift->Link || !m_Ggs)
        return false;
    if (lift->P.Ident > 0 && !lift->State.SupportsSubscription()) {
        // Such a unit takes no voice from the monitor: a talk would only look alive.
        DBString text;
        text.Format(L"%ls %ls", _S_(IDS_NO_V7_VOICE).c_str(), lift->P.TextLift.c_str());
        m_BadLog->Put(text, true);
        return false;
    }
    CLiftLink* link = lift->Link.get();
    CVoiceTalk talk;
    talk.V7 = lift->P.Ident > 0;  // a V7 unit here offers the reports (checked above)
    talk.SubNet = lift->P.SubNet;
    talk.Node = lift->P.Ident;
    talk.Point = serial == m_GgsLift ? m_GgsPoint : 0;
    talk.Talk = serial == m_GgsLift ? m_GuidGgs : DBGUID();
    try {
        m_Ggs->Start(serial, [link, talk](const unsigned char* payload) { CLiftVoice::Send(*link, talk, payload); },
                     s_SoundDevice, s_SoundDevice);
    } catch (ErrorXML& e) {
        m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    return true;
}

void KordaleApp::StopAudio()
{
    if (m_Ggs)
        m_Ggs->Stop();
}

void KordaleApp::ClosePoint(unsigned serial)
{
    if (serial == 0 || serial != m_GgsLift)
        return;
    m_GgsLift = 0;
    m_GuidGgs = DBGUID();
    if (CLift* lift = FindLift(serial); lift && lift->Link)
        lift->Link->OffGgs(m_GgsPoint, lift->P.Ident > 0 && lift->State.SupportsSubscription());
}

void KordaleApp::OnTalkEnded()
{
    // A new talk may have begun since the relay's end came.
    if (!m_Ggs || m_Ggs->Serial() != 0)
        return;
    m_Ggs->Stop();
    if (m_Driv && m_Driv->Talking())
        m_Driv->TalkEnded();
    ClosePoint(m_GgsLift);
}

void KordaleApp::OnLinkBack(CLift* lift)
{
    // The unit forgot the monitor's point while its link was lost: the talk ends here too,
    // on the point it was opened on, and the dialog says why it went idle.
    if (!lift || lift->Serial != m_GgsLift)
        return;
    if (m_Ggs && m_Ggs->Serial() == lift->Serial)
        m_Ggs->Stop();
    if (m_Driv && m_Driv->Serial() == lift->Serial && m_Driv->Talking())
        m_Driv->TalkEnded(IDS_TALK_LINK_BACK);
    ClosePoint(lift->Serial);
    m_GgsPoint = 0;
    DBString text;
    text.Format(L"%ls %ls", _S_(IDS_TALK_LINK_BACK).c_str(), lift->P.TextLift.c_str());
    m_BadLog->Put(text, false);
}

void KordaleApp::EndTalk(unsigned serial)
{
    if (serial == 0)
        return;
    if (m_Ggs && m_Ggs->Serial() == serial)
        m_Ggs->Stop();
    ClosePoint(serial);
}

bool KordaleApp::MngOutput(CLift* lift, bool on, const std::array<unsigned char, 4>& bytes)
{
    if (lift && lift->Link && lift->Link->MngOutput(on, 4, bytes.data()))
        return true;
    DBString text;
    text.Format(L"%ls %ls", _S_(IDS_NO_LINK).c_str(), lift ? lift->P.TextLift.c_str() : L"");
    m_BadLog->Put(text, true);
    return false;
}

void KordaleApp::SetSpeaking(bool speak)
{
    if (m_Ggs)
        m_Ggs->SetSpeaking(speak);
}

int KordaleApp::OpenDriv(CLift* lift)
{
    KordaleFrame* frame = Frame();
    if (!lift || !frame || m_Driv)
        return 0;
    const unsigned serial = lift->Serial;
    auto* driv = new DrivLift(frame, serial);
    m_Driv = driv;
    const int result = driv->ShowModal();
    m_Driv = nullptr;
    // The lift may be gone by now: the dialog finds it by serial.
    driv->Stop();
    driv->Destroy();
    return result;
}

bool KordaleApp::MoveToFloor(CLift* lift, int floor)
{
    if (lift && lift->Link && lift->Link->MoveToFloor(floor))
        return true;
    DBString text;
    text.Format(L"%ls %ls", _S_(IDS_NO_LINK).c_str(), lift ? lift->P.TextLift.c_str() : L"");
    m_BadLog->Put(text, true);
    return false;
}

void KordaleApp::AddLift(const KordaleParams& params)
{
    if (!m_Table)
        return;
    if (const DBString refusal = LaunchRefusal(params); !refusal.empty()) {
        m_BadLog->Put(refusal, false);
        Notice(refusal);
        return;
    }
    if (m_Table->isExist(params))
        return;
    // A lift handed over may need keys the first did not (the cloud's): without them it is
    // refused, the others go on.
    if (!KeysReady(params, false))
        return;
    m_Table->Stop();
    if (CLift* lift = m_Table->AddLift(params, RowMode())) {
        const unsigned serial = lift->Serial = ++m_Serial;
        TakeConsoleDescription(*lift, *m_BadLog);
        lift->Link = std::make_unique<CLiftLink>(*m_BadLog, PathLogs(), lift->P, [serial](CLiftLink::News news) {
            if (wxTheApp)
                wxTheApp->CallAfter([serial, news] { wxGetApp().OnLiftNews(serial, news); });
        });
        lift->Voice = std::make_unique<CLiftVoice>(serial, *m_Ggs, [] {
            if (wxTheApp)
                wxTheApp->CallAfter([] { wxGetApp().OnTalkEnded(); });
        });
        lift->Link->Link().SetVoiceSink(lift->Voice.get());
        lift->Link->Connect();
    }
    m_Table->Start();
    Relayout = true;
    if (KordaleFrame* frame = Frame())
        frame->Post(ID_RESIZE);
}

void KordaleApp::DeleteLift(const CLift* lift)
{
    if (!m_Table || !lift)
        return;
    EndTalk(lift->Serial);
    // Its control dialog ends its modal loop; it no longer finds the lift.
    if (m_Driv && m_Driv->Serial() == lift->Serial) {
        m_Driv->Stop();
        if (m_Driv->IsModal() && !m_Driv->Closing())
            m_Driv->Close();
    }
    // Every lift pauses (its subscriptions cancelled) while the table changes; the others
    // place theirs again when they resume.
    m_Table->Stop();
    if (lift->Link)
        lift->Link->Stop(lift->State);
    if (!m_Table->DeleteLift(lift)) {
        m_Table->Start();
        return;
    }
    KordaleFrame* frame = Frame();
    if (m_Table->Count() == 0) {
        if (frame)
            frame->Destroy();
        return;
    }
    Relayout = true;
    m_Table->Start();
    if (frame) {
        frame->Post(ID_RESIZE);
        frame->Post(ID_INVALIDATE);
    }
}

void KordaleApp::ReLocate()
{
    if (m_Table)
        m_Table->ReLocate(m_Geometry, RowMode());
    EnsureImages();
}

void KordaleApp::CreateImage(int mode)
{
    m_Geometry.SetMode(mode);
    m_Images.Create(m_Geometry.SizeSost, m_Geometry.SizeMode);
    m_ImagesSost = m_Geometry.SizeSost;
    m_ImagesMode = m_Geometry.SizeMode;
}

void KordaleApp::EnsureImages()
{
    if (m_ImagesSost != m_Geometry.SizeSost || m_ImagesMode != m_Geometry.SizeMode || !m_Images.ImgSost())
        CreateImage(m_Geometry.ModePic);
}

void KordaleApp::Cleanup()
{
    if (m_Cleaned)
        return;
    m_Cleaned = true;
    // The links' complaints from here on (sockets closing under them) are only written.
    if (m_BadLog)
        m_BadLog->Quiet();
    // A signal from here on ends the process at once, as it would any other.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    if (m_Poll)
        m_Poll->Stop();
    m_Poll.reset();
    if (m_Ggs)
        m_Ggs->Stop();
    if (m_Table) {
        // Every lift's last messages (its subscriptions cancelled) get a moment together,
        // whatever its unit does: a log-out gives the program about two seconds, and it
        // ends within one.
        const auto until = CLiftPoll::Clock::now() + s_LastMessages;
        for (int i = 0; i < m_Table->Count(); ++i)
            if (CLift* lift = m_Table->GetLift(i); lift->Link)
                lift->Link->Pause(lift->State);
        for (int i = 0; i < m_Table->Count(); ++i)
            if (CLift* lift = m_Table->GetLift(i); lift->Link)
                lift->Link->Stop(lift->State, until);
        m_Table->Stop();
    }
    if (m_XDisplay)
        XCloseDisplay(m_XDisplay);
    m_XDisplay = nullptr;
    if (m_BadLog) {
        m_BadLog->Put(L"Stop", false);
        m_BadLog->Close();
    }
    if (m_Block)
        m_Block->Close();
    m_Block.reset();
}

int KordaleApp::OnRun()
{
    if (m_HandedOver)
        return 0;
    return wxApp::OnRun();
}

int KordaleApp::OnExit()
{
    Cleanup();
    m_Table.reset();
    CAppStartUI::FlushConfig();
    return wxApp::OnExit();
}
