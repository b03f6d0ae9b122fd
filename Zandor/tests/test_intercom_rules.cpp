// The rules of a lift's intercom devices: the address plan with its descriptions and short
// names, the address list of a new device, and the clipboard text (golden lines both ways,
// and the lists refused before anything changes).
#include "intercom/IntercomRules.h"
#include "model/Tables.h"
#include "test_model_support.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;

namespace {

class IntercomRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::LoadTables();
        g_StringENU = true;
    }
    void TearDown() override { g_StringENU = false; }
};

}  // namespace

TEST_F(IntercomRules, AddressPlan)
{
    const struct
    {
        int address;
        bool offered;
        const wchar_t* description;
        const wchar_t* shortName;
    } cases[] = {
        {254, true, L"Lift cabin/Roof of the Lift cabin", L"Cabin/Roof"},
        {253, true, L"Pit/Transportation of fire departments", L"Pit/TFD"},
        {252, true, L"Intercom", L"Intercom"},
        {251, true, L"Floor area 1", L"Floor 1"},
        {200, true, L"Floor area 52", L"Floor 52"},
        {188, true, L"Floor area 64", L"Floor 64"},
        {187, false, L"", L"full"},
        {63, true, L"Remote control module 63", L"RCM 63"},
        {61, true, L"Remote control module 61", L"RCM 61"},
        {60, false, L"", L"full"},
        {0, false, L"Lift unit", L"full"},
        {255, false, L"", L"full"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CIntercomPlan::Offered(c.address), c.offered) << c.address;
        EXPECT_EQ(CIntercomPlan::Description(c.address), c.description) << c.address;
        EXPECT_EQ(CIntercomPlan::ShortName(c.address, L"full"), c.shortName) << c.address;
    }
}

TEST_F(IntercomRules, NewDeviceListsTheFreeAddresses)
{
    std::vector<DBString> items = CIntercomPlan::NewItems({254, 200});
    // 253, 252, 251..188 without 200, 63..61, then the unit.
    ASSERT_EQ(items.size(), 2u + 63u + 3u + 1u);
    EXPECT_EQ(items.front(), L"253 Pit/Transportation of fire departments");
    EXPECT_EQ(items[2], L"251 Floor area 1");
    for (const DBString& i : items)
        EXPECT_NE(CIntercomPlan::ItemAddress(i), 200);
    EXPECT_EQ(items[items.size() - 2], L" 61 Remote control module 61");
    EXPECT_EQ(items.back(), L"000 Lift unit");
    EXPECT_EQ(CIntercomPlan::ItemAddress(items.back()), 0);
    EXPECT_EQ(CIntercomPlan::ItemAddress(L" 61 x"), 61);
    EXPECT_EQ(CIntercomPlan::ItemText(items.back()), L"Lift unit");
    EXPECT_EQ(CIntercomPlan::FirstFree({254, 200}), 253);
    EXPECT_EQ(CIntercomPlan::FirstFree({}), 254);
    // The unit's own address is offered only while it is free.
    std::set<int> all;
    for (int a = 0; a < 256; ++a)
        all.insert(a);
    EXPECT_TRUE(CIntercomPlan::NewItems(all).empty());
    EXPECT_EQ(CIntercomPlan::FirstFree(all), -1);
    all.erase(0);
    EXPECT_EQ(CIntercomPlan::FirstFree(all), 0);
}

TEST_F(IntercomRules, ClipboardTextIsOneLinePerDeviceInAddressOrder)
{
    CTabTermDevB table(nullptr);
    auto add = [&table](int address, const wchar_t* s, const wchar_t* f) {
        auto* e = new CTermDevB(&table);
        e->m_Address = address;
        e->m_Short = s;
        e->m_Name = f;
        table.Insert(e);
    };
    add(254, L"Кабина", L"Кабина лифта");
    add(61, L"ВМУ 61", L"Выносной модуль");
    EXPECT_EQ(CIntercomText::Format(table), "61^ВМУ 61^Выносной модуль\r\n254^Кабина^Кабина лифта\r\n");
    EXPECT_EQ(CIntercomText::Format(CTabTermDevB(nullptr)), "");

    std::vector<CIntercomText::Line> lines;
    int bad = -1;
    ASSERT_EQ(CIntercomText::Parse(CIntercomText::Format(table), lines, bad), CIntercomText::parseOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].address, 61);
    EXPECT_EQ(lines[0].shortName, L"ВМУ 61");
    EXPECT_EQ(lines[1].fullName, L"Кабина лифта");

    // The same list with line feeds only reads as the same devices, names without any end.
    ASSERT_EQ(CIntercomText::Parse("61^ВМУ 61^Выносной модуль\n254^Кабина^Кабина лифта\n", lines, bad),
              CIntercomText::parseOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fullName, L"Выносной модуль");
    EXPECT_EQ(lines[1].fullName, L"Кабина лифта");
}

TEST_F(IntercomRules, PastedListsAreCheckedWhole)
{
    const struct
    {
        const char* text;
        CIntercomText::typParse result;
        size_t lines;
        int bad;
    } cases[] = {
        {"254^a^b\r\n", CIntercomText::parseOk, 1, 0},
        {"254^a^b", CIntercomText::parseOk, 1, 0},
        {"254^a^b\r\n\r\n253^c^d\r\n", CIntercomText::parseOk, 2, 0},
        {"254^a^\r\n", CIntercomText::parseOk, 1, 0},  // an empty field is a field
        {"", CIntercomText::parseMalformed, 0, 0},
        {"\r\n", CIntercomText::parseMalformed, 0, 0},
        {"254^a\r\n", CIntercomText::parseMalformed, 0, 0},
        {"254^a^b^c\r\n", CIntercomText::parseMalformed, 0, 0},
        {"254^a^b\r\n253^c\r\n", CIntercomText::parseMalformed, 0, 0},
        {"254^a^b\r\n254^c^d\r\n", CIntercomText::parseDuplicate, 0, 254},
        {"0^a^b\r\nzz^c^d\r\n", CIntercomText::parseDuplicate, 0, 0},
        // The desktop's clipboard may give the lines back with line feeds only.
        {"61^m^Remote module\n", CIntercomText::parseOk, 1, 0},
        {"61^m^Remote module\n254^c^Cabin\n", CIntercomText::parseOk, 2, 0},
        {"61^m^a\r\n62^n^b\n\n63^o^c", CIntercomText::parseOk, 3, 0},
        // A name never holds a control character.
        {"61^m^Remote\rmodule\n", CIntercomText::parseControl, 0, 61},
        {"61^m\t^Remote module\n", CIntercomText::parseControl, 0, 61},
        {"61^m^a\r\r\n", CIntercomText::parseControl, 0, 61},
    };
    for (const auto& c : cases)
    {
        std::vector<CIntercomText::Line> lines;
        int bad = 0;
        const CIntercomText::typParse r = CIntercomText::Parse(c.text, lines, bad);
        EXPECT_EQ(r, c.result) << c.text;
        if (r == CIntercomText::parseOk)
        {
            EXPECT_EQ(lines.size(), c.lines) << c.text;
        }
        else if (r != CIntercomText::parseMalformed)
        {
            EXPECT_EQ(bad, c.bad) << c.text;
        }
    }
}

// The address field at its edges: read whole within its byte, no number at all as 0, and
// everything else refused with the field as written (a wrapped int would name another
// address than the one in the list).
TEST_F(IntercomRules, PastedAddressesAreReadWholeInTheirByte)
{
    const struct
    {
        const char* field;
        CIntercomText::typParse result;
        int address;
        const wchar_t* told;
    } cases[] = {
        {"0", CIntercomText::parseOk, 0, L""},
        {"255", CIntercomText::parseOk, 255, L""},
        {" 61 ", CIntercomText::parseOk, 61, L""},  // blanks around the field, as a list typed by hand has
        {"x", CIntercomText::parseOk, 0, L""},      // no number at all: address 0
        {"", CIntercomText::parseOk, 0, L""},
        {"-", CIntercomText::parseOk, 0, L""},
        {"256", CIntercomText::parseRange, 0, L"256"},
        {"1234", CIntercomText::parseRange, 0, L"1234"},
        {"-1", CIntercomText::parseRange, 0, L"-1"},
        {"99999999999", CIntercomText::parseRange, 0, L"99999999999"},
        {"4294967357", CIntercomText::parseRange, 0, L"4294967357"},  // 61 once wrapped into 32 bits
        {"12345678901234567890123", CIntercomText::parseRange, 0, L"12345678901234567890123"},
        {"12x", CIntercomText::parseNumber, 0, L"12x"},
        {"+5", CIntercomText::parseNumber, 0, L"+5"},
        {"-0", CIntercomText::parseNumber, 0, L"-0"},
        {"1 2", CIntercomText::parseNumber, 0, L"1 2"},
        {"0x10", CIntercomText::parseNumber, 0, L"0x10"},
        {"6\xd9\xa1", CIntercomText::parseNumber, 0, L"6\u0661"},  // an Arabic-Indic digit is no digit here
    };
    for (const auto& c : cases)
    {
        std::vector<CIntercomText::Line> lines;
        int bad = -1;
        DBString told;
        const std::string text = std::string(c.field) + "^a^b\r\n";
        EXPECT_EQ(CIntercomText::Parse(text, lines, bad, &told), c.result) << c.field;
        EXPECT_EQ(told, DBString(c.told)) << c.field;
        if (c.result == CIntercomText::parseOk)
        {
            ASSERT_EQ(lines.size(), 1u) << c.field;
            EXPECT_EQ(lines[0].address, c.address) << c.field;
        }
        else
            EXPECT_TRUE(lines.empty()) << c.field;
    }
}
