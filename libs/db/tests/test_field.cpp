// Columns: SQL type names, literals in both dialects, the per-fetch conversion and the typed
// accessors with their modified marks.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBField.h"

#include "base/Utils.h"

#include <gtest/gtest.h>

#include <cstring>

using dbtest::LogApp;

namespace {

// Puts bytes into a column as a fetch would (buffer and indicator).
void Fetched(SDBField& f, const std::string& bytes, SQLLEN ind)
{
    std::memset(f.Buffer(), 0, f.BufLen());
    std::memcpy(f.Buffer(), bytes.data(), std::min<size_t>(bytes.size(), f.BufLen()));
    f.Indicator() = ind;
    f.SetConverted(false);
}

struct TypeCase
{
    const char* what;
    int type;
    int size;
    bool stamp;
    const wchar_t* pg;
    const wchar_t* ms;
    int cType;
};

}  // namespace

TEST(Field, TypeNamesAndBindingsInBothDialects)
{
    const TypeCase cases[] = {
        {"integer", SQL_INTEGER, 1, false, L"integer", L"integer", SQL_C_LONG},
        {"identity", SQL_INTEGER, -1, false, L"integer", L"integer", SQL_C_LONG},
        {"smallint", SQL_SMALLINT, 1, false, L"smallint", L"smallint", SQL_C_LONG},
        {"bigint", SQL_BIGINT, 1, false, L"bigint", L"bigint", SQL_C_SBIGINT},
        {"double", SQL_DOUBLE, 1, false, L"float", L"float", SQL_C_DOUBLE},
        {"money", SDBField::typMoney, 1, false, L"money", L"money", SQL_C_DOUBLE},
        {"date", SQL_DATETIME, 1, false, L"timestamp", L"datetime", SQL_C_TYPE_TIMESTAMP},
        {"varchar 255", SQL_VARCHAR, 255, false, L"varchar(255)", L"nvarchar(255)", SQL_C_CHAR},
        {"char 40", SQL_CHAR, 40, false, L"char(40)", L"nchar(40)", SQL_C_CHAR},
        {"binary 16", SQL_BINARY, 16, false, L"bytea", L"varbinary(34)", SQL_C_BINARY},
        {"binary 10", SQL_BINARY, 10, false, L"bytea", L"varbinary(22)", SQL_C_BINARY},
        {"stamp", SQL_BINARY, 8, true, L"bytea", L"timestamp", SQL_C_BINARY},
        {"unknown", 77, 1, false, L"", L"", SQL_C_DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDBField f(L"t", L"C", c.type, c.size);
        if (c.stamp)
            f.SetStamp();
        EXPECT_EQ(f.TypBind(), c.cType);
        {
            LogApp app(true);
            EXPECT_EQ(f.PutTyp(), c.pg);
        }
        {
            LogApp app(false);
            EXPECT_EQ(f.PutTyp(), c.ms);
        }
        EXPECT_EQ(f.IsIdentity(), c.size < 0);
    }
    SDBField unknown(L"", L"x", 77, 1);
    EXPECT_EQ(unknown.SymValue(), L"<?Value>");
}

TEST(Field, NamesAndFunctionTexts)
{
    LogApp app(true);
    SDBBinary sost(L"t", L"Sost", SQL_BINARY, 10);
    SDBDate d(L"", L"max(t.DataEvent)");
    EXPECT_EQ(sost.Name(), L"t.Sost");
    EXPECT_EQ(sost.NameForCreate(), L"Sost");
    EXPECT_EQ(d.Name(), L"max(t.DataEvent)");
    EXPECT_EQ(sost.MaxFunc(), L"max(t.Sost)");
    EXPECT_EQ(sost.MinFunc(), L"min(t.Sost)");
    EXPECT_EQ(sost.SumFunc(), L"sum(t.Sost)");
    EXPECT_EQ(sost.AbsFunc(), L"abs(t.Sost)");
    EXPECT_EQ(sost.SignFunc(), L"sign(t.Sost)");
    EXPECT_EQ(sost.MinusFunc(), L"-t.Sost");
    EXPECT_EQ(sost.SubFunc(5, 4), L"substring(t.Sost,5,4)");
    EXPECT_EQ(sost.GetByteFunc(3), L"cast(get_byte(t.Sost, 3) as bigint)");
    EXPECT_EQ(sost.LenFunc(), L"length(t.Sost)");
    app.SetPostgreSQL(false);
    EXPECT_EQ(sost.LenFunc(), L"len(t.Sost)");
    EXPECT_EQ(sost.HourFunc(), L"datepart(hh,t.Sost)");
}

TEST(Field, TextLiteralDoublesQuotesInBothDialects)
{
    for (bool pg : {true, false}) {
        LogApp app(pg);
        SDBStringV s(L"t", L"Name", SQL_VARCHAR, 255);
        s = L"O'Brien";
        EXPECT_EQ(s.SymValue(), L"N'O''Brien'");
        s = L"back\\slash ' ; -- 'x";
        EXPECT_EQ(s.SymValue(), L"N'back\\slash '' ; -- ''x'");
        // The bound value is the text itself.
        EXPECT_EQ(s.Value().kind, SDBValue::kText);
        EXPECT_EQ(s.Value().text, L"back\\slash ' ; -- 'x");
    }
}

TEST(Field, TextAssignmentCutsAtTheColumnSizeAndMarksOnlyChanges)
{
    SDBStringV s(L"", L"Name", SQL_VARCHAR, 5);
    EXPECT_FALSE(s.IsModified());
    s = L"abcdefgh";
    EXPECT_TRUE(s.IsModified());
    EXPECT_EQ(static_cast<DBString>(s), L"abcde");
    s.ClearModified();
    s = L"abcdeXYZ";  // the same first five characters
    EXPECT_FALSE(s.IsModified());
    s = L"abc";
    EXPECT_TRUE(s.IsModified());
    EXPECT_EQ(static_cast<DBString>(s), L"abc");
}

TEST(Field, DateLiteralsEmptyValueAndCap)
{
    for (bool pg : {true, false}) {
        LogApp app(pg);
        SDBDate d(L"t", L"DataEvent");
        EXPECT_EQ(d.SymValue(), L"{ts '1900-01-01 00:00:00'}");
        EXPECT_TRUE(static_cast<DBTime>(d).IsEmpty());
        d = DBTime(2024, 3, 5, 14, 7, 9);
        EXPECT_TRUE(d.IsModified());
        EXPECT_EQ(d.SymValue(), L"{ts '2024-03-05 14:07:09'}");
        EXPECT_EQ(static_cast<DBTime>(d).GetTime(), DBTime(2024, 3, 5, 14, 7, 9).GetTime());
        d.ClearModified();
        d = DBTime(2024, 3, 5, 14, 7, 9);
        EXPECT_FALSE(d.IsModified());
        d = DBTime();
        EXPECT_EQ(d.SymValue(), L"{ts '1900-01-01 00:00:00'}");
        d.Clear();
        EXPECT_EQ(d.SymValue(), L"{ts '1900-01-01 00:00:00'}");
        EXPECT_FALSE(d.IsModified());
    }
    // A time in the year 10000 is stored as the last day the column type can hold.
    SDBDate far(L"", L"D");
    far = DBTime(static_cast<std::time_t>(253402300800LL + 86400 * 40));
    EXPECT_EQ(far.Stamp().year, 9999);
    EXPECT_EQ(far.Stamp().month, 12);
    EXPECT_EQ(far.Stamp().day, 31);
    EXPECT_EQ(far.Stamp().hour, 0);
    // Before 1970 DBTime has no value: the literal is the empty one.
    SDBDate old(L"", L"D");
    Fetched(old, std::string(16, '\0'), 16);
    auto& s = *reinterpret_cast<SQL_TIMESTAMP_STRUCT*>(old.Buffer());
    s = SQL_TIMESTAMP_STRUCT{1965, 6, 1, 0, 0, 0, 0};
    EXPECT_EQ(old.SymValue(), L"{ts '1900-01-01 00:00:00'}");
    EXPECT_TRUE(static_cast<DBTime>(old).IsEmpty());
}

TEST(Field, DoubleChangesOnlyBeyondTheThresholdAndPrintsItsDecimals)
{
    SDBDouble d(L"", L"Latitude", SQL_DOUBLE, 1, 8);
    d = 2.0;
    d.ClearModified();
    d = 2.00000005;
    EXPECT_FALSE(d.IsModified());
    d = 2.0000002;
    EXPECT_TRUE(d.IsModified());
    d = 55.7558;
    EXPECT_EQ(d.SymValue(), L"55.75580000");
    SDBDouble four(L"", L"X");
    four = 1.234567;
    EXPECT_EQ(four.SymValue(), L"1.2346");
    // The bound value is the one the literal writes.
    EXPECT_DOUBLE_EQ(four.Value().d, 1.2346);
}

TEST(Field, NumbersAndTheirLiterals)
{
    SDBInt i(L"", L"I");
    i = -5;
    EXPECT_EQ(i.SymValue(), L"-5");
    i.ClearModified();
    i = static_cast<short>(-5);
    EXPECT_FALSE(i.IsModified());
    SDBBigInt b(L"", L"B");
    b = 5000000000LL;
    EXPECT_EQ(b.SymValue(), L"5000000000");
    EXPECT_EQ(static_cast<int>(b), static_cast<int>(5000000000LL & 0xFFFFFFFF));
    SDBSmall s(L"", L"S");
    s = 70000;  // the low 16 bits
    EXPECT_EQ(static_cast<short>(s), static_cast<short>(70000));
    // A smallint holding -2, fetched through its 32-bit binding.
    SDBSmall f(L"", L"S");
    const int32_t v = -2;
    Fetched(f, std::string(reinterpret_cast<const char*>(&v), 4), 4);
    f.truncate();
    EXPECT_EQ(f.SymValue(), L"-2");
}

TEST(Field, BinaryLiteralsAndTheHexadecimalStorageOfPostgreSQL)
{
    const unsigned char two[] = {0x01, 0xAB};
    {
        LogApp app(true);
        SDBBinary b(L"", L"B", SQL_BINARY, 10);
        b.SetValue(two, 2);
        EXPECT_EQ(b.SymValue(), L"'01AB'::bytea");
        const SDBValue v = b.Value();
        EXPECT_EQ(std::string(v.bytes.begin(), v.bytes.end()), "01AB");
        // Fetched back: the four digits become the two bytes.
        Fetched(b, "01AB", 4);
        b.truncate();
        EXPECT_EQ(b.Indicator(), 2);
        EXPECT_EQ(b.Buffer()[0], 0x01);
        EXPECT_EQ(b.Buffer()[1], 0xAB);
        SDBBinary empty(L"", L"B", SQL_BINARY, 10);
        EXPECT_EQ(empty.SymValue(), L"''::bytea");
    }
    {
        LogApp app(false);
        SDBBinary b(L"", L"B", SQL_BINARY, 10);
        b.SetValue(two, 2);
        EXPECT_EQ(b.SymValue(), L"0x01AB");
        SDBBinary empty(L"", L"B", SQL_BINARY, 10);
        EXPECT_EQ(empty.SymValue(), L"0x");
        // MS SQL Server delivers the bytes themselves.
        Fetched(b, "\x01\xAB", 2);
        b.truncate();
        EXPECT_EQ(b.Indicator(), 2);
        EXPECT_EQ(b.Buffer()[1], 0xAB);
    }
}

TEST(Field, BinarySetValueMarksChangesAndReportsWhatFitted)
{
    SDBBinary b(L"", L"B", SQL_BINARY, 2);  // 6 bytes of buffer
    const unsigned char d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(b.SetValue(d, 4));
    EXPECT_TRUE(b.IsModified());
    b.ClearModified();
    EXPECT_TRUE(b.SetValue(d, 4));
    EXPECT_FALSE(b.IsModified());
    EXPECT_FALSE(b.SetValue(d, 8));
    EXPECT_EQ(b.Count(), 6);
}

TEST(Field, FetchedTextIsDecodedTrimmedAndConvertedOnce)
{
    SDBIPv6 ip(L"", L"IPv6");
    Fetched(ip, "10.0.0.1                                ", 40);
    ip.truncate();
    ip.truncate();  // a second pass changes nothing
    EXPECT_EQ(ip.SymValue(), L"N'10.0.0.1'");
    const in6_addr a = ip;
    EXPECT_TRUE(isEqIPv6(a, IP6FromStr("10.0.0.1")));

    SDBStringV s(L"", L"Name", SQL_VARCHAR, 10);
    Fetched(s, "\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80", 11);  // "При 😀"
    s.truncate();
    EXPECT_EQ(static_cast<DBString>(s), DBString(L"\u041F\u0440\u0438 \U0001F600"));

    Fetched(s, "\xC3\x28", 2);  // not UTF-8
    s.truncate();
    EXPECT_EQ(static_cast<DBString>(s), L"?utf-32?");

    // NULL reads as the empty value and clears the mark.
    SDBDate d(L"", L"D");
    d = DBTime(2024, 1, 1, 0, 0, 0);
    d.SetConverted(false);
    d.Indicator() = SQL_NULL_DATA;
    d.truncate();
    EXPECT_FALSE(d.IsModified());
    EXPECT_TRUE(static_cast<DBTime>(d).IsEmpty());
}

TEST(Field, IPv6StoresTheUnspecifiedAddressAsEmptyText)
{
    SDBIPv6 ip(L"", L"IPv6");
    in6_addr any{};
    ip = any;
    EXPECT_EQ(ip.SymValue(), L"N''");
    ip = IP6FromStr("fd00::5");
    EXPECT_EQ(ip.SymValue(), L"N'fd00::5'");
}

TEST(Field, SetForBCPWritesDaysAndMinutes)
{
    SDBDate d(L"", L"D");
    const DBTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(d.SetForBCP(t), 14 * 60 + 7);
    uint16_t days, minutes;
    std::memcpy(&days, d.Buffer(), 2);
    std::memcpy(&minutes, d.Buffer() + 2, 2);
    EXPECT_EQ(days, t.TotDay());
    EXPECT_EQ(minutes, 14 * 60 + 7);
    EXPECT_EQ(d.SetForBCP(DBTime()), 0);
}

TEST(Field, RemoteValuesAreUtf16ForTextsAndRawOtherwise)
{
    SDBStringV s(L"", L"Name", SQL_VARCHAR, 4);
    // "Aé😀xyz" in UTF-16LE: the surrogate pair is one character; the column keeps four.
    const unsigned char u[] = {'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 'x', 0, 'y', 0, 'z', 0};
    s.setValue(u, sizeof u);
    EXPECT_EQ(static_cast<DBString>(s), DBString(L"A\u00E9\U0001F600x"));
    SDBInt i(L"", L"I");
    const unsigned char four[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    i.setValue(four, 5);  // cut to the buffer
    EXPECT_EQ(static_cast<int>(i), 0x12345678);
}

// The server's ISO text of a timestamp read into its parts; anything else is refused and
// leaves the parts as they were.
TEST(Field, TimestampTextsOfTheServerAndWhatIsRefused)
{
    struct Case
    {
        const char* text;
        bool ok;
        SQL_TIMESTAMP_STRUCT parts;
    };
    const SQL_TIMESTAMP_STRUCT untouched{7, 7, 7, 7, 7, 7, 7};
    const Case cases[] = {
        {"2024-01-01 10:00:00", true, {2024, 1, 1, 10, 0, 0, 0}},
        {"2024-12-31 23:59:59.5", true, {2024, 12, 31, 23, 59, 59, 500000000}},
        {"2024-06-30 08:07:06.123456", true, {2024, 6, 30, 8, 7, 6, 123456000}},
        {"1900-01-01 00:00:00", true, {1900, 1, 1, 0, 0, 0, 0}},
        {"0001-01-01 00:00:00", true, {1, 1, 1, 0, 0, 0, 0}},
        {"0044-03-15 10:00:00 BC", true, {-44, 3, 15, 10, 0, 0, 0}},
        {"12345-01-01 00:00:00", true, {12345, 1, 1, 0, 0, 0, 0}},
        {"infinity", true, {9999, 12, 31, 23, 59, 59, 0}},
        {"-infinity", true, {-9999, 1, 1, 0, 0, 0, 0}},
        {"", false, untouched},
        {"2024-1-01 10:00:00", false, untouched},
        {"2024-01-01T10:00:00", false, untouched},
        {"2024-01-01 10:00", false, untouched},
        {"2024-01-01 10:00:00.", false, untouched},
        {"2024-01-01 10:00:00+03", false, untouched},
        {"2024-01-01 10:00:000", false, untouched},
        {"40000-01-01 00:00:00", false, untouched},
        {"Infinity", false, untouched},
        {"2024-13-45 25:61:61", false, untouched},
        {"2024-00-10 10:00:00", false, untouched},
        {"2024-01-00 10:00:00", false, untouched},
        {"2023-02-29 10:00:00", false, untouched},
        {"2024-02-29 23:59:59", true, {2024, 2, 29, 23, 59, 59, 0}},
        {"1900-02-29 10:00:00", false, untouched},
        {"2000-02-29 10:00:00", true, {2000, 2, 29, 10, 0, 0, 0}},
        {"2024-04-31 10:00:00", false, untouched},
        {"2024-01-01 24:00:00", false, untouched},
        {"2024-01-01 10:60:00", false, untouched},
        {"2024-01-01 10:00:60", false, untouched},
        {"0001-02-29 10:00:00 BC", true, {-1, 2, 29, 10, 0, 0, 0}},
        {"0002-02-29 10:00:00 BC", false, untouched},
        {"0000-01-01 10:00:00 BC", false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SQL_TIMESTAMP_STRUCT got = untouched;
        EXPECT_EQ(SDBParseStamp(c.text, std::strlen(c.text), got), c.ok);
        EXPECT_EQ(dbtest::StampText(got), dbtest::StampText(c.parts));
    }
}
