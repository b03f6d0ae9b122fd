// Validators that bind an entry field to a program variable.
//
// Each copies the variable into its field (TransferToWindow, without a
// text-changed event), checks the field when the user confirms (Validate:
// a refusal shows "<label>: <text> - <reason>" in a message box, focuses the
// field and returns false) and copies the field back (TransferFromWindow).
// The field is the window the validator is attached to, looked up at each use (so a
// validator handed to the field's constructor works too: while the field is being
// built it is not yet of its own kind); a validator that is attached to no window of
// the right kind returns false from every operation.
//
//     m_port->SetValidator(IntValidator(&m_portValue, _W_(10013), 1, 65535));
//
// The parsing rules are plain functions below, usable without a window.
#pragma once

#include <cstdint>
#include <optional>

#include <netinet/in.h>

#include <wx/string.h>
#include <wx/validate.h>

#include "base/DBTime.h"

class wxTextCtrl;
class wxDateTimePickerCtrlBase;

// A dotted IPv4 address read whole (ReadIPv4): four numbers 0..255 and nothing after the
// fourth. The first number goes into the lowest byte.
std::optional<std::uint32_t> ParseIPv4Text(const wxString& text);
// Dotted IPv4 text (as the IPv4-mapped address ::ffff:a.b.c.d) or IPv6 text.
std::optional<in6_addr> ParseIPv6Text(const wxString& text);
// Dotted form of an IPv4-mapped address, standard IPv6 text of any other.
wxString FormatIPv6Text(const in6_addr& address);
// A whole decimal number that fits in 32 bits (ReadNumber: digits after an optional '-',
// nothing before or after them).
std::optional<int> ParseIntText(const wxString& text);
// A number typed into a field that holds lo...hi, read whole (ReadNumber). Refused, it gives
// nullopt and `refusal` (when given) gets the words a validator shows for it: "<label>:
// <text> - Acceptable range of values lo...hi" for a number of any length past the range
// (NumberPastRange), "<label>: <text> - Invalid value" for anything else.
std::optional<int> ReadFieldNumber(const wxString& label, const wxString& text, int lo, int hi,
                                   wxString* refusal);
// The same for a field wider than an int (an unsigned 32-bit counter, a 64-bit number).
std::optional<long long> ReadFieldNumber(const wxString& label, const wxString& text, long long lo, long long hi,
                                         wxString* refusal);
// A finite decimal number with a dot as decimal separator.
std::optional<double> ParseDoubleText(const wxString& text);

// Shared part of the text-field validators.
class TextFieldValidator : public wxValidator
{
protected:
    explicit TextFieldValidator(const wxString& label) : m_label(label) {}
    TextFieldValidator(const TextFieldValidator& other);

    wxTextCtrl* Field() const;

    // Shows "<label>: <text> - <text of row id><suffix>", focuses the field
    // and returns false.
    bool Refuse(unsigned short id, const wxString& suffix = wxString()) const;
    // Shows `text` as Refuse does, focuses the field and returns false.
    bool RefuseWith(const wxString& text) const;
    wxString FieldText() const;
    void SetFieldText(const wxString& text) const;

    wxString m_label;
};

class IPv4Validator : public TextFieldValidator
{
public:
    IPv4Validator(std::uint32_t* target, const wxString& label);
    // The same over an int that holds the address (first number in the lowest byte).
    IPv4Validator(int* target, const wxString& label);
    IPv4Validator(const IPv4Validator& other) = default;

    wxObject* Clone() const override { return new IPv4Validator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    std::uint32_t* m_target;
};

class IPv6Validator : public TextFieldValidator
{
public:
    IPv6Validator(in6_addr* target, const wxString& label);
    IPv6Validator(const IPv6Validator& other) = default;

    wxObject* Clone() const override { return new IPv6Validator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    in6_addr* m_target;
};

class IntValidator : public TextFieldValidator
{
public:
    // The range is checked only when both limits are 0 or more.
    IntValidator(int* target, const wxString& label, int min, int max);
    IntValidator(const IntValidator& other) = default;

    wxObject* Clone() const override { return new IntValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    int* m_target;
    int m_min;
    int m_max;
};

class DoubleValidator : public TextFieldValidator
{
public:
    DoubleValidator(double* target, const wxString& label, double min, double max, bool checkRange);
    DoubleValidator(const DoubleValidator& other) = default;

    wxObject* Clone() const override { return new DoubleValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    double* m_target;
    double m_min;
    double m_max;
    bool m_checkRange;
};

class StringValidator : public TextFieldValidator
{
public:
    // A minimum length of 0 or less accepts every text.
    StringValidator(wxString* target, const wxString& label, int minLength);
    StringValidator(const StringValidator& other) = default;

    wxObject* Clone() const override { return new StringValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    wxString* m_target;
    int m_minLength;
};

// Binds a date picker to a DBTime; -1 seconds means no date.
class DateValidator : public wxValidator
{
public:
    explicit DateValidator(DBTime* target);
    DateValidator(const DateValidator& other);

    wxObject* Clone() const override { return new DateValidator(*this); }
    // True when the picker holds a valid date; shows no message.
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    // Stores -1 for no date or a time outside 0..2147483646 seconds.
    bool TransferFromWindow() override;

private:
    // The toolkit's date picker or a program's own (any date picker control).
    wxDateTimePickerCtrlBase* Picker() const;
    DBTime* m_target;
};
