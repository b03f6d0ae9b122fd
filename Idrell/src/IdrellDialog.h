// The only window of the V5 firmware programmer: one row per device page (row 0 the
// loader), the Refresh button and the error line. It owns the one-device bus structure of
// the relay link and the nine pages, hands the device's bus messages to them, and in a
// batch run chooses the page to clear, write or make current.
#pragma once

#include "OneDevPult.h"
#include "PageWindow.h"

#include <atomic>
#include <mutex>
#include <string>

class CMes;

// The one-device structure, sending every bus packet through the starter's relay.
class CIdrexPult : public COneDevPult
{
public:
    bool Connect();
    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    void Disconnect();
};

class IdrellDialog : public CPageWindow
{
public:
    // One wait for an IAP answer (ms), and the longest a request goes unanswered before its
    // job ends; tests shorten both.
    static int s_WaitMs;
    static int s_HorizonMs;
    static int s_AnswerMs;
    static const CPageWindowLook s_Look;

    explicit IdrellDialog(const wxString& title);
    ~IdrellDialog() override;

    void ShowErr(const DBString& text) override;
    wxString ErrText();
    void Stop() override;

    // CPageHost
    bool IsV7() const override { return false; }
    bool UnitMode() const override;
    bool TargetIap() override;
    bool Connected() override { return true; }
    int WaitMs() override { return s_WaitMs; }
    int HorizonMs() override { return s_HorizonMs; }
    int AnswerMs() override { return s_AnswerMs; }
    unsigned long Heard() override;
    bool PeerGone() override;
    bool Batch() const override;
    bool SendIap(const unsigned char* request, int n) override;
    void SendUnitQueries() override;
    void SendFindQueries() override;
    void SendSlotConfig() override;
    bool WaitRestart(CPage&) override { return true; }
    int FragCap() override { return 1; }
    void SendWho() override {}
    DBString Text(int id) override;
    DBString NoAnswer(const DBString& text, bool heard) override;
    DBString JobHead(int id, int page, const std::string& file) override;
    bool OnParam(CPage& page) override;
    bool OnProc(CPage&, const unsigned char*, int, const unsigned char*, int) override { return true; }
    void JobEnded(CPage& page, int job, bool cancelled, bool failed) override;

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
    void OnExistsPack(wxCommandEvent& e);
    void OnErrIdrex(wxCommandEvent& e);
    void OnNeedLoadFile(wxCommandEvent& e);
    void OnStartIdrell(wxCommandEvent& e);
    void MngUnitReply(const CMes& m);
    void RebuildTitle();

    std::mutex m_LockErr;
    DBString m_ErrText;
    CIdrexPult m_Pult;
    // Unit mode: the unit's last state reply reports its IAP service.
    std::atomic<bool> m_UnitIap{false};
    wxDECLARE_EVENT_TABLE();
};
