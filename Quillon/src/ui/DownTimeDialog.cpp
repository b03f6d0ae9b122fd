/*
 * Reports down time within a daily hour window, as a set of overrides that ReportDialog calls. The
 * sliders feed m_Options, AfterHeader freezes those values in m_Taken, Work adds up m_Totals from
 * the rows, and WriteClosing prints them.
 */
#include "ui/DownTimeDialog.h"

#include "core/QuillonCore.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

wxDEFINE_EVENT(DOWNTIME_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(DOWNTIME_END_REPORT, wxCommandEvent);

DownTimeDialog::DownTimeDialog()
    : ReportDialog(nullptr, MakeKind(3199, 575, 480, "DownTimeDialog::WorkItemFunc", DOWNTIME_PROGRESS, DOWNTIME_END_REPORT))
{
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides and m_Options would not yet exist.
    Build();
}

void DownTimeDialog::AddOwn(wxWindow* parent, wxSizer* column)
{
    const long style = wxSL_HORIZONTAL | wxSL_VALUE_LABEL | wxSL_MIN_MAX_LABELS;
    column->Add(new wxStaticText(parent, wxID_ANY, _W_(3253)), 0, wxALL, 4);
    m_Slider[0] = new wxSlider(parent, wxID_ANY, m_Options.WinBeg, 0, 24, wxDefaultPosition, wxDefaultSize, style);
    m_Slider[1] = new wxSlider(parent, wxID_ANY, m_Options.WinEnd, 0, 24, wxDefaultPosition, wxDefaultSize, style);
    column->Add(m_Slider[0], 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(m_Slider[1], 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(new wxStaticText(parent, wxID_ANY, _W_(3254)), 0, wxALL, 4);
    m_Slider[2] = new wxSlider(parent, wxID_ANY, m_Options.MinHours, 0, 24, wxDefaultPosition, wxDefaultSize, style);
    column->Add(m_Slider[2], 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
}

void DownTimeDialog::InitOwn()
{
    for (wxSlider* s : m_Slider)
        s->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { SetParam(); });
}

void DownTimeDialog::SetParam()
{
    int s = m_Slider[0]->GetValue(), e = m_Slider[1]->GetValue(), m = m_Slider[2]->GetValue();
    // May change all three values, so they are stored and shown again afterwards. SetValue on a
    // slider raises no wxEVT_SLIDER, so this does not loop.
    rpt::DownParams(s, e, m);
    m_Options = rpt::DownTimeOptions{s, e, m};
    m_Slider[0]->SetValue(s);
    m_Slider[1]->SetValue(e);
    m_Slider[2]->SetValue(m);
}

void DownTimeDialog::WriteHeader()
{
    RepStrmW& out = *m_Out;
    out << "&1;" << m_DatBeg.DatShortString() << RepStrmW::endl;
    out << "&2;" << m_DatEnd.DatShortString() << RepStrmW::endl;
    rpt::HeadFilters(out, Filter(0), Filter(1), Filter(2));
    // Each line is a mark and its value: a window from 8 to 17 gives "&13;8" and "&14;17".
    out << "&13;" << m_Options.WinBeg << RepStrmW::endl;
    out << "&14;" << m_Options.WinEnd << RepStrmW::endl;
    out << "&15;" << m_Options.MinHours << RepStrmW::endl;
}

void DownTimeDialog::AfterHeader()
{
    // Nothing is counted past the present moment.
    ReportDialog::AfterHeader();
    const DBTime now = DBTime::CurDateTime();
    // A period ending tomorrow is cut to now; one that ended yesterday keeps its end.
    if (now < m_DatEnd)
        m_DatEnd = now;
    m_Taken = m_Options;
}

void DownTimeDialog::Work(rpt::Run& run)
{
    // The row source is held here until the work is done.
    auto rows = rpt::StatSql(Core());
    rpt::DownTimeWork(run, *rows, m_Taken, m_Totals);
}

void DownTimeDialog::WriteClosing()
{
    rpt::DownTimeClose(*m_Out, m_Minutes, m_Totals);
}
