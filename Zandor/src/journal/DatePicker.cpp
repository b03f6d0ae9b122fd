/*
 * Keeps a text field and a drop-down calendar on one date, m_Date, with CDateText turning text
 * into dates and back. Typed text arrives through TakeText and a day chosen in the calendar
 * through Picked; both check the range and call Notify when the day has changed. Dates set by the
 * program go through ShowDate, which raises m_Showing while it writes to the two controls so that
 * its own writing is not taken for input. While a text is half typed m_Date keeps the last good
 * date, which the field shows again when it loses the focus, unless it is empty and may be.
 */
#include "journal/DatePicker.h"

#include <wx/calctrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>

#include <algorithm>

wxString CDateText::Format(const wxDateTime& date)
{
    if (!date.IsValid())
        return wxString();
    // wxDateTime counts months from 0: December is 11 there and is written as 12.
    return wxString::Format("%02d.%02d.%04d", date.GetDay(), static_cast<int>(date.GetMonth()) + 1, date.GetYear());
}

// One pass adds digits to the current part and moves on at a dot. "1.2.26" gives the parts 1, 2
// and 26 with digit counts 1, 1 and 2, so 1 February 2026. `date` is left alone until day, month
// and year have passed their checks.
bool CDateText::Parse(const wxString& text, wxDateTime& date)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    int parts[3] = {};
    int digits[3] = {};
    int part = 0;
    for (const wxUniChar c : t)
    {
        if (c == '.')
        {
            // A dot needs a digit before it, and a third dot would step past the last part;
            // refusing both keeps `part` a valid index.
            if (digits[part] == 0 || ++part > 2)
                return false;
            continue;
        }
        // Four digits a part at most keep the sum at 9999 or below, so it cannot overflow.
        if (c < '0' || c > '9' || ++digits[part] > 4)
            return false;
        parts[part] = parts[part] * 10 + static_cast<int>(c.GetValue() - '0');
    }
    if (part != 2 || digits[0] > 2 || digits[1] > 2 || (digits[2] != 2 && digits[2] != 4))
        return false;
    const int day = parts[0], month = parts[1];
    const int year = digits[2] == 2 ? 2000 + parts[2] : parts[2];
    if (month < 1 || month > 12 || day < 1 || year < 1)
        return false;
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    // February depends on the year: 29.02.2024 passes, 29.02.2026 does not. The cast above needs
    // the month already known to be 1 to 12.
    if (day > wxDateTime::GetNumberOfDays(m, year))
        return false;
    date = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
    return date.IsValid();
}

// The calendar that drops down from the field.
class CDatePopup : public wxCalendarCtrl, public wxComboPopup
{
public:
    explicit CDatePopup(CDatePicker& owner) : m_Owner(owner) {}

    bool Create(wxWindow* parent) override
    {
        if (!wxCalendarCtrl::Create(parent, wxID_ANY, wxDefaultDateTime, wxPoint(0, 0), wxDefaultSize,
                                    wxCAL_SEQUENTIAL_MONTH_SELECTION | wxCAL_SHOW_HOLIDAYS | wxBORDER_SUNKEN))
            return false;
        Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent&) { m_Owner.Picked(GetDate()); });
        Bind(wxEVT_CALENDAR_DOUBLECLICKED, [this](wxCalendarEvent&) {
            m_Owner.Picked(GetDate());
            Dismiss();
        });
        // Escape takes nothing back: days walked over with the arrows have already gone to the
        // owner as selection changes. Other keys are skipped so that the calendar still gets them.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            if (!e.HasModifiers() && (e.GetKeyCode() == WXK_ESCAPE || e.GetKeyCode() == WXK_RETURN ||
                                      e.GetKeyCode() == WXK_NUMPAD_ENTER))
                Dismiss();
            else
                e.Skip();
        });
        return true;
    }
    wxWindow* GetControl() override { return this; }
    wxSize GetAdjustedSize(int, int, int) override { return wxCalendarCtrl::GetBestSize(); }
    // The field's date, when the calendar drops down.
    void SetStringValue(const wxString& text) override
    {
        wxDateTime date;
        // A half-typed text opens the calendar on the last good date. For an empty field that may
        // be empty there is none, and the calendar stays on its day.
        if (CDateText::Parse(text, date))
            SetDate(date);
        else if (m_Owner.GetValue().IsValid())
            SetDate(m_Owner.GetValue());
    }
    wxString GetStringValue() const override { return CDateText::Format(GetDate()); }

private:
    CDatePicker& m_Owner;
};

CDatePicker::CDatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                         const wxSize& size, long style)
{
    wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_Combo = new wxComboCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize);
    m_Popup = new CDatePopup(*this);
    // The combo takes over the popup and deletes it, so m_Popup is a borrowed pointer. LazyCreate
    // keeps its default, so the calendar window exists after this call, and the ShowDate below
    // needs it.
    m_Combo->SetPopupControl(m_Popup);
    m_Combo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_Showing)
            TakeText(false);
    });
    if (wxTextCtrl* text = m_Combo->GetTextCtrl())
        text->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            TakeText(true);
        });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_Combo->SetSize(GetClientSize());
        e.Skip();
    });
    ShowDate(date.IsValid() || HasFlag(wxDP_ALLOWNONE) ? date : wxDateTime::Today());
    SetInitialSize(size);
}

void CDatePicker::SetValue(const wxDateTime& date)
{
    // Where the field may not be empty an invalid date writes the last one again, replacing a
    // half-typed text. No event goes out.
    ShowDate(date.IsValid() || HasFlag(wxDP_ALLOWNONE) ? date : m_Date);
}

wxDateTime CDatePicker::GetValue() const
{
    // The text decides, because m_Date keeps its old date until the focus leaves a cleared field.
    if (HasFlag(wxDP_ALLOWNONE) && m_Combo->GetValue().Strip(wxString::both).empty())
        return wxDateTime();
    return m_Date;
}

void CDatePicker::SetRange(const wxDateTime& first, const wxDateTime& last)
{
    m_First = first.IsValid() ? first.GetDateOnly() : wxDateTime();
    m_Last = last.IsValid() ? last.GetDateOnly() : wxDateTime();
    m_Popup->SetDateRange(m_First, m_Last);
    // With a range of 10.01 to 20.01 the date 05.01 moves to 10.01 and 25.01 to 20.01. A date that
    // is out of range but not before the first day implies a valid last day.
    if (m_Date.IsValid() && !InRange(m_Date))
        SetValue(m_First.IsValid() && m_Date < m_First ? m_First : m_Last);
}

bool CDatePicker::GetRange(wxDateTime* first, wxDateTime* last) const
{
    if (first != nullptr)
        *first = m_First;
    if (last != nullptr)
        *last = m_Last;
    return m_First.IsValid() || m_Last.IsValid();
}

void CDatePicker::Picked(const wxDateTime& date)
{
    if (m_Showing || !date.IsValid() || !InRange(date))
        return;
    // A cleared field may still have its old date in m_Date, so choosing that same day again has
    // to count as a change.
    const bool changed = !m_Date.IsValid() || !date.IsSameDate(m_Date) || m_Combo->GetValue().empty();
    ShowDate(date);
    if (changed)
        Notify();
}

bool CDatePicker::Enable(bool enable)
{
    const bool changed = wxNavigationEnabled<wxDatePickerCtrlBase>::Enable(enable);
    m_Combo->Enable(enable);
    return changed;
}

wxSize CDatePicker::DoGetBestSize() const
{
    // Room for any date of the field's form, and the button.
    wxSize size = m_Combo->GetButtonSize();
    const wxTextCtrl* text = m_Combo->GetTextCtrl();
    int width = 0;
    (text != nullptr ? static_cast<const wxWindow*>(text) : this)->GetTextExtent("00.00.0000", &width, nullptr);
    size.x += text != nullptr ? text->GetSizeFromTextSize(width + 1).x : width + 16;
    size.y = std::max(size.y, m_Combo->GetBestSize().y);
    return size;
}

void CDatePicker::TakeText(bool leaving)
{
    const wxString text = m_Combo->GetValue();
    wxDateTime date;
    if (CDateText::Parse(text, date) && InRange(date))
    {
        // Typing "1.2.2026" passes through "1.2.20", a whole date too, so listeners can get 1
        // February 2020 first and 2026 two keys later. The text is rewritten on leaving and not
        // before, or it would change under the cursor.
        const bool changed = !m_Date.IsValid() || !date.IsSameDate(m_Date);
        m_Date = date;
        if (leaving)
            ShowDate(date);
        if (changed)
            Notify();
        return;
    }
    if (!leaving)
        return;  // still being typed
    if (HasFlag(wxDP_ALLOWNONE) && text.Strip(wxString::both).empty())
    {
        const bool changed = m_Date.IsValid();
        m_Date = wxDateTime();
        if (changed)
            Notify();
        return;
    }
    // No date: the field shows the last one again.
    ShowDate(m_Date);
}

void CDatePicker::ShowDate(const wxDateTime& date)
{
    m_Date = date.IsValid() ? date.GetDateOnly() : wxDateTime();
    // Neither the text nor the calendar set here counts as the user's choice.
    m_Showing = true;
    m_Combo->ChangeValue(CDateText::Format(m_Date));
    if (m_Date.IsValid() && (!m_Popup->GetDate().IsValid() || !m_Popup->GetDate().IsSameDate(m_Date)))
        m_Popup->SetDate(m_Date);
    m_Showing = false;
}

bool CDatePicker::InRange(const wxDateTime& date) const
{
    return (!m_First.IsValid() || !date.IsEarlierThan(m_First)) && (!m_Last.IsValid() || !date.IsLaterThan(m_Last));
}

void CDatePicker::Notify()
{
    // Handlers run before ProcessEvent returns and may call GetValue, so m_Date has to be set
    // before this call.
    wxDateEvent event(this, m_Date, wxEVT_DATE_CHANGED);
    GetEventHandler()->ProcessEvent(event);
}
