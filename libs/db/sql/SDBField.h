#pragma once
// One column of a query or table: its name as the SQL text writes it, its ODBC binding type
// and size, and a value buffer that a fetch fills, the table classes read and write through
// the typed subclasses, and the statement builders print as a literal (or bind as a value).
// Everything that differs between the two dialects is chosen from SDBApp's switch.

#include "sql/SDBText.h"

#include "base/DBTime.h"
#include "text/DBString.h"

#include <netinet/in.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>

// A timestamp as PostgreSQL writes it in its ISO style ("2024-01-01 10:00:00", a fraction of
// up to six digits, " BC", "infinity", "-infinity"), into the parts the driver gives for the
// same value bound as a timestamp (infinity as 9999-12-31 23:59:59, -infinity as the year
// -9999, a year before Christ negative). False, the parts untouched, for any other text, a
// day the calendar does not have (month 13, 30 February) and a time past 23:59:59 among them.
bool SDBParseStamp(const char* text, size_t length, SQL_TIMESTAMP_STRUCT& out);

class SDBField
{
public:
    enum : unsigned
    {
        flagMod = 0x02,     // a typed assignment changed the value
        flagIdent = 0x08,   // the table's identity column
        flagStamp = 0x10,   // a row-version stamp column
        flagSecret = 0x20,  // a password or key: its literal never goes to a log
    };
    // The layer's own binding type of money columns.
    static constexpr int typMoney = 10000;

    // table: the name or alias by which the query names the table ("" for none); a negative
    // size marks the identity column.
    SDBField(const wchar_t* table, const wchar_t* name, int type, int size, unsigned decimals = 4);
    virtual ~SDBField();
    SDBField(const SDBField&) = delete;
    SDBField& operator=(const SDBField&) = delete;

    void Init(const wchar_t* table, const wchar_t* name, int type, int size, unsigned decimals = 4);

    // Empties the value (a date becomes 1900-01-01 00:00:00) and clears the modified mark;
    // the indicator stays.
    void Clear();
    // A raw value of a remote select's row record: UTF-16LE for the text types, the bytes
    // as they stand for the others.
    void setValue(const unsigned char* data, int bytes);

    // The value as an SQL literal of the current dialect.
    DBString SymValue() const;
    // The value for binding as a statement parameter (the same value SymValue writes).
    SDBValue Value() const;
    // Appends the value to a statement: literal and bound value.
    void AddTo(SDBText& text) const;
    // The SQL type name for create and alter statements.
    DBString PutTyp() const;
    // The ODBC C type the column binds with.
    int TypBind() const;
    // The name after its last ".".
    DBString NameForCreate() const;
    // The per-fetch conversion (UTF-8 text to wide characters, hexadecimal bytea to bytes,
    // NULL to the empty value); runs once per fetched row.
    void truncate();
    bool TestBind() const { return true; }
    operator unsigned char*() { return m_Buf.get(); }

    // SQL function texts around the name.
    DBString MaxFunc() const;
    DBString MinFunc() const;
    DBString SumFunc() const;
    DBString AbsFunc() const;
    DBString SignFunc() const;
    DBString LenFunc() const;
    DBString HourFunc() const;
    DBString MinusFunc() const;
    DBString SubFunc(int start, int length) const;
    DBString GetByteFunc(int byte) const;

    const DBString& Name() const { return m_Name; }
    int Type() const { return m_Type; }
    uint64_t BufLen() const { return m_BufLen; }
    unsigned Decimals() const { return m_Dec; }
    unsigned Flags() const { return m_Flags; }
    bool IsModified() const { return (m_Flags & flagMod) != 0; }
    bool IsIdentity() const { return (m_Flags & flagIdent) != 0; }
    bool IsStamp() const { return (m_Flags & flagStamp) != 0; }
    bool IsSecret() const { return (m_Flags & flagSecret) != 0; }
    void SetModified() { m_Flags |= flagMod; }
    void ClearModified() { m_Flags &= ~flagMod; }
    void SetSecret() { m_Flags |= flagSecret; }
    void SetStamp() { m_Flags |= flagStamp; }
    bool IsConverted() const { return m_Converted; }
    void SetConverted(bool on) { m_Converted = on; }
    SQLLEN& Indicator() { return m_Ind; }
    SQLLEN Indicator() const { return m_Ind; }
    unsigned char* Buffer() { return m_Buf.get(); }
    const unsigned char* Buffer() const { return m_Buf.get(); }
    bool IsText() const { return m_Type == SQL_CHAR || m_Type == SQL_VARCHAR; }
    // A text column's characters into `out`, in its own room: a query that reads a row at a
    // time makes no string of its own per row.
    void TextTo(DBString& out) const { out.assign(WText()); }

protected:
    // Text columns: the stored characters and their room (buffer length / 4 - 1).
    const wchar_t* WText() const { return reinterpret_cast<const wchar_t*>(m_Buf.get()); }
    wchar_t* WText() { return reinterpret_cast<wchar_t*>(m_Buf.get()); }
    size_t TextRoom() const { return m_BufLen / 4 > 0 ? m_BufLen / 4 - 1 : 0; }
    // Stores a text when it differs from the stored one (the modified mark is set then).
    void AssignText(const wchar_t* text);
    void SetEmptyValue();

    std::unique_ptr<unsigned char[]> m_Buf;
    bool m_Converted = false;
    unsigned m_Flags = 0;
    DBString m_Name;
    uint64_t m_BufLen = 0;
    int m_Type = 0;
    unsigned m_Dec = 4;
    SQLLEN m_Ind = 0;
};

class SDBSmall : public SDBField
{
public:
    SDBSmall(const wchar_t* table, const wchar_t* name, int type = SQL_SMALLINT, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator short() const;
    SDBSmall& operator=(short v);
    SDBSmall& operator=(int v);
    SDBSmall& operator=(const SDBSmall& o);
};

class SDBInt : public SDBField
{
public:
    SDBInt(const wchar_t* table, const wchar_t* name, int type = SQL_INTEGER, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator int() const;
    SDBInt& operator=(short v);
    SDBInt& operator=(int v);
    SDBInt& operator=(const SDBInt& o);
};

class SDBCount : public SDBInt
{
public:
    SDBCount() : SDBInt(L"", L"count(*)", SQL_INTEGER, 1, 4) {}
    using SDBInt::operator=;
};

class SDBBigInt : public SDBField
{
public:
    SDBBigInt(const wchar_t* table, const wchar_t* name, int type = SQL_BIGINT, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator long long() const;
    explicit operator int() const;
    SDBBigInt& operator=(int v);
    SDBBigInt& operator=(short v);
    SDBBigInt& operator=(long long v);
    SDBBigInt& operator=(const SDBBigInt& o);
};

class SDBDouble : public SDBField
{
public:
    SDBDouble(const wchar_t* table, const wchar_t* name, int type = SQL_DOUBLE, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator double() const;
    // Changes the value only when it differs by more than 1e-7.
    SDBDouble& operator=(double v);
    SDBDouble& operator=(const SDBDouble& o);
};

class SDBDate : public SDBField
{
public:
    SDBDate(const wchar_t* table, const wchar_t* name, int type = SQL_DATETIME, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    // The empty time for 1900-01-01 00:00:00 and for any value DBTime cannot hold.
    operator DBTime() const;
    // The empty time stores 1900-01-01 00:00:00; a year above 9999 stores 9999-12-31.
    SDBDate& operator=(const DBTime& t);
    SDBDate& operator=(const SDBDate& o);
    // Days since 1900 in the first word, minutes of the day in the second; returns those
    // minutes.
    int SetForBCP(const DBTime& t);
    const SQL_TIMESTAMP_STRUCT& Stamp() const { return *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(m_Buf.get()); }
};

class SDBString : public SDBField
{
public:
    SDBString(const wchar_t* table, const wchar_t* name, int type = SQL_CHAR, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator DBString() const;
    SDBString& operator=(const wchar_t* v);
    SDBString& operator=(const SDBString& o);
    SDBString& operator=(const DBString& v);
};

class SDBStringV : public SDBField
{
public:
    SDBStringV(const wchar_t* table, const wchar_t* name, int type = SQL_VARCHAR, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator DBString() const;
    SDBStringV& operator=(const wchar_t* v);
    SDBStringV& operator=(const DBString& v);
};

class SDBBinary : public SDBField
{
public:
    SDBBinary(const wchar_t* table, const wchar_t* name, int type = SQL_BINARY, int size = 1, unsigned dec = 4)
        : SDBField(table, name, type, size, dec) {}
    operator const void*() const { return m_Buf.get(); }
    operator const unsigned char*() const { return m_Buf.get(); }
    // Stores min(count, buffer length) bytes; true when all fitted.
    bool SetValue(const void* data, int count);
    // The bytes held (the indicator's count, 0 when not positive).
    int Count() const { return m_Ind > 0 ? static_cast<int>(m_Ind) : 0; }
};

class SDBTimeStamp : public SDBBinary
{
public:
    explicit SDBTimeStamp(const wchar_t* table) : SDBBinary(table, L"timestamp", SQL_BINARY, 8, 4) { SetStamp(); }
};

class SDBIPv6 : public SDBField
{
public:
    SDBIPv6(const wchar_t* table, const wchar_t* name) : SDBField(table, name, SQL_CHAR, 40, 4) {}
    operator in6_addr() const;
    // The unspecified address is stored as the empty text.
    SDBIPv6& operator=(const in6_addr& a);
};
