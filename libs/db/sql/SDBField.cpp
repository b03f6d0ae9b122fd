#include "sql/SDBField.h"

#include "sql/SDBApp.h"

#include "base/Utils.h"
#include "text/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string_view>

namespace {

constexpr SQL_TIMESTAMP_STRUCT kEmptyStamp{1900, 1, 1, 0, 0, 0, 0};

bool IsEmptyStamp(const SQL_TIMESTAMP_STRUCT& s)
{
    return s.year == 1900 && s.month == 1 && s.day == 1 && s.hour == 0 && s.minute == 0 && s.second == 0;
}

// The time a timestamp stands for: empty for 1900-01-01 00:00:00 and for anything DBTime
// cannot hold (before 1970, impossible parts).
DBTime StampTime(const SQL_TIMESTAMP_STRUCT& s)
{
    if (IsEmptyStamp(s) || s.year < 1970 || s.month < 1 || s.month > 12 || s.day < 1 || s.day > 31)
        return DBTime();
    if (s.minute > 59 || s.second > 59)
        return DBTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
    // The start of each hour is worked out once (the offset from UTC changes only on whole
    // hours) and kept in a table by hour: the rows of many lifts, each lift's in time order,
    // come back to the same hours again and again, and the C library's conversion looks at
    // the zone file every time.
    struct Hour
    {
        long long key = -1;
        std::time_t start = 0;
    };
    constexpr size_t kHours = 16384;  // almost two years of hours
    thread_local std::unique_ptr<Hour[]> hours;
    if (!hours)
        hours = std::make_unique<Hour[]>(kHours);
    const long long key = ((static_cast<long long>(s.year) * 12 + s.month) * 31 + s.day) * 24 + s.hour;
    Hour& h = hours[static_cast<size_t>(key) % kHours];
    if (h.key != key)
        h = {key, DBTime(s.year, s.month, s.day, s.hour, 0, 0).GetTime()};
    if (h.start == 0)
        return DBTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
    return DBTime(h.start + s.minute * 60 + s.second);
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

SDBField::SDBField(const wchar_t* table, const wchar_t* name, int type, int size, unsigned decimals)
{
    Init(table, name, type, size, decimals);
}

SDBField::~SDBField() = default;

void SDBField::Init(const wchar_t* table, const wchar_t* name, int type, int size, unsigned decimals)
{
    if (table && *table)
        m_Name.Format(L"%ls.%ls", table, name ? name : L"");
    else
        m_Name = name ? name : L"";
    m_Type = type;
    m_Dec = decimals;
    m_Flags = size < 0 ? static_cast<unsigned>(flagIdent) : 0u;
    const uint64_t s = static_cast<uint64_t>(size < 0 ? -size : size);
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        m_BufLen = (s + 1) * 4;
        break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
        m_BufLen = 4;
        break;
    case SQL_DOUBLE:
    case typMoney:
    case SQL_BIGINT:
        m_BufLen = 8;
        break;
    case SQL_DATETIME:
        m_BufLen = 16;
        break;
    case SQL_BINARY:
        m_BufLen = s * 2 + 2;
        break;
    default:
        m_BufLen = 1;
        break;
    }
    m_Buf.reset(new unsigned char[m_BufLen]);
    m_Converted = false;
    m_Ind = 0;
    SetEmptyValue();
}

void SDBField::SetEmptyValue()
{
    std::memset(m_Buf.get(), 0, m_BufLen);
    if (m_Type == SQL_DATETIME)
        std::memcpy(m_Buf.get(), &kEmptyStamp, sizeof kEmptyStamp);
}

void SDBField::Clear()
{
    ClearModified();
    SetEmptyValue();
}

void SDBField::setValue(const unsigned char* data, int bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (IsText()) {
        DBString t = SDBFromUtf16LE(data, static_cast<size_t>(bytes));
        std::memset(m_Buf.get(), 0, m_BufLen);
        const size_t n = std::min(t.size(), TextRoom());
        std::wmemcpy(WText(), t.data(), n);
        return;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(bytes), m_BufLen);
    if (n)
        std::memcpy(m_Buf.get(), data, n);
}

int SDBField::TypBind() const
{
    switch (m_Type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        return SQL_C_CHAR;
    case SQL_INTEGER:
    case SQL_SMALLINT:
        return SQL_C_LONG;
    case SQL_DOUBLE:
    case typMoney:
        return SQL_C_DOUBLE;
    case SQL_DATETIME:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_BINARY:
        return SQL_C_BINARY;
    default:
        return SQL_C_DEFAULT;
    }
}

DBString SDBField::PutTyp() const
{
    const bool pg = SDBApp::PG();
    DBString r;
    switch (m_Type) {
    case SQL_CHAR:
        r.Format(pg ? L"char(%d)" : L"nchar(%d)", static_cast<int>(m_BufLen / 4 - 1));
        break;
    case SQL_VARCHAR:
        r.Format(pg ? L"varchar(%d)" : L"nvarchar(%d)", static_cast<int>(m_BufLen / 4 - 1));
        break;
    case SQL_INTEGER:
        r = L"integer";
        break;
    case SQL_SMALLINT:
        r = L"smallint";
        break;
    case SQL_DOUBLE:
        r = L"float";
        break;
    case typMoney:
        r = L"money";
        break;
    case SQL_DATETIME:
        r = pg ? L"timestamp" : L"datetime";
        break;
    case SQL_BIGINT:
        r = L"bigint";
        break;
    case SQL_BINARY:
        if (pg)
            r = L"bytea";
        else if (IsStamp())
            r = L"timestamp";
        else
            r.Format(L"varbinary(%d)", static_cast<int>(m_BufLen));
        break;
    default:
        break;
    }
    return r;
}

DBString SDBField::NameForCreate() const
{
    const int p = m_Name.ReverseFind(L'.');
    return p < 0 ? m_Name : m_Name.SubStr(p + 1);
}

DBString SDBField::SymValue() const
{
    DBString r;
    switch (m_Type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        r = SDBQuote(DBString(WText()), true);
        break;
    case SQL_INTEGER: {
        int32_t v;
        std::memcpy(&v, m_Buf.get(), 4);
        r.Format(L"%d", v);
        break;
    }
    case SQL_SMALLINT: {
        int32_t v;
        std::memcpy(&v, m_Buf.get(), 4);
        r.Format(L"%hd", static_cast<short>(v));
        break;
    }
    case SQL_DOUBLE:
    case typMoney: {
        double v;
        std::memcpy(&v, m_Buf.get(), 8);
        r.Format(L"%.*f", static_cast<int>(m_Dec), v);
        break;
    }
    case SQL_DATETIME: {
        const auto& s = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(m_Buf.get());
        if (StampTime(s).IsEmpty())
            r = L"{ts '1900-01-01 00:00:00'}";
        else
            r.Format(L"{ts '%04d-%02d-%02d %02d:%02d:%02d'}", s.year, s.month, s.day, s.hour, s.minute, s.second);
        break;
    }
    case SQL_BIGINT: {
        long long v;
        std::memcpy(&v, m_Buf.get(), 8);
        r.Format(L"%lld", v);
        break;
    }
    case SQL_BINARY: {
        const int n = m_Ind > 0 ? static_cast<int>(std::min<uint64_t>(m_Ind, m_BufLen)) : 0;
        const bool pg = SDBApp::PG();
        r = pg ? L"'" : L"0x";
        for (int k = 0; k < n; ++k) {
            r += static_cast<wchar_t>(kHex[m_Buf[k] >> 4]);
            r += static_cast<wchar_t>(kHex[m_Buf[k] & 15]);
        }
        if (pg)
            r += L"'::bytea";
        break;
    }
    default:
        r = L"<?Value>";
        break;
    }
    return r;
}

SDBValue SDBField::Value() const
{
    switch (m_Type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
        return SDBValue::Text(DBString(WText()));
    case SQL_INTEGER: {
        int32_t v;
        std::memcpy(&v, m_Buf.get(), 4);
        return SDBValue::Int(v);
    }
    case SQL_SMALLINT: {
        int32_t v;
        std::memcpy(&v, m_Buf.get(), 4);
        return SDBValue::Int(static_cast<short>(v));
    }
    case SQL_DOUBLE:
    case typMoney:
        // The value the literal writes, rounded to the column's decimal places.
        return SDBValue::Double(std::wcstod(SymValue().c_str(), nullptr));
    case SQL_DATETIME: {
        const auto& s = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(m_Buf.get());
        if (StampTime(s).IsEmpty())
            return SDBValue::Time(kEmptyStamp);
        SQL_TIMESTAMP_STRUCT t = s;
        t.fraction = 0;
        return SDBValue::Time(t);
    }
    case SQL_BIGINT: {
        long long v;
        std::memcpy(&v, m_Buf.get(), 8);
        return SDBValue::BigInt(v);
    }
    case SQL_BINARY: {
        const size_t n = m_Ind > 0 ? static_cast<size_t>(std::min<uint64_t>(m_Ind, m_BufLen)) : 0;
        if (!SDBApp::PG())
            return SDBValue::Binary(m_Buf.get(), n);
        // PostgreSQL keeps the upper-case hexadecimal digits of the bytes, as the literal does.
        SDBValue v;
        v.kind = SDBValue::kBinary;
        v.bytes.resize(2 * n);
        for (size_t k = 0; k < n; ++k) {
            v.bytes[2 * k] = static_cast<unsigned char>(kHex[m_Buf[k] >> 4]);
            v.bytes[2 * k + 1] = static_cast<unsigned char>(kHex[m_Buf[k] & 15]);
        }
        return v;
    }
    default:
        return SDBValue::Text(L"<?Value>");
    }
}

void SDBField::AddTo(SDBText& text) const
{
    text.AddValue(SymValue(), Value(), IsSecret());
}

void SDBField::truncate()
{
    if (m_Converted)
        return;
    m_Converted = true;
    if (m_Ind <= 0) {
        ClearModified();
        SetEmptyValue();
        return;
    }
    if (IsText()) {
        size_t n = std::min<uint64_t>(static_cast<uint64_t>(m_Ind), m_BufLen - 1);
        unsigned char* b = m_Buf.get();
        b[n] = 0;
        while (n > 0 && (b[n - 1] == 0 || b[n - 1] == ' '))
            b[--n] = 0;
        n = ::strnlen(reinterpret_cast<const char*>(b), n);
        // A value longer than the buffer comes cut, perhaps inside a character: the text is
        // its whole characters (the column's room fits in them).
        if (static_cast<uint64_t>(m_Ind) >= m_BufLen)
            n = SDBWholeUtf8(b, n);
        thread_local std::wstring text;
        text.clear();
        if (!DBString::DecodeUtf8(reinterpret_cast<const char*>(b), n, text))
            text = L"?utf-32?";
        // Every character takes four bytes here and at least one in UTF-8, so the wide text
        // covers all the bytes it was decoded from; what lies behind its terminator is never
        // read.
        const size_t chars = std::min(text.size(), TextRoom());
        std::wmemcpy(WText(), text.data(), chars);
        WText()[chars] = 0;
        return;
    }
    if (m_Type == SQL_BINARY && SDBApp::PG()) {
        const size_t have = std::min<uint64_t>(static_cast<uint64_t>(m_Ind), m_BufLen);
        const size_t n = have / 2;
        unsigned char* b = m_Buf.get();
        for (size_t k = 0; k < n; ++k) {
            const int hi = HexDigitValue(b[2 * k]);
            const int lo = HexDigitValue(b[2 * k + 1]);
            unsigned char v = 0;
            if (hi >= 0)
                v = lo >= 0 ? static_cast<unsigned char>(hi * 16 + lo) : static_cast<unsigned char>(hi);
            b[k] = v;
        }
        m_Ind = static_cast<SQLLEN>(n);
    }
}

DBString SDBField::MaxFunc() const { return L"max(" + m_Name + L")"; }
DBString SDBField::MinFunc() const { return L"min(" + m_Name + L")"; }
DBString SDBField::SumFunc() const { return L"sum(" + m_Name + L")"; }
DBString SDBField::AbsFunc() const { return L"abs(" + m_Name + L")"; }
DBString SDBField::SignFunc() const { return L"sign(" + m_Name + L")"; }
DBString SDBField::LenFunc() const { return (SDBApp::PG() ? L"length(" : L"len(") + m_Name + L")"; }

DBString SDBField::HourFunc() const
{
    // No report query asks for it; PostgreSQL has no datepart, so it gets its own form.
    if (SDBApp::PG())
        return L"extract(hour from " + m_Name + L")";
    return L"datepart(hh," + m_Name + L")";
}

DBString SDBField::MinusFunc() const { return L"-" + m_Name; }

DBString SDBField::SubFunc(int start, int length) const
{
    DBString r;
    r.Format(L"substring(%ls,%d,%d)", m_Name.c_str(), start, length);
    return r;
}

DBString SDBField::GetByteFunc(int byte) const
{
    DBString r;
    if (SDBApp::PG())
        r.Format(L"cast(get_byte(%ls, %d) as bigint)", m_Name.c_str(), byte);
    else
        r.Format(L"cast(substring(%ls,%d,1) as bigint)", m_Name.c_str(), byte + 1);
    return r;
}

void SDBField::AssignText(const wchar_t* text)
{
    if (!text)
        text = L"";
    const size_t room = TextRoom();
    if (std::wcsncmp(WText(), text, room) == 0)
        return;
    std::memset(m_Buf.get(), 0, m_BufLen);
    std::wcsncpy(WText(), text, room);
    SetModified();
}

bool SDBParseStamp(const char* text, size_t length, SQL_TIMESTAMP_STRUCT& out)
{
    const std::string_view t(text, length);
    if (t == "infinity") {
        out = SQL_TIMESTAMP_STRUCT{9999, 12, 31, 23, 59, 59, 0};
        return true;
    }
    if (t == "-infinity") {
        out = SQL_TIMESTAMP_STRUCT{-9999, 1, 1, 0, 0, 0, 0};
        return true;
    }
    size_t p = 0;
    // A number of exactly `digits` digits (at least `digits` when `more`).
    auto number = [&](size_t digits, bool more, long& v) {
        const size_t from = p;
        v = 0;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9' && (more || p - from < digits) && v <= 99999) {
            v = v * 10 + (t[p] - '0');
            ++p;
        }
        return p - from >= digits && (p >= t.size() || t[p] < '0' || t[p] > '9');
    };
    auto sep = [&](char c) {
        if (p >= t.size() || t[p] != c)
            return false;
        ++p;
        return true;
    };
    long year, mon, day, hour, min, sec;
    if (!number(4, true, year) || !sep('-') || !number(2, false, mon) || !sep('-') || !number(2, false, day) ||
        !sep(' ') || !number(2, false, hour) || !sep(':') || !number(2, false, min) || !sep(':') ||
        !number(2, false, sec) || year > 32767)
        return false;
    SQLUINTEGER fraction = 0;
    if (p < t.size() && t[p] == '.') {
        ++p;
        size_t digits = 0;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9' && digits < 9) {
            fraction = fraction * 10 + static_cast<SQLUINTEGER>(t[p] - '0');
            ++p;
            ++digits;
        }
        if (digits == 0)
            return false;
        for (; digits < 9; ++digits)
            fraction *= 10;
    }
    bool bc = false;
    if (t.substr(p) == " BC") {
        bc = true;
        p = t.size();
    }
    if (p != t.size())
        return false;
    // A calendar day and a time of day: the year before Christ numbered as the server
    // counts (1 BC is the astronomers' year 0, a leap year).
    const long astro = bc ? 1 - year : year;
    const bool leap = (astro % 4 == 0 && astro % 100 != 0) || astro % 400 == 0;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if ((bc && year == 0) || mon < 1 || mon > 12 || day < 1 || day > days[mon - 1] + (mon == 2 && leap ? 1 : 0) ||
        hour > 23 || min > 59 || sec > 59)
        return false;
    out.year = static_cast<SQLSMALLINT>(bc ? -year : year);
    out.month = static_cast<SQLUSMALLINT>(mon);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = static_cast<SQLUSMALLINT>(hour);
    out.minute = static_cast<SQLUSMALLINT>(min);
    out.second = static_cast<SQLUSMALLINT>(sec);
    out.fraction = fraction;
    return true;
}

// ---------------------------------------------------------------------------------------
// typed columns

SDBSmall::operator short() const
{
    int32_t v;
    std::memcpy(&v, m_Buf.get(), 4);
    return static_cast<short>(v);
}

SDBSmall& SDBSmall::operator=(short v)
{
    return *this = static_cast<int>(v);
}

SDBSmall& SDBSmall::operator=(int v)
{
    if (static_cast<int>(static_cast<short>(*this)) != v) {
        const int32_t s = static_cast<short>(v);
        std::memcpy(m_Buf.get(), &s, 4);
        SetModified();
    }
    return *this;
}

SDBSmall& SDBSmall::operator=(const SDBSmall& o)
{
    return *this = static_cast<int>(static_cast<short>(o));
}

SDBInt::operator int() const
{
    int32_t v;
    std::memcpy(&v, m_Buf.get(), 4);
    return v;
}

SDBInt& SDBInt::operator=(short v)
{
    return *this = static_cast<int>(v);
}

SDBInt& SDBInt::operator=(int v)
{
    if (static_cast<int>(*this) != v) {
        const int32_t s = v;
        std::memcpy(m_Buf.get(), &s, 4);
        SetModified();
    }
    return *this;
}

SDBInt& SDBInt::operator=(const SDBInt& o)
{
    return *this = static_cast<int>(o);
}

SDBBigInt::operator long long() const
{
    long long v;
    std::memcpy(&v, m_Buf.get(), 8);
    return v;
}

SDBBigInt::operator int() const
{
    return static_cast<int>(static_cast<long long>(*this));
}

SDBBigInt& SDBBigInt::operator=(int v)
{
    return *this = static_cast<long long>(v);
}

SDBBigInt& SDBBigInt::operator=(short v)
{
    return *this = static_cast<long long>(v);
}

SDBBigInt& SDBBigInt::operator=(long long v)
{
    if (static_cast<long long>(*this) != v) {
        std::memcpy(m_Buf.get(), &v, 8);
        SetModified();
    }
    return *this;
}

SDBBigInt& SDBBigInt::operator=(const SDBBigInt& o)
{
    return *this = static_cast<long long>(o);
}

SDBDouble::operator double() const
{
    double v;
    std::memcpy(&v, m_Buf.get(), 8);
    return v;
}

SDBDouble& SDBDouble::operator=(double v)
{
    if (std::fabs(static_cast<double>(*this) - v) > 1e-7) {
        std::memcpy(m_Buf.get(), &v, 8);
        SetModified();
    }
    return *this;
}

SDBDouble& SDBDouble::operator=(const SDBDouble& o)
{
    return *this = static_cast<double>(o);
}

SDBDate::operator DBTime() const
{
    return StampTime(Stamp());
}

SDBDate& SDBDate::operator=(const DBTime& t)
{
    SQL_TIMESTAMP_STRUCT n = kEmptyStamp;
    if (!t.IsEmpty()) {
        if (t.Year() > 9999) {
            n.year = 9999;
            n.month = 12;
            n.day = 31;
        } else {
            n.year = static_cast<SQLSMALLINT>(t.Year());
            n.month = static_cast<SQLUSMALLINT>(t.Mon());
            n.day = static_cast<SQLUSMALLINT>(t.Day());
            n.hour = static_cast<SQLUSMALLINT>(t.Hour());
            n.minute = static_cast<SQLUSMALLINT>(t.Min());
            n.second = static_cast<SQLUSMALLINT>(t.Sec());
        }
    }
    auto& s = *reinterpret_cast<SQL_TIMESTAMP_STRUCT*>(m_Buf.get());
    bool changed = false;
    auto put = [&](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    put(s.year, n.year);
    put(s.month, n.month);
    put(s.day, n.day);
    put(s.hour, n.hour);
    put(s.minute, n.minute);
    put(s.second, n.second);
    if (changed)
        SetModified();
    return *this;
}

SDBDate& SDBDate::operator=(const SDBDate& o)
{
    if (std::memcmp(m_Buf.get(), o.m_Buf.get(), 16) != 0) {
        std::memcpy(m_Buf.get(), o.m_Buf.get(), 16);
        SetModified();
    }
    return *this;
}

int SDBDate::SetForBCP(const DBTime& t)
{
    uint16_t days = 0, minutes = 0;
    if (!t.IsEmpty()) {
        days = static_cast<uint16_t>(t.TotDay());
        minutes = static_cast<uint16_t>(t.Hour() * 60 + t.Min());
    }
    std::memcpy(m_Buf.get(), &days, 2);
    std::memcpy(m_Buf.get() + 2, &minutes, 2);
    return minutes;
}

SDBString::operator DBString() const
{
    return DBString(WText());
}

SDBString& SDBString::operator=(const wchar_t* v)
{
    AssignText(v);
    return *this;
}

SDBString& SDBString::operator=(const SDBString& o)
{
    AssignText(o.WText());
    return *this;
}

SDBString& SDBString::operator=(const DBString& v)
{
    AssignText(v.c_str());
    return *this;
}

SDBStringV::operator DBString() const
{
    return DBString(WText());
}

SDBStringV& SDBStringV::operator=(const wchar_t* v)
{
    AssignText(v);
    return *this;
}

SDBStringV& SDBStringV::operator=(const DBString& v)
{
    AssignText(v.c_str());
    return *this;
}

bool SDBBinary::SetValue(const void* data, int count)
{
    if (count < 0)
        count = 0;
    const size_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m_BufLen);
    if (static_cast<SQLLEN>(n) == m_Ind && (n == 0 || std::memcmp(m_Buf.get(), data, n) == 0))
        return static_cast<uint64_t>(count) <= m_BufLen;
    m_Ind = static_cast<SQLLEN>(n);
    if (n)
        std::memcpy(m_Buf.get(), data, n);
    SetModified();
    return static_cast<uint64_t>(count) <= m_BufLen;
}

SDBIPv6::operator in6_addr() const
{
    return IP6FromStr(DBString(WText()).ToStr());
}

SDBIPv6& SDBIPv6::operator=(const in6_addr& a)
{
    if (isNulIPv6(a)) {
        AssignText(L"");
        return *this;
    }
    const DBString t(IPv6ToStr(a));
    AssignText(t == L"::" ? L"" : t.c_str());
    return *this;
}
