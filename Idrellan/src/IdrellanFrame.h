// The only window of the V7 firmware programmer: it connects to the unit by the chosen
// kind, identifies it, shows one row per flash page (row 0 the loader), hands the unit's
// IAP answers to the nine pages, and in a batch run chooses the page to clear, write or
// make current until the process ends with its exit code.
#pragma once

#include "PageWindow.h"

#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <string>

class CPackV7;

class IdrellanFrame : public CPageWindow
{
public:
    // One wait for an IAP answer (ms) per link kind; tests shorten them.
    static int s_WaitSerialMs;
    static int s_WaitNetMs;
    // The longest a request goes unanswered before its job ends; tests shorten it.
    static int s_HorizonMs;
    static int s_AnswerMs;
    // The waits for the who answer (s): serial or IP, and through the cloud.
    static int s_WhoSeconds;
    static int s_WhoCloudSeconds;
    static const CPageWindowLook s_Look;

    IdrellanFrame();
    ~IdrellanFrame() override;

    bool Start();
    void Stop() override;
    void ShowErr(const DBString& text) override;
    wxString ErrText() const;
    void NeedLoadFile();
    bool IsConnected() const { return m_Connected; }

    // CPageHost
    bool IsV7() const override { return true; }
    bool UnitMode() const override { return true; }
    bool TargetIap() override { return true; }
    bool Connected() override { return m_Connected; }
    int WaitMs() override;
    int HorizonMs() override { return s_HorizonMs; }
    int AnswerMs() override { return s_AnswerMs; }
    unsigned long Heard() override;
    // The link's peer is the unit itself.
    bool PeerGone() override { return false; }
    bool Batch() const override;
    bool SendIap(const unsigned char* request, int n) override;
    void SendUnitQueries() override {}
    void SendFindQueries() override {}
    void SendSlotConfig() override {}
    bool WaitRestart(CPage& page) override;
    int FragCap() override;
    void SendWho() override;
    DBString Text(int id) override;
    // The unit answered the who request before any page job runs: nothing to add.
    DBString NoAnswer(const DBString& text, bool heard) override;
    // The id in this program's tables of a text the page engine asks for.
    static int OwnTextId(int engineId);
    DBString JobHead(int id, int page, const std::string& file) override;
    bool OnParam(CPage&) override { return true; }
    bool OnProc(CPage& page, const unsigned char* data, int n, const unsigned char* raw, int rawLen) override;
    void JobEnded(CPage& page, int job, bool cancelled, bool failed) override;

private:
    void OnMngPack(wxCommandEvent& e);
    void OnNoLink(wxCommandEvent& e);
    void OnLinkBack(wxCommandEvent& e);
    // The line OnNoLink wrote goes, unless something else was written there since.
    void TakeNoticeBack();
    void OnCmdConnect(wxCommandEvent& e);
    void CancelWait() override;
    void OnNeedLoadFile(wxCommandEvent& e);
    void MngPack(const CPackV7& p);
    void StartCloud(int kind);
    // Why the unit gave no who answer over a serial line or IP.
    DBString NoWhoAnswer() const;
    // The unit or port that fell silent, with what to check.
    DBString SilentUnit() const;
    in6_addr Resolve(int port);
    void SendWhoRequest(const unsigned char* payload, int n);
    std::string Tag() const;

    // Writes the error line (any thread); the number of this writing.
    unsigned ShowLine(const DBString& text);

    // The writings of the error line, and whether the last one shown by OnNoLink (number
    // m_NoticeSeq, raised when the unit had sent m_NoticeAt packets) may still stand.
    std::mutex m_ErrMutex;
    std::atomic<unsigned> m_ErrSeq{0};
    unsigned m_NoticeSeq = 0;
    long m_NoticeAt = 0;
    bool m_Notice = false;
    std::atomic<bool> m_Connected{false};
    // The job in hand gave up on a unit that stopped answering: the link is lost.
    std::atomic<bool> m_SilentJob{false};
    // A Who went out after an activation: the unit's next answer names what it runs now.
    std::atomic<bool> m_Reidentify{false};
    wxDECLARE_EVENT_TABLE();
};
