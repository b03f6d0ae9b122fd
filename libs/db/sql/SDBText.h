#pragma once
// An SQL statement under construction, kept in two forms at once:
//  - the literal text, every value written as a literal of its column (what the logs show,
//    what a remote select carries to the dispatch server, what the golden tests compare);
//  - the bound text, every value replaced by a parameter marker, with the values beside it.
// A statement that runs on the program's own connection runs in the bound form, so no
// value a user typed is ever parsed as SQL there; the literal form exists for the places
// that can only carry text.
//
// Texts leave the program as UTF-16 with surrogate pairs. A text that holds a character
// UTF-16 cannot carry (a lone surrogate, a code above U+10FFFF, or NUL) is refused where it
// would be encoded, before it could reach the database.

#include "text/DBString.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

// One value of a statement.
struct SDBValue
{
    enum Kind : unsigned char
    {
        kInt,     // 32-bit integer
        kBigInt,  // 64-bit integer
        kDouble,
        kText,
        kTime,    // ODBC timestamp
        kBinary,  // bytes as the column stores them
    };
    Kind kind = kInt;
    int64_t i = 0;
    double d = 0.0;
    DBString text;
    SQL_TIMESTAMP_STRUCT ts{};
    std::vector<unsigned char> bytes;

    static SDBValue Int(int32_t v);
    static SDBValue BigInt(int64_t v);
    static SDBValue Double(double v);
    static SDBValue Text(const DBString& v);
    static SDBValue Time(const SQL_TIMESTAMP_STRUCT& v);
    static SDBValue Binary(const unsigned char* p, size_t n);
};

class SDBText
{
public:
    void Clear();
    bool Empty() const { return m_Literal.empty(); }

    // Plain SQL text: keywords, names, operators (never a value that came from outside).
    SDBText& operator+=(const DBString& text);
    SDBText& operator+=(const wchar_t* text);
    SDBText& operator+=(wchar_t ch);
    // A value: its literal goes into the literal text, a marker into the bound text. The
    // literal of a secret value (a password, a key) is masked in ForLog().
    void AddValue(const DBString& literal, SDBValue value, bool secret = false);
    // Appends another statement's text and values.
    void Append(const SDBText& other);
    // A whole statement that carries no separate values (a remote select request, a line
    // of the executor queue).
    void SetLiteral(const DBString& text);

    const DBString& Literal() const { return m_Literal; }
    const DBString& Bound() const { return m_Bound; }
    const std::vector<SDBValue>& Values() const { return m_Values; }
    // The literal text for the log: secrets masked.
    const DBString& ForLog() const { return m_HasSecret ? m_Log : m_Literal; }

private:
    DBString m_Literal;
    DBString m_Bound;
    DBString m_Log;
    std::vector<SDBValue> m_Values;
    bool m_HasSecret = false;
};

// A text as an SQL string literal: in quotes, each quote doubled, with the N of a
// national-character literal when asked.
DBString SDBQuote(const DBString& text, bool national);

// The length of a UTF-8 text without an incomplete sequence at its end (a value the driver
// had to cut to its buffer).
size_t SDBWholeUtf8(const unsigned char* p, size_t n);

// UTF-16 with surrogate pairs. False (and `out` incomplete) when the text holds a lone
// surrogate, a code above U+10FFFF or NUL.
bool SDBToUtf16(const std::wstring& text, std::u16string& out);
// Whether SDBToUtf16 would accept the text.
bool SDBIsSendable(const std::wstring& text);
// The text of n UTF-16 units: pairs joined, a lone surrogate read as U+FFFD.
DBString SDBFromUtf16(const char16_t* units, size_t n);
// The same from little-endian bytes (n bytes, an odd last byte ignored).
DBString SDBFromUtf16LE(const unsigned char* bytes, size_t n);
