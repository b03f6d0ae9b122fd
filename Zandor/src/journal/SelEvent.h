// The query of the server's permanent journal: for one lift or all, over a period of days,
// filtered by event, source, appearance or reset, service key, text, owner and serviceman.
// The server finds the records; the dialog fetches them one by one into a sortable list,
// with a busy gauge, the count fetched so far and a button that stops the fetching.
#pragma once

#include "base/DBTime.h"

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

class CLift;
class CTeam;
class LogEvent;
class wxButton;
class wxCheckBox;
class wxComboBox;
class CDatePicker;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

class ListEvent : public wxListCtrl
{
public:
    ListEvent(wxWindow* parent, CTeam* team);
    ~ListEvent() override;

    // Replaces the rows by records 1..n of the team's open query. `step` (optional) is told
    // of each record (its number, n) and stops the fetching by returning false. The number
    // of records that could not be fetched.
    int Init(int n, const std::function<bool(int, int)>& step = {});
    void Clear();
    void OnColClk(wxListEvent& event);
    void SortBy(int column);
    static int wxCALLBACK wxListCompareProc(wxIntPtr a, wxIntPtr b, wxIntPtr column);
    const LogEvent* Record(long row) const;
    int ImageOf(int icon, int state) const { return m_Index[icon][state]; }

private:
    CTeam* m_Team;
    wxImageList m_Images;
    int m_Index[13][3] = {};
};

class SelEvent : public wxDialog
{
public:
    static constexpr int s_TimerId = 5999;

    SelEvent(CLift* lift, wxWindow* parent, CTeam* team);
    ~SelEvent() override;

    void OnBnClickedSelect(wxCommandEvent& event);
    void OnBnClickedStop(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);

    // The filter words and the event code of the controls as they stand (after a
    // transfer).
    void Words(uint32_t& mask, uint32_t& value, int& code);
    bool Busy() const { return m_Busy; }

    // ---- fields bound to the controls
    CLift* m_Lift;
    DBTime m_Begin;
    DBTime m_End;
    wxString m_EventText;
    int m_Code = -1;
    wxString m_Substring;
    int m_Source = 0;
    int m_Status = 0;
    int m_Key = 0;
    wxString m_Owner;
    wxString m_Mehan;
    bool m_AllDispatchers = false;
    int m_Count = 0;
    int m_Progress = 0;
    wxTimer m_Timer;

    // ---- controls
    CDatePicker* BeginPicker = nullptr;
    CDatePicker* EndPicker = nullptr;
    wxButton* SelectButton = nullptr;
    wxButton* StopButton = nullptr;
    wxGauge* Gauge = nullptr;
    wxStaticText* Fetched = nullptr;
    wxComboBox* EventBox = nullptr;
    wxTextCtrl* SubstringText = nullptr;
    wxComboBox* SourceBox = nullptr;
    wxComboBox* StatusBox = nullptr;
    wxTextCtrl* KeyText = nullptr;
    wxCheckBox* AllBox = nullptr;
    wxComboBox* OwnerBox = nullptr;
    wxComboBox* MehanBox = nullptr;
    ListEvent* List = nullptr;

private:
    // The query's rows: the period, the run, the event and its source and status; the key,
    // the dispatchers, the owner and the serviceman.
    wxSizer* BuildQueryRow();
    wxSizer* BuildPeopleRow();
    void EnableFilters(bool enable);

    CTeam* m_Team;
    bool m_Busy = false;
    bool m_Stop = false;
};
