// The entry validators of the adapter configurator's text fields: an IPv4 address held as
// four bytes, an IPv6 address (IPv4 accepted, held IPv4-mapped), free text and the unit
// key with its strength rule. The reading rules are plain functions. All live in `entry`:
// the core has validators of the same names with other members.
#pragma once

#include "text/DBString.h"

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>

#include <wx/validate.h>

namespace entry {

// An IPv4 address from a field's text (ReadIPv4 of text/NumberText.h); trailing blanks are
// dropped, leading ones make it unreadable.
bool ReadIPv4(const std::string& text, std::array<std::uint8_t, 4>& out);
std::string IPv4Text(const std::array<std::uint8_t, 4>& a);
// An IPv6 address from text (an IPv4 text gives the IPv4-mapped address).
bool ReadIPv6(const std::string& text, in6_addr& out);
// Dotted text for an IPv4-mapped address, else the standard IPv6 text.
std::string IPv6Text(const in6_addr& a);

enum typKey
{
    keyGood,
    keyEmpty,
    keyWeak,  // shorter than 8 bytes, no ASCII letter or digit, or a byte three times in a row
};
typKey KeyRule(const std::string& utf8);

class IPv4Validator : public wxValidator
{
public:
    explicit IPv4Validator(std::array<std::uint8_t, 4>* value) : m_value(value) {}
    wxObject* Clone() const override { return new IPv4Validator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    std::array<std::uint8_t, 4>* m_value;
};

class IPv6Validator : public wxValidator
{
public:
    explicit IPv6Validator(in6_addr* value) : m_value(value) {}
    wxObject* Clone() const override { return new IPv6Validator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    in6_addr* m_value;
};

class DBStringValidator : public wxValidator
{
public:
    explicit DBStringValidator(DBString* value) : m_value(value) {}
    wxObject* Clone() const override { return new DBStringValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

protected:
    DBString* m_value;
};

class LBKeyValidator : public DBStringValidator
{
public:
    explicit LBKeyValidator(DBString* value) : DBStringValidator(value) {}
    wxObject* Clone() const override { return new LBKeyValidator(*this); }
    bool Validate(wxWindow* parent) override;
};

// An unsigned number in a range, held in an integer variable of type T, read by the reader
// of every dialog's number field (ReadFieldNumber of ui/Validators.h); a value outside the
// range is refused with that reader's words, naming the field by `label` and giving its
// range (a read-only field, `tell` false, has nothing to say).
template <typename T>
class RangeValidator : public wxValidator
{
public:
    RangeValidator(T* value, unsigned long long min, unsigned long long max, const wxString& label, bool tell = true)
        : m_value(value), m_min(min), m_max(max), m_label(label), m_tell(tell)
    {
    }
    wxObject* Clone() const override { return new RangeValidator(*this); }
    bool Validate(wxWindow* parent) override
    {
        unsigned long long v = 0;
        wxString refusal;
        if (Read(v, &refusal))
            return true;
        RangeRefused(refusal);
        (void)parent;
        return false;
    }
    bool TransferToWindow() override { return Show(static_cast<unsigned long long>(*m_value)); }
    bool TransferFromWindow() override
    {
        unsigned long long v = 0;
        if (!Read(v, nullptr))
            return false;
        *m_value = static_cast<T>(v);
        return true;
    }

private:
    bool Read(unsigned long long& v, wxString* refusal) const;
    bool Show(unsigned long long v);
    void RangeRefused(const wxString& refusal);

    T* m_value;
    unsigned long long m_min, m_max;
    wxString m_label;
    bool m_tell;
};

}  // namespace entry
