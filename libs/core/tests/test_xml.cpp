// ErrorXML texts and the XML attribute helpers: how each kind of value reads from and
// is written to an attribute, checked against the exact attribute texts.

#include "base/AppStart.h"
#include "base/DBTime.h"
#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

using TAVRCloud::CNodeXML;

namespace {

// The row 41076 stands for a whole table: if it is present the loader is not called again, so each
// test may call this without caring which test ran first.
void EnsureCoreTables()
{
    if (g_StringLocale.count(41076) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(41076) == 0)
        TAVRLibENU_rc();
}

// Chooses a language for one test and restores the previous choice.
struct Language
{
    // Member initialisers run before the constructor body, so the previous choice is saved here
    // before the body overwrites it.
    bool old = g_StringENU;
    explicit Language(bool english)
    {
        EnsureCoreTables();
        g_StringENU = english;
    }
    // Runs on an early return from a failed ASSERT or on an exception too, so one test's language
    // does not leak into the next.
    ~Language() { g_StringENU = old; }
};

// One element <E/> in a document of its own.
struct Elem
{
    // Owns the whole tree: xmlFreeDoc also frees the root element, so `node` is a plain pointer
    // that must not be freed or used after the Elem is gone.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc{xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc};
    xmlNode* node = nullptr;
    Elem()
    {
        node = xmlNewNode(nullptr, BAD_CAST "E");
        xmlDocSetRootElement(doc.get(), node);
    }
    // xmlSetProp replaces the value of an attribute that is already there, which lets a test run
    // its whole table through one Elem.
    void Set(const char* name, const char* value) { xmlSetProp(node, BAD_CAST name, BAD_CAST value); }
    // Tells a missing attribute (nullopt) from one that is present but empty (""), which the
    // writer tests depend on. xmlGetProp returns a copy the caller must release, hence the xmlFree
    // after the text is taken over.
    std::optional<std::string> Get(const char* name) const
    {
        xmlChar* v = xmlGetProp(node, BAD_CAST name);
        if (v == nullptr)
            return std::nullopt;
        std::string s(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }
    // The element as text, to see attribute order.
    std::string Dump() const
    {
        // Level 0 and format 0 add no indentation or line breaks, so the result can be compared
        // with an exact string. The content belongs to the buffer and has to be copied before
        // xmlBufferFree.
        xmlBuffer* buf = xmlBufferCreate();
        xmlNodeDump(buf, doc.get(), node, 0, 0);
        std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)));
        xmlBufferFree(buf);
        return s;
    }
};

in6_addr V6(const char* text)
{
    in6_addr a{};
    EXPECT_EQ(inet_pton(AF_INET6, text, &a), 1) << text;
    return a;
}

// inet_ntop gives the short lower-case form, so tables must hold that form as the wanted text:
// 2001:DB8::0:1 comes out as 2001:db8::1.
std::string V6Text(const in6_addr& a)
{
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &a, buf, sizeof buf);
    return buf;
}

// The wanted value in the writer tables for an attribute that must be gone afterwards, as opposed
// to present with an empty text.
const std::optional<std::string> kRemoved = std::nullopt;

}  // namespace

// ---- ErrorXML ----

TEST(ErrorXMLTest, TextsOfEveryConstructor)
{
    // Has to come before the table: the rows build their ErrorXML objects while the array is
    // initialised, and the id rows take their words from the language chosen at that moment.
    Language en(true);
    // Null names are not treated alike. With a text given, the connecting word stays with nothing
    // after it ("Bad parameters  elements "), while an id with a null element gives its text alone
    // ("Error append"). The code is 0 unless the wide constructor is handed another number.
    struct Case
    {
        const char* what;
        ErrorXML err;
        const wchar_t* text;
        int code;
    } cases[] = {
        {"wide, element", ErrorXML(L"Bad", 5, L"Slot"), L"Bad elements Slot", 5},
        {"wide, parameter", ErrorXML(L"Bad", 13, L"Slot", L"Name"), L"Bad parameters Name elements Slot", 13},
        {"wide, null names", ErrorXML(L"Bad", 0, nullptr, nullptr), L"Bad parameters  elements ", 0},
        {"text", ErrorXML("plain text"), L"plain text", 0},
        {"text, null element", ErrorXML("!m_XMLDOM", nullptr), L"!m_XMLDOM elements ", 0},
        {"text, element", ErrorXML("what", "Um"), L"what elements Um", 0},
        {"text, parameter", ErrorXML("what", "Um", "Num"), L"what parameters Num elements Um", 0},
        {"text, null parameter", ErrorXML("what", "Um", nullptr), L"what parameters  elements Um", 0},
        {"UTF-8 text", ErrorXML("Лифт", "Дом"), L"Лифт elements Дом", 0},
        {"id", ErrorXML(41083), L"Error loadXML", 0},
        {"id 41080", ErrorXML(41080), L"Error create of XML parsers", 0},
        {"id 41088", ErrorXML(41088), L"Error XMLDOMSave->save", 0},
        {"id, element", ErrorXML(41076, "TAVRClient"), L"Error append elements TAVRClient", 0},
        {"id, null element", ErrorXML(41076, nullptr), L"Error append", 0},
        {"id, parameter", ErrorXML(41076, "TAVRClient", "Language"),
         L"Error append parameters Language elements TAVRClient", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.err.m_Text, DBString(c.text)) << c.what;
        EXPECT_EQ(c.err.m_Code, c.code) << c.what;
    }
}

TEST(ErrorXMLTest, IdTextsFollowTheLanguageButNotTheConnectingWords)
{
    {
        // The inner block ends this object's life before the English one is made, so each of them
        // restores the choice it found.
        Language ru(false);
        EXPECT_EQ(ErrorXML(41083).m_Text, DBString(L"Ошибка loadXML"));
        EXPECT_EQ(ErrorXML(41076, "TAVRClient", "Language").m_Text,
                  DBString(L"Ошибка при добавлении parameters Language elements TAVRClient"));
        EXPECT_EQ(ErrorXML(41088).m_Text, DBString(L"Ошибка XMLDOMSave->save"));
        EXPECT_EQ(ErrorXML(41080).m_Text, DBString(L"Ошибка при создании XML анализатора"));
    }
    {
        Language en(true);
        // An id without a row still gives a readable text, built from the table's prefix and the
        // number, instead of an empty one.
        EXPECT_EQ(ErrorXML(41091).m_Text, DBString(L"ENU41091"));  // no such row
    }
}

TEST(ErrorXMLTest, IsThrownByValueAndCaughtByReference)
{
    Language en(true);
    try
    {
        throw ErrorXML(41083);
    }
    catch (const ErrorXML& e)
    {
        EXPECT_EQ(e.m_Text, DBString(L"Error loadXML"));
        EXPECT_EQ(e.m_Code, 0);
    }
}

// ---- loaders ----

TEST(NodeXMLLoad, AbsentAttributesGiveTheDefaults)
{
    Elem e;
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", true), DBString());
    // The default differs from 0 on purpose: unreadable text gives 0, so -3 can only come from the
    // missing attribute.
    EXPECT_EQ(CNodeXML::XMLLoadInteger(e.node, "E", "A", -3), -3);
    EXPECT_TRUE(CNodeXML::XMLLoadBool(e.node, "E", "A", true));
    EXPECT_FALSE(CNodeXML::XMLLoadBool(e.node, "E", "A", false));
    EXPECT_EQ(CNodeXML::XMLLoadDouble(e.node, "E", "A", 2.5), 2.5);
    EXPECT_TRUE(CNodeXML::XMLLoadDateTime(e.node, "E", "A").IsEmpty());
    EXPECT_EQ(CNodeXML::XMLLoadIP(e.node, "E", "A", 77), 77);
    in6_addr zero{};
    // This loader takes no default, so a missing address shows as the all-zero one and the caller
    // cannot tell it from a written "::".
    in6_addr got = CNodeXML::XMLLoadIPv6(e.node, "E", "A");
    EXPECT_EQ(std::memcmp(&got, &zero, sizeof zero), 0);
    // No element at all reads the same way.
    EXPECT_EQ(CNodeXML::XMLLoadInteger(nullptr, "E", "A", 9), 9);
}

TEST(NodeXMLLoad, Strings)
{
    Elem e;
    e.Set("A", " abc ");
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", true), DBString(L"abc"));
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", false), DBString(L" abc "));
    e.Set("A", "\tЛифт №1 ");
    // Trimming takes off the blank at the end but leaves the tab at the start, so it is not a
    // general whitespace trim.
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", true), DBString(L"\tЛифт №1"));
    e.Set("A", "\xC3");  // a cut UTF-8 sequence
    // Bytes that are not valid UTF-8 turn into a marker text. The caller gets no error and no
    // partial string.
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", false), DBString(L"?utf-32?"));
    e.Set("A", "");
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", false), DBString());
}

// Values read from parsed text in every form the parser leaves them: one text node, an
// empty value, entity references kept as nodes, a default from the document's own DTD.
TEST(NodeXMLLoad, ParsedValuesInEveryForm)
{
    struct Case
    {
        const char* text;
        const char* attribute;
        const wchar_t* want;
    } cases[] = {
        {"<E A=\"x\" B=\"one &amp; two\"/>", "B", L"one & two"},
        {"<E A=\"\"/>", "A", L""},
        {"<E A=\"x\"/>", "Z", L""},
        {"<!DOCTYPE E [<!ENTITY w \"world\">]><E A=\"hello &w;\"/>", "A", L"hello world"},
        {"<!DOCTYPE E [<!ATTLIST E D CDATA \"kept\">]><E A=\"x\"/>", "D", L"kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The options matter. Without XML_PARSE_NOENT the reference &w; stays a node of its own,
        // so the loader has to join "hello " with the entity's content; without XML_PARSE_DTDATTR
        // the default of D is not copied into the element and must be looked up in the DTD.
        xmlDoc* doc = xmlReadMemory(c.text, static_cast<int>(std::strlen(c.text)), nullptr, nullptr, XML_PARSE_OLD10);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(CNodeXML::XMLLoadString(xmlDocGetRootElement(doc), "E", c.attribute, false), DBString(c.want));
        xmlFreeDoc(doc);
    }
}

TEST(NodeXMLLoad, IntegersAndFlags)
{
    // Reading skips leading whitespace, takes one sign and then digits up to the first other
    // character, so "12abc" is 12 and "- 5" is 0. Too large a number wraps to 32 bits: 4294967301
    // is 2^32 + 5 and reads as 5, and -2147483649 wraps round to 2147483647.
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"12abc", 12},        {"abc", 0},          {" -7", -7},     {"+8", 8},
        {"", 0},              {"0", 0},            {"-0", 0},       {"2147483647", 2147483647},
        {"-2147483648", INT_MIN}, {"4294967301", 5}, {"-2147483649", INT_MAX},
        {"99999999999999999999999", -159383553},  // low 32 bits of the whole number
        {"- 5", 0},           {"\n\t42", 42},      {"0x1F", 0},
    };
    Elem e;
    for (const auto& c : cases)
    {
        e.Set("A", c.text);
        // The default -1 is for a missing attribute only: an empty or unreadable one is present
        // and gives 0.
        EXPECT_EQ(CNodeXML::XMLLoadInteger(e.node, "E", "A", -1), c.value) << '"' << c.text << '"';
        // A flag is the integer reading tested against 0, so "12abc" is true, while "" is false
        // although the default passed here is true.
        EXPECT_EQ(CNodeXML::XMLLoadBool(e.node, "E", "A", true), c.value != 0) << '"' << c.text << '"';
    }
    e.Set("A", "2");
    EXPECT_TRUE(CNodeXML::XMLLoadBool(e.node, "E", "A", false));
    e.Set("A", "x");
    EXPECT_FALSE(CNodeXML::XMLLoadBool(e.node, "E", "A", true));
}

// A number of a field's range read whole, or refused in the words of its kind: a number
// past the range (of any length, a sign too) or no number at all, one rule for the
// option and the document's attribute alike, in both languages.
TEST(NodeXMLLoad, NumbersOfAFieldAreReadWholeOrRefusedInOneWordingPerKind)
{
    // Both language tables are needed before the loop, because each refused row has its words
    // checked in English and in Russian.
    if (g_StringLocaleENU.count(41415) == 0)
        TAVRLibENU_rc();
    if (g_StringLocale.count(41415) == 0)
        TAVRLib_rc();
    // This reader is stricter than XMLLoadInteger, which takes "+5" and " 5" as 5 and "12abc" as
    // 12: here they are refused as no number, and so is "-0". "-1" and the long row of nines are
    // well-formed numbers and are refused for their range instead.
    const struct
    {
        const char* text;
        bool read;
        bool past;  // refused, told as a number outside the range
    } cases[] = {
        {"0", true, false},
        {"255", true, false},
        {"256", false, true},
        {"-1", false, true},
        {"99999999999999999999999", false, true},
        {"-0", false, false},
        {"+5", false, false},
        {"12abc", false, false},
        {" 5", false, false},
        {"0x1F", false, false},
        {"-", false, false},
    };
    const bool english = g_StringENU;
    Elem e;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e.Set("A", c.text);
        // -9 is neither the default nor a value in the table, so a reader that left `out` alone
        // would be caught.
        int out = -9;
        DBString refusal;
        EXPECT_EQ(CNodeXML::XMLLoadNumber(e.node, "Slot", "A", 0, 255, 7, out, &refusal), c.read);
        CArgRefusal option;
        // The command line reader gets the same text and the same default 7, and has to agree with
        // the attribute reader on the value and on whether there is a refusal.
        const int given = CArgRange::Unit('u').Read("-u", c.text, 7, option);
        if (c.read) {
            EXPECT_EQ(out, std::atoi(c.text));
            EXPECT_EQ(given, out);
            EXPECT_TRUE(refusal.empty());
            EXPECT_TRUE(option.empty());
            continue;
        }
        EXPECT_EQ(NumberPastRange(c.text, 0), c.past);
        EXPECT_EQ(out, 7) << "the default, never the value wrapped into the field";
        EXPECT_EQ(given, 7);
        const std::string t(c.text);
        for (const bool enu : {true, false}) {
            g_StringENU = enu;
            DBString again;
            // The attribute's refusal is finished text, fixed in the language of the moment it was
            // read, so the attribute is read again after each switch. The option's refusal is
            // asked for its words only at Text(), so the object filled before the loop serves both
            // languages.
            CNodeXML::XMLLoadNumber(e.node, "Slot", "A", 0, 255, 7, out, &again);
            const std::string doc = again.ToStr(), opt = option.Text().ToStr();
            if (enu) {
                EXPECT_EQ(doc, "Element Slot, attribute A: the value \"" + t +
                                   (c.past ? "\" is outside its range 0...255 and was not read"
                                           : "\" is not a number (its range is 0...255) and was not read"));
                // The option puts the value in quotes only when it is no number: 256 stands bare,
                // "12abc" is quoted. The attribute's message quotes it in both cases.
                EXPECT_EQ(opt, c.past ? "Option -u: the value " + t + " is outside its range 0...255"
                                      : "Option -u: the value \"" + t + "\" is not a number; its range is 0...255");
            } else {
                // rfind with position 0 can match only at the very start, so this is a test for
                // the beginning of the text. The Russian wording is checked by its key phrases,
                // not whole.
                EXPECT_EQ(doc.rfind("Элемент Slot, атрибут A: значение", 0), 0u) << doc;
                EXPECT_NE(doc.find(c.past ? "вне допустимого диапазона" : "не является числом"), std::string::npos)
                    << doc;
                EXPECT_NE(opt.find(c.past ? "вне допустимого диапазона" : "не является числом"), std::string::npos)
                    << opt;
            }
        }
        // The language is put back after each refused row, so the next row's first reads start
        // from the original choice.
        g_StringENU = english;
    }
}

// A date and time in a document is read part by part in each part's range: what would carry
// over into another day, or keep a number's leading digits, is refused with a word; what the
// writer writes (a trailing blank, the all-zero empty time) reads back.
TEST(NodeXMLLoad, DateTimeReadWholeOrToldAsNone)
{
    // A day of 0 marks the row of the empty time, as no real date has it. 31.04 is refused because
    // April has 30 days and mktime would carry it over to 1 May. The year 4294969322 is 2^32 +
    // 2026, so a reader that wrapped to 32 bits would take it for 2026.
    struct Case
    {
        const char* text;
        bool read;
        int parts[6];  // day, month, year, hour, minute, second; all 0: the empty time
    } cases[] = {
        {"07.03.2026 14:05:09 ", true, {7, 3, 2026, 14, 5, 9}},
        {"  31.12.2030   23:59:59", true, {31, 12, 2030, 23, 59, 59}},
        {"00.00.0000 00:00:00 ", true, {}},
        {"1.1.1970 12:00:00", true, {1, 1, 1970, 12, 0, 0}},
        {"32.01.2026 10:00:00", false, {}},
        {"31.04.2026 10:00:00", false, {}},
        {"01.13.2026 10:00:00", false, {}},
        {"01.01.2026 24:00:00", false, {}},
        {"01.01.2026 10:60:00", false, {}},
        {"01.01.2026 10:00:00x", false, {}},
        {"01.01.2026 10:00", false, {}},
        {"01.01.2026", false, {}},
        {"01.01.4294969322 10:00:00", false, {}},
        {"-1.01.2026 10:00:00", false, {}},
        {"01.01.2026 10:00:00:00", false, {}},
        {"", false, {}},
    };
    if (g_StringLocaleENU.count(41425) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    Elem e;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        e.Set("LastInp", c.text);
        // Starts as a real time, so an empty result after a refusal shows that the reader cleared
        // it.
        DBTime out(std::time_t{12345});
        DBString words;
        EXPECT_EQ(CNodeXML::XMLLoadDateTime(e.node, "Unit", "LastInp", out, &words), c.read);
        if (!c.read) {
            EXPECT_TRUE(out.IsEmpty());
            // An attribute that is present but empty is refused as well, with nothing between the
            // quotes. Only a missing one counts as read, as the check after the loop shows.
            EXPECT_EQ(words.ToStr(), std::string("Element Unit, attribute LastInp: the value \"") + c.text +
                                         "\" is no date and time (d.m.y h:m:s) and was not read");
            continue;
        }
        EXPECT_TRUE(words.empty());
        if (c.parts[0] == 0) {
            EXPECT_TRUE(out.IsEmpty());
            continue;
        }
        EXPECT_EQ(out.Day(), c.parts[0]);
        EXPECT_EQ(out.Mon(), c.parts[1]);
        EXPECT_EQ(out.Year(), c.parts[2]);
        EXPECT_EQ(out.Hour(), c.parts[3]);
        EXPECT_EQ(out.Min(), c.parts[4]);
        EXPECT_EQ(out.Sec(), c.parts[5]);
        // What the writer writes reads back as the same time.
        CNodeXML::XMLUpdateDateTime(e.node, out, "Unit", "LastInp");
        // The writer has just replaced the row's text with its own form, so this read checks the
        // pair of them, trailing blank included. A null pointer for the words is accepted.
        DBTime again;
        EXPECT_TRUE(CNodeXML::XMLLoadDateTime(e.node, "Unit", "LastInp", again, nullptr));
        EXPECT_EQ(again.GetTime(), out.GetTime());
    }
    DBTime absent(std::time_t{12345});
    // The element has no attribute of this name. That is no refusal: the call returns true and
    // still empties the time it was handed.
    EXPECT_TRUE(CNodeXML::XMLLoadDateTime(e.node, "Unit", "LastIP", absent, nullptr));
    EXPECT_TRUE(absent.IsEmpty());
    g_StringENU = english;
}

// Numbers joined by separators (points, rectangles, colours) and GUIDs, read from the
// attribute's own bytes as the C library's scanf read them from its wide text.
TEST(NodeXMLLoad, NumberListsAndGUIDs)
{
    // The fields follow scanf: %d skips blanks before a number, but a comma in the format must
    // match at once. The result counts the numbers stored before the first mismatch, so "1,,3,4"
    // gives 1, and text after the fourth number is ignored.
    struct Case
    {
        const char* text;
        int read;
        int v[4];
    } cases[] = {
        {"10,20,300,400", 4, {10, 20, 300, 400}},
        {" 5, -6,+7,8x", 4, {5, -6, 7, 8}},
        {"1,2", 2, {1, 2, 0, 0}},
        {"1 ,2,3,4", 1, {1, 0, 0, 0}},  // the comma must follow the number at once
        {"1,,3,4", 1, {1, 0, 0, 0}},
        {"x,2,3,4", 0, {0, 0, 0, 0}},
        {"", 0, {0, 0, 0, 0}},
        {"4294967301,1,1,1", 4, {5, 1, 1, 1}},
    };
    Elem e;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        e.Set("R", c.text);
        // Cleared for each row because numbers not reached are left as they were. Values from the
        // row before would otherwise show up behind a short list.
        int v[4] = {};
        EXPECT_EQ(CNodeXML::XMLLoadNumbers(e.node, "E", "R", "%d,%d,%d,%d", v, 4), c.read);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.v[i]) << i;
    }
    // With no attribute the count is 0 and the array is not written, so a caller can fill in its
    // defaults first and read over them.
    int untouched[2] = {-1, -1};
    EXPECT_EQ(CNodeXML::XMLLoadNumbers(e.node, "E", "Absent", "%d,%d", untouched, 2), 0);
    EXPECT_EQ(untouched[0], -1);

    // Leading blanks are skipped and hex digits are taken in either case, while ToString gives
    // upper case only.
    e.Set("G", "  0123456789ABCDEF0123456789abcdef");
    EXPECT_EQ(CNodeXML::XMLLoadGUID(e.node, "E", "G").ToString(), DBString(L"0123456789ABCDEF0123456789ABCDEF"));
    e.Set("G", "12345678zz");  // the fields not reached stay zero
    EXPECT_EQ(CNodeXML::XMLLoadGUID(e.node, "E", "G").ToString(), DBString(L"12345678000000000000000000000000"));
    EXPECT_EQ(CNodeXML::XMLLoadGUID(e.node, "E", "Absent").ToString(), DBString(L"00000000000000000000000000000000"));
}

TEST(NodeXMLLoad, Doubles)
{
    // The decimal separator is a point, so "3,5" stops at the comma and gives 3. As with integers,
    // text that is no number gives 0 and not the default -1.
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {
        {"55.75", 55.75}, {"-0.5", -0.5}, {" 1.5e3", 1500.0}, {"3,5", 3.0},
        {"abc", 0.0},     {"", 0.0},      {"7", 7.0},         {"55.750000", 55.75},
    };
    Elem e;
    for (const auto& c : cases)
    {
        e.Set("A", c.text);
        EXPECT_EQ(CNodeXML::XMLLoadDouble(e.node, "E", "A", -1.0), c.value) << c.text;
    }
}

TEST(NodeXMLLoad, DoublesIgnoreTheProcessLocale)
{
    // A locale whose decimal separator is a comma must not change how documents read
    // or write numbers.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale may be invalid after the next setlocale call, so the name is
    // copied before the locale is changed.
    std::string saved = old ? old : "C";
    // The second name is tried only if the first fails. A failed setlocale changes nothing, so
    // there is no locale to restore when the test is skipped.
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    Elem e;
    e.Set("A", "55.75");
    double got = CNodeXML::XMLLoadDouble(e.node, "E", "A", 0.0);
    CNodeXML::XMLUpdateDouble(e.node, -0.5, "E", "B");
    // Restored before the checks. The test of XMLUpdateDouble compares with snprintf's "%f", which
    // follows the process locale, and would fail if a decimal comma stayed in force.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(got, 55.75);
    EXPECT_EQ(e.Get("B"), "-0.500000");
}

TEST(NodeXMLLoad, DatesAndTimes)
{
    // This form of the loader has no way to report a refusal: missing parts give the empty time,
    // and text after the seconds is ignored. The form that fills in a DBTime and words refuses
    // such a tail.
    struct Case
    {
        const char* text;
        DBTime value;
    } cases[] = {
        {"05.03.2024 14:07:09 ", DBTime(2024, 3, 5, 14, 7, 9)},
        {"05.03.2024 14:07:09", DBTime(2024, 3, 5, 14, 7, 9)},
        {"5.3.2024 14:7:9", DBTime(2024, 3, 5, 14, 7, 9)},
        {"01.07.2023 00:00:00 trailing", DBTime(2023, 7, 1, 0, 0, 0)},
        {"05.03.2024", DBTime()},
        {"05.03.2024 14:07", DBTime()},
        {"00.00.0000 00:00:00 ", DBTime()},
        {"2024-03-05 14:07:09", DBTime()},
        {"", DBTime()},
    };
    Elem e;
    for (const auto& c : cases)
    {
        e.Set("A", c.text);
        EXPECT_EQ(CNodeXML::XMLLoadDateTime(e.node, "E", "A").GetTime(), c.value.GetTime()) << c.text;
    }
    // Guards the table: if the DBTime constructor itself gave an empty time, the comparisons above
    // could pass without any date having been read.
    EXPECT_FALSE(DBTime(2024, 3, 5, 14, 7, 9).IsEmpty());
}

TEST(NodeXMLLoad, IPv4)
{
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"10.1.2.3", 0x0302010A},
        {"192.168.1.10", 0x0A01A8C0},
        {"10.1.2", 55},
        {"", 55},
        {"a.b.c.d", 55},
        {"255.255.255.255", -1},
        {"0.0.0.0", 0},
        {"192.168.1.300", 0x2C01A8C0},  // no range test: 300 keeps its low byte
        {"300.1.1.1", 0x0101012C},
        {" 10. 1.2.3", 0x0302010A},
    };
    Elem e;
    for (const auto& c : cases)
    {
        e.Set("A", c.text);
        EXPECT_EQ(CNodeXML::XMLLoadIP(e.node, "E", "A", 55), c.value) << c.text;
    }
}

TEST(NodeXMLLoad, IPv6)
{
    // The whole text must be an IPv6 address: one trailing blank or a plain IPv4 address gives
    // "::". An IPv4 address has to be written in its mapped form, ::ffff:10.1.2.3.
    struct Case
    {
        const char* text;
        const char* value;
    } cases[] = {
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
        {"fe80::1", "fe80::1"},
        {"2001:DB8::0:1", "2001:db8::1"},
        {"10.1.2.3", "::"},
        {"::1 ", "::"},
        {"garbage", "::"},
        {"", "::"},
    };
    Elem e;
    for (const auto& c : cases)
    {
        e.Set("A", c.text);
        EXPECT_EQ(V6Text(CNodeXML::XMLLoadIPv6(e.node, "E", "A")), c.value) << c.text;
    }
}

// ---- writers ----

TEST(NodeXMLUpdate, Integers)
{
    // Zero is stored by removing the attribute unless `always` is set. A reader then gets its own
    // default, so a field whose default is not 0 needs `always` for a zero to survive.
    struct Case
    {
        int value;
        bool always;
        std::optional<std::string> text;
    } cases[] = {
        {0, false, kRemoved}, {0, true, "0"},           {-15, false, "-15"},
        {7, false, "7"},      {INT_MAX, false, "2147483647"}, {INT_MIN, true, "-2147483648"},
    };
    for (const auto& c : cases)
    {
        Elem e;
        // The old value makes both outcomes visible: a removal has something to remove, and a
        // write has to replace it.
        e.Set("A", "old");
        CNodeXML::XMLUpdateInteger(e.node, c.value, "E", "A", c.always);
        EXPECT_EQ(e.Get("A"), c.text) << c.value << ' ' << c.always;
        if (c.text)
        {
            EXPECT_EQ(CNodeXML::XMLLoadInteger(e.node, "E", "A", 99), c.value);
        }
    }
}

TEST(NodeXMLUpdate, Flags)
{
    struct Case
    {
        bool value;
        bool always;
        std::optional<std::string> text;
    } cases[] = {{false, false, kRemoved}, {false, true, "0"}, {true, false, "1"}, {true, true, "1"}};
    for (const auto& c : cases)
    {
        Elem e;
        e.Set("A", "old");
        CNodeXML::XMLUpdateBool(e.node, c.value, "E", "A", c.always);
        EXPECT_EQ(e.Get("A"), c.text) << c.value << ' ' << c.always;
    }
}

TEST(NodeXMLUpdate, Doubles)
{
    // Values very close to zero remove the attribute: 1e-10 does, while 1e-9 is still written,
    // though six decimals leave only "0.000000" of it. Digits beyond the sixth decimal are
    // rounded, so 0.0000015 becomes "0.000002" and does not read back exactly.
    struct Case
    {
        double value;
        std::optional<std::string> text;
    } cases[] = {
        {0.0, kRemoved},          {0.0000000001, kRemoved}, {-0.0000000001, kRemoved},
        {55.75, "55.750000"},     {-0.5, "-0.500000"},      {1e-9, "0.000000"},
        {0.0000005, "0.000000"},  {0.0000015, "0.000002"},  {1e20, "100000000000000000000.000000"},
        {123456.1234567, "123456.123457"},
    };
    for (const auto& c : cases)
    {
        Elem e;
        e.Set("A", "old");
        CNodeXML::XMLUpdateDouble(e.node, c.value, "E", "A");
        EXPECT_EQ(e.Get("A"), c.text) << c.value;
        // The same text the C library's "%f" makes.
        if (c.text)
        {
            // Large enough for "%f" of the largest double, which needs 309 digits before the
            // point.
            char buf[512];
            std::snprintf(buf, sizeof buf, "%f", c.value);
            EXPECT_EQ(*c.text, buf);
        }
    }
}

TEST(NodeXMLUpdate, DatesAndTimes)
{
    Elem e;
    // Unlike a zero number, an empty time is written out as zeros and does not remove the
    // attribute. The trailing blank belongs to the written form.
    CNodeXML::XMLUpdateDateTime(e.node, DBTime(), "E", "A");
    EXPECT_EQ(e.Get("A"), "00.00.0000 00:00:00 ");
    EXPECT_TRUE(CNodeXML::XMLLoadDateTime(e.node, "E", "A").IsEmpty());

    DBTime t(2024, 3, 5, 14, 7, 9);
    CNodeXML::XMLUpdateDateTime(e.node, t, "E", "A");
    EXPECT_EQ(e.Get("A"), "05.03.2024 14:07:09 ");
    EXPECT_EQ(CNodeXML::XMLLoadDateTime(e.node, "E", "A").GetTime(), t.GetTime());

    // A summer date comes back as the same instant.
    DBTime summer(2023, 7, 14, 23, 59, 58);
    CNodeXML::XMLUpdateDateTime(e.node, summer, "E", "A");
    EXPECT_EQ(e.Get("A"), "14.07.2023 23:59:58 ");
    // In a zone with summer time, a reader that took the date for winter time would be an hour off
    // here, which the written text alone would not show.
    EXPECT_EQ(CNodeXML::XMLLoadDateTime(e.node, "E", "A").GetTime(), summer.GetTime());
}

TEST(NodeXMLUpdate, IPv4)
{
    struct Case
    {
        int value;
        bool always;
        std::optional<std::string> text;
    } cases[] = {
        {0, false, kRemoved},
        {0, true, "0.0.0.0"},
        {0x0A01A8C0, false, "192.168.1.10"},
        {-1, false, "255.255.255.255"},
        {0x0302010A, true, "10.1.2.3"},
    };
    for (const auto& c : cases)
    {
        Elem e;
        e.Set("A", "old");
        CNodeXML::XMLUpdateIP(e.node, c.value, "E", "A", c.always);
        EXPECT_EQ(e.Get("A"), c.text) << c.value;
        if (c.text)
        {
            // The default 1 is not in the table, so the value can only have come from the written
            // attribute.
            EXPECT_EQ(CNodeXML::XMLLoadIP(e.node, "E", "A", 1), c.value);
        }
    }
}

TEST(NodeXMLUpdate, IPv6)
{
    struct Case
    {
        const char* value;
        std::optional<std::string> text;
    } cases[] = {
        {"::", kRemoved},
        {"::ffff:0.0.0.0", kRemoved},
        {"::1", "::1"},
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3"},
        {"2001:0DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"fe80::a:b", "fe80::a:b"},
    };
    for (const auto& c : cases)
    {
        Elem e;
        e.Set("A", "old");
        in6_addr a = V6(c.value);
        CNodeXML::XMLUpdateIPv6(e.node, a, "E", "A");
        EXPECT_EQ(e.Get("A"), c.text) << c.value;
        if (c.text)
        {
            in6_addr back = CNodeXML::XMLLoadIPv6(e.node, "E", "A");
            // in6_addr has no comparison operator, so its 16 bytes are compared directly.
            EXPECT_EQ(std::memcmp(&back, &a, sizeof a), 0) << c.value;
        }
    }
}

TEST(NodeXMLUpdate, Strings)
{
    Elem e;
    CNodeXML::XMLUpdateString(e.node, DBString(L"Лифт №1"), "E", "A");
    EXPECT_EQ(e.Get("A"), "Лифт №1");
    EXPECT_EQ(CNodeXML::XMLLoadString(e.node, "E", "A", false), DBString(L"Лифт №1"));
    // An empty string removes the attribute, so after a round trip an empty value and a missing
    // one look the same.
    CNodeXML::XMLUpdateString(e.node, DBString(), "E", "A");
    EXPECT_EQ(e.Get("A"), kRemoved);
    CNodeXML::XMLUpdateString(e.node, DBString(), "E", "A");  // removing twice is harmless
    EXPECT_EQ(e.Get("A"), kRemoved);

    DBString bad;
    // One past 0x10FFFF, the last Unicode code point, so it has no UTF-8 form. The writer stores a
    // marker text and does not throw.
    bad += static_cast<wchar_t>(0x110000);
    CNodeXML::XMLUpdateString(e.node, bad, "E", "A");
    EXPECT_EQ(e.Get("A"), "?utf-8?");
}

TEST(NodeXMLUpdate, ReplacesInPlaceAndAppendsNewAttributesAtTheEnd)
{
    Elem e;
    e.Set("A", "1");
    e.Set("B", "2");
    CNodeXML::XMLUpdateInteger(e.node, 5, "E", "A", false);
    CNodeXML::XMLUpdateString(e.node, DBString(L"x&\"<"), "E", "C");
    // A keeps its place when its value changes, and C lands after B. The escapes are made by
    // libxml when the element is dumped, so the writer has to store the plain characters; escaping
    // them itself would double them, as in &amp;amp;.
    EXPECT_EQ(e.Dump(), "<E A=\"5\" B=\"2\" C=\"x&amp;&quot;&lt;\"/>");
}

TEST(NodeXMLUpdate, RefusedAttributeThrowsWithTheNames)
{
    Language en(true);
    try
    {
        // A null element cannot take the attribute. The value must not be 0 here: with `always`
        // false that would be a removal, which does not throw.
        CNodeXML::XMLUpdateInteger(nullptr, 5, "Slot", "Num", false);
        FAIL() << "no error";
    }
    catch (const ErrorXML& err)
    {
        EXPECT_EQ(err.m_Text, DBString(L"Error append parameters Num elements Slot"));
        EXPECT_EQ(err.m_Code, 0);
    }
    // Removal never fails, even without an element.
    EXPECT_NO_THROW(CNodeXML::XMLUpdateInteger(nullptr, 0, "Slot", "Num", false));
}
