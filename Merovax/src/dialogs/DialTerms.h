#pragma once
// The terminal devices of one V7 lift unit as the server's unit list reports them (intercom
// units, converters, adapters): address, kind, firmware and the time of their last data.
// Their context menu restarts a device, starts the firmware programmer or the battery test
// on it, or loads firmware into the devices of its kind in this unit or in all units.

#include "documents/Units.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class CListTerms : public wxListCtrl
{
public:
    explicit CListTerms(wxWindow* parent);
    void Init(Unit7* unit);

    // The menu of the row (-1: none), its terminal becoming the current one.
    std::vector<int> MenuFor(long row);
    Unit7::CTermDev* Current() const { return m_pCurrent; }
    Unit7::CTermDev* TermAt(long row) const;

    void OnRButtonDown(wxMouseEvent& event);
    void OnLoadIdrex(wxCommandEvent& event);
    void OnLoadAmbrex(wxCommandEvent& event);
    void OnRestart(wxCommandEvent& event);
    void OnBatchLoadIdrexOne(wxCommandEvent& event);
    void OnBatchLoadIdrexAll(wxCommandEvent& event);

private:
    void BatchLoad(bool allUnits);
    void StartTool(const char* program);

    Unit7* m_Unit = nullptr;
    Unit7::CTermDev* m_pCurrent = nullptr;
    int m_IconLink = 0;
    int m_IconNoLink = 1;

    wxDECLARE_EVENT_TABLE();
};

class CDialTerms : public wxDialog
{
public:
    CDialTerms(Unit7* unit, wxWindow* parent);
    CListTerms* List() const { return m_List; }

private:
    Unit7* m_Unit;
    CListTerms* m_List;
};
