// The in-application programming (IAP) page engine of both firmware programmers: one row
// of the programmer's window per device page (row 0 the loader and the device as a whole,
// rows 1 to 8 the memory pages), each with a worker on the application's pool that runs one
// job at a time: find the device, clear a page, write an image into it, make it current,
// refresh every page.
//
// The engine speaks both forms of the IAP dialogue (bus/IapCodec.h): 6-bit characters in
// local-bus messages (the V5 programmer, through the starter's relay) and bytes in V7 data
// packets (the V7 programmer). What differs besides the form (waits, pauses, the device
// search, the unit's own queries, texts, the end of a batch run) is asked of the window
// through CPageHost.
//
// Threads: answers are matched and stored on the window thread (MngIAP and the Mng*
// entries); the worker waits for them under the page's mutex, and reads what the device
// reported under the shared data lock (CPageShared), since repeats and other pages' answers
// keep arriving while it works. Rows are written only through the thread-safe controls.
#pragma once

#include "FirmwareCheck.h"
#include "ThreadSafeCtrl.h"
#include "ToolThread.h"

#include "bus/IapCodec.h"
#include "text/DBString.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CMes;
class CPackV7;
class CPage;

// State that all pages of one window share.
//
// What the device reports (the totals here and each page's m_TextSost, m_Hard, m_Soft,
// m_NameIFD and m_Length) is written only on the window thread, from the answers, and
// always under m_DataMutex; the window thread reads it freely, a worker only under the
// mutex (the accessors below, CPage::ReportedRow). An answer can arrive while the worker
// that asked for it is already awake (a late repeat, an idle page 0 showing another page's
// totals), so the wake alone does not hand the data over.
struct CPageShared
{
    int s_TotlPage = 0;    // memory pages the device has
    int s_CurrPage = 0;    // the page it runs (0: the loader)
    int s_MaxTotFrag = 1;  // V7: 32-byte fragments per write request
    std::mutex m_DataMutex;
    int TotlPage()
    {
        std::lock_guard lk(m_DataMutex);
        return s_TotlPage;
    }
    int CurrPage()
    {
        std::lock_guard lk(m_DataMutex);
        return s_CurrPage;
    }
    int MaxTotFrag()
    {
        std::lock_guard lk(m_DataMutex);
        return s_MaxTotFrag;
    }
    // V5: the slot's IAP flag and its intercom-busy flag (an intercom session on the line
    // holds every request until it ends).
    std::atomic<bool> m_SlotIap{false};
    std::mutex s_forOffGGS;
    std::condition_variable s_hOffGGS;
    bool m_GgsBusy = false;
    // Workers of different pages build and send their requests and queries one at a time.
    std::mutex m_SendMutex;
    // Pauses of the jobs last m_PausePercent percent of their time (tests shorten them).
    int m_PausePercent = 100;
    // The rows, by page number (set by CPage::Init).
    CPage* m_Pages[9] = {};

    void SetIntercom(bool busy);
};

// What the page engine needs of the programmer's window. Workers call it on their threads
// unless noted.
class CPageHost
{
public:
    virtual ~CPageHost() = default;

    // The V7 form of the dialogue (else V5).
    virtual bool IsV7() const = 0;
    // The target is the lift unit behind the slot (V5), not the slot.
    virtual bool UnitMode() const = 0;
    // The target reports its IAP service (V5: the unit's or the slot's flag).
    virtual bool TargetIap() = 0;
    // The link is up (V7); a cleared flag ends a waiting job.
    virtual bool Connected() = 0;
    // One wait for an answer, in ms.
    virtual int WaitMs() = 0;
    // The longest a request may go unanswered before its job ends on a silent device (ms):
    // the link's horizon (devsilence::s_HorizonMs; tests shorten it with WaitMs).
    virtual int HorizonMs() = 0;
    // The longest a device that has taken a request (the link heard from it since) may work
    // on it before its job ends (ms): devsilence::s_AnswerMs.
    virtual int AnswerMs() = 0;
    // Everything the link has heard back from its peer so far, acknowledgements included
    // (any thread): a count that grows while the peer lives. A request after which it has
    // grown reached a device that works on it; one after which it has not, nobody took.
    virtual unsigned long Heard() = 0;
    // A device works on a request its link took, and a wait has run out without the answer:
    // whether the link's peer has itself gone silent since (a relay stopped mid-job). A call
    // that cannot tell yet sends the peer something it must acknowledge and that leaves the
    // device's IAP service alone, so that the call after the next wait can; a direct link,
    // whose peer is the device, is never gone here.
    virtual bool PeerGone() = 0;
    // An unattended run (a firmware file on the command line).
    virtual bool Batch() const = 0;

    // Sends one request (V5: characters, V7: the ask's bytes).
    virtual bool SendIap(const unsigned char* request, int n) = 0;
    // V5 unit mode: clears the unit's version and user-memory marks and asks for words 0
    // and 8 and the unit state.
    virtual void SendUnitQueries() = 0;
    // V5: one attempt of the device search (slot: configuration and state requests).
    virtual void SendFindQueries() = 0;
    // V5 slot mode, after an activation: the configuration request.
    virtual void SendSlotConfig() = 0;
    // V7, after an activation: waits for the unit to restart (false: cancelled).
    virtual bool WaitRestart(CPage& page) = 0;
    // V7: the most fragments one write request may carry (29 for a device behind the unit,
    // 31 for the unit itself).
    virtual int FragCap() = 0;
    // What the device has told of itself so far (any thread); false while it has told
    // nothing. A V7 device is asked for its processor descriptors when the image check
    // needs them.
    virtual bool DeviceIdent(CDeviceIdent& out) = 0;
    // V7, after an activation in an interactive run: asks the unit to identify itself.
    virtual void SendWho() = 0;

    // The text of a V5 id (41xx) or of the program's own id in this program's table.
    virtual DBString Text(int id) = 0;
    // A job gives up on a device that did not answer (`text` says which request): the
    // text the window tells, with what it knows of why. `heard`: the link heard from its
    // peer while the job waited (a relay that answers for a silent device); else the peer
    // itself (the relay, or the unit on a direct link) is named as silent.
    virtual DBString NoAnswer(const DBString& text, bool heard) = 0;
    // The head of a job's log line: the target and the text of the job (V5 ids 4116, 4125,
    // 4134) for the page (and file).
    virtual DBString JobHead(int id, int page, const std::string& file) = 0;
    // Error log; with `box` also shown (by the window thread).
    virtual void Log(const DBString& text, bool box) = 0;
    virtual void LogErr(const DBString& text, int code, bool box) = 0;
    virtual void LogMes(const DBString& text, const unsigned char* bytes, int n) = 0;
    // The window's error line (V5).
    virtual void ShowErr(const DBString& text) = 0;

    // Window thread: the page's own general-parameters answer has been stored (V5 batch
    // checks of the image against the device); false when the run is refused (the answer
    // then counts as distorted) or the program has been ended.
    virtual bool OnParam(CPage& page) = 0;
    // Window thread, V7: a processor-descriptor answer (the device's identification); false
    // when a batch run is refused (the answer then counts as distorted) or the program has
    // been ended.
    virtual bool OnProc(CPage& page, const unsigned char* data, int n, const unsigned char* raw, int rawLen) = 0;

    // A job has ended (normally, cancelled or failed); a batch run goes on or ends here.
    virtual void JobEnded(CPage& page, int job, bool cancelled, bool failed) = 0;

    // Window thread: the image file for a page (null: cancelled); the filter names the
    // loader's hardware part.
    virtual std::optional<std::string> AskImageFile() = 0;
    // Window thread: the page menu of a page that holds a program.
    virtual void PopupPageMenu(CPage& page) = 0;
};

class CPage
{
public:
    enum typAsk : int
    {
        askNone = 0,
        askFind = 1,
        askClear = 2,
        askActiv = 3,
        askLoad = 4,
        askRefresh = 5,
    };

    CPage(BasePoolThread& pool, CPageHost& host, CPageShared& shared);
    ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    void Init(int number);

    bool Ask(typAsk job);
    void ClearPage() { Ask(askClear); }
    void CurrPage() { Ask(askActiv); }
    // Cancels a running job and waits for its end; `show` writes the cancel text.
    void Break(bool show = true);
    // Window thread, the person's cancel: the job is told to stop and the row shows it at
    // once (the cancel text, the button greyed until the job has ended); the job ends by
    // itself (a cancelled write first waits for the answer to the request in flight), and
    // the window is not held meanwhile.
    void Cancel();
    // A running job is cancelled and waited for, and no job starts afterwards (the window
    // closes).
    void Close();
    bool IsRunning() { return m_Thread.IsStart(); }
    void SetEventAsk();
    bool ResetEventAsk() { return m_EventAsk.exchange(false); }

    // Window thread: the row's button while the worker is idle.
    void ClickedJob();
    void LoadPage();

    // Answers, window thread. V5: the IAP characters from the header on (a slot's service
    // answer from payload character 1, a unit's reply from character 2); `good`: the unit
    // did not mark its reply faulty.
    void MngAskChars(const unsigned char* chars, int n, bool good, const unsigned char* raw, int rawLen);
    // V7: the payload of an ask-3 answer.
    void MngAskServ(const CPackV7& pack);
    // V5: wakes the page when it waits for the device to report itself (repeat: the report
    // was faulty).
    void MngFound(bool repeat);

    // Display, window thread (descriptor of 16 bytes; general parameters of 4).
    void DisplayIAPPage(const unsigned char* d);
    // Window thread, after a memory page's job failed or was cancelled: the row shows the
    // page as the device holds it as far as it is known (a page the job had begun to write
    // or erase needs clearing; another as it was last reported), with the button of that
    // state, and a V7 device, when it can be reached, is asked for the page again.
    void RestoreRow();
    void DisplayIAPTotal(const unsigned char* d);
    // Worker: masks the row at the start of a job.
    void PageInUse();

    static DBString mesErrorIAP(CPageHost& host, int code);
    // Every text a page row's state field may show (the field is made to fit them).
    std::vector<DBString> StateTexts();
    // `text` headed by the page it is about ("стр.3: "); row 0's own texts stand alone.
    DBString OnPage(const DBString& text);

    // Row controls (owned by the window); row 0 has no state and name fields.
    CheckBoxThreadSafe* m_pCheckActiv = nullptr;
    TextCtrlThreadSafe* m_pTextSost = nullptr;
    TextCtrlThreadSafe* m_pTextHard = nullptr;
    TextCtrlThreadSafe* m_pTextSoft = nullptr;
    TextCtrlThreadSafe* m_pTextName = nullptr;
    ButtonThreadSafe* m_pBtnJob = nullptr;

    int m_NumPage = 0;
    std::atomic<int> m_typAsk{askNone};
    std::atomic<bool> m_Break{false};
    // Set by Close: an answer that arrives while the window closes starts no new job.
    bool m_Closed = false;
    std::string m_FileName;
    // The page as last reported: 0 unknown, 1 needs clearing, 2 empty, 3 holds a program.
    std::atomic<int> m_Sost{0};
    std::atomic<bool> m_Activ{false};
    // Written on the window thread under m_Shared.m_DataMutex (see CPageShared).
    DBString m_TextSost;
    int m_Hard = 0, m_Soft = 0;
    // The device has reported its general parameters (m_Hard, m_Soft) at least once.
    bool m_HaveTotal = false;
    DBString m_NameIFD;
    // The program length of a page that holds one.
    unsigned m_Length = 0;
    // Window thread: the page's last descriptor as reported (16 bytes), if any.
    unsigned char m_LastDescr[16] = {};
    bool m_HaveDescr = false;
    // Window thread: what the row's state says after a failed job in place of the
    // device's last report (an activation the unit did not confirm), empty when none.
    DBString m_EndRowText;
    // The device's reports of the page shown so far (DisplayIAPPage), and their number when
    // the job last wrote or erased it: a report that came after that is the page as the
    // device holds it, better than the row's guess.
    std::atomic<unsigned> m_Reports{0};
    std::atomic<unsigned> m_ReportsAtTouch{0};
    // The job has sent the page a write or an erase: what it holds is no longer what it last
    // reported.
    std::atomic<bool> m_Touched{false};

    // For tests: the pending request and the last acknowledgement.
    int AskSub() const { return m_AskSub; }

private:
    // Sets the break flag and wakes every wait of the job.
    void RequestBreak();
    static bool AskLift(void* arg);
    void Run();
    void Find();
    void Init();
    void GetParamIAP();
    // Worker: what the row's field shows at the end of a read (page 0: the hardware
    // number, other pages: the state text), taken under the shared data lock.
    DBString ReportedRow();
    int ReportedHard();
    void RefreshIAP();
    void Clear();
    void Activ();
    void Load();
    void Fail(const DBString& text, int code);
    void Ending(bool failed);

    void SendMsgIAP(const unsigned char* req, int n);
    void SendMsgIAP(int sub, int page);
    // A host's own queries (the unit's, the device search, the slot's configuration).
    void SendQueries(void (CPageHost::*send)());
    void SendFragment(const unsigned char* bytes, int n, int page, int frag, bool last, int count);
    void WaitAnswMsgIAP(const DBString& text);
    // What a wait for the pending request's answer has seen so far: the sends of it; its
    // waits that ran out with nothing heard from the link; what the link had heard when the
    // request last went, and whether it heard anything since; the first send; whether the
    // device answered a send again "previous request not done"; the link's horizon.
    struct AnswerWait
    {
        int horizon = 0;
        int sends = 1;
        int silent = 0;
        unsigned long heardAt = 0;
        bool heardEver = false;
        std::chrono::steady_clock::time_point first;
        bool busy = false;
    };
    // The device refused the pending request: a busy device is waited for (up to the answer
    // wait), any other refusal ends the job.
    void OnRefused(AnswerWait& w);
    // A wait ran out with no answer: true when the request is taken as done (a write the
    // device took from an earlier copy); false to wait on (the request sent again where
    // nothing was heard); ends the job once the device or the link is given up.
    bool OnNoAnswer(AnswerWait& w, const DBString& text);
    // The answer to a fragment write: true once it acknowledges the whole request; false to
    // wait on (the rest of a request taken in part sent again).
    bool WriteAcknowledged();
    // The device refused the pending request with `code`: the text the job ends with.
    DBString Refusal(int code);
    // A cancelled job: the answer to the request in flight (if one is) is waited for, at
    // most one wait, so that nothing sent next meets a request the device still works on.
    void WaitInFlight();
    // V7: the device took the pending write request's fragments up to `next`; the rest of
    // the request goes again.
    void SendRest(int next);
    // The image in m_FileName against what the device tells of itself; throws the refusal.
    void CheckImageFile();
    void WaitGGS();
    void Pause(int ms);
    void Progress(const DBString& text);
    // The device's parameters (at least 4 bytes) taken into the page and the shared totals:
    // false when the host finds them of no use.
    bool TakeParam(const unsigned char* data, int n);
    // An answer no job of the page waits for, shown where it tells the page's own device.
    void ShowUnasked(int sub, int page, const unsigned char* data, int n);
    void MngIAP(int sub, int page, int value, const DBString& errText, const unsigned char* data, int n,
                bool pending, const unsigned char* raw, int rawLen);
    DBString T(int id) { return m_Host.Text(id); }

    CPageHost& m_Host;
    CPageShared& m_Shared;
    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_hEventAsk;
    std::atomic<bool> m_EventAsk{false};
    std::atomic<int> m_AskTyp{0};
    std::atomic<int> m_AskSub{1};
    std::atomic<int> m_AskPage{0};
    std::atomic<bool> m_BadAnsw{false};
    std::atomic<bool> m_Repeat{false};
    std::atomic<bool> m_ErrAnsw{false};
    std::atomic<int> m_ErrCode{0};  // the device's error code of the last error answer
    // The act and page of the last error answer, its text for the job's end.
    std::mutex m_ErrMutex;
    DBString m_ErrText;
    // The silence horizon of the next waits (ms; 0: the host's). After a restart the time
    // the unit was given to restart counts against it.
    int m_HorizonLeft = 0;
    // What the link had heard when the pending request last went (its acknowledgement may
    // come before the job begins to wait).
    unsigned long m_HeardAtSend = 0;
    // The job ends on the device's own refusal: whoever works the window is shown it in a
    // box (a silent device is told on the error line).
    bool m_RefusedEnd = false;
    // The device has answered the pending request (its own answer, not a wake-up).
    std::atomic<bool> m_Answered{false};
    // Each request's number, changed with the request under m_AskMutex: an answer matched
    // against one request wakes the job only while that request is still the pending one.
    std::mutex m_AskMutex;
    unsigned m_AskGen = 0;
    // A person's cancel waits for the job's end (Cancel), and the job has reached its end.
    std::atomic<bool> m_Cancelling{false};
    std::atomic<bool> m_Finished{true};
    // The job waits for no more answers of its own (it reads the page back after a failure,
    // or it is ending): what the device reports of the page from then on goes to the row,
    // though the job's thread has not yet gone.
    std::atomic<bool> m_TakesNoAnswers{false};
    unsigned char m_LastMes[1100];
    int m_LenMes = 0;
    std::atomic<int> m_AnswFrag{-1};
    int m_SendFrag = 0;
    bool m_LastFrag = false;
    int m_SendCount = 1;  // V7: fragments in the request last sent
    std::FILE* m_File = nullptr;
};
