// The frame every report dialog is built on: the lift tree with its two buttons, the owner,
// electrician and brigadier filters, the period, the report's own controls, Execute
// ("Make"), Break and Cancel, and a progress gauge. Execute checks the choice, writes the
// data file's header and starts the report's worker on the program's pool; the worker
// reads the database lift by lift, writes the records and posts its progress and its end;
// at the end the dialog writes the closing records, hands the data file to the viewer and
// closes (5100; Cancel closes with 5101). Break ends the run at once (a request waiting on
// the server and a connect waiting for the database included) and leaves the dialog with
// its choices, as does a run whose rows could not be read. While the run waits for a
// connect to the database, the title names that step. The window manager's close is refused
// while its worker runs; any other end of the dialog meanwhile (the program's end, a lost
// link) breaks the run off as Break does and waits for the worker before the dialog goes.
//
// Each report is a subclass that adds its controls, checks, header, worker and closing
// records (PrilDialogs, DownTimeDialog, IdleLiftDialog, StatLiftDialog, SavedVoiceDialog,
// JournalDialog).
#pragma once

#include "report/Appendix.h"
#include "report/RepStrmW.h"

class QuillonCore;

#include "base/PoolProc.h"
#include "text/DBString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

class TreeLiftRpt;
class ListErrorRpt;
class wxButton;
class wxComboBox;
class wxDatePickerCtrl;
class wxGauge;
class wxStaticText;
class wxSizer;

struct ReportKind
{
    unsigned short Title = 0;
    wxSize MinSize;
    const char* Worker = "";  // the worker's name on the pool
    const wxEventTypeTag<wxCommandEvent>* Progress = nullptr;
    const wxEventTypeTag<wxCommandEvent>* End = nullptr;
    bool SortedFilters = true;
    bool Stream = true;  // writes a report data file (the journal does not)
    unsigned short BegLabel = 3109;  // the period's two labels
    unsigned short EndLabel = 3110;
};

// A report's kind: its title text, minimum size, worker name and its two events.
ReportKind MakeKind(unsigned short title, int w, int h, const char* worker,
                    const wxEventTypeTag<wxCommandEvent>& progress, const wxEventTypeTag<wxCommandEvent>& end,
                    bool sorted = true);

class ReportDialog : public wxDialog
{
public:
    static constexpr int s_MaxLifts = 10000;

    ReportDialog(wxWindow* parent, const ReportKind& kind);
    ~ReportDialog() override;

    // What the buttons do (the tests press them through these).
    void Execute();
    void Break();
    void Cancel();
    void SelectAllLifts(bool check);
    // Every end of the modal run: a run still under way is broken off first.
    void EndModal(int retCode) override;

    TreeLiftRpt* Tree() const { return m_Tree; }
    wxDatePickerCtrl* BegPicker() const { return m_BegPicker; }
    wxDatePickerCtrl* EndPicker() const { return m_EndPicker; }
    wxComboBox* FilterBox(int i) const { return m_Filter[i]; }
    // At least as large as its content (and its kind's minimum size).
    void FitContent();
    wxButton* ExecuteButton() const { return m_Execute; }
    wxButton* BreakButton() const { return m_Break; }
    wxButton* CancelButton() const { return m_Cancel; }
    wxGauge* Gauge() const { return m_Gauge; }
    wxStaticText* RowsText() const { return m_RowsText; }
    RepStrmW* Stream() const { return m_Out.get(); }
    const std::vector<TAVRCloud::CLiftB*>& LiftList() const { return m_Lifts; }
    const DBTime& PeriodBeg() const { return m_DatBeg; }
    const DBTime& PeriodEnd() const { return m_DatEnd; }
    bool WorkerRuns() { return m_Thread.IsStart(false); }
    // The title while the run waits for a connect to the database names that step (the
    // run's watch calls it on each tick; the tests call it by hand).
    void ShowConnecting();
    // The watch's tick: the connecting title and the rows received.
    void Watch();
    static constexpr int s_WatchMs = 250;

protected:
    // Builds the layout; the subclass calls it at the end of its constructor.
    void Build();
    // Its own controls in the options column, under the period.
    virtual void AddOwn(wxWindow* parent, wxSizer* column);
    // A column between the lift tree and the options (the fault list), or nothing.
    virtual void AddMiddle(wxWindow* parent, wxSizer* row);
    // Init steps of its own (after the filter boxes are filled and the tree is made).
    virtual void InitOwn() {}
    // Checks before the lifts are collected (a fault box with nothing chosen).
    virtual bool CheckFirst() { return true; }
    // Its own checks after the lifts.
    virtual bool CheckOwn() { return true; }
    // Whether no lift at all is refused (else the subclass handles it).
    virtual bool NeedLift() { return true; }
    // The period from the pickers: both at midnight.
    virtual void Period();
    // The header of the data file; the period is that of Period().
    virtual void WriteHeader() = 0;
    // After the header: the period end to the end day's 23:59:59.
    virtual void AfterHeader();
    // The report's work on the worker thread.
    virtual void Work(rpt::Run& run) = 0;
    // The closing records.
    virtual void WriteClosing() = 0;
    // The blank the viewer fills.
    virtual std::string Blank() = 0;
    // The end: the closing records and the viewer (the journal opens its view instead).
    virtual void EndReport();
    // The rows could not be read whole (m_ReadCause): no report is made of a part of them;
    // the box tells the cause and the dialog stays with its choices.
    virtual void EndUnread();
    // What a run adds up, emptied before each run (a dialog may run again after a run that
    // was broken off or could not read its rows).
    virtual void FreshRun() {}
    // Back to the choice after a run that made no report: Execute and Cancel, not Break.
    void Choosing();
    // Ends the modal run with `result` when it still runs.
    void Finish(int result);

    // The filters as the header writes them.
    DBString Filter(int i) const;
    void Message(unsigned short id);
    QuillonCore& Core() const;

    const ReportKind m_Kind;
    wxString m_FilterText[3];
    DBTime m_DatBeg;
    DBTime m_DatEnd;
    std::vector<TAVRCloud::CLiftB*> m_Lifts;
    std::unique_ptr<RepStrmW> m_Out;
    bool m_Written = false;  // a run has written into m_Out
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_Failed{false};
    // The rows could not be read whole: the cause (written by the worker before its end
    // event, read on the window thread after it).
    std::atomic<bool> m_ReadFailed{false};
    DBString m_ReadCause;
    long long m_Records = 0;
    long long m_Minutes = 0;

    TreeLiftRpt* m_Tree = nullptr;
    wxComboBox* m_Filter[3] = {};
    wxDatePickerCtrl* m_BegPicker = nullptr;
    wxDatePickerCtrl* m_EndPicker = nullptr;
    wxButton* m_Execute = nullptr;
    wxButton* m_Break = nullptr;
    wxButton* m_Cancel = nullptr;
    wxGauge* m_Gauge = nullptr;
    // Over the server session: the rows received so far (the bar moves by lifts, and one
    // lift may take long on a slow link).
    wxStaticText* m_RowsText = nullptr;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnProgress(wxCommandEvent& event);
    void OnEndReport(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    static bool WorkItemFunc(void* dialog);
    void RunWorker();
    // Breaks a run under way off (its requests end at once) and waits for its worker.
    void StopRun();
    bool CollectLifts();
    // The period's two dates as typed: each a day the times hold, the start not after the
    // end; else the box says why and nothing runs.
    bool CheckPeriod();

    Thread m_Thread;
    wxTimer m_Watch;
    bool m_ShownConnecting = false;
};

// The report dialogs that choose faults in a list (appendices 1 and 2, the idle-lift
// report): the list with its Clear, Default selection and (appendices) Save buttons.
class FaultListPart
{
public:
    // flags: the dialog's 43 fault flags, read when the list is filled; save (when given)
    // is what the Save button does after the selection became the flags.
    FaultListPart(bool* flags, std::function<void()> save) : m_Flags(flags), m_Save(std::move(save)) {}
    void Add(wxWindow* parent, wxSizer* row);
    // Fills the list (the flags' rows selected).
    void Init();
    void Clear();
    void Default();
    // Keeps the list's selection as the flags; false when nothing is chosen.
    bool GetSelError();
    ListErrorRpt* List() const { return m_List; }

private:
    bool* m_Flags;
    std::function<void()> m_Save;
    ListErrorRpt* m_List = nullptr;
};
