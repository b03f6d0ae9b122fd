#pragma once
// The batch internal link change: one change (insert, update, insert or update, delete) made
// in every bus controller linked with the chosen one, in the order of their unit numbers.
// The chosen controller's configuration (GetConfigSlot) names them: every internal link but
// link 0 and the disallowed ones. A worker walks the list and asks the window thread to run
// the internal link editor on each controller, reached through its internal link; the first
// editor waits for the values, the others start and close by themselves. Each row shows its
// editor's last status, green or red. Cancel or Break in an editor ends the run; closing the
// dialog ends it at once.

#include "network/InnerLinkVUV.h"
#include "network/StructVUV.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class InnerBatchLinkVUV;

struct VUVForCfg
{
    CLinkVUV* m_pLink = nullptr;
    wxString m_Status;
    int m_Result = 0;  // 0 not run, 1 done, 2 failed or broken off
};

class CListVUV : public wxListCtrl
{
public:
    explicit CListVUV(InnerBatchLinkVUV* owner);
    void Init();
    void OnStatus(wxCommandEvent& event);

private:
    InnerBatchLinkVUV* m_pOwner;
};

class InnerBatchLinkVUV : public wxDialog
{
public:
    // Reports the configuration's messages: shown ones and errors in the error log and a box.
    class CDispLLC : public CDispVUV
    {
    public:
        void PutLog(const wchar_t* text, bool show) override;
        void PutLogErr(const wchar_t* text, int code, bool show) override;
    };

    InnerBatchLinkVUV(wxWindow* parent, CSlot* slot, InnerLinkVUV::mode m);
    ~InnerBatchLinkVUV() override;

    void OnInitDialog(wxInitDialogEvent& event);
    static bool Cfg(void* dialog);
    void OnStartChangeLink(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Fetches the configuration and fills the list; false (reported) when it cannot.
    bool Prepare();
    // True while the worker walks the list.
    bool IsRunning() const { return m_Running; }

    // The run starts when the dialog shows (off only to look at the dialog).
    bool m_AutoRun = true;
    std::vector<VUVForCfg> m_Records;
    CListVUV* m_pList = nullptr;

private:
    void Run();
    void Release();

    Thread m_Worker;
    std::atomic<bool> m_Finished{false};
    std::condition_variable m_Cond;
    std::mutex m_Mutex;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Running{false};
    bool m_Continue = false;
    CDispLLC m_Driver;
    CPultVUV m_Config{&m_Driver};
    CSlot* m_pSlot;
    InnerLinkVUV::mode m_Mode;
};
