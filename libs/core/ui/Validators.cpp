#include "ui/Validators.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>

#include "ui/MessageBox.h"
#include "ui/WxText.h"

namespace {

// Text rows of the messages.
constexpr unsigned short kBadIPv4 = 25000;
constexpr unsigned short kBadNumber = 25001;
constexpr unsigned short kRange = 25002;
constexpr unsigned short kMinLength = 25003;
constexpr unsigned short kBadIPv6 = 25117;

// Newest time a picker value may carry into a DBTime.
constexpr long long kLastSecond = 2147483646LL;

bool IsCSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" of the C scanner: blanks, an optional sign, at least one digit.
// Values too large for an int are clamped, so they can never pass for a
// small number.
bool ScanDecimal(const wxString& text, size_t& pos, long long& value)
{
    while (pos < text.length() && IsCSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.length() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t start = pos;
    long long v = 0;
    while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9') {
        if (v <= INT_MAX)
            v = v * 10 + (static_cast<int>(text[pos].GetValue()) - '0');
        ++pos;
    }
    if (pos == start)
        return false;
    value = negative ? -v : v;
    return true;
}

in6_addr MappedIPv4(const in_addr& v4)
{
    in6_addr a{};
    a.s6_addr[10] = 0xFF;
    a.s6_addr[11] = 0xFF;
    std::memcpy(&a.s6_addr[12], &v4, 4);
    return a;
}

} // namespace

std::optional<std::uint32_t> ParseIPv4Text(const wxString& text)
{
    size_t pos = 0;
    std::uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.length() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        long long part = 0;
        if (!ScanDecimal(text, pos, part) || part < 0 || part > 255)
            return std::nullopt;
        address |= static_cast<std::uint32_t>(part) << (8 * i);
    }
    return address;
}

std::optional<in6_addr> ParseIPv6Text(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    in_addr v4{};
    if (inet_pton(AF_INET, bytes.c_str(), &v4) == 1)
        return MappedIPv4(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, bytes.c_str(), &v6) == 1)
        return v6;
    return std::nullopt;
}

wxString FormatIPv6Text(const in6_addr& address)
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        if (!inet_ntop(AF_INET, &address.s6_addr[12], buf, sizeof buf))
            return "???.???.???.???";
        return wxString::FromUTF8(buf);
    }
    if (!inet_ntop(AF_INET6, &address, buf, sizeof buf))
        return "::????";
    return wxString::FromUTF8(buf);
}

std::optional<int> ParseIntText(const wxString& text)
{
    const std::wstring w = text.ToStdWstring();
    if (w.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != L'\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> ParseDoubleText(const wxString& text)
{
    double v = 0;
    if (text.empty() || !text.ToCDouble(&v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---------------------------------------------------------------------------

TextFieldValidator::TextFieldValidator(const TextFieldValidator& other) : wxValidator(), m_label(other.m_label)
{
    Copy(other);
}

wxTextCtrl* TextFieldValidator::Field() const { return dynamic_cast<wxTextCtrl*>(GetWindow()); }

wxString TextFieldValidator::FieldText() const { return Field()->GetValue(); }

void TextFieldValidator::SetFieldText(const wxString& text) const { Field()->ChangeValue(text); }

bool TextFieldValidator::Refuse(unsigned short id, const wxString& suffix) const
{
    const wxString text = m_label + ": " + FieldText() + " - " + _W_(id) + suffix;
    TavrMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, wxGetTopLevelParent(Field()));
    Field()->SetFocus();
    return false;
}

// ---------------------------------------------------------------------------

IPv4Validator::IPv4Validator(std::uint32_t* target, const wxString& label)
    : TextFieldValidator(label), m_target(target)
{
}

// An int and its unsigned counterpart may share storage.
IPv4Validator::IPv4Validator(int* target, const wxString& label)
    : TextFieldValidator(label), m_target(reinterpret_cast<std::uint32_t*>(target))
{
}

bool IPv4Validator::Validate(wxWindow*)
{
    if (!Field())
        return false;
    if (!ParseIPv4Text(FieldText()))
        return Refuse(kBadIPv4);
    return true;
}

bool IPv4Validator::TransferToWindow()
{
    if (!Field() || !m_target)
        return false;
    SetFieldText(IPtoWxString(static_cast<int>(*m_target)));
    return true;
}

bool IPv4Validator::TransferFromWindow()
{
    if (!Field() || !m_target)
        return false;
    const auto address = ParseIPv4Text(FieldText());
    if (!address)
        return false;
    *m_target = *address;
    return true;
}

// ---------------------------------------------------------------------------

IPv6Validator::IPv6Validator(in6_addr* target, const wxString& label) : TextFieldValidator(label), m_target(target)
{
}

bool IPv6Validator::Validate(wxWindow*)
{
    if (!Field())
        return false;
    if (!ParseIPv6Text(FieldText()))
        return Refuse(kBadIPv6);
    return true;
}

bool IPv6Validator::TransferToWindow()
{
    if (!Field() || !m_target)
        return false;
    SetFieldText(FormatIPv6Text(*m_target));
    return true;
}

bool IPv6Validator::TransferFromWindow()
{
    if (!Field() || !m_target)
        return false;
    const auto address = ParseIPv6Text(FieldText());
    if (!address)
        return false;
    *m_target = *address;
    return true;
}

// ---------------------------------------------------------------------------

IntValidator::IntValidator(int* target, const wxString& label, int min, int max)
    : TextFieldValidator(label), m_target(target), m_min(min), m_max(max)
{
}

bool IntValidator::Validate(wxWindow*)
{
    if (!Field())
        return false;
    const auto value = ParseIntText(FieldText());
    if (!value)
        return Refuse(kBadNumber);
    if (m_min >= 0 && m_max >= 0 && (*value < m_min || *value > m_max))
        return Refuse(kRange, wxString::Format(" %d...%d", m_min, m_max));
    return true;
}

bool IntValidator::TransferToWindow()
{
    if (!Field() || !m_target)
        return false;
    SetFieldText(wxString::Format("%d", *m_target));
    return true;
}

bool IntValidator::TransferFromWindow()
{
    if (!Field() || !m_target)
        return false;
    const auto value = ParseIntText(FieldText());
    if (!value)
        return false;
    *m_target = *value;
    return true;
}

// ---------------------------------------------------------------------------

DoubleValidator::DoubleValidator(double* target, const wxString& label, double min, double max, bool checkRange)
    : TextFieldValidator(label), m_target(target), m_min(min), m_max(max), m_checkRange(checkRange)
{
}

bool DoubleValidator::Validate(wxWindow*)
{
    if (!Field())
        return false;
    const auto value = ParseDoubleText(FieldText());
    if (!value)
        return Refuse(kBadNumber);
    if (m_checkRange && (*value < m_min || *value > m_max))
        return Refuse(kRange, " " + wxString::FromCDouble(m_min, 6) + "..." + wxString::FromCDouble(m_max, 6));
    return true;
}

bool DoubleValidator::TransferToWindow()
{
    if (!Field() || !m_target)
        return false;
    // "%f" with a dot whatever the locale.
    SetFieldText(wxString::FromCDouble(*m_target, 6));
    return true;
}

bool DoubleValidator::TransferFromWindow()
{
    if (!Field() || !m_target)
        return false;
    const auto value = ParseDoubleText(FieldText());
    if (!value)
        return false;
    *m_target = *value;
    return true;
}

// ---------------------------------------------------------------------------

StringValidator::StringValidator(wxString* target, const wxString& label, int minLength)
    : TextFieldValidator(label), m_target(target), m_minLength(minLength)
{
}

bool StringValidator::Validate(wxWindow*)
{
    if (!Field())
        return false;
    if (m_minLength > 0 && FieldText().length() < static_cast<size_t>(m_minLength))
        return Refuse(kMinLength, wxString::Format(" %d", m_minLength));
    return true;
}

bool StringValidator::TransferToWindow()
{
    if (!Field() || !m_target)
        return false;
    SetFieldText(*m_target);
    return true;
}

bool StringValidator::TransferFromWindow()
{
    if (!Field() || !m_target)
        return false;
    *m_target = FieldText();
    return true;
}

// ---------------------------------------------------------------------------

DateValidator::DateValidator(DBTime* target) : m_target(target) {}

DateValidator::DateValidator(const DateValidator& other) : wxValidator(), m_target(other.m_target)
{
    Copy(other);
}

wxDateTimePickerCtrlBase* DateValidator::Picker() const
{
    return dynamic_cast<wxDateTimePickerCtrlBase*>(GetWindow());
}

bool DateValidator::Validate(wxWindow*)
{
    if (!Picker())
        return false;
    return Picker()->GetValue().IsValid();
}

bool DateValidator::TransferToWindow()
{
    if (!Picker() || !m_target)
        return false;
    if (m_target->GetTime() == -1) {
        // Only a picker made with wxDP_ALLOWNONE can show no date.
        if (Picker()->HasFlag(wxDP_ALLOWNONE))
            Picker()->SetValue(wxDefaultDateTime);
    } else
        Picker()->SetValue(wxDateTime(static_cast<time_t>(m_target->GetTime())));
    return true;
}

bool DateValidator::TransferFromWindow()
{
    if (!Picker() || !m_target)
        return false;
    const wxDateTime value = Picker()->GetValue();
    long long seconds = -1;
    if (value.IsValid()) {
        const long long ms = value.GetValue().GetValue(); // milliseconds since 1970
        const long long t = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (t >= 0 && t <= kLastSecond)
            seconds = t;
    }
    *m_target = DBTime(static_cast<std::time_t>(seconds));
    return true;
}
