/*
 * Reports idle lifts with a column per day, as overrides that ReportDialog calls. CheckOwn moves
 * the controls into the static s_Options, WriteHeader sets up the day columns in m_Days and copies
 * the options to m_Taken, and Work and WriteClosing use just these two.
 */
#include "ui/IdleLiftDialog.h"

#include "core/QuillonCore.h"
#include "QuillonStrings.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxDEFINE_EVENT(IDLELIFT_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(IDLELIFT_END_REPORT, wxCommandEvent);

// Static, so it outlives the dialog and hands the fault choice to the next one.
rpt::IdleLiftOptions IdleLiftDialog::s_Options;

IdleLiftDialog::IdleLiftDialog()
    : ReportDialog(nullptr, MakeKind(3100, 850, 450, "IdleLiftDialog::WorkItemFunc", IDLELIFT_PROGRESS,
                                     IDLELIFT_END_REPORT, false)),
      m_Faults(m_Flags, nullptr)
{
    Build();
}

void IdleLiftDialog::AddMiddle(wxWindow* parent, wxSizer* row)
{
    m_Faults.Add(parent, row);
}

// The places in m_Check are fixed by CheckOwn, which reads them by number: 3 is the box below the
// spin control.
void IdleLiftDialog::AddOwn(wxWindow* parent, wxSizer* column)
{
    const unsigned short checks[] = {3280, 3282, 3283};
    for (int i = 0; i < 3; ++i) {
        m_Check[i] = new wxCheckBox(parent, wxID_ANY, _W_(checks[i]));
        column->Add(m_Check[i], 0, wxALL, 4);
    }
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    r->Add(new wxStaticText(parent, wxID_ANY, _W_(3281)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_Min = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10, 0);
    r->Add(m_Min, 0, wxALIGN_CENTER_VERTICAL);
    r->Add(new wxStaticText(parent, wxID_ANY, _W_(3284)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    column->Add(r, 0, wxALL, 4);
    m_Check[3] = new wxCheckBox(parent, wxID_ANY, _W_(3285));
    column->Add(m_Check[3], 0, wxALL, 4);
    m_ModeBox = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY | wxCB_DROPDOWN);
    // The row number itself is stored as Mode, so the order of these two rows must not change.
    m_ModeBox->Append(_W_(3286));
    m_ModeBox->Append(_W_(3287));
    m_ModeBox->SetSelection(0);
    column->Add(m_ModeBox, 0, wxEXPAND | wxALL, 4);
    m_CountBox = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxCB_READONLY | wxCB_DROPDOWN);
    m_CountBox->Append(_W_(3288));
    // Row k stands for the number k, and CheckOwn stores the row as TotalIdle: choosing the fourth
    // row gives 3.
    for (int k = 1; k <= 9; ++k)
        m_CountBox->Append(wxString::Format(_W_(3289), k));
    m_CountBox->SetSelection(1);
    column->Add(m_CountBox, 0, wxEXPAND | wxALL, 4);
}

void IdleLiftDialog::InitOwn()
{
    // The fault choice of the last report of this program run.
    for (size_t b = 0; b < 43; ++b)
        m_Flags[b] = s_Options.SelError[b];
    // Comes after the copy, so that the flags are in place when the fault controls are set up.
    m_Faults.Init();
}

// Checks the period before it touches s_Options, so a refused report leaves the earlier options as
// they were.
bool IdleLiftDialog::CheckOwn()
{
    // The report has a column per day and room for 31 of them (a period that ends before
    // it starts is refused before, as in every report).
    const int days = rpt::IdleDayCount(m_DatBeg, m_DatEnd);
    // With room for 31 columns, 31 days pass and 32 are refused.
    if (days > rpt::IdleDays::s_Max) {
        Message(IDS_PERIOD_TOO_LONG);
        return false;
    }
    s_Options.IgnoreSK = m_Check[0]->GetValue();
    s_Options.IgnoreASK = m_Check[1]->GetValue();
    s_Options.IgnoreSTOP = m_Check[2]->GetValue();
    s_Options.IncludeAll = m_Check[3]->GetValue();
    s_Options.MinInterval = m_Min->GetValue();
    // GetSelection gives -1 when no row is selected; max turns that into row 0.
    s_Options.Mode = std::max(0, m_ModeBox->GetSelection());
    s_Options.TotalIdle = std::max(0, m_CountBox->GetSelection());
    // Brings m_Flags up to date with the controls, so it must precede the copy below.
    m_Faults.GetSelError();
    for (size_t b = 0; b < 43; ++b)
        s_Options.SelError[b] = m_Flags[b];
    return true;
}

void IdleLiftDialog::WriteHeader()
{
    const DBTime lastDay = m_DatEnd;
    // The columns must be ready before IdleHeader, which takes them, and they serve Work and
    // WriteClosing later.
    rpt::IdleColumns(m_Days, m_DatBeg, rpt::IdleDayCount(m_DatBeg, lastDay));
    rpt::IdleHeaderData h;
    h.First = m_DatBeg;
    h.LastDay = lastDay;
    // Without a team, h.Team keeps its initial value.
    if (Core().m_Cloud.m_Team != nullptr)
        h.Team = Core().m_Cloud.m_Team->m_Name;
    h.Owner = toDBString(m_FilterText[0]);
    h.Mehan = toDBString(m_FilterText[1]);
    h.Brig = toDBString(m_FilterText[2]);
    rpt::IdleHeader(*m_Out, s_Options, h, m_Days);
    // From here on the run reads this copy, so later changes to s_Options do not reach it.
    m_Taken = s_Options;
}

void IdleLiftDialog::Work(rpt::Run& run)
{
    // The query text is built from the same copy that IdleWork gets, so the rows fetched and their
    // evaluation follow the same options.
    auto rows = rpt::IdleSql(Core(), m_Taken.Query());
    rpt::IdleWork(run, *rows, m_Taken, m_Days);
}

void IdleLiftDialog::WriteClosing()
{
    rpt::IdleClose(*m_Out, m_Taken, m_Days);
}
