// The event journal's window: the period and the counts over a virtual list of the rows
// (date with the event's picture, lift, source, message), sorted by a click on a column
// title, with page setup and a print preview from which the journal is printed.
#pragma once

#include "report/Journal.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/print.h>

#include <string>
#include <unordered_map>

class wxStaticText;
class JournalView;

class VirtualListCtrl : public wxListCtrl
{
public:
    explicit VirtualListCtrl(JournalView* parent);
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    JournalView* m_View;
};

class JournalView : public wxDialog
{
public:
    JournalView(wxWindow* parent, const JournalHeaderDTO& header, rpt::JournalRows&& rows);

    void UpdateHeader();
    // The header's text, as the label and each printed page show it.
    wxString HeaderText(bool oneLine) const;
    // A click on a column title.
    void SortBy(int column);
    // The preview frame, shown; null when the toolkit cannot preview.
    wxFrame* Preview();

    const rpt::JournalRows& Rows() const { return m_Rows; }
    const JournalHeaderDTO& Header() const { return m_Header; }
    const TAVRCloud::CTeamB* Team() const;
    VirtualListCtrl* List() const { return m_List; }
    wxStaticText* HeaderLabel() const { return m_Label; }
    int ImageOf(const LogEvent& row) const;
    wxPrintData& PrintData() { return m_PrintData; }
    wxPageSetupDialogData& PageSetup() { return m_PageSetup; }
    bool Ascending() const { return m_Ascending; }
    int SortColumn() const { return m_SortColumn; }

private:
    friend class VirtualListCtrl;
    void OnInitDialog(wxInitDialogEvent& event);
    void OnBtnPrint(wxCommandEvent& event);
    void OnBtnPreview(wxCommandEvent& event);
    void OnColumnClick(wxListEvent& event);

    JournalHeaderDTO m_Header;
    rpt::JournalRows m_Rows;
    wxStaticText* m_Label = nullptr;
    VirtualListCtrl* m_List = nullptr;
    int m_IconTab[26][3] = {};
    wxPrintData m_PrintData;
    wxPageSetupDialogData m_PageSetup;
    int m_SortColumn = 0;
    bool m_Ascending = false;
};

class JournalPrintout : public wxPrintout
{
public:
    explicit JournalPrintout(JournalView* view);
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool PrintScaling(wxDC* dc) const;
    int Pages() const { return m_Pages; }
    int LinesPerPage() const { return m_LinesPerPage; }

    // A text as it is printed on one line of the current font (see rpt::JournalPrintText).
    std::wstring PrintText(const std::wstring& text, const wxFont& font);

private:
    void Text(wxDC& dc, int& x, int y, const std::wstring& text);

    JournalView* m_View;
    wxRect m_Area;
    unsigned short m_Margin = 20;
    unsigned short m_Gap = 5;
    unsigned short m_IconSize = 16;
    int m_LinesPerPage = 0;
    int m_LineHeight = 0;
    int m_Pages = 0;
    std::unordered_map<char32_t, bool> m_Shows;  // what the fonts draw of the print font's size
};
