/*
 * Moves values between a dialog's text controls and the variables bound to them, refusing text
 * that breaks a field's rule. Plain functions read and format addresses and grade keys; the
 * validator methods fetch the control's text as UTF-8 and call them. TransferToWindow fills the
 * control, Validate checks it and shows the message box, and TransferFromWindow stores the result,
 * so wxWidgets calls Validate before it. A validator holds only a pointer to its variable, which
 * must outlive it and its clones.
 */
#include "QuenbyValidators.h"

#include "QuenbyApp.h"
#include "QuenbyRes.h"

#include "base/Utils.h"
#include "text/NumberText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <arpa/inet.h>

#include <climits>
#include <cstring>
#include <cwctype>

#include <wx/textctrl.h>

namespace entry {

namespace {

std::string TrimRight(const std::string& t)
{
    size_t end = t.size();
    while (end > 0 && t[end - 1] == ' ')
        --end;
    return t.substr(0, end);
}

}  // namespace

// The field's text without its trailing blanks, read by the suite's own readers of values
// from outside: the same rules as the command line, the settings file and the documents.
bool ReadIPv4(const std::string& text, std::array<std::uint8_t, 4>& out)
{
    std::uint32_t a = 0;
    if (!::ReadIPv4(std::string_view(TrimRight(text)), a))
        return false;
    // Reached only after a successful read, so refused text leaves the caller's four bytes as they
    // were.
    std::memcpy(out.data(), &a, 4);
    return true;
}

std::string IPv4Text(const std::array<std::uint8_t, 4>& a)
{
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, a.data(), buf, sizeof buf);
    return buf;
}

bool ReadIPv6(const std::string& text, in6_addr& out)
{
    return ReadIPAddress(std::string_view(TrimRight(text)), out);
}

std::string IPv6Text(const in6_addr& a)
{
    return IPv6ToUserStr(a);
}

// Works on UTF-8 bytes, not characters: four Cyrillic letters already fill the eight-byte minimum,
// yet count as neither letter nor digit.
typKey KeyRule(const std::string& s)
{
    if (s.empty())
        return keyEmpty;
    if (s.size() < 8)
        return keyWeak;
    bool letter = false, digit = false, repeated = false;
    // No byte equals -1, so the first one never counts as a repeat.
    int previous = -1;
    for (unsigned char c : s) {
        // Bytes from 0x80 up turn negative here and are tested as 0, which keeps parts of a
        // multibyte character from passing as a letter.
        const signed char sc = static_cast<signed char>(c);
        letter = letter || std::iswalpha(static_cast<wint_t>(sc < 0 ? 0 : sc));
        digit = digit || std::iswdigit(static_cast<wint_t>(sc < 0 ? 0 : sc));
        // The second equal byte in a row sets the flag and the third refuses the key: "aabb1122"
        // is good, "aaab1122" is weak.
        if (static_cast<int>(c) == previous) {
            if (repeated)
                return keyWeak;
            repeated = true;
        } else {
            repeated = false;
        }
        previous = c;
    }
    return letter && digit ? keyGood : keyWeak;
}

namespace {

// Gives null for a null window as well as for one that is not a text control; callers test for
// both at once.
wxTextCtrl* TextOf(wxWindow* w) { return dynamic_cast<wxTextCtrl*>(w); }

// A refusal belongs to the window of the field: it opens above it, not behind it.
wxWindow* Owner(wxWindow* field) { return field != nullptr ? wxGetTopLevelParent(field) : nullptr; }

void BadAddress(wxWindow* field)
{
    TavrMessageBox(_W_(IDS_INVALID_IP), _W_(IDS_TITLE), wxOK | wxICON_ERROR | wxCENTRE, Owner(field));
}

}  // namespace

bool IPv4Validator::Validate(wxWindow*)
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    // Checks into a local copy, so validation alone never changes the bound address.
    std::array<std::uint8_t, 4> a{};
    if (!entry::ReadIPv4(t->GetValue().utf8_string(), a)) {
        BadAddress(t);
        return false;
    }
    return true;
}

bool IPv4Validator::TransferToWindow()
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    t->ChangeValue(wxString::FromUTF8(entry::IPv4Text(*m_value).c_str()));
    return true;
}

// Reads the text again and fails without a box; telling the user is left to Validate.
bool IPv4Validator::TransferFromWindow()
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    return entry::ReadIPv4(t->GetValue().utf8_string(), *m_value);
}

bool IPv6Validator::Validate(wxWindow*)
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    // Stores the address while checking it, so TransferFromWindow can simply repeat this call.
    if (!entry::ReadIPv6(t->GetValue().utf8_string(), *m_value)) {
        BadAddress(t);
        return false;
    }
    return true;
}

bool IPv6Validator::TransferToWindow()
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    t->ChangeValue(wxString::FromUTF8(entry::IPv6Text(*m_value).c_str()));
    return true;
}

bool IPv6Validator::TransferFromWindow() { return Validate(nullptr); }

bool DBStringValidator::Validate(wxWindow*) { return GetWindow() && m_value; }

bool DBStringValidator::TransferToWindow()
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    t->ChangeValue(toWxString(*m_value));
    return true;
}

bool DBStringValidator::TransferFromWindow()
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    *m_value = DBString(t->GetValue().utf8_string().c_str());
    return true;
}

// Only the check differs from the base class; the inherited transfer stores the text without
// applying the key rule.
bool LBKeyValidator::Validate(wxWindow*)
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    switch (entry::KeyRule(t->GetValue().utf8_string())) {
    case entry::keyGood: return true;
    case entry::keyEmpty: TavrMessageBox(_W_(IDS_NO_KEY), QuenbyApp::App, wxOK | wxICON_ERROR); return false;
    case entry::keyWeak:
        TavrMessageBox(_W_(10127) + _W_(10128) + _W_(10129) + _W_(10130) + _W_(10131), QuenbyApp::App,
                       wxOK | wxICON_ERROR);
        return false;
    }
    return false;
}

template <typename T>
bool RangeValidator<T>::Read(unsigned long long& v, wxString* refusal) const
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    // The reader takes signed bounds, so both limits must fit in a long long. A null refusal, as
    // TransferFromWindow passes, asks for no explanation.
    const std::optional<long long> n = ::ReadFieldNumber(m_label, t->GetValue(), static_cast<long long>(m_min),
                                                         static_cast<long long>(m_max), refusal);
    if (!n)
        return false;
    v = static_cast<unsigned long long>(*n);
    return true;
}

template <typename T>
bool RangeValidator<T>::Show(unsigned long long v)
{
    wxTextCtrl* t = TextOf(GetWindow());
    if (!t || !m_value)
        return false;
    t->ChangeValue(wxString::Format("%llu", v));
    return true;
}

template <typename T>
void RangeValidator<T>::RangeRefused(const wxString& refusal)
{
    // The refusal is still empty when Read stopped for want of a control or a variable, and then
    // no box appears.
    if (m_tell && !refusal.empty())
        TavrMessageBox(refusal, _W_(IDS_TITLE), wxOK | wxICON_ERROR | wxCENTRE, Owner(GetWindow()));
}

// The template's members are defined in this source file, so a field of another integer type needs
// its own line here or it will not link.
template class RangeValidator<std::uint8_t>;
template class RangeValidator<std::uint32_t>;

}  // namespace entry
