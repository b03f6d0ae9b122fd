// The event journal's query (menu item 1008): lifts, period, kinds of message, record and
// state kind, operator, key number and a text the messages contain. Its worker collects
// the rows in memory; at the end the journal view opens with them (no data file).
#pragma once

#include "report/Journal.h"
#include "ui/ReportDialog.h"

class wxCheckBox;
class wxRadioBox;
class wxSpinCtrl;
class wxTextCtrl;

wxDECLARE_EVENT(JOURNAL_PROGRESS, wxCommandEvent);
wxDECLARE_EVENT(JOURNAL_END_REPORT, wxCommandEvent);

class JournalView;

class JournalDialog : public ReportDialog
{
public:
    explicit JournalDialog(wxWindow* parent);

    ListErrorRpt* Messages() const { return m_Messages; }
    wxTextCtrl* TextField() const { return m_Text; }
    wxSpinCtrl* KeyField() const { return m_Key; }
    wxRadioBox* RecordBox() const { return m_Record; }
    wxRadioBox* StateBox() const { return m_State; }
    wxComboBox* OperatorBox() const { return m_Operator; }
    wxCheckBox* ShowOperator() const { return m_ShowOperator; }
    const std::vector<int32_t>& Entries() const { return m_Entries; }
    // The view the last report opened (owned by its parent window).
    JournalView* View() const { return m_View; }

protected:
    void AddMiddle(wxWindow* parent, wxSizer* row) override;
    void AddOwn(wxWindow* parent, wxSizer* column) override;
    void InitOwn() override;
    bool NeedLift() override { return false; }
    bool CheckOwn() override;
    void WriteHeader() override;
    void AfterHeader() override;
    void Work(rpt::Run& run) override;
    void WriteClosing() override {}
    std::string Blank() override { return std::string(); }
    void EndReport() override;
    void EndUnread() override;

private:
    bool m_MesFlags[43] = {};
    ListErrorRpt* m_Messages = nullptr;
    wxTextCtrl* m_Text = nullptr;
    wxSpinCtrl* m_Key = nullptr;
    wxRadioBox* m_Record = nullptr;
    wxRadioBox* m_State = nullptr;
    wxComboBox* m_Operator = nullptr;
    wxCheckBox* m_ShowOperator = nullptr;
    std::vector<int32_t> m_Entries;
    rpt::JournalQuery m_Query;
    DBTime m_DayTo;
    rpt::JournalRows m_Rows;
    JournalView* m_View = nullptr;
};
