#pragma once
// The internal link editor: inserts, updates or deletes one internal Ethernet link directly
// in the memory of a bus controller over the bus. A worker on the application's pool reads
// the controller's whole link table with NVRAM read jobs, the answers (arriving as management
// packets on the window thread) rebuild the slot's link table, the worker decides by the mode,
// writes one link record and one alternate-address record, reads them back, and restarts the
// controller when they came back as written. Progress shows in the status line.
//
// The values written are kept from one dialog to the next (the batch change repeats one
// change on many controllers with the values entered once).

#include "network/InnerLinkRules.h"

#include "base/PoolProc.h"
#include "bus/Slot.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <wx/dialog.h>

class wxButton;
class wxStaticText;

class InnerLinkVUV : public wxDialog
{
public:
    using mode = int;
    static constexpr mode modeIns = CInnerLinkRules::modeIns;
    static constexpr mode modeUpd = CInnerLinkRules::modeUpd;
    static constexpr mode modeInsOrUpd = CInnerLinkRules::modeInsOrUpd;
    static constexpr mode modeDel = CInnerLinkRules::modeDel;

    // The pauses between requests, before the restart, and the longest wait for answers (ms).
    struct Timing
    {
        int pause = 1000;
        int write = 2000;
        int wait = 6000;
    };
    static Timing s_Timing;
    static CInnerLinkValues s_Values;

    InnerLinkVUV(wxWindow* parent, CSlot* slot, mode m, bool avtoStart, bool closeOnEnd);
    ~InnerLinkVUV() override;

    // From any thread: the text goes to the status line.
    void SetStatus(const wxString& text);
    const wxString& LastStatus() const { return m_LastStatus; }
    bool getData();
    static bool WorkItemFunc(void* dialog);
    bool IsRunning() const { return m_Running; }

    void OnMngPack(wxCommandEvent& event);
    void OnStatus(wxCommandEvent& event);
    void OnEndExecute(wxCommandEvent& event);
    void OnAvtoStart(wxCommandEvent& event);
    void OnBnClickedUpdateLink(wxCommandEvent& event);
    void OnBnClickedInnerBreak(wxCommandEvent& event);
    void OnBnClickedInnerCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxButton* m_Start = nullptr;
    wxButton* m_BreakButton = nullptr;
    wxButton* m_Cancel = nullptr;
    wxStaticText* m_StatusText = nullptr;

private:
    enum class Phase
    {
        Idle,
        Read,      // the answers fill the link table
        Decide,    // the table is read; answers are dropped
        ReadBack,  // the written records are read again
    };

    void Work();
    void Status(unsigned short id, int number = -1, const std::string& tail = {});
    void Read(int address, int count);
    void Write(int address, const unsigned char* data, int count);
    // Waits until the flag is set or the time is up; true when set.
    bool WaitFor(std::atomic<bool>& flag, int ms);
    void Pause(int ms);
    void Finish(int code);

    CSlot* m_pSlot;
    mode m_Mode;
    bool m_AvtoStart;
    bool m_CloseOnEnd;
    std::atomic<bool> m_Break{false};
    std::atomic<bool> m_AllReceived{false};
    std::atomic<bool> m_BackReceived{false};
    std::atomic<bool> m_Success{false};
    std::atomic<bool> m_Running{false};
    std::atomic<Phase> m_Phase{Phase::Idle};
    bool m_CloseWhenStopped = false;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    int m_BackNumber = 0;
    std::array<unsigned char, 32> m_BackRec{};
    std::array<unsigned char, 8> m_BackAlt{};
    bool m_BackRecGot = false;
    bool m_BackAltGot = false;
    wxString m_LastStatus;
    Thread m_Worker;
};
