/*
 * Moves values between a dialog's controls and the caller's variables, and refuses input that does
 * not fit. A validator casts GetWindow() to the control type it serves and reads or writes the
 * variable through m_Value, so that variable must live as long as the validator may be called. In
 * wxWidgets' usual order TransferToWindow fills the control, then Validate runs, and
 * TransferFromWindow follows only when it passed. Dates take a longer path: the picker's typed
 * text is parsed into a TypedDate with a verdict, CheckPeriod weighs two of them, and
 * PeriodRefusal turns its answer into text for the user.
 */
#include "ui/RptValidators.h"

#include "QuillonStrings.h"

#include "text/NumberText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <arpa/inet.h>

#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/datetime.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>

#include <cstdlib>
#include <type_traits>
#include <cstring>

// The broken-down time is taken in the local zone, so the result shows the same clock as the
// control. wxDateTime counts months from 0, hence the + 1: March is 2 there and 3 here.
DBTime ToDBTime(const wxDateTime& time)
{
    const wxDateTime::Tm tm = time.GetTm(wxDateTime::Local);
    return DBTime(tm.year, static_cast<int>(tm.mon) + 1, tm.mday, tm.hour, tm.min, tm.sec);
}

namespace Rpt {

namespace {

// The fixed Russian texts of the combo-box checks (they have no English form).
wxString Fixed(const char* utf8)
{
    // The literals are UTF-8 bytes; converting them explicitly keeps the Cyrillic intact whatever
    // the current locale's encoding is.
    return wxString::FromUTF8(utf8);
}

}  // namespace

// ---- IPValidator

wxString IPValidator::Text(const in6_addr& a)
{
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    char buf[INET6_ADDRSTRLEN] = {};
    if (std::memcmp(a.s6_addr, mapped, 12) == 0)
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a.s6_addr[12], a.s6_addr[13], a.s6_addr[14], a.s6_addr[15]);
    else
        ::inet_ntop(AF_INET6, &a, buf, sizeof buf);
    return wxString::FromUTF8(buf);
}

bool IPValidator::Parse(const wxString& text, in6_addr& address)
{
    // Trailing blanks of the field dropped, the address then read whole by the suite's one
    // address reader: no part past 255, no sign, nothing after it.
    wxString t = text;
    // Trim changes the string in place, hence the copy. Only the right end is trimmed; a leading
    // blank still reaches the reader.
    t.Trim(true);
    // The view points into a temporary wide string, which lives until the call returns; it must
    // not be kept longer.
    return ReadIPAddress(std::wstring_view(t.ToStdWstring()), address);
}

bool IPValidator::Validate(wxWindow*)
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    // The parser writes straight into the bound address, so a passed validation has already stored
    // the result.
    return Parse(w->GetValue(), *m_Value);
}

bool IPValidator::TransferToWindow()
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    w->ChangeValue(Text(*m_Value));
    return true;
}

// ---- StringValidator

wxString StringValidator::Message(int minLen, int maxLen)
{
    DBString s;
    // Text 3290 is used as a printf format, so each translation of it must take exactly two
    // integers, the minimum first.
    s.Format(_S_(3290).c_str(), minLen, maxLen);
    return toWxString(s);
}

bool StringValidator::Validate(wxWindow*)
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr)
        return true;
    // Length is counted in characters, not UTF-8 bytes, so a Cyrillic letter counts as one. Both
    // limits are inclusive: with 1 and 5, an empty field and one of six characters are refused.
    const int len = static_cast<int>(w->GetValue().length());
    if (len < m_Min || len > m_Max) {
        TavrMessageBox(Message(m_Min, m_Max), "Quillon", wxOK | wxCENTRE);
        return false;
    }
    return true;
}

bool StringValidator::TransferToWindow()
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    // ChangeValue sends no text event, so filling the field does not look like typing to the
    // dialog's handlers.
    w->ChangeValue(*m_Value);
    return true;
}

bool StringValidator::TransferFromWindow()
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    *m_Value = w->GetValue();
    return true;
}

// ---- CheckBoxValidator

bool CheckBoxValidator::Validate(wxWindow*)
{
    auto* w = dynamic_cast<wxCheckBox*>(GetWindow());
    if (m_Value == nullptr || w == nullptr)
        return false;
    *m_Value = w->GetValue();
    return true;
}

bool CheckBoxValidator::TransferToWindow()
{
    // With no variable bound there is nothing to move; returning true keeps the dialog's transfer
    // of its other controls from failing.
    if (m_Value == nullptr)
        return true;
    auto* w = dynamic_cast<wxCheckBox*>(GetWindow());
    if (w == nullptr)
        return false;
    w->SetValue(*m_Value);
    return true;
}

bool CheckBoxValidator::TransferFromWindow()
{
    if (m_Value == nullptr)
        return true;
    auto* w = dynamic_cast<wxCheckBox*>(GetWindow());
    if (w == nullptr)
        return false;
    *m_Value = w->GetValue();
    return true;
}

// ---- SpinCtrlValidator

bool SpinCtrlValidator::Validate(wxWindow*)
{
    return m_Value != nullptr && *m_Value >= m_Min && *m_Value <= m_Max;
}

bool SpinCtrlValidator::TransferToWindow()
{
    auto* w = dynamic_cast<wxSpinCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    w->SetValue(*m_Value);
    return true;
}

bool SpinCtrlValidator::TransferFromWindow()
{
    auto* w = dynamic_cast<wxSpinCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    *m_Value = w->GetValue();
    return true;
}

// ---- DBStringValidator

bool DBStringValidator::Validate(wxWindow*)
{
    return GetWindow() != nullptr && m_Value != nullptr;
}

bool DBStringValidator::TransferToWindow()
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    // Unlike ChangeValue, SetValue sends a text event, so handlers bound to this field run while
    // it is being filled.
    w->SetValue(wxString::FromUTF8(m_Value->ToStr()));
    return true;
}

bool DBStringValidator::TransferFromWindow()
{
    auto* w = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    *m_Value = toDBString(w->GetValue());
    return true;
}

// ---- DBTimeValidator

bool DBTimeValidator::TransferToWindow()
{
    auto* w = dynamic_cast<wxDatePickerCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    const DBTime& t = *m_Value;
    // DBTime months start at 1 and wxDateTime's at 0, the reverse of the step in ToDBTime.
    w->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.Day()), static_cast<wxDateTime::Month>(t.Mon() - 1),
                           t.Year(), static_cast<wxDateTime::wxDateTime_t>(t.Hour()),
                           static_cast<wxDateTime::wxDateTime_t>(t.Min()),
                           static_cast<wxDateTime::wxDateTime_t>(t.Sec())));
    return true;
}

// The first day whose local midnight a DBTime can hold, found by trying 1 and 2 January 1970 in
// turn and falling back to 3 January. ReadTypedDate receives it as its lower limit, and
// PeriodRefusal shows it to the user.
wxDateTime FirstHeldDay()
{
    // Local midnight of 1 January 1970 is before the epoch east of Greenwich.
    for (int day = 1; day <= 2; ++day)
        if (!DBTime(day, 1, 1970).IsEmpty())
            return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Jan, 1970);
    return wxDateTime(3, wxDateTime::Jan, 1970);
}

wxString PickerFormat()
{
    wxString format = wxUILocale::GetCurrent().GetInfo(wxLOCALE_SHORT_DATE_FMT);
    // A two-digit year would leave the century open, so a locale's "%d.%m.%y" becomes "%d.%m.%Y".
    // Reading and showing dates both go through this format, which keeps them consistent.
    format.Replace("%y", "%Y");
    return format;
}

// Sorts a text into not a date, too early or ok. The day is set only for the last two; after
// notDate it stays invalid and must not be compared or formatted.
TypedDate ReadTypedDate(const wxString& text, const wxString& format, const wxDateTime& first)
{
    TypedDate d;
    // Kept untrimmed, as typed, so that the refusal can quote it.
    d.text = text;
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    wxString::const_iterator end;
    wxDateTime day;
    // The whole text must be the date: "1.2.2024x" names none.
    if (trimmed.empty() || !day.ParseFormat(trimmed, format, &end) || end != trimmed.end() || !day.IsValid()) {
        d.kind = typDate::notDate;
        return d;
    }
    // The time is cut to midnight before the comparison, and the limit itself passes: with a first
    // day of 2 January 1970, 1 January is too early and 2 January is ok.
    d.day = day.ResetTime();
    d.kind = d.day.IsEarlierThan(first) ? typDate::tooEarly : typDate::ok;
    return d;
}

namespace {

// Finds the combo field inside a picker that is built from one. A picker without such a child
// gives null, which callers must allow for.
wxComboCtrl* PickerField(wxDatePickerCtrl* picker)
{
    for (wxWindow* child : picker->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo;
    return nullptr;
}

}  // namespace

TypedDate ReadPicker(wxDatePickerCtrl* picker)
{
    const wxString format = PickerFormat();
    const wxComboCtrl* field = PickerField(picker);
    const wxDateTime value = picker->GetValue();
    // The typed text is preferred because the picker's value may still be an older date. Without a
    // field the value is formatted and parsed back; an invalid value gives an empty text, which
    // reads as notDate.
    const wxString text = field != nullptr ? field->GetValue() : value.IsValid() ? value.Format(format) : wxString();
    return ReadTypedDate(text, format, FirstHeldDay());
}

void KeepTypedText(wxDatePickerCtrl* picker)
{
    wxComboCtrl* field = PickerField(picker);
    wxWindow* text = field != nullptr ? static_cast<wxWindow*>(field->GetTextCtrl()) : nullptr;
    if (text == nullptr)
        return;
    // Bound after the picker's own handler, so called before it: a text the picker did not
    // take is not passed on, and the picker's handler does not put its last date back.
    text->Bind(wxEVT_KILL_FOCUS, [picker](wxFocusEvent& e) {
        if (ReadPicker(picker).kind == typDate::ok)
            e.Skip();
    });
}

// Returns the first problem found, the start's before the end's. The two days are compared last
// because both must be valid by then. Equal days pass, so a period of one day is allowed.
typPeriod CheckPeriod(const TypedDate& beg, const TypedDate& end)
{
    if (beg.kind == typDate::notDate)
        return typPeriod::begNotDate;
    if (beg.kind == typDate::tooEarly)
        return typPeriod::begTooEarly;
    if (end.kind == typDate::notDate)
        return typPeriod::endNotDate;
    if (end.kind == typDate::tooEarly)
        return typPeriod::endTooEarly;
    if (beg.day.IsLaterThan(end.day))
        return typPeriod::begAfterEnd;
    return typPeriod::ok;
}

// The text for a refusal from CheckPeriod, given the same two dates. ok yields an empty string.
wxString PeriodRefusal(typPeriod refusal, const TypedDate& beg, const TypedDate& end, const wxString& begLabel,
                       const wxString& endLabel)
{
    const wxString format = PickerFormat();
    auto notDate = [&](const wxString& label, const TypedDate& d) {
        // Quotes what was typed and adds today's date in the expected format as a pattern to
        // follow.
        return wxString::Format(_W_(IDS_NOT_A_DATE), label, d.text, wxDateTime::Today().Format(format));
    };
    auto tooEarly = [&](const wxString& label, const TypedDate& d) {
        return wxString::Format(_W_(IDS_DATE_TOO_EARLY), label, d.day.Format(format), FirstHeldDay().Format(format));
    };
    switch (refusal) {
    case typPeriod::begNotDate: return notDate(begLabel, beg);
    case typPeriod::endNotDate: return notDate(endLabel, end);
    case typPeriod::begTooEarly: return tooEarly(begLabel, beg);
    case typPeriod::endTooEarly: return tooEarly(endLabel, end);
    case typPeriod::begAfterEnd: return _W_(3169);
    case typPeriod::ok: break;
    }
    return wxString();
}

bool DBTimeValidator::TransferFromWindow()
{
    auto* w = dynamic_cast<wxDatePickerCtrl*>(GetWindow());
    if (w == nullptr || m_Value == nullptr)
        return false;
    const TypedDate d = ReadPicker(w);
    // A refused date leaves the bound variable as it was; an accepted one is stored at midnight,
    // since the reader cut the time off.
    if (d.kind != typDate::ok)
        return false;
    *m_Value = ToDBTime(d.day);
    return true;
}

// ---- ComboBoxValidator: the index kinds (int, bool) and the text kinds (wxString, DBString)

namespace {

// True for the types bound to the chosen row's index, false for those bound to the box's text. It
// decides what counts as a missing choice and which message is shown.
template <class T>
constexpr bool kByIndex = std::is_same_v<T, int> || std::is_same_v<T, bool>;

// Reads the box without checking it. With nothing selected, GetSelection is -1: an int receives -1
// and a bool becomes false, as it does for row 0; only row 1 means true.
template <class T>
void FromCombo(const wxComboBox& w, T& v)
{
    if constexpr (std::is_same_v<T, int>)
        v = w.GetSelection();
    else if constexpr (std::is_same_v<T, bool>)
        v = w.GetSelection() == 1;
    else if constexpr (std::is_same_v<T, wxString>)
        v = w.GetValue();
    else
        v = toDBString(w.GetValue());
}

}  // namespace

template <class T>
bool ComboBoxValidator<T>::Validate(wxWindow* parent)
{
    wxComboBox* w = Combo();
    if (w == nullptr || m_Value == nullptr)
        return false;
    // Index kinds need a selected row, so text typed without a match is refused; text kinds accept
    // whatever is not empty.
    const bool missing = kByIndex<T> ? w->GetSelection() < 0 : w->GetValue().empty();
    if (missing) {
        TavrMessageBox(Fixed(kByIndex<T> ? "Необходимо выбрать значение" : "Поле не может быть пустым"),
                       "Quillon", wxOK | wxICON_ERROR, parent);
        return false;
    }
    FromCombo(*w, *m_Value);
    return true;
}

template <class T>
bool ComboBoxValidator<T>::TransferToWindow()
{
    wxComboBox* w = Combo();
    if (w == nullptr || m_Value == nullptr)
        return false;
    if constexpr (std::is_same_v<T, int>) {
        // An index the box does not have leaves its selection as it is.
        if (*m_Value >= 0 && *m_Value < static_cast<int>(w->GetCount()))
            w->SetSelection(*m_Value);
    } else if constexpr (std::is_same_v<T, bool>) {
        // A bool box must list its "false" choice first and its "true" choice second, matching the
        // reading in FromCombo.
        w->SetSelection(*m_Value ? 1 : 0);
    } else if constexpr (std::is_same_v<T, wxString>) {
        w->SetValue(*m_Value);
    } else {
        w->SetValue(toWxString(*m_Value));
    }
    return true;
}

template <class T>
bool ComboBoxValidator<T>::TransferFromWindow()
{
    wxComboBox* w = Combo();
    if (w == nullptr || m_Value == nullptr)
        return false;
    FromCombo(*w, *m_Value);
    return true;
}

// The member templates are defined in this source file, so other sources can link only the types
// instantiated here; a new value type needs its own line, and a branch in FromCombo and
// TransferToWindow unless it converts as DBString does.
template class ComboBoxValidator<int>;
template class ComboBoxValidator<bool>;
template class ComboBoxValidator<wxString>;
template class ComboBoxValidator<DBString>;

}  // namespace Rpt
