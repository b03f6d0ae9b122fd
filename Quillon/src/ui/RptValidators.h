// The report program's entry-field validators: each ties one control to one variable of a
// dialog. Its dialogs only transfer (to the window when filled, from it when the user acts);
// Validate checks only where a caller asks. They live in their own namespace: the library
// has a StringValidator of its own that checks differently.
#pragma once

#include "base/DBTime.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <wx/combobox.h>
#include <wx/string.h>
#include <wx/validate.h>

class wxDatePickerCtrl;
class wxDateTime;

// The local date and time of a picker value as the library's time.
DBTime ToDBTime(const wxDateTime& time);

namespace Rpt {

class IPValidator : public wxValidator
{
public:
    explicit IPValidator(in6_addr* value) : m_Value(value) {}
    wxObject* Clone() const override { return new IPValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override { return Validate(nullptr); }
    // The text form: dotted for an IPv4-mapped address, else the IPv6 form.
    static wxString Text(const in6_addr& address);
    // The trailing white space removed, an IPv4 text as its mapped address, else IPv6.
    static bool Parse(const wxString& text, in6_addr& address);

private:
    in6_addr* m_Value;
};

class StringValidator : public wxValidator
{
public:
    StringValidator(wxString* value, int minLen, int maxLen) : m_Value(value), m_Min(minLen), m_Max(maxLen) {}
    wxObject* Clone() const override { return new StringValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    // The message of a length outside the bounds (text 3290).
    static wxString Message(int minLen, int maxLen);

private:
    wxString* m_Value;
    int m_Min;
    int m_Max;
};

class CheckBoxValidator : public wxValidator
{
public:
    explicit CheckBoxValidator(bool* value) : m_Value(value) {}
    wxObject* Clone() const override { return new CheckBoxValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    bool* m_Value;
};

class SpinCtrlValidator : public wxValidator
{
public:
    SpinCtrlValidator(int* value, int minValue, int maxValue) : m_Value(value), m_Min(minValue), m_Max(maxValue) {}
    wxObject* Clone() const override { return new SpinCtrlValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    int* m_Value;
    int m_Min;
    int m_Max;
};

class DBStringValidator : public wxValidator
{
public:
    explicit DBStringValidator(DBString* value) : m_Value(value) {}
    wxObject* Clone() const override { return new DBStringValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    DBString* m_Value;
};

// The first day whose start the program's times can hold: they begin at the epoch, and an
// earlier date would be the empty time, which a report prints as "00.00.0000".
wxDateTime FirstHeldDay();

// The dates of a report's period as the person typed them. The toolkit's picker keeps its
// last date for a text it does not take (a day before its first, or no date at all) and puts
// that date back into the field when the field loses the focus: the report would run from a
// day nobody chose. So the field's text is what counts, and it stays as typed.
enum class typDate
{
    ok,
    notDate,   // the text names no day in the picker's form
    tooEarly,  // a day before the first day the times hold
};
struct TypedDate
{
    typDate kind = typDate::ok;
    wxDateTime day;  // the day named (ok, tooEarly), at 00:00
    wxString text;   // the field's text
};
// The form the pickers show their dates in: the locale's short date, with the century.
wxString PickerFormat();
// What `text` names in `format`, against the first day the times hold.
TypedDate ReadTypedDate(const wxString& text, const wxString& format, const wxDateTime& first);
// What the picker's field holds now.
TypedDate ReadPicker(wxDatePickerCtrl* picker);
// The picker's field keeps a text the picker did not take when it loses the focus.
void KeepTypedText(wxDatePickerCtrl* picker);

// Whether a period may run: each date a day the times hold, the start not after the end.
enum class typPeriod
{
    ok,
    begNotDate,
    endNotDate,
    begTooEarly,
    endTooEarly,
    begAfterEnd,
};
typPeriod CheckPeriod(const TypedDate& beg, const TypedDate& end);
// The refusal as the box says it; the labels name the two fields.
wxString PeriodRefusal(typPeriod refusal, const TypedDate& beg, const TypedDate& end, const wxString& begLabel,
                       const wxString& endLabel);

// A date picker bound to a time: the day its field names (ReadPicker). A field that names
// no day the times hold is not taken (the transfer fails), never replaced by another day.
class DBTimeValidator : public wxValidator
{
public:
    explicit DBTimeValidator(DBTime* value) : m_Value(value) {}
    wxObject* Clone() const override { return new DBTimeValidator(*this); }
    bool Validate(wxWindow*) override { return TransferFromWindow(); }
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    DBTime* m_Value;
};

// A combo box bound to its selection index (int), to "index 1" (bool) or to its text
// (wxString, DBString).
template <class T>
class ComboBoxValidator : public wxValidator
{
public:
    explicit ComboBoxValidator(T* value) : m_Value(value) {}
    wxObject* Clone() const override { return new ComboBoxValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    wxComboBox* Combo() const { return dynamic_cast<wxComboBox*>(GetWindow()); }
    T* m_Value;
};

extern template class ComboBoxValidator<int>;
extern template class ComboBoxValidator<bool>;
extern template class ComboBoxValidator<wxString>;
extern template class ComboBoxValidator<DBString>;

}  // namespace Rpt
