// The drive statistics of one lift: a window that pages through time by days or whole
// periods and draws one bar per interval of the main drive's or the door drive's running
// time or starts (CGrafStatictic with its chart CGrafStat), and the dialog that sets the
// period, interval and kind in one step (CParamGraf). The series behind the bars is loaded
// from the server only where the shown period goes past what was fetched.
#pragma once

#include "journal/StatSamples.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/window.h>

class CLift;
class CGrafStatictic;
class wxBitmapButton;
class wxButton;
class wxChoice;
class CDatePicker;
class wxGauge;

class CGrafStat : public wxWindow
{
public:
    explicit CGrafStat(CGrafStatictic* owner);

    void OnPaint(wxPaintEvent& event);
    virtual void OnDraw(wxDC& dc);

private:
    CGrafStatictic* m_Owner;
};

class CGrafStatictic : public wxDialog, public IStatSource
{
public:
    static constexpr int s_TimerId = 5999;

    CGrafStatictic(CLift* lift, wxWindow* parent);
    ~CGrafStatictic() override;

    void OnBeginTimer(wxTimerEvent& event);
    void OnBnClickedPrevPageGrafStat(wxCommandEvent& event);
    void OnBnClickedNextPageGrafStat(wxCommandEvent& event);
    void OnBnClickedPrevRecGrafStat(wxCommandEvent& event);
    void OnBnClickedNextRecGrafStat(wxCommandEvent& event);
    void OnBnClickedParamGrafStat(wxCommandEvent& event);
    void OnBnClickedStop(wxCommandEvent& event);
    void OnCbnSelchangePoint(wxCommandEvent& event);
    void OnCbnSelchangeTypGraf(wxCommandEvent& event);
    void OnUpdProgress(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    // Moves the period by `seconds` (negative: back) and loads what is missing.
    void Page(std::int64_t seconds);
    // The period's own length in seconds.
    std::int64_t PeriodLength() const;
    // Takes a period, interval and kind (the parameters dialog's OK), loads and redraws.
    void TakeParams(const DBTime& begin, const DBTime& end, int kind, int point);
    bool Fetching() const { return m_Fetching; }
    // Shows `point` and `typGraf` in the two choices (an interval without an entry shows none).
    void ShowChoices();
    // Reads the choices back; an interval choice without a selection keeps `point`.
    void ReadChoices();

    // ---- IStatSource
    void Period(DBTime& begin, DBTime& end) override;
    bool Open(int& count, const DBTime& from, const DBTime& to) override;
    bool Select(int count, std::map<int, CMesDisp>& records, DBString& error, int& code) override;
    void Close() override;
    void Report(const DBString& error, int code) override;

    CLift* lift;
    CGrafStat* grafStat = nullptr;
    int typGraf = 0;
    int point = 0;
    DBTime timeBegin;
    DBTime timeEnd;
    bool isData = false;
    CSampleArray samples;
    int rangeProgress = 0;

    wxGauge* progress = nullptr;
    wxTimer m_Timer;
    wxChoice* PointChoice = nullptr;
    wxChoice* KindChoice = nullptr;
    wxButton* StopButton = nullptr;
    wxBitmapButton* Buttons[5] = {};

private:
    // Loads the series for the period with the controls held back meanwhile.
    void Load();
    void EnableControls(bool enable);
    void Finish(int code);

    bool m_Fetching = false;
    bool m_Cancelled = false;
    bool m_CloseAsked = false;
};

class CParamGraf : public wxDialog
{
public:
    explicit CParamGraf(CGrafStatictic* owner);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CGrafStatictic* owner;
    DBTime timeBegin;
    DBTime timeEnd;
    int typGraf;
    int point;
    CDatePicker* BeginPicker = nullptr;
    CDatePicker* EndPicker = nullptr;
    wxChoice* PointChoice = nullptr;
    wxChoice* KindChoice = nullptr;

private:
    void Finish(int code);
};
