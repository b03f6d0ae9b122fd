// The console's date field: a date written day.month.year, as the console's lists write
// dates, in either language (the toolkit's own picker follows the locale, which in English
// is month/day/year with a two-digit year), with a calendar that drops down from it. It is
// a date picker to the validators and sends wxEVT_DATE_CHANGED like the toolkit's.
#pragma once

#include <wx/combo.h>
#include <wx/containr.h>
#include <wx/datectrl.h>
#include <wx/datetime.h>

class CDatePopup;

// The text of a date in the field.
class CDateText
{
public:
    // "19.12.2026"; empty for an invalid date.
    static wxString Format(const wxDateTime& date);
    // Day, month and year between dots ("1.2.2026" too; a two-digit year is of this
    // century); blanks around the text are left out. False for anything else or a day the
    // calendar has not got (31.04.2026).
    static bool Parse(const wxString& text, wxDateTime& date);
};

class CDatePicker : public wxNavigationEnabled<wxDatePickerCtrlBase>
{
public:
    // `style`: wxDP_ALLOWNONE lets the field be empty (no date); the other picker styles
    // change nothing here.
    CDatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date = wxDefaultDateTime,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDP_DROPDOWN);

    void SetValue(const wxDateTime& date) override;
    // The date the field shows (its time of day 0:00), or an invalid date when it is empty
    // and may be. A text that is no date yet gives the last date it showed.
    wxDateTime GetValue() const override;
    void SetRange(const wxDateTime& first, const wxDateTime& last) override;
    bool GetRange(wxDateTime* first, wxDateTime* last) const override;

    // The text field (tests type into it) and the calendar once it has dropped down.
    wxComboCtrl* Combo() const { return m_Combo; }
    // A day chosen in the calendar.
    void Picked(const wxDateTime& date);

    bool Enable(bool enable = true) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    // The field's text read: a new date goes out as an event; `leaving` writes the date
    // back in its own form (or empties a field that holds none).
    void TakeText(bool leaving);
    void ShowDate(const wxDateTime& date);
    bool InRange(const wxDateTime& date) const;
    void Notify();

    wxComboCtrl* m_Combo = nullptr;
    CDatePopup* m_Popup = nullptr;
    wxDateTime m_Date;
    wxDateTime m_First, m_Last;
    bool m_Showing = false;  // the field's text is being set by the picker itself
};
