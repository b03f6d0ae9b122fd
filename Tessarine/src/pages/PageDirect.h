// The static links page ("Links"): the unit's eight static link records in a list with
// insert, update and delete, and below it the state of the links as the unit reports it.
#pragma once

#include "pages/PageData.h"

#include "ui/PropertySheetPanel.h"

#include <map>

#include <wx/listctrl.h>

class CDirect;
class wxButton;

class CListDirect : public wxListCtrl
{
public:
    explicit CListDirect(CDirect* parent);
    void Init() { ReInit(); }
    void ReInit();
    void OnInsertDirect(wxCommandEvent& event);
    void OnUpdateDirect(wxCommandEvent& event);
    void OnDeleteDirect(wxCommandEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);

    // The row showing record `index`, or -1; the record of a row.
    long RowOfRecord(int index) const;
    int RecordOfRow(long row) const { return static_cast<int>(GetItemData(row)); }
    // The menu the right button opens at a position (empty: no menu), as ids.
    std::vector<int> MenuAt(long row) const;

    bool m_Change = false;
    CDirect* m_pDirect;
    int m_MaxCount = 0;

private:
    void Edited();
    // Opens the editor for a record; true when it wrote the record.
    bool Edit(int index);

};

class CListStatusDirect : public wxListCtrl
{
public:
    explicit CListStatusDirect(wxWindow* parent);
    void Init() { ReInit(); }
    void ReInit();

    std::map<int, CDirectOne> m_MapDirect;
};

class CDirect : public PropertySheetPanel
{
public:
    explicit CDirect(wxWindow* parent);
    void Init() {}
    void SetActive() override;
    bool KillActive() override { return true; }
    void EnableButton();
    // A link-state answer's data bytes (the dispatcher's part).
    void TakeState(const unsigned char* data, int n);

    void OnBnClickedInsertDirect(wxCommandEvent& event);
    void OnBnClickedEditDirect(wxCommandEvent& event);
    void OnBnClickedDeleteDirect(wxCommandEvent& event);
    void OnRefrDirect(wxCommandEvent& event);
    void OnBnClickedDirectRefresh(wxCommandEvent& event);

    CListStatusDirect* m_pListStatus = nullptr;
    CListDirect* m_pListDirect = nullptr;
    wxButton* m_pBtnInsert = nullptr;
    wxButton* m_pBtnUpdate = nullptr;
    wxButton* m_pBtnDelete = nullptr;

private:
    void Tail();

};
