#include "base/NodeXML.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/Utils.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <arpa/inet.h>

#include <cerrno>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace TAVRCloud {

bool CNodeXML::IsElem(const xmlNode* node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}


namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s ? s : ""); }

// The attribute's value, or no value when it (or the element) is absent.
// A value held in one text node is read in place; any other form (entity references, a
// default from the document's DTD) is copied out as xmlGetProp gives it.
struct Attr
{
    const xmlChar* v = nullptr;
    xmlChar* owned = nullptr;
    Attr(xmlNode* node, const char* attribute)
    {
        if (node == nullptr || attribute == nullptr)
            return;
        const xmlChar* name = X(attribute);
        for (xmlAttr* a = node->type == XML_ELEMENT_NODE ? node->properties : nullptr; a != nullptr; a = a->next)
        {
            if (!xmlStrEqual(a->name, name))
                continue;
            const xmlNode* t = a->children;
            if (t == nullptr)
            {
                v = reinterpret_cast<const xmlChar*>("");
                return;
            }
            if (t->next == nullptr && (t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) &&
                t->content != nullptr)
            {
                v = t->content;
                return;
            }
            v = owned = xmlGetProp(node, name);
            return;
        }
        // Absent from the element: only a DTD of the document's own can give it a default.
        if (node->type == XML_ELEMENT_NODE && node->doc != nullptr && node->doc->intSubset != nullptr)
            v = owned = xmlGetProp(node, name);
    }
    ~Attr()
    {
        if (owned)
            xmlFree(owned);
    }
    Attr(const Attr&) = delete;
    Attr& operator=(const Attr&) = delete;
    explicit operator bool() const { return v != nullptr; }
    const char* c() const { return reinterpret_cast<const char*>(v); }
};

bool IsSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// A base-10 integer read as the C library reads one (white space, a sign, digits up to
// the first non-digit) but without its overflow rules: the value wraps to 32 bits, so
// a number too long for any type still keeps its low 32 bits and never overflows here.
// Returns false when there are no digits.
bool ScanInt(const char*& p, int& out)
{
    const char* s = p;
    while (IsSpace(*s))
        ++s;
    bool neg = false;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    if (*s < '0' || *s > '9')
        return false;
    std::uint32_t v = 0;
    while (*s >= '0' && *s <= '9')
        v = v * 10u + static_cast<std::uint32_t>(*s++ - '0');
    if (neg)
        v = 0u - v;
    out = static_cast<int>(v);
    p = s;
    return true;
}

// A tiny scanf for patterns of %d, blanks (any run of white space, also none) and literal
// characters. Returns how many numbers were read before the first mismatch.
int ScanPattern(const char* text, const char* pattern, int* out, int max)
{
    int n = 0;
    const char* p = text;
    for (const char* f = pattern; *f != '\0'; ++f)
    {
        if (f[0] == '%' && f[1] == 'd')
        {
            if (n == max || !ScanInt(p, out[n]))
                return n;
            ++n;
            ++f;
        }
        else if (*f == ' ')
        {
            while (IsSpace(*p))
                ++p;
        }
        else if (*p == *f)
            ++p;
        else
            return n;
    }
    return n;
}

int ToInt(const char* text)
{
    int v = 0;
    return ScanInt(text, v) ? v : 0;
}

// Numbers in documents always use the point, whatever the process locale says.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

void Set(xmlNode* node, const char* element, const char* attribute, const char* text)
{
    if (node == nullptr || attribute == nullptr || xmlSetProp(node, X(attribute), X(text)) == nullptr)
        throw ErrorXML(ERRXML_APPEND, element ? element : "", attribute);
}

void Remove(xmlNode* node, const char* attribute)
{
    if (node != nullptr && attribute != nullptr)
        xmlUnsetProp(node, X(attribute));
}

}  // namespace

DBString CNodeXML::StringOf(const char* text, bool trim)
{
    if (text == nullptr)
        return DBString();
    DBString s(text);
    if (trim)
        s.Trim();
    return s;
}

int CNodeXML::IntegerOf(const char* text, int def)
{
    return text ? ToInt(text) : def;
}

DBTime CNodeXML::DateTimeOf(const char* text)
{
    int v[6] = {};
    if (text == nullptr || ScanPattern(text, "%d.%d.%d %d:%d:%d", v, 6) != 6)
        return DBTime();
    return DBTime(v[2], v[1], v[0], v[3], v[4], v[5]);
}

int CNodeXML::NumbersOf(const char* text, const char* pattern, int* out, int max)
{
    return text != nullptr && pattern != nullptr ? ScanPattern(text, pattern, out, max) : 0;
}

DBGUID CNodeXML::GUIDOf(const char* text)
{
    DBGUID guid;
    if (text != nullptr)
    {
        while (*text == ' ')
            ++text;
        guid = text;
    }
    return guid;
}

in6_addr CNodeXML::IPv6Of(const char* text)
{
    in6_addr addr{};
    if (text != nullptr && inet_pton(AF_INET6, text, &addr) != 1)
        addr = in6_addr{};
    return addr;
}

bool CNodeXML::NumberOf(const char* text, const char* element, const char* attribute, long long lo, long long hi,
                        long long def, long long& out, DBString* refusal)
{
    out = def;
    if (text == nullptr)
        return true;
    long long v = 0;
    if (ReadNumber(std::string_view(text), lo, hi, v))
    {
        out = v;
        return true;
    }
    if (refusal != nullptr)
        refusal->Format(_S_(NumberPastRange(text, lo) ? 41404 : 41415).c_str(), DBString(element ? element : "").c_str(),
                        DBString(attribute ? attribute : "").c_str(), DBString(text).c_str(), lo, hi);
    return false;
}

bool CNodeXML::NumberOf(const char* text, const char* element, const char* attribute, int lo, int hi, int def,
                        int& out, DBString* refusal)
{
    long long v = def;
    const bool read = NumberOf(text, element, attribute, static_cast<long long>(lo), static_cast<long long>(hi),
                               static_cast<long long>(def), v, refusal);
    out = static_cast<int>(v);
    return read;
}

bool CNodeXML::XMLLoadNumber(xmlNode* node, const char* element, const char* attribute, int lo, int hi, int def,
                             int& out, DBString* refusal)
{
    Attr a(node, attribute);
    return NumberOf(a.c(), element, attribute, lo, hi, def, out, refusal);
}

bool CNodeXML::XMLLoadNumber(xmlNode* node, const char* element, const char* attribute, long long lo, long long hi,
                             long long def, long long& out, DBString* refusal)
{
    Attr a(node, attribute);
    return NumberOf(a.c(), element, attribute, lo, hi, def, out, refusal);
}

bool CNodeXML::DateTimeOf(const char* text, const char* element, const char* attribute, DBTime& out,
                          DBString* refusal)
{
    out = DBTime();
    if (text == nullptr)
        return true;
    std::string_view t(text);
    while (!t.empty() && IsSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back()))
        t.remove_suffix(1);
    const std::size_t blank = t.find_first_of(" \t");
    std::string_view date = t.substr(0, blank);
    std::string_view time = blank == std::string_view::npos ? std::string_view() : t.substr(blank);
    while (!time.empty() && IsSpace(time.front()))
        time.remove_prefix(1);
    int d[3] = {-1, -1, -1};
    int h[3] = {-1, -1, -1};
    size_t dateParts = 0;
    size_t timeParts = 0;
    const bool six = ReadNumbers(date, '.', 0, 9999, d, 3, &dateParts) == 3 && dateParts == 3 &&
                     ReadNumbers(time, ':', 0, 59, h, 3, &timeParts) == 3 && timeParts == 3;
    if (six && d[0] == 0 && d[1] == 0 && d[2] == 0 && h[0] == 0 && h[1] == 0 && h[2] == 0)
        return true;
    if (six && d[0] >= 1 && d[0] <= 31 && d[1] >= 1 && d[1] <= 12 && d[2] >= 1970 && h[0] <= 23)
    {
        const DBTime v(d[2], d[1], d[0], h[0], h[1], h[2]);
        // The C library carries a day past its month's end (31.04) into the next month.
        if (!v.IsEmpty() && v.Day() == d[0])
        {
            out = v;
            return true;
        }
    }
    if (refusal != nullptr)
        refusal->Format(_S_(41425).c_str(), DBString(element ? element : "").c_str(),
                        DBString(attribute ? attribute : "").c_str(), DBString(text).c_str());
    return false;
}

bool CNodeXML::XMLLoadDateTime(xmlNode* node, const char* element, const char* attribute, DBTime& out,
                               DBString* refusal)
{
    Attr a(node, attribute);
    return DateTimeOf(a.c(), element, attribute, out, refusal);
}

bool CUnreadAttrs::Has(const char* attribute) const
{
    for (const std::string& n : m_Names)
        if (n == attribute)
            return true;
    return false;
}

void CUnreadAttrs::UpdateInteger(xmlNode* node, int value, int def, const char* element, const char* attribute,
                                 bool always) const
{
    if (Keeps(attribute, value == def))
        return;
    CNodeXML::XMLUpdateInteger(node, value, element, attribute, always);
}

void CUnreadAttrs::UpdateIP(xmlNode* node, int value, int def, const char* element, const char* attribute,
                            bool always) const
{
    if (Keeps(attribute, value == def))
        return;
    CNodeXML::XMLUpdateIP(node, value, element, attribute, always);
}

bool CUnreadAttrs::HasAttribute(xmlNode* node, const char* attribute)
{
    return static_cast<bool>(Attr(node, attribute));
}

bool CNodeXML::XMLLoadIPv4(xmlNode* node, const char* element, const char* attribute, std::uint32_t& out,
                           DBString* refusal)
{
    out = 0;
    Attr a(node, attribute);
    if (!a)
        return true;
    std::uint32_t v = 0;
    if (ReadIPv4(std::string_view(a.c()), v))
    {
        out = v;
        return true;
    }
    if (refusal != nullptr)
        refusal->Format(_S_(41405).c_str(), DBString(element ? element : "").c_str(), DBString(attribute).c_str(),
                        DBString(a.c()).c_str());
    return false;
}

DBString CNodeXML::XMLLoadString(xmlNode* node, const char*, const char* attribute, bool trim)
{
    Attr a(node, attribute);
    return StringOf(a.c(), trim);
}

int CNodeXML::XMLLoadInteger(xmlNode* node, const char*, const char* attribute, int def)
{
    Attr a(node, attribute);
    return IntegerOf(a.c(), def);
}

bool CNodeXML::XMLLoadBool(xmlNode* node, const char*, const char* attribute, bool def)
{
    Attr a(node, attribute);
    return a ? ToInt(a.c()) != 0 : def;
}

double CNodeXML::XMLLoadDouble(xmlNode* node, const char*, const char* attribute, double def)
{
    Attr a(node, attribute);
    if (!a)
        return def;
    // strtod_l gives 0.0 for a text that does not begin with a number.
    locale_t loc = CLocale();
    return loc ? strtod_l(a.c(), nullptr, loc) : std::strtod(a.c(), nullptr);
}

DBTime CNodeXML::XMLLoadDateTime(xmlNode* node, const char*, const char* attribute)
{
    Attr a(node, attribute);
    return DateTimeOf(a.c());
}

int CNodeXML::XMLLoadIP(xmlNode* node, const char*, const char* attribute, int def)
{
    Attr a(node, attribute);
    if (!a)
        return def;
    int v[4] = {};
    if (ScanPattern(a.c(), "%d.%d.%d.%d", v, 4) != 4)
        return def;
    std::uint32_t ip = (static_cast<std::uint32_t>(v[0]) & 255u) | (static_cast<std::uint32_t>(v[1]) & 255u) << 8 |
                       (static_cast<std::uint32_t>(v[2]) & 255u) << 16 | static_cast<std::uint32_t>(v[3]) << 24;
    return static_cast<int>(ip);
}

int CNodeXML::XMLLoadNumbers(xmlNode* node, const char*, const char* attribute, const char* pattern, int* out,
                             int max)
{
    Attr a(node, attribute);
    return NumbersOf(a.c(), pattern, out, max);
}

DBGUID CNodeXML::XMLLoadGUID(xmlNode* node, const char*, const char* attribute)
{
    Attr a(node, attribute);
    return GUIDOf(a.c());
}

in6_addr CNodeXML::XMLLoadIPv6(xmlNode* node, const char*, const char* attribute)
{
    Attr a(node, attribute);
    return IPv6Of(a.c());
}

void CNodeXML::XMLUpdateString(xmlNode* node, const DBString& value, const char* element, const char* attribute)
{
    if (value.empty())
    {
        Remove(node, attribute);
        return;
    }
    Set(node, element, attribute, value.ToStr().c_str());
}

void CNodeXML::XMLUpdateInteger(xmlNode* node, int value, const char* element, const char* attribute,
                                bool always)
{
    if (value == 0 && !always)
    {
        Remove(node, attribute);
        return;
    }
    Set(node, element, attribute, std::to_string(value).c_str());
}

void CNodeXML::XMLUpdateBool(xmlNode* node, bool value, const char* element, const char* attribute, bool always)
{
    if (!value && !always)
    {
        Remove(node, attribute);
        return;
    }
    Set(node, element, attribute, value ? "1" : "0");
}

void CNodeXML::XMLUpdateDouble(xmlNode* node, double value, const char* element, const char* attribute)
{
    if (value > -1e-9 && value < 1e-9)
    {
        Remove(node, attribute);
        return;
    }
    // Like "%f" in the C locale (six decimals), independent of the process locale.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 6);
    *r.ptr = '\0';
    Set(node, element, attribute, buf);
}

void CNodeXML::XMLUpdateDateTime(xmlNode* node, const DBTime& value, const char* element, const char* attribute)
{
    Set(node, element, attribute, value.DatTimStr().c_str());
}

void CNodeXML::XMLUpdateIP(xmlNode* node, int value, const char* element, const char* attribute, bool always)
{
    if (value == 0 && !always)
    {
        Remove(node, attribute);
        return;
    }
    auto u = static_cast<std::uint32_t>(value);
    std::string text = std::to_string(u & 255u) + '.' + std::to_string(u >> 8 & 255u) + '.' +
                       std::to_string(u >> 16 & 255u) + '.' + std::to_string(u >> 24);
    Set(node, element, attribute, text.c_str());
}

void CNodeXML::XMLUpdateIPv6(xmlNode* node, const in6_addr& value, const char* element, const char* attribute)
{
    if (isNulIPv6(value))
    {
        Remove(node, attribute);
        return;
    }
    char buf[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET6, &value, buf, sizeof buf) == nullptr)
        throw ErrorXML(ERRXML_APPEND, element ? element : "", attribute);
    Set(node, element, attribute, buf);
}

}  // namespace TAVRCloud

bool XMLSaveOwnerOnly(xmlDoc* doc, const char* path, int* error)
{
    const int e = path == nullptr ? ENOENT : XMLSaveDocFile(doc, path, CAtomicFile::modePrivate);
    if (error != nullptr)
        *error = e;
    return e == 0;
}
