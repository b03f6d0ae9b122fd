// The only window of the V5 firmware programmer: one row per device page (row 0 the
// loader), the Refresh button and the error line. It owns the one-device bus structure of
// the relay link and the nine pages, hands the device's bus messages to them, and in a
// batch run chooses the page to clear, write or make current.
#pragma once

#include "IapPage.h"
#include "OneDevPult.h"
#include "ThreadSafeCtrl.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <wx/frame.h>

class CMes;
class wxStaticText;

// The one-device structure, sending every bus packet through the starter's relay.
class CIdrexPult : public COneDevPult
{
public:
    bool Connect();
    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    void Disconnect();
};

class IdrellDialog : public wxFrame, public CPageHost
{
public:
    // One wait for an IAP answer (ms), and the longest a request goes unanswered before its
    // job ends; tests shorten both.
    static int s_WaitMs;
    static int s_HorizonMs;
    static int s_AnswerMs;
    static const struct CPageRowTexts s_Texts;

    explicit IdrellDialog(const wxString& title);
    ~IdrellDialog() override;

    void ShowErr(const DBString& text) override;
    void ClrErr();
    wxString ErrText();
    void ClearPage(int n);
    void CurrPage(int n);
    void ClickedJob(int n);
    void Stop();

    CPage& Page(int i) { return *m_Page[static_cast<size_t>(i)]; }
    CPageShared& Shared() { return m_Shared; }
    ButtonThreadSafe* m_pBtnRefresh = nullptr;
    // Tests answer the image file dialog (empty: Cancel) and the cancel question.
    std::optional<std::string> m_DialogAnswer;

    // CPageHost
    bool IsV7() const override { return false; }
    bool UnitMode() const override;
    bool TargetIap() override;
    bool Connected() override { return true; }
    int WaitMs() override { return s_WaitMs; }
    int HorizonMs() override { return s_HorizonMs; }
    int AnswerMs() override { return s_AnswerMs; }
    unsigned long Heard() override;
    bool Batch() const override;
    bool SendIap(const unsigned char* request, int n) override;
    void SendUnitQueries() override;
    void SendFindQueries() override;
    void SendSlotConfig() override;
    bool WaitRestart(CPage&) override { return true; }
    int FragCap() override { return 1; }
    bool DeviceIdent(CDeviceIdent& out) override;
    void SendWho() override {}
    DBString Text(int id) override;
    DBString NoAnswer(const DBString& text, bool heard) override;
    DBString JobHead(int id, int page, const std::string& file) override;
    void Log(const DBString& text, bool box) override;
    void LogErr(const DBString& text, int code, bool box) override;
    void LogMes(const DBString& text, const unsigned char* bytes, int n) override;
    bool OnParam(CPage& page) override;
    bool OnProc(CPage&, const unsigned char*, int, const unsigned char*, int) override { return true; }
    void JobEnded(CPage& page, int job, bool cancelled, bool failed) override;
    std::optional<std::string> AskImageFile() override;
    void PopupPageMenu(CPage& page) override;

    // Window thread: the version check of a batch run against the unit (true: go on).
    bool VersionCheck();
    // The check itself: an image of version file[0..2] dated fileDate against a unit that
    // runs unit[0..2] dated unitDate (empty: not told). `load` when the image goes in;
    // else the log line and the cause told to whoever started the run, each case its own.
    struct Verdict
    {
        bool load = true;
        std::string line;
        DBString cause;
    };
    static Verdict VersionVerdict(const int file[3], const DBTime& fileDate, const int unit[3], const DBTime& unitDate);
    // Window thread: a batch image against what the device told of itself (true: go on).
    bool DeviceCheck();
    // The batch choice of the page to clear, write or make current.
    void NeedLoadFile();

private:
    void OnClose(wxCloseEvent& e);
    void OnQuit(wxCommandEvent& e);
    void OnAbout(wxCommandEvent& e);
    void OnClearPage(wxCommandEvent& e);
    void OnCurrPage(wxCommandEvent& e);
    void OnExistsPack(wxCommandEvent& e);
    void OnErrIdrex(wxCommandEvent& e);
    void OnNeedLoadFile(wxCommandEvent& e);
    void OnNeedActivPage(wxCommandEvent& e);
    void OnStartIdrell(wxCommandEvent& e);
    void OnBnClickedRefresh(wxCommandEvent& e);
    void OnBnClickedJob(wxCommandEvent& e);
    void MngUnitReply(const CMes& m);
    void RebuildTitle();
    void Shutdown();

    std::mutex m_LockErr;
    DBString m_ErrText;
    wxStaticText* m_pStaticErr = nullptr;
    CIdrexPult m_Pult;
    // Unit mode: the unit's last state reply reports its IAP service.
    std::atomic<bool> m_UnitIap{false};
    // What the device told of itself: the unit its firmware information, a slot its kind.
    std::mutex m_IdentMutex;
    CDeviceIdent m_Device;
    bool m_DeviceTold = false;
    int m_SelPage = 0;
    CPageShared m_Shared;
    std::array<std::unique_ptr<CPage>, 9> m_Page;
    bool m_Closed = false;
    wxDECLARE_EVENT_TABLE();
};
