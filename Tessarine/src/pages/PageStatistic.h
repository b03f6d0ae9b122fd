// The statistics page: the unit's exchange counters and restart codes.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <cstdint>

class CStatistic : public PropertySheetPanel
{
public:
    explicit CStatistic(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override { return true; }
    void DataToPanel();
    // The counters of a statistics answer (its data bytes).
    void TakeAnswer(const unsigned char* data, int n);
    void OnBnClickedStatRefresh(wxCommandEvent& event);
    void OnBnClickedStatClear(wxCommandEvent& event);

    wxString m_RestartCodes;
    unsigned long m_Counter[CStatisticData::Count] = {};

private:
    void Ask(unsigned char what);
};
