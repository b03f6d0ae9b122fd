// Unit tests of the form generator's parts: path splitting, field tables,
// the readers of data, start-parameter and blank files, and the line builder.
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "support/BlankgenTest.h"

#include "Blank.h"
#include "Field.h"
#include "Tbl.h"
#include "shared/Utils.h"

namespace {

const wchar_t Sep = FieldSeparator;

// ------------------------------------------------------------ path splitting

TEST(BlankgenSplitPath, Table)
{
    struct Case { const char* path; const char* dir; const char* name; const char* ext; };
    const Case cases[] = {
        {"", "", "", ""},
        {"a", "", "a", ""},
        {"/data/rep.tbl", "/data/", "rep", "tbl"},
        {"C:\\dir\\f.txt", "C:/dir/", "f", "txt"},
        {"dir/", "dir/", "", ""},
        {".profile", "", "", "profile"},
        {"a.b.c", "", "a.b", "c"},
        {"dir.x/file", "dir.x/", "file", ""},
        {"file.", "", "file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string d, n, e;
        _splitpath(c.path, d, n, e);
        EXPECT_EQ(d, c.dir);
        EXPECT_EQ(n, c.name);
        EXPECT_EQ(e, c.ext);
        std::wstring wd, wn, we;
        _wsplitpath(Utf8ToWide(c.path), wd, wn, we);
        EXPECT_EQ(WideToUtf8(wd), c.dir);
        EXPECT_EQ(WideToUtf8(wn), c.name);
        EXPECT_EQ(WideToUtf8(we), c.ext);
    }
}

// --------------------------------------------------------------- field table

TEST(BlankgenFieldTab, InsertAndCurrent)
{
    FieldTab t;
    EXPECT_TRUE(t.InsertField(1));
    t.SetCurrent(1);
    t.PutStr(L"abc");
    EXPECT_FALSE(t.InsertField(1));
    EXPECT_EQ(t.FirstValue(1), L"abc");

    // An absent number leaves no current field: nothing is stored.
    EXPECT_FALSE(t.SetCurrent(9));
    t.PutSym(L'x');
    EXPECT_EQ(t.GetSym(), 0);
    EXPECT_EQ(t.FirstValue(1), L"abc");

    // Clear keeps the fields.
    t.Clear();
    EXPECT_TRUE(t.SetCurrent(1));
    EXPECT_EQ(t.FirstValue(1), L"");
}

TEST(BlankgenFieldTab, Segments)
{
    FieldTab t;
    t.InsertField(1);
    t.SetCurrent(1);
    t.PutSym(L'a');
    t.InsSeparator();
    t.PutSym(L'b');
    EXPECT_EQ(t.FirstValue(1), L"a");
    EXPECT_EQ(t.Ostatok(), 1);
    EXPECT_EQ(t.GetSym(), L'a');
    EXPECT_EQ(t.GetSym(), Sep);
    EXPECT_EQ(t.GetSym(), L'b');

    // The separator comes after the trailing blanks are removed; an empty
    // field gets none.
    t.InsertField(2);
    t.SetCurrent(2);
    t.InsSeparator();
    EXPECT_EQ(t.Current()->Text(), L"");
    t.PutStr(L"x \t ");
    t.InsSeparator();
    EXPECT_EQ(t.Current()->Text(), std::wstring(L"x") + Sep);
}

TEST(BlankgenFieldTab, CountsAndTrim)
{
    FieldTab t;
    t.InsertField(1);
    t.InsertField(2);
    t.SetCurrent(1);
    t.PutStr(L"abcde");
    t.GetSym();
    t.GetSym();
    t.SetCurrent(2);
    t.PutStr(L"xyz");
    t.GetSym();
    t.GetSym();
    t.GetSym();
    EXPECT_EQ(t.AllOst(), 3);
    EXPECT_TRUE(t.ExistOst(1));
    EXPECT_FALSE(t.ExistOst(2));
    EXPECT_FALSE(t.ExistOst(3));
    t.First(2);
    EXPECT_EQ(t.AllOst(), 6);

    t.SetCurrent(2);
    t.ClearField();
    t.PutStr(L" \t \t");
    t.DelEndBlank();
    EXPECT_EQ(t.Current()->Text(), L"");
}

TEST(BlankgenFieldTab, MacroBinding)
{
    FieldTab t;
    EXPECT_TRUE(t.InsertFieldMac(5, L'*'));
    EXPECT_TRUE(t.InsertFieldMac(5, L'*'));
    EXPECT_FALSE(t.InsertFieldMac(6, L'*'));
    EXPECT_FALSE(t.InsertFieldMac(5, L'%'));
    EXPECT_TRUE(t.SetCurrentMac(L'*'));
    EXPECT_EQ(t.Current()->Num(), 5);
    EXPECT_FALSE(t.SetCurrentMac(L'%'));
    EXPECT_EQ(t.Current()->Num(), 5);
}

TEST(BlankgenFieldTab, TentativeMark)
{
    FieldTab t;
    t.InsertField(0);
    t.SetCurrent(0);
    t.PutStr(L"ab");
    t.SavPosPut();
    t.PutStr(L"&12");
    t.GoPosPut();
    EXPECT_EQ(t.Current()->Text(), L"ab");
}

// ------------------------------------------------------------------ readers

class BlankgenReader : public BlankgenFixture
{
protected:
    // Runs the header reader on `data`, with record fields 0..5 declared.
    void Header(const std::string& data)
    {
        Write("d.lbt", data);
        Tbl::InpFile = Utf8ToWide(Path("d.lbt"));
        for (long n = 0; n < 6; ++n)
            Tbl::TabRcdField.InsertField(n);
        ASSERT_EQ(m_Tbl.GetHider(), 1);
    }
    std::wstring Hdr(long n) { return Tbl::TabHdrField.count(n) ? Tbl::TabHdrField[n]->Text() : L"<none>"; }
    std::wstring Rcd(long n) { return Tbl::TabRcdField[n]->Text(); }

    Tbl m_Tbl;
};

TEST_F(BlankgenReader, InputFileDecoding)
{
    // One- to four-byte sequences. A stray continuation byte, a lead byte of no sequence and
    // a sequence cut by the next character or by the end of the file are each read as one
    // replacement character, counted, and the reading goes on.
    Write("u.txt", "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80\r\nb\x80z\xffy\xE2\x82@\xD0");
    InputFile in;
    ASSERT_TRUE(in.Open(Utf8ToWide(Path("u.txt")).c_str()));
    std::wstring got;
    for (wchar_t c; in.Get(c);)
        got += c;
    EXPECT_EQ(got, std::wstring(L"a\x0416\x20AC") + wchar_t(0x1F600) + L"\r\nb\xFFFDz\xFFFDy\xFFFD@\xFFFD");
    EXPECT_EQ(in.BadBytes(), 4);
    EXPECT_FALSE(in.ReadFailed());
    ASSERT_TRUE(in.Open(Utf8ToWide(Path("u.txt")).c_str()));
    EXPECT_EQ(in.BadBytes(), 0);

    InputFile none;
    wchar_t c;
    EXPECT_FALSE(none.Get(c));
    EXPECT_FALSE(none.Open(Utf8ToWide(Path("absent")).c_str()));
}

// Only the shortest form of a scalar value is a character: every other form is one bad
// sequence, read as one replacement character and counted, and what follows it is read as
// ever (an overlong "@" ends no record).
TEST_F(BlankgenReader, SequencesThatAreNoCharacterAreBad)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::wstring want;
        long bad;
    } cases[] = {
        {"overlong @ in two bytes", "a\xc1\x80" "b", L"a\xFFFD" L"b", 1},
        {"overlong NUL in two bytes", "a\xc0\x80" "b", L"a\xFFFD" L"b", 1},
        {"overlong in three bytes", "a\xe0\x81\x80" "b", L"a\xFFFD" L"b", 1},
        {"overlong in four bytes", "a\xf0\x80\x81\x80" "b", L"a\xFFFD" L"b", 1},
        {"the first surrogate", "a\xed\xa0\x80" "b", L"a\xFFFD" L"b", 1},
        {"the last surrogate", "a\xed\xbf\xbf" "b", L"a\xFFFD" L"b", 1},
        {"past U+10FFFF", "a\xf4\x90\x80\x80" "b", L"a\xFFFD" L"b", 1},
        {"the largest four-byte form", "a\xf7\xbf\xbf\xbf" "b", L"a\xFFFD" L"b", 1},
        {"an overlong form cut by the next character", "\xe0\x80@", L"\xFFFD@", 1},
        // The edges that are characters.
        {"U+0080", "\xc2\x80", L"\x0080", 0},
        {"U+0800", "\xe0\xa0\x80", L"\x0800", 0},
        {"U+D7FF and U+E000", "\xed\x9f\xbf\xee\x80\x80", L"\xD7FF\xE000", 0},
        {"U+10000 and U+10FFFF", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         std::wstring(1, wchar_t(0x10000)) + wchar_t(0x10FFFF), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("u.txt", c.bytes);
        InputFile in;
        ASSERT_TRUE(in.Open(Utf8ToWide(Path("u.txt")).c_str()));
        std::wstring got;
        for (wchar_t ch; in.Get(ch);)
            got += ch;
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(in.BadBytes(), c.bad);
    }
}

TEST(BlankgenDropped, TheMessageCountsEveryRecordAndListsTheFirstRanges)
{
    EXPECT_EQ(Tbl::DroppedArg(L"d", {7}), L"d - 1 (7)");
    EXPECT_EQ(Tbl::DroppedArg(L"d", {1, 2, 3, 5, 9, 10}), L"d - 6 (1-3, 5, 9-10)");
    std::vector<long> many;
    for (long k = 1; k <= 100; k += 2)
        many.push_back(k);
    const std::wstring arg = Tbl::DroppedArg(L"d", many);
    EXPECT_EQ(arg.substr(0, 16), L"d - 50 (1, 3, 5,");
    EXPECT_NE(arg.find(L", 39, ...)"), std::wstring::npos) << WideToUtf8(arg);
}

TEST_F(BlankgenReader, GetLine)
{
    // CR is dropped, LF kept; a line of 4094 characters plus LF is read whole;
    // a longer one is cut and the next line still starts where it should.
    const std::string l4094(4094, 'x');
    const std::string l5000(5000, 'y');
    Write("b.txt", "ab\r\n" + l4094 + "\n" + l5000 + "\nlast");
    InputFile in;
    ASSERT_TRUE(in.Open(Utf8ToWide(Path("b.txt")).c_str()));
    wchar_t buf[BlankLineMax + 1];
    ASSERT_TRUE(in.GetLine(buf, BlankLineMax));
    EXPECT_STREQ(buf, L"ab\n");
    ASSERT_TRUE(in.GetLine(buf, BlankLineMax));
    EXPECT_EQ(std::wcslen(buf), 4095u);
    EXPECT_EQ(buf[4094], L'\n');
    ASSERT_TRUE(in.GetLine(buf, BlankLineMax));
    EXPECT_EQ(std::wcslen(buf), 4095u);
    ASSERT_TRUE(in.GetLine(buf, BlankLineMax));
    EXPECT_STREQ(buf, L"last");
    EXPECT_FALSE(in.GetLine(buf, BlankLineMax));
}

TEST_F(BlankgenReader, HeaderFields)
{
    Header("before&1;Acme   \nLtd&2;x&2;y&3;&12z\\&4;\\\nq&5; t \n$1;rec");
    EXPECT_EQ(Hdr(1), L"Acme Ltd");
    EXPECT_EQ(Hdr(2), std::wstring(L"x") + Sep + L"y");
    EXPECT_EQ(Hdr(3), L"&12z&4;\nq");
    EXPECT_EQ(Hdr(5), L" t");
    EXPECT_EQ(Hdr(0), L"<none>");
    // The "$" that ends the header is the first character of the records.
    ASSERT_EQ(m_Tbl.GetRecord(), 0);  // no closing "@": dropped
}

TEST_F(BlankgenReader, Records)
{
    Header("&1;h\n$1;one$7;dropped\n>$2;a>b\n$2;c\\@d\n@lead$3;x\n>\n@$1;no end");
    ASSERT_EQ(m_Tbl.GetRecord(), 1);
    EXPECT_EQ(Rcd(1), L"one");  // field 7 is not declared: its text is dropped
    EXPECT_EQ(Rcd(2), std::wstring(L"a>b") + Sep + L"c@d");
    EXPECT_EQ(Tbl::totBreak, 1);
    EXPECT_EQ(Tbl::FirstOst, 3 + 7);

    ASSERT_EQ(m_Tbl.GetRecord(), 1);
    EXPECT_EQ(Rcd(0), L"lead");
    EXPECT_EQ(Rcd(3), L"x");
    EXPECT_EQ(Rcd(1), L"");
    EXPECT_EQ(Tbl::totBreak, 2);

    EXPECT_EQ(m_Tbl.GetRecord(), 0);  // the last one lacks its "@"
}

TEST_F(BlankgenReader, NulEndsTheValueItStandsIn)
{
    // One rule for every reader: a zero byte ends the value; what follows it up to the
    // field's next value is dropped, so the field's length counts only what prints.
    const char data[] = "&1;ab\0cd\n&2;x\0y&2;z\n$1;one\0two three\n$2;p\0\0q$1;four\n@\n";
    Header(std::string(data, sizeof(data) - 1));
    EXPECT_EQ(Hdr(1), L"ab");
    EXPECT_EQ(Hdr(2), std::wstring(L"x") + Sep + L"z");
    ASSERT_EQ(m_Tbl.GetRecord(), 1);
    EXPECT_EQ(Rcd(1), std::wstring(L"one") + Sep + L"four");
    EXPECT_EQ(Rcd(2), L"p");
    EXPECT_EQ(Tbl::FirstOst, 3 + 1 + 4 + 1);
}

TEST_F(BlankgenReader, UndeclaredRecordFieldIsDropped)
{
    Write("d.lbt", "$1;keep$7;drop\n@\n");
    Tbl::InpFile = Utf8ToWide(Path("d.lbt"));
    Tbl::TabRcdField.InsertField(1);
    ASSERT_EQ(m_Tbl.GetHider(), 1);
    ASSERT_EQ(m_Tbl.GetRecord(), 1);
    EXPECT_EQ(Rcd(1), L"keep");
    EXPECT_EQ(Tbl::TabRcdField.count(7), 0u);
}

TEST_F(BlankgenReader, StartParameterFiles)
{
    // Directories a and b are read in order; only fields not yet defined are
    // taken, and text after a known mark is skipped up to the next mark.
    std::filesystem::create_directories(Path("a"));
    std::filesystem::create_directories(Path("b"));
    Write("a/p.txt", "skip &1;param one&3;three\nmore&3;again");
    Write("b/p.txt", "&3;from b&6;six");
    Header("&1;data one\n");
    Tbl::PathBlank = Utf8ToWide(Path("a") + ";" + Path("b") + "/");
    Tbl::BegParam = L"p.txt";
    m_Tbl.GetBegin();
    EXPECT_EQ(Hdr(1), L"data one");
    EXPECT_EQ(Hdr(3), L"three more");
    EXPECT_EQ(Hdr(6), L"six");

    // Without -F nothing is read.
    Tbl::BegParam.clear();
    Tbl::TabHdrField.freeAll();
    m_Tbl.GetBegin();
    EXPECT_TRUE(Tbl::TabHdrField.empty());
}

// ------------------------------------------------------------- line builder

class BlankgenBuilder : public BlankgenFixture
{
protected:
    void SetUp() override
    {
        BlankgenFixture::SetUp();
        m_Clock = g_BlankgenClock;
        // 2024-03-05 07:08:09 in Moscow.
        g_BlankgenClock = [] { return std::time_t(1709611689); };
        setenv("TZ", "Europe/Moscow", 1);
        tzset();
    }
    void TearDown() override
    {
        g_BlankgenClock = m_Clock;
        BlankgenFixture::TearDown();
    }
    void SetField(FieldTab& t, long n, const std::wstring& text)
    {
        t.InsertField(n);
        t.SetCurrent(n);
        t.ClearField();
        t.PutStr(text.c_str());
    }

    std::function<std::time_t()> m_Clock;
};

TEST_F(BlankgenBuilder, DelTab)
{
    wchar_t dst[BlankLineMax + 5];
    Line::DelTab(L"ab\t|\t\tx  \n", dst);
    // Tab stops count in the source line: the second tab is at column 5.
    EXPECT_STREQ(dst, L"ab      |       x");
    Line::DelTab(L"abcde\tz", dst);
    EXPECT_STREQ(dst, L"abcde   z");
    Line::DelTab(L"   \n", dst);
    EXPECT_STREQ(dst, L"");
    // A long run of tabs stops at the longest line.
    std::wstring tabs(1000, L'\t');
    Line::DelTab(tabs.c_str(), dst);
    EXPECT_EQ(std::wcslen(dst), size_t(BlankLineMax));
}

TEST_F(BlankgenBuilder, Alignment)
{
    auto& r = Tbl::TabRcdField;
    struct Case { const wchar_t* line; const wchar_t* want; };
    const Case cases[] = {
        // Record areas keep the blank's own characters where no text falls;
        // the marks and the closing "?" become blanks.
        {L"[$1.......?]", L"[ abcd.... ]"},
        {L"[$1=......?]", L"[   abcd.. ]"},
        {L"[$1>......?]", L"[   .. abcd]"},
        {L"[$1 ......", L"[ abcd...."},    // area up to the end of the line
        {L"[$1 ...$2..", L"[ abc..xy.."},  // area up to the next place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.line));
        SetField(r, 1, L" abcd");
        SetField(r, 2, L"xy");
        if (std::wcsstr(c.line, L"$2"))
            SetField(r, 1, L" abc");
        EXPECT_EQ(Line::Build(c.line), c.want);
    }
}

TEST_F(BlankgenBuilder, WordWrapAndCut)
{
    auto& r = Tbl::TabRcdField;
    // 16 characters in 12 columns: two words, then the third on the next use.
    SetField(r, 1, L"aaaaa bbbb ccccc");
    EXPECT_EQ(Line::Build(L"$1         ?|"), L"aaaaa bbbb  |");
    EXPECT_EQ(Line::Build(L"$1         ?|"), L"ccccc       |");

    SetField(r, 1, L"aaaaa bbbb ccccc");
    EXPECT_EQ(Line::Build(L"$1>        ?|"), L"  aaaaa bbbb|");
    SetField(r, 1, L"aaaaa bbbb ccccc");
    EXPECT_EQ(Line::Build(L"$1=        ?|"), L" aaaaa bbbb |");

    // One long word is cut; the rest follows on the next use.
    SetField(r, 1, L"abcdefghij");
    EXPECT_EQ(Line::Build(L"$1  ?|"), L"abcde|");
    EXPECT_EQ(Line::Build(L"$1  ?|"), L"fghij|");
    EXPECT_FALSE(r.Exist());

    // "$$" throws away what does not fit, all segments included.
    SetField(r, 1, std::wstring(L"abcdefghij") + Sep + L"next");
    EXPECT_EQ(Line::Build(L"$$1 ?|"), L"abcde|");
    EXPECT_FALSE(r.Exist());

    // A segment that fills its area exactly leaves the field at the next one.
    SetField(r, 1, std::wstring(L"abcde") + Sep + L"xy");
    EXPECT_EQ(Line::Build(L"$1  ?|"), L"abcde|");
    EXPECT_EQ(Line::Build(L"$1  ?|"), L"xy   |");

    // An empty segment writes nothing and is used up.
    SetField(r, 1, std::wstring(L"") + Sep + L"z");
    EXPECT_EQ(Line::Build(L"$1..?|"), L"  .. |");
    EXPECT_EQ(Line::Build(L"$1..?|"), L"z .. |");
}

TEST_F(BlankgenBuilder, HeaderPlaces)
{
    auto& h = Tbl::TabHdrField;
    SetField(h, 1, L"one two three four");
    // Header areas are blanked; "&" continues, "&&" starts again.
    EXPECT_EQ(Line::Build(L"&1......?|"), L"one two  |");
    EXPECT_EQ(Line::Build(L"&1......?|"), L"three    |");
    EXPECT_EQ(Line::Build(L"&&1.....?|"), L"one two  |");
    // An absent field: the marks become blanks, the scan goes on.
    EXPECT_EQ(Line::Build(L"&9..?|$8..?|"), L"     |  .. |");
}

TEST_F(BlankgenBuilder, MacroFields)
{
    auto& h = Tbl::TabHdrField;
    auto& r = Tbl::TabRcdField;
    h.InsertFieldMac(1, L'*');
    r.InsertFieldMac(2, L'%');
    SetField(h, 1, L"ab");
    SetField(r, 2, L"xyz");
    EXPECT_EQ(Line::Build(L"[*     *]"), L"[ab     ]");
    h.First();
    EXPECT_EQ(Line::Build(L"[*=    *]"), L"[  ab   ]");
    h.First();
    EXPECT_EQ(Line::Build(L"[*>    *]"), L"[     ab]");
    h.First();
    EXPECT_EQ(Line::Build(L"[*   x]"), L"[ab  x]");
    EXPECT_EQ(Line::Build(L"[%]"), L"[x]");
    EXPECT_EQ(Line::Build(L"[%"), L"[y");
}

TEST_F(BlankgenBuilder, SheetNumbers)
{
    EXPECT_EQ(Line::Build(L"p.### and ##"), L"p.  1 and  2");
    Tbl::CountList = 9;
    EXPECT_EQ(Line::Build(L"p.#|"), L"p.10");
    EXPECT_EQ(Line::Build(L"p.#"), L"p.11");
}

TEST_F(BlankgenBuilder, InsertedValues)
{
    auto& h = Tbl::TabHdrField;
    auto& r = Tbl::TabRcdField;
    SetField(h, 3, std::wstring(L"first") + Sep + L"second");
    SetField(r, 4, std::wstring(L"r1") + Sep + L"r2");
    EXPECT_EQ(Line::Build(L"@D x"), L"05.03.2024 x");
    EXPECT_EQ(Line::Build(L"@T|"), L"05.03.2024 07:08|");
    EXPECT_EQ(Line::Build(L"<@3><@9><@@4><@@4><@@4>"), L"<first><><r1><r2><>");
    EXPECT_EQ(h[3]->Pos(), 0);
    // "@@" without digits leaves its first "@"; "@@@3" is "@" and "@@3".
    EXPECT_EQ(Line::Build(L"@@x @a @@@3 @@@@"), L"@@x @a @ @@@@");
    // A place after an inserted date moves right with the rest of the line.
    SetField(r, 1, L"v");
    EXPECT_EQ(Line::Build(L"@D$1 ?|"), L"05.03.2024v   |");
    // Insertions never make the line longer than the longest line.
    SetField(h, 5, std::wstring(3000, L'x'));
    EXPECT_EQ(Line::Build(L"@5@5").size(), size_t(BlankLineMax));
}

TEST_F(BlankgenBuilder, BlankDeclarations)
{
    // Loading a page declares the record fields its text lines name and gives
    // header places the blank's own text after them.
    Write("b.1", "$12 and $x and @@7\n&2=(default) ?|&3 @D?\n");
    Tbl::PathBlank = Utf8ToWide(m_Dir);
    OutputFile out(L"CON", false);
    Blank blank(L"b", out);
    ASSERT_EQ(blank.Load(1), 1);
    auto& r = Tbl::TabRcdField;
    EXPECT_EQ(r.count(12), 1u);
    EXPECT_EQ(r.count(0), 1u);
    EXPECT_EQ(r.count(7), 1u);
    EXPECT_EQ(Tbl::TabHdrField.FirstValue(2), L"(default)");
    EXPECT_EQ(Tbl::TabHdrField.FirstValue(3), L" 05.03.2024");
    EXPECT_EQ(blank.Count(), 2);
    ASSERT_NE(blank.Next(0), nullptr);
    // The date does not fit its area and wraps away at the blank before it.
    EXPECT_EQ(blank.Next(0)->ConvStr(), L"  (default)   |      ");
    EXPECT_EQ(blank.Next(0), nullptr);

    Blank dotted(L"b.txt", out);
    EXPECT_EQ(dotted.Load(1), 0);
}

// ------------------------------------------------------------ number columns

// The widest whole number of each record field, read from the records' bytes as the reader
// takes them; the same whether the bytes come at once or one by one (a read's chunk may end
// anywhere).
TEST(BlankgenNumberScan, WidestWholeNumberOfEachField)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::map<long, int> want;
    };
    const Case cases[] = {
        {"the largest record number", "$1;99999$2;Sadovaya 1\n@\n$1;100000$2;x\n@\n", {{1, 6}}},
        {"a field with a value that is no number", "$3;15@\n$3;n/a@\n$3;1234567@\n", {}},
        {"trailing blanks and a line end are trimmed", "$1;123  \r\n$2;4\n@", {{1, 3}, {2, 1}}},
        {"a blank inside is no number's", "$1;12 34@", {}},
        {"a blank before is no number's", "$1; 12@", {}},
        {"a value over two lines", "$1;12\n34@", {}},
        {"each segment on its own", "$6;12$6;123456@", {{6, 6}}},
        {"a mark without its ';' is text", "$12$1;7@", {{1, 1}}},
        {"an escaped mark is text", "\\$1;5@", {}},
        {"an escaped digit is a digit", "$1;1\\2@", {{1, 2}}},
        {"a page break is no text", ">\n$10;250000$50;100h@\n", {{10, 6}}},
        {"a NUL ends the value", std::string("$1;12\0abc@", 10), {{1, 2}}},
        {"empty values", "$1;$2;@", {}},
        {"characters past ASCII", "$1;\xd0\x9d\xd0\xb5\xd1\x82@", {}},
        // The reader leaves a record with a bad byte out of the table: it sizes no column and
        // makes no field a text field.
        {"a damaged record's number", "$1;99@\n$1;123456\xff@\n$1;7@", {{1, 2}}},
        {"a damaged record's text", "$1;99@\n$1;n/a\xff@\n", {{1, 2}}},
        {"a bad byte in a value known to be no number", "$1;99@\n$2;abc\xfe$1;12345@", {{1, 2}}},
        {"a sequence cut by its record's @", "$1;99@\n$1;123456\xd0@\n", {{1, 2}}},
        {"an overlong @", "$1;99@\n$1;1\xc1\x80" "23456@\n", {{1, 2}}},
        {"a surrogate", "$1;99@\n$2;\xed\xa0\x80$1;123456@\n", {{1, 2}}},
        {"a sequence cut by the end", "$1;99@\n$1;123456\xe2\x82", {{1, 2}}},
        {"the record after a damaged one counts", "$1;n\xff@\n$1;123@", {{1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NumberScan whole;
        whole.Feed(c.bytes);
        EXPECT_EQ(whole.Widths(), c.want);
        NumberScan bytes;
        for (const char b : c.bytes)
            bytes.Feed(std::string_view(&b, 1));
        EXPECT_EQ(bytes.Widths(), c.want);
    }
}

// A number column narrower than its widest number takes the difference before its last
// column, and so do the table's rules and headings at that column (a heading's word that
// stands over it after the word); the lines of text around the table stay as they are.
TEST_F(BlankgenBuilder, NumberColumnsWidenThroughTheTable)
{
    Tbl::NumberWidth = {{1, 7}, {2, 3}};
    Write("t.1", "Lifts of the year\nSum   of rows\n-----+----\n  No | Min\nNumber| Min\n>1\n$1> ?|$2>?\n>jump to 1\n");
    Tbl::PathBlank = Utf8ToWide(m_Dir);
    OutputFile out(L"CON", false);
    Blank blank(L"t", out);
    ASSERT_EQ(blank.Load(1), 1);
    // $1 (five wide, seven needed) before its column 4; $2 (three wide, fits) not at all.
    ASSERT_EQ(Blank::m_Widen, (std::vector<std::pair<int, int>>{{4, 2}}));
    struct Case
    {
        const wchar_t* line;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"Lifts of the year", L"Lifts of the year"},  // text: no column of the table
        {L"Sum   of rows", L"Sum   of rows"},          // text with blanks at the column
        {L"Total lifts: $2>?", L"Total lifts:   15"},  // text with a place: the total under the table
        {L"-----+----", L"-------+----"},              // a rule: its own character
        {L"  No | Min", L"  No   | Min"},              // a heading row
        {L" Seq.| Min", L" Seq.  | Min"},              // a word over the column: after it
        {L"| Numbers", L"| Numbers"},                  // ... not when no column follows the word
        {L"----", L"----"},                            // ends before the column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        SetField(Tbl::TabRcdField, 2, L"15");
        EXPECT_EQ(Line::Build(c.line), c.want);
    }
    // The row itself: the number whole in the widened place.
    SetField(Tbl::TabRcdField, 1, L"1234567");
    SetField(Tbl::TabRcdField, 2, L"15");
    EXPECT_EQ(Line::Build(L"$1> ?|$2>?"), L"1234567|  15");
    // A widening never makes a line longer than the longest line.
    const std::wstring full = L"  " + std::wstring(BlankLineMax - 2, L'-');
    EXPECT_EQ(Line::Build(full.c_str()).size(), size_t(BlankLineMax));
}

} // namespace
