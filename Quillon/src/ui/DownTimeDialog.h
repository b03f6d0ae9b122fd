// Down time from drive statistics (menu item 1007): the report frame with the daily hour
// window and the minimum length on three sliders.
#pragma once

#include "report/DownTime.h"
#include "ui/ReportDialog.h"

class wxSlider;

wxDECLARE_EVENT(DOWNTIME_PROGRESS, wxCommandEvent);
wxDECLARE_EVENT(DOWNTIME_END_REPORT, wxCommandEvent);

class DownTimeDialog : public ReportDialog
{
public:
    DownTimeDialog();

    // The sliders' values brought into range and shown back.
    void SetParam();
    const rpt::DownTimeOptions& Options() const { return m_Options; }
    wxSlider* Slider(int i) const { return m_Slider[i]; }

protected:
    void AddOwn(wxWindow* parent, wxSizer* column) override;
    void InitOwn() override;
    void WriteHeader() override;
    void AfterHeader() override;
    void Work(rpt::Run& run) override;
    void WriteClosing() override;
    void FreshRun() override { m_Totals = {}; }
    std::string Blank() override { return "DownTime"; }

private:
    rpt::DownTimeOptions m_Options;
    rpt::DownTimeOptions m_Taken;  // the values of the last Execute, which the worker reads
    rpt::DownTotals m_Totals;
    wxSlider* m_Slider[3] = {};
};
