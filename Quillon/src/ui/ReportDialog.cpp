#include "ui/ReportDialog.h"

#include <algorithm>

#include "ui/QuillonApp.h"
#include "QuillonStrings.h"
#include "report/ReportRows.h"
#include "session/Cloud.h"
#include "ui/ConnectRules.h"
#include "ui/ListErrorRpt.h"
#include "ui/RptValidators.h"
#include "ui/TreeLiftRpt.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/valgen.h>
#include <wx/weakref.h>

#include <exception>

ReportDialog::ReportDialog(wxWindow* parent, const ReportKind& kind)
    : wxDialog(parent, wxID_ANY, _W_(kind.Title), wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_Kind(kind),
      m_Thread(&QuillonCore::Get().m_Pool, kind.Worker, &ReportDialog::WorkItemFunc, this), m_Watch(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Watch(); }, m_Watch.GetId());
    if (kind.Stream)
        m_Out = std::make_unique<RepStrmW>();
    const DBTime today = DBTime::CurDate();
    m_DatBeg = today;
    m_DatEnd = today;
}

ReportDialog::~ReportDialog()
{
    StopRun();
}

void ReportDialog::StopRun()
{
    m_Watch.Stop();
    if (m_Thread.IsStart(false)) {
        // Left to itself the worker would wait out its request (a whole SQL wait on a link
        // the program is closing) and take that for the server's silence.
        m_Abort = true;
        Core().BreakRequests();
    }
    m_Thread.Stop();
}

void ReportDialog::EndModal(int retCode)
{
    // The program's end ends the open dialogs without their buttons: the run must not
    // outlive the dialog it reports to.
    StopRun();
    wxDialog::EndModal(retCode);
}

void ReportDialog::ShowConnecting()
{
    const bool connecting = m_Thread.IsStart(false) && !m_Abort && Core().DBConnecting();
    if (connecting == m_ShownConnecting)
        return;
    m_ShownConnecting = connecting;
    SetTitle(connecting ? ConnectRules::StepTitle(_W_(m_Kind.Title), Cloud::stepDatabase) : _W_(m_Kind.Title));
}

ReportKind MakeKind(unsigned short title, int w, int h, const char* worker,
                    const wxEventTypeTag<wxCommandEvent>& progress, const wxEventTypeTag<wxCommandEvent>& end, bool sorted)
{
    ReportKind k;
    k.Title = title;
    k.MinSize = wxSize(w, h);
    k.Worker = worker;
    k.Progress = &progress;
    k.End = &end;
    k.SortedFilters = sorted;
    return k;
}

void ReportDialog::Watch()
{
    ShowConnecting();
    if (!Core().m_Transit || !m_Thread.IsStart(false))
        return;
    DBString text = _S_(IDS_ROWS_FETCHED);
    text.Replace(L"%d", DBString(std::to_string(Core().m_Cloud.m_Sender.FetchedRows())).c_str());
    const wxString shown = toWxString(text);
    if (m_RowsText->GetLabel() != shown)
        m_RowsText->SetLabel(shown);
}

QuillonCore& ReportDialog::Core() const
{
    return QuillonCore::Get();
}

void ReportDialog::Build()
{
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    auto* lifts = new wxBoxSizer(wxVERTICAL);
    lifts->Add(new wxStaticText(this, wxID_ANY, _W_(3249)), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    lifts->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    m_Tree = new TreeLiftRpt(this);
    m_Tree->SetMinSize(wxSize(280, 220));
    lifts->Add(m_Tree, 1, wxEXPAND | wxALL, 4);
    // Each button as wide as its label, the two at the column's ends.
    auto* liftButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* clear = new wxButton(this, wxID_ANY, _W_(3251));
    auto* all2 = new wxButton(this, wxID_ANY, _W_(3252));
    liftButtons->Add(clear, 0, wxRIGHT, 4);
    liftButtons->AddStretchSpacer(1);
    liftButtons->Add(all2, 0);
    lifts->Add(liftButtons, 0, wxEXPAND | wxALL, 4);
    row->Add(lifts, 1, wxEXPAND);
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectAllLifts(false); });
    all2->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectAllLifts(true); });

    AddMiddle(this, row);

    auto* options = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1, 1);
    const unsigned short labels[] = {3131, 3132, 3174};
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, _W_(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        long style = wxCB_READONLY | wxCB_DROPDOWN;
        if (m_Kind.SortedFilters)
            style |= wxCB_SORT;
        m_Filter[i] = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(170, -1), 0, nullptr,
                                     style, wxGenericValidator(&m_FilterText[i]));
        grid->Add(m_Filter[i], 1, wxEXPAND);
    }
    grid->Add(new wxStaticText(this, wxID_ANY, _W_(m_Kind.BegLabel)), 0, wxALIGN_CENTER_VERTICAL);
    m_BegPicker = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                       wxDP_DROPDOWN | wxDP_SHOWCENTURY, Rpt::DBTimeValidator(&m_DatBeg));
    grid->Add(m_BegPicker, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _W_(m_Kind.EndLabel)), 0, wxALIGN_CENTER_VERTICAL);
    m_EndPicker = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                       wxDP_DROPDOWN | wxDP_SHOWCENTURY, Rpt::DBTimeValidator(&m_DatEnd));
    grid->Add(m_EndPicker, 1, wxEXPAND);
    // The pickers offer the days that the program's times hold; a day typed outside them
    // stays in the field, to be refused with its reason.
    for (wxDatePickerCtrl* picker : {m_BegPicker, m_EndPicker}) {
        picker->SetRange(Rpt::FirstHeldDay(), wxDefaultDateTime);
        Rpt::KeepTypedText(picker);
    }
    options->Add(grid, 0, wxEXPAND | wxALL, 4);
    AddOwn(this, options);
    options->AddStretchSpacer(1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_Execute = new wxButton(this, wxID_ANY, _W_(3255));
    m_Execute->SetDefault();
    m_Break = new wxButton(this, wxID_ANY, _W_(3256));
    m_Cancel = new wxButton(this, wxID_CANCEL, _W_(3220));
    buttons->Add(m_Execute, 1, wxRIGHT, 4);
    buttons->Add(m_Break, 1, wxRIGHT, 4);
    buttons->Add(m_Cancel, 1);
    options->Add(buttons, 0, wxEXPAND | wxALL, 4);
    row->Add(options, 0, wxEXPAND | wxRIGHT, 4);

    all->Add(row, 1, wxEXPAND | wxALL, 4);
    m_Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    all->Add(m_Gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    m_RowsText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    all->Add(m_RowsText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(all);
    FitContent();
    Centre(wxBOTH);
    SetEscapeId(wxID_CANCEL);

    m_Execute->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Execute(); });
    m_Break->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Break(); });
    m_Cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
    Bind(wxEVT_INIT_DIALOG, &ReportDialog::OnInitDialog, this);
    Bind(wxEVT_CLOSE_WINDOW, &ReportDialog::OnClose, this);
    // The controls know their real sizes once they are realised (the theme's spin and combo
    // boxes are taller than guessed before): the dialog is fitted again when it is shown.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown())
            CallAfter([this] { FitContent(); });
    });
}

void ReportDialog::FitContent()
{
    // Never smaller than its content: a window manager that gives a dialog its minimum size
    // would otherwise squash the controls at the bottom of a tall column (Make, Break and
    // Cancel down to slivers).
    InvalidateBestSize();
    const wxSize content = GetSizer()->ComputeFittingWindowSize(this);
    const wxSize least(std::max(m_Kind.MinSize.x, content.x), std::max(m_Kind.MinSize.y, content.y));
    SetMinSize(least);
    const wxSize now = GetSize();
    if (now.x < least.x || now.y < least.y)
        SetSize(wxSize(std::max(now.x, least.x), std::max(now.y, least.y)));
    Layout();
}

void ReportDialog::AddOwn(wxWindow*, wxSizer*) {}
void ReportDialog::AddMiddle(wxWindow*, wxSizer*) {}

void ReportDialog::OnInitDialog(wxInitDialogEvent&)
{
    // The boxes offer each owner, electrician and brigadier once, in the team's lift order.
    QuillonCore& core = Core();
    if (core.m_Cloud.m_Team != nullptr) {
        std::vector<std::vector<DBString>> seen(3);
        for (size_t i = 0; i < core.m_Cloud.m_Team->m_LiftList.size(); ++i) {
            const TAVRCloud::CLiftB* l = core.m_Cloud.m_Team->m_LiftList[i];
            const DBString* v[] = {&l->m_Owner.Get(), &l->m_Mehan.Get(), &l->m_ServBrig.Get()};
            for (int k = 0; k < 3; ++k) {
                if (v[k]->empty() || std::find(seen[k].begin(), seen[k].end(), *v[k]) != seen[k].end())
                    continue;
                seen[k].push_back(*v[k]);
                m_Filter[k]->Append(toWxString(*v[k]));
            }
        }
    }
    m_Break->Disable();
    m_Tree->Init();
    InitOwn();
    Bind(*m_Kind.Progress, &ReportDialog::OnProgress, this);
    Bind(*m_Kind.End, &ReportDialog::OnEndReport, this);
    // Not passed on: the controls keep their initial state (no transfer to the window).
}

void ReportDialog::SelectAllLifts(bool check)
{
    m_Tree->SelectAll(m_Tree->GetRootItem(), check);
}

void ReportDialog::Message(unsigned short id)
{
    TavrMessageBox(_W_(id), "Quillon", wxOK | wxCENTRE, nullptr);
}

DBString ReportDialog::Filter(int i) const
{
    return toDBString(m_FilterText[i]);
}

bool ReportDialog::CollectLifts()
{
    m_Lifts.clear();
    Team* team = Core().m_Cloud.m_Team;
    if (team == nullptr)
        return true;
    for (TAVRCloud::CNodeB* p : team->m_Child)
        for (TAVRCloud::CNodeB* s : static_cast<TAVRCloud::CNodeTreeB*>(p)->m_Child)
            for (TAVRCloud::CNodeB* h : static_cast<TAVRCloud::CNodeTreeB*>(s)->m_Child)
                for (TAVRCloud::CNodeB* n : static_cast<TAVRCloud::CNodeTreeB*>(h)->m_Child) {
                    auto* lift = static_cast<::Lift*>(n);
                    if (!m_Tree->IsChecked(lift->m_Item))
                        continue;
                    const DBString* v[] = {&lift->m_Owner.Get(), &lift->m_Mehan.Get(), &lift->m_ServBrig.Get()};
                    bool pass = true;
                    for (int k = 0; k < 3 && pass; ++k)
                        pass = m_FilterText[k].empty() || toDBString(m_FilterText[k]) == *v[k];
                    if (!pass)
                        continue;
                    if (m_Lifts.size() >= static_cast<size_t>(s_MaxLifts)) {
                        Message(3168);
                        return false;
                    }
                    m_Lifts.push_back(lift);
                }
    return true;
}

void ReportDialog::Period()
{
    m_DatBeg = rpt::DayStart(m_DatBeg);
    m_DatEnd = rpt::DayStart(m_DatEnd);
}

void ReportDialog::AfterHeader()
{
    m_DatEnd += DBTimeSpan(0, 23, 59, 59);
}

bool ReportDialog::CheckPeriod()
{
    const Rpt::TypedDate beg = Rpt::ReadPicker(m_BegPicker);
    const Rpt::TypedDate end = Rpt::ReadPicker(m_EndPicker);
    const Rpt::typPeriod refusal = Rpt::CheckPeriod(beg, end);
    if (refusal == Rpt::typPeriod::ok)
        return true;
    TavrMessageBox(Rpt::PeriodRefusal(refusal, beg, end, _W_(m_Kind.BegLabel), _W_(m_Kind.EndLabel)), "Quillon",
                   wxOK | wxCENTRE, nullptr);
    return false;
}

void ReportDialog::Execute()
{
    // The period first: a date the pickers did not take fails the transfer below.
    if (!CheckPeriod() || !TransferDataFromWindow() || !CheckFirst() || !CollectLifts())
        return;
    if (m_Lifts.empty() && NeedLift()) {
        Message(3165);
        return;
    }
    if (!CheckOwn())
        return;
    Period();
    m_Gauge->SetRange(std::max<int>(1, static_cast<int>(m_Lifts.size())));
    m_Gauge->SetValue(1);
    try {
        // A run broken off before left its data file written in part: this one starts anew.
        if (m_Kind.Stream && m_Written)
            m_Out = std::make_unique<RepStrmW>();
        m_Written = m_Kind.Stream;
        m_Records = 0;
        m_Minutes = 0;
        FreshRun();
        Core().ResumeRequests();
        WriteHeader();
        AfterHeader();
        m_Abort = false;
        m_Failed = false;
        m_ReadFailed = false;
        m_Thread.Start(0, 0);
        if (m_Thread.IsStart(false)) {
            m_Execute->Disable();
            m_Break->Enable();
            m_Cancel->Disable();
            m_Watch.Start(s_WatchMs, wxTIMER_CONTINUOUS);
        }
    } catch (const ErrorXML& e) {
        Core().m_ErrorLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
        Message(3162);
        m_Cancel->Enable();
    } catch (const std::exception& e) {
        Core().m_ErrorLog.Put(DBString(e.what()).c_str(), false);
        Message(3162);
        m_Cancel->Enable();
    }
}

void ReportDialog::Break()
{
    m_Abort = true;
    // A request the server is silent on would hold the worker for the whole of its wait, and
    // a query the database is slow on (a direct connection) for as long as the database takes.
    Core().BreakRequests();
    m_Execute->Disable();
    m_Break->Disable();
    m_Cancel->Disable();
    // The run no longer waits for a connect it has given up.
    ShowConnecting();
}

void ReportDialog::Cancel()
{
    if (m_Thread.IsStart(false))
        return;
    EndModal(wxID_CANCEL);
}

void ReportDialog::OnClose(wxCloseEvent& event)
{
    // No close box; a window manager's close while the report runs is refused. A close that
    // cannot be refused breaks the run off and ends the dialog.
    if (m_Thread.IsStart(false) && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
}

bool ReportDialog::WorkItemFunc(void* dialog)
{
    static_cast<ReportDialog*>(dialog)->RunWorker();
    return true;
}

void ReportDialog::RunWorker()
{
    rpt::Run run;
    run.Lifts = m_Lifts;
    run.Beg = m_DatBeg;
    run.End = m_DatEnd;
    run.Abort = &m_Abort;
    run.Out = m_Out.get();
    run.Records = m_Records;
    run.Minutes = m_Minutes;
    run.Progress = [this](int value) {
        auto* e = new wxCommandEvent(*m_Kind.Progress);
        e->SetInt(value);
        wxQueueEvent(this, e);
    };
    try {
        Work(run);
    } catch (const rpt::ReadFailure& e) {
        const DBString line = toDBString(_W_(m_Kind.Title)) + L": " + e.Cause();
        if (m_Abort) {
            // Broken off by the person or by the program's end: no error, every time alike.
            Core().MainLog().Put(line, false);
        } else {
            m_ReadCause = e.Cause();
            Core().m_ErrorLog.Put(line.c_str(), false);
            m_ReadFailed = true;
        }
    } catch (const ErrorXML& e) {
        // A break cancels the statement under way: the database may answer that as an error
        // of the query before the read tells it as a break.
        if (m_Abort)
            Core().MainLog().Put(toDBString(_W_(m_Kind.Title)) + L": " + DBString(e.m_Text.c_str()), false);
        else {
            Core().m_ErrorLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
            m_Failed = true;
        }
    } catch (const std::exception& e) {
        if (m_Abort)
            Core().MainLog().Put(toDBString(_W_(m_Kind.Title)) + L": " + DBString(e.what()), false);
        else {
            Core().m_ErrorLog.Put(DBString(e.what()).c_str(), false);
            m_Failed = true;
        }
    }
    m_Records = run.Records;
    m_Minutes = run.Minutes;
    wxQueueEvent(this, new wxCommandEvent(*m_Kind.End));
}

void ReportDialog::OnProgress(wxCommandEvent& event)
{
    m_Gauge->SetValue(std::min(event.GetInt(), m_Gauge->GetRange()));
}

void ReportDialog::OnEndReport(wxCommandEvent&)
{
    // The worker has returned (its last act was to post this event); wait for the pool
    // to let go of it before the next report or the destruction.
    m_Thread.Stop();
    m_Watch.Stop();
    ShowConnecting();
    if (m_Abort) {
        // Broken off by the person: nothing of the run is shown, and the dialog is back with
        // the lifts, the period and the options chosen, for another run. Nothing runs now: the
        // connections take statements again (a connect or another window's query may come
        // before the next run).
        Core().ResumeRequests();
        Choosing();
        return;
    }
    if (m_ReadFailed) {
        // The failed request handed its information window to the application's queue before
        // the worker ended; this dialog's own events may be taken before that queue's, and the
        // window would then open over the box. The box waits its turn in the same queue.
        const wxWeakRef<ReportDialog> self(this);
        wxTheApp->CallAfter([self] {
            if (self)
                self->EndUnread();
        });
        return;
    }
    // A report whose worker failed is not whole: it is not shown as if it were.
    if (m_Failed) {
        Message(3162);
        Finish(wxID_CANCEL);
        return;
    }
    EndReport();
}

void ReportDialog::Finish(int result)
{
    // The program's end (a lost link) may have ended the dialog while its box was open.
    if (IsModal())
        EndModal(result);
}

void ReportDialog::EndUnread()
{
    TavrMessageBox(toWxString(rpt::ReadFailureText(IDS_DB_REPORT_FAILED, m_ReadCause)), "Quillon",
                   wxOK | wxCENTRE | wxICON_ERROR, nullptr);
    // The box says to ask again later: the choices stay for that.
    Choosing();
}

void ReportDialog::Choosing()
{
    // The program's end (a lost link) may have ended the dialog while its box was open.
    if (!IsModal())
        return;
    m_Gauge->SetValue(0);
    m_RowsText->SetLabel(wxString());
    m_Execute->Enable();
    m_Break->Disable();
    m_Cancel->Enable();
}

void ReportDialog::EndReport()
{
    try {
        WriteClosing();
        static_cast<QuillonApp*>(wxApp::GetInstance())->Report(*m_Out, Blank().c_str(), toDBString(_W_(m_Kind.Title)).ToStr().c_str());
    } catch (const ErrorXML& e) {
        Core().m_ErrorLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
        Message(3098);
    } catch (const std::exception& e) {
        Core().m_ErrorLog.Put(DBString(e.what()).c_str(), false);
        Message(3098);
    }
    Finish(wxID_OK);
}

// ---------------------------------------------------------------------------------------

void FaultListPart::Add(wxWindow* parent, wxSizer* row)
{
    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(new wxStaticText(parent, wxID_ANY, _W_(3250)), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    col->Add(new wxStaticLine(parent), 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    m_List = new ListErrorRpt(parent, m_Flags);
    m_List->SetMinSize(wxSize(280, 220));
    col->Add(m_List, 1, wxEXPAND | wxALL, 4);
    // The buttons one above the other: side by side they make the dialog wider than a
    // screen 1024 pixels wide.
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* clear = new wxButton(parent, wxID_ANY, _W_(3251));
    auto* def = new wxButton(parent, wxID_ANY, _W_(3259));
    buttons->Add(clear, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(def, 0, wxEXPAND);
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Clear(); });
    def->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Default(); });
    if (m_Save) {
        auto* save = new wxButton(parent, wxID_ANY, _W_(3178));
        buttons->Add(save, 0, wxEXPAND | wxTOP, 4);
        save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            GetSelError();
            m_Save();
        });
    }
    col->Add(buttons, 0, wxEXPAND | wxALL, 4);
    row->Add(col, 1, wxEXPAND);
}

void FaultListPart::Init()
{
    m_List->Init();
}

void FaultListPart::Clear()
{
    m_List->SelectAllRows(false);
    for (int b = 0; b <= 42; ++b)
        m_Flags[b] = false;
}

void FaultListPart::Default()
{
    Clear();
    const rpt::FaultSet d = rpt::DefaultFaults();
    for (int b = 0; b <= 42; ++b) {
        m_Flags[b] = d[static_cast<size_t>(b)];
        if (m_Flags[b])
            m_List->SelectRow(b, true);
    }
}

bool FaultListPart::GetSelError()
{
    for (int b = 0; b <= 42; ++b)
        m_Flags[b] = false;
    const std::vector<int> rows = m_List->GetSelectedItems();
    for (int r : rows)
        if (r <= 42)
            m_Flags[r] = true;
    return !rows.empty();
}
