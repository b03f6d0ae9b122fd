// The report table viewer's application object.
#pragma once

#include <wx/docview.h>
#include <wx/richtext/richtextprint.h>
#include <wx/wx.h>

#include <memory>

#include "TabviewPrint.h"
#include "ui/MessageBox.h"
#include "TabviewSettings.h"

class TabviewFrame;

class TabviewApp : public wxApp, public TabviewSettings
{
public:
    TabviewApp() = default;
    ~TabviewApp() override;

    bool OnInit() override;
    int OnExit() override;

    // One Blankgen run into `output` from `blank`; a failure is shown in the viewer's box
    // and goes no further. True when the run succeeded.
    bool Convert(std::string output, std::string blank);
    // After a document was loaded: the top and bottom parts of the report.
    void ConvertTopBottom();
    // After a document was loaded: its pages are turned as its header record says (the
    // landscape flag), so that a report prints the way its blank lays it out.
    void ApplyLandscape();
    // Upright pages for a table whose rows do not fit them are turned (and the landscape flag
    // with them); true when it turned them.
    bool FitOrientation();
    // Asked to end by a signal (a log-out, a service manager): the report files it owns go at
    // once, a job running gives up as its Cancel would, the modal windows end, and the frame
    // closes as its own close does.
    void EndOnSignal();
    // At the start: removes what killed earlier viewers left of the report files they owned,
    // then marks this run's own (-d) as its.
    void TakeReportFiles();
    // The report files this run owns go (-d), and their marks with them.
    void DropReportFiles();
    // After a save of the file at `path`: when it is one of the report files this run owns,
    // its mark names the file saved.
    void ReportFileSaved(const std::string& path);

    TabviewFrame* m_Frame = nullptr;
    wxDocManager* m_DocManager = nullptr;
    TabviewPrinting* m_Printing = nullptr;
    wxPoint m_MarginTopLeft{10, 10};
    wxPoint m_MarginBottomRight{10, 10};
    // What the box says while the generator makes a table.
    static const char* const s_Making;
    // The viewer's error boxes (a Blankgen run, a save that failed).
    TavrLogBoxes m_Boxes;

private:
    // The frame closes once no job runs (a job's box gives up at its next step).
    void CloseWhenNoJob();

    std::unique_ptr<wxLocale> m_Locale;
    wxTimer m_EndTimer;
};

wxDECLARE_APP(TabviewApp);
