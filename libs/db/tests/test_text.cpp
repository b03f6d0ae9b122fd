// Statements in two forms, UTF-16 with surrogate pairs (or a refusal), and the check the
// server half makes on a remote select.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBOper.h"
#include "sql/SDBText.h"

#include <gtest/gtest.h>

TEST(Text, Utf16CarriesEveryCharacterOrRefusesTheText)
{
    std::u16string u;
    ASSERT_TRUE(SDBToUtf16(L"a\u0416\U00010027\U0001F600", u));
    EXPECT_EQ(u, std::u16string(u"a\u0416\U00010027\U0001F600"));
    EXPECT_EQ(u.size(), 6u);  // two pairs
    EXPECT_EQ(SDBFromUtf16(u.data(), u.size()), DBString(L"a\u0416\U00010027\U0001F600"));

    // U+10027 would become a quote if cut to 16 bits; it must travel as its pair.
    ASSERT_TRUE(SDBToUtf16(L"\U00010027", u));
    // 0x10027 less 0x10000 leaves 0x27: its upper ten bits are 0, which gives 0xD800, and its
    // lower ten are 0x27, which gives 0xDC27.
    EXPECT_EQ(u[0], 0xD800);
    EXPECT_EQ(u[1], 0xDC27);

    // The refused values sit on the borders: the first and the last surrogate, one past the
    // highest code point, and NUL, built with a count so that the string really holds it.
    for (std::wstring bad : {std::wstring(1, static_cast<wchar_t>(0xD800)), std::wstring(1, static_cast<wchar_t>(0xDFFF)),
                             std::wstring(1, static_cast<wchar_t>(0x110000)), std::wstring(1, L'\0')}) {
        std::wstring t = L"x" + bad + L"y";
        EXPECT_FALSE(SDBToUtf16(t, u));
        EXPECT_FALSE(SDBIsSendable(t));
    }
    // A lone surrogate on the way in becomes the replacement character.
    const char16_t lone[] = {u'a', 0xDC00, u'b'};
    EXPECT_EQ(SDBFromUtf16(lone, 3), DBString(L"a\uFFFDb"));
    // The units are 0x0041, then 0xD83D and 0xDE00, which pair up to U+1F600. The seventh byte is
    // half a unit and is dropped.
    const unsigned char le[] = {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x42};
    EXPECT_EQ(SDBFromUtf16LE(le, sizeof le), DBString(L"A\U0001F600"));
}

TEST(Text, StatementKeepsLiteralBoundAndLogForms)
{
    SDBText t;
    t += L"select x from T where a=";
    t.AddValue(L"N'it''s'", SDBValue::Text(L"it's"));
    t += L" and p=";
    // The last argument marks the value as secret. It changes the log form alone: the literal form
    // still shows the value and the bound form still has its placeholder.
    t.AddValue(L"N'secret'", SDBValue::Text(L"secret"), true);
    EXPECT_EQ(t.Literal(), L"select x from T where a=N'it''s' and p=N'secret'");
    EXPECT_EQ(t.Bound(), L"select x from T where a=? and p=?");
    EXPECT_EQ(t.ForLog(), L"select x from T where a=N'it''s' and p='***'");
    ASSERT_EQ(t.Values().size(), 2u);
    SDBText u;
    u += L"prefix ";
    u.Append(t);
    EXPECT_EQ(u.Bound(), L"prefix select x from T where a=? and p=?");
    EXPECT_EQ(u.ForLog(), L"prefix select x from T where a=N'it''s' and p='***'");
    // Setting a literal replaces the whole statement, so the values taken over from the appended
    // text go with it.
    u.SetLiteral(L"select 1");
    EXPECT_TRUE(u.Values().empty());
    EXPECT_EQ(u.ForLog(), L"select 1");
}

TEST(Text, ServerHalfRunsOneSelectAndNothingElse)
{
    struct Case
    {
        const wchar_t* text;
        bool ok;
    };
    // A semicolon inside plain single or double quotes is text and passes; one outside them
    // refuses the statement, even at the very end. Comments, dollar quotes, E strings and unclosed
    // quotes are refused too. The select must be a whole word: select(1) passes, selectx does not.
    const Case cases[] = {
        {L"select t.A from T t where t.N=N'a;b' and t.M='x''y;z'", true},
        {L"  SELECT count(*) from pg_database", true},
        {L"select(1)", true},
        {L"select \"odd;name\" from T", true},
        {L"select 'back\\slash;' from T", true},
        {L"select 1; delete from Events", false},
        {L"select 1;", false},
        {L"delete from Events", false},
        {L"with x as (delete from Events returning *) select * from x", false},
        {L"selectx from T", false},
        {L"select 1 -- ; drop table T", false},
        {L"select 1 /* */", false},
        {L"select $$;$$", false},
        {L"select E'\\';delete from T;--'", false},
        {L"select 'unterminated", false},
        {L"select \"unterminated", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SDBOper::IsSingleSelect(c.text), c.ok) << DBString(c.text).ToStr();
}
