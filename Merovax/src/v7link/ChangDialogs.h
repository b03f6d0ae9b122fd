#pragma once
// What the change dialogs of static links, MQTT settings and keys share.
//
// A one-unit dialog holds the change's fields, an action button, a status line, Break and
// Cancel. The action checks the fields and runs the change on a worker of the application's
// pool; the engine's reports come back as TAVR_STATUS events carrying their texts, the end
// as TAVR_END_EXECUTE. While a run goes on the dialog cannot be closed (the run ends by
// itself within the engine's 4 seconds); Break marks it broken. With auto start the dialog
// starts at once, with close-when-done it ends with the run: OK when the change was written,
// Cancel after Break or Cancel, No when the run or the check of its fields failed.
//
// Every run ends with its outcome in the status line: done (written, the unit restarts),
// already so (the unit held the values; nothing was sent), or failed with its cause. A unit
// that already held the values ends the dialog with OK as a written one does.
//
// A batch runs the one-unit dialog for every unit in turn, in ascending node order, on a
// thread of the pool that asks the window thread for each unit and waits until its dialog
// has ended: the first waits for the operator, the others start by themselves with the
// values the first confirmed. Each unit's row shows the last status and turns green (done),
// blue (already so) or red (failed); Cancel in a unit's dialog stops the batch.

#include "v7link/ChangV7.h"

#include "base/PoolProc.h"
#include "text/DBString.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxButton;
class wxBoxSizer;
class wxStaticText;

// One unit of a batch.
struct CLUForCfg
{
    int m_Node = 0;
    DBString m_Key;       // the unit's key, 32 hexadecimal digits
    wxString m_Result;    // the last status text of its run
    int m_Status = 0;     // 0 not run, 1 done, 2 failed, 3 already so (nothing sent)
};

class CChangDialog : public wxDialog
{
public:
    CChangDialog(wxWindow* parent, const wxString& title, bool autoStart, bool closeWhenDone, const char* workerName);
    ~CChangDialog() override;

    void OnBnClickedUpdate(wxCommandEvent& event);
    void OnAvtoStart(wxCommandEvent& event);
    void OnStatus(wxCommandEvent& event);
    void OnEndExecute(wxCommandEvent& event);
    void OnBnClickedInnerBreak(wxCommandEvent& event);
    void OnBnClickedInnerCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // A status text for the window thread, from any thread.
    void PostStatus(const wxString& text);

    const wxString& LastStatus() const { return m_Status; }
    bool Result() const { return m_Result; }
    CChangRun::Outcome Outcome() const { return m_Outcome; }
    bool IsRunning() const { return m_Running; }
    wxButton* ActionButton() const { return m_Action; }
    wxButton* BreakButton() const { return m_Break; }
    wxButton* CancelButton() const { return m_Cancel; }

protected:
    // The column the dialog's fields go into.
    wxBoxSizer* Column() const { return m_Column; }
    // The action button, the status line, Break and Cancel under the fields; the dialog's
    // size. Called once the fields are in.
    void AddControls(const wxString& actionLabel);
    // Moves the fields into the change's values; false (said) when they do not pass.
    virtual bool getData() = 0;
    // The run itself, on the worker: how the engine's run ended.
    virtual CChangRun::Outcome Work() = 0;

private:
    static bool WorkItemFunc(void* dialog);
    void Begin();

    wxBoxSizer* m_Column = nullptr;
    wxButton* m_Action = nullptr;
    wxButton* m_Break = nullptr;
    wxButton* m_Cancel = nullptr;
    wxStaticText* m_StatusText = nullptr;
    Thread m_Worker;
    bool m_AutoStart;
    bool m_CloseWhenDone;
    std::atomic<bool> m_Result{false};
    std::atomic<CChangRun::Outcome> m_Outcome{CChangRun::Outcome::Failed};
    bool m_Broken = false;
    bool m_Running = false;
    wxString m_Status;
};

// The reports' window and log side, shared by every engine: the text goes to the dialog as
// its status and to the error log; packets go to the port log.
namespace ChangReport {
void Put(CChangDialog* dialog, const wchar_t* text);
void PutErr(CChangDialog* dialog, const wchar_t* text, int code);
void PutMes(CChangDialog* dialog, const wchar_t* text, const std::vector<unsigned char>& bytes);
// A send the system refused: the dialog says so in the person's words, the log keeps the
// function and the number as well.
void PutSend(CChangDialog* dialog, const wchar_t* text, int code, const in6_addr& to, int port);
void Packet(bool sent, const in6_addr& address, int port, const std::vector<unsigned char>& bytes);
}  // namespace ChangReport

// An engine whose reports go to its dialog and to the logs (the port log without the bytes
// of secrets).
template <class Base>
class CReporting : public Base
{
public:
    template <class... Args>
    explicit CReporting(CChangDialog* dialog, Args&&... args) : Base(std::forward<Args>(args)...), m_Dialog(dialog)
    {
    }
    void LogPutOut(const in6_addr& a, int port, const unsigned char* b, int n) override
    {
        ChangReport::Packet(true, a, port, this->ForLog(b, n));
    }
    void LogPutInp(const in6_addr& a, int port, const unsigned char* b, int n) override
    {
        ChangReport::Packet(false, a, port, this->ForLog(b, n));
    }
    void BadPut(const wchar_t* text, bool) override { ChangReport::Put(m_Dialog, text); }
    void BadPutErr(const wchar_t* text, int code, bool) override { ChangReport::PutErr(m_Dialog, text, code); }
    void BadPutSend(const wchar_t* text, int code, const in6_addr& to, int port) override
    {
        ChangReport::PutSend(m_Dialog, text, code, to, port);
    }
    void BadPutMes(const wchar_t* text, const unsigned char* b, int n, bool) override
    {
        ChangReport::PutMes(m_Dialog, text, this->ForLog(b, n));
    }

protected:
    CChangDialog* m_Dialog;
};

class CBatchDialog;

// The list of a batch's units: "Ident" and the last status.
class CBatchList : public wxListCtrl
{
public:
    CBatchList(CBatchDialog* owner, int height);
    void Fill();
    void OnStatus(wxCommandEvent& event);
    // The background of a row by its unit's status; none for a unit not run.
    static bool Colour(int status, wxColour& colour);
    // A unit's status by its dialog's end code and outcome.
    static int StatusOf(int endCode, CChangRun::Outcome outcome);

private:
    CBatchDialog* m_Owner;
};

class CBatchDialog : public wxDialog
{
public:
    CBatchDialog(wxWindow* parent, std::vector<CLUForCfg> units, const char* threadName, int listHeight);
    ~CBatchDialog() override;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnStartChange(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    static bool Cfg(void* dialog);

    const std::vector<CLUForCfg>& Units() const { return m_Units; }
    CBatchList* List() const { return m_List; }
    bool IsRunning() const { return m_Running; }

protected:
    // Shows the one-unit dialog of the unit (auto start for every unit but the first,
    // close-when-done); its end code, its last status in `status` and how its run ended.
    virtual int RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status, CChangRun::Outcome& outcome) = 0;

private:
    void Run();
    void Release();

    Thread m_Thread;
    std::atomic<bool> m_Finished{false};
    std::condition_variable m_Cond;
    std::mutex m_Mutex;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Running{false};
    std::vector<CLUForCfg> m_Units;
    CBatchList* m_List = nullptr;
};
