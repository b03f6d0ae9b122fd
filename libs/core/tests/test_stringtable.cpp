// String tables: the library's rows, the lookups and their placeholders.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "text/StringTable.h"

namespace {

// Each test starts from empty maps with Russian chosen and leaves the maps as
// it found them, so the order of tests does not matter.
class StringTableTest : public ::testing::Test
{
protected:
    // The saved maps are empty in a new fixture, so the swap both empties the global maps and
    // keeps their old rows without copying them. The flag has to be saved before it is
    // overwritten.
    void SetUp() override
    {
        m_savedRus.swap(g_StringLocale);
        m_savedEnu.swap(g_StringLocaleENU);
        m_savedFlag = g_StringENU;
        g_StringENU = false;
    }
    // Swapping again puts the old rows back and moves whatever the test registered into the
    // members, where it dies with the fixture. A test may therefore fill or clear the global maps
    // freely.
    void TearDown() override
    {
        m_savedRus.swap(g_StringLocale);
        m_savedEnu.swap(g_StringLocaleENU);
        g_StringENU = m_savedFlag;
    }
    // Registers the three library tables in both languages. The node configuration tables are not
    // among them, so a test that needs those must register them itself. Calling this twice in one
    // test would report every row as a duplicate.
    static void FillAll()
    {
        TAVRLib_rc();
        TAVRDbLib_rc();
        TAVRUiLib_rc();
        TAVRLibENU_rc();
        TAVRDbLibENU_rc();
        TAVRUiLibENU_rc();
    }
    // Reduces a map to its ids, so that two languages can be compared by the rows they have while
    // their texts differ.
    static std::set<int> Keys(const std::map<int, std::string>& m)
    {
        std::set<int> k;
        for (const auto& [id, text] : m)
            k.insert(id);
        return k;
    }

private:
    std::map<int, std::string> m_savedRus, m_savedEnu;
    bool m_savedFlag = false;
};

// Describes one table by its two registration functions and the shape they must produce: the row
// count, the lowest and highest id, and whether the ids run without gaps. The core table has 428
// rows spread over 41000..43982, so it is not contiguous.
struct TableCase
{
    const char* name;
    void (*rus)();
    void (*enu)();
    size_t rows;
    int first;
    int last;
    bool contiguous;
};

} // namespace

TEST_F(StringTableTest, EachTableHasItsRowsInBothLanguagesAndOwnNumbers)
{
    const TableCase cases[] = {
        {"core", TAVRLib_rc, TAVRLibENU_rc, 428, 41000, 43982, false},
        {"database", TAVRDbLib_rc, TAVRDbLibENU_rc, 99, 42000, 42098, true},
        {"interface", TAVRUiLib_rc, TAVRUiLibENU_rc, 131, 25000, 25130, true},
    };
    // Kept outside the loop so that ids are compared across tables as well. No id may repeat,
    // which makes the final size the sum of the row counts: 428 + 99 + 131 = 658.
    std::set<int> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both maps are emptied for each case, because the size, first id and last id below must
        // describe this table alone.
        g_StringLocale.clear();
        g_StringLocaleENU.clear();
        c.rus();
        EXPECT_TRUE(g_StringLocaleENU.empty()) << "a Russian table wrote the English map";
        c.enu();
        // The size checks are fatal because begin() and rbegin() are dereferenced below, which
        // needs a map that is not empty.
        ASSERT_EQ(g_StringLocale.size(), c.rows);
        ASSERT_EQ(g_StringLocaleENU.size(), c.rows);
        EXPECT_EQ(Keys(g_StringLocale), Keys(g_StringLocaleENU));
        EXPECT_EQ(g_StringLocale.begin()->first, c.first);
        EXPECT_EQ(g_StringLocale.rbegin()->first, c.last);
        // Without gaps the span equals the row count: 42098 - 42000 + 1 = 99 for the database
        // table and 25130 - 25000 + 1 = 131 for the interface table.
        if (c.contiguous) {
            EXPECT_EQ(c.last - c.first + 1, static_cast<int>(c.rows));
        }
        for (const auto& [id, text] : g_StringLocale) {
            EXPECT_TRUE(seen.insert(id).second) << id << " is in two tables";
            EXPECT_FALSE(text.empty()) << id;
            // On a missing id the [] operator inserts an empty string, which then fails this
            // check. The loop walks the other map, so such an insertion does not disturb it.
            EXPECT_FALSE(g_StringLocaleENU[id].empty()) << id;
            // Every text decodes as UTF-8.
            EXPECT_EQ(LoadStringFromResource(id).find(L"?utf-"), std::wstring::npos) << id;
            EXPECT_EQ(LoadStringFromResourceENU(id).find(L"?utf-"), std::wstring::npos) << id;
        }
    }
    EXPECT_EQ(seen.size(), 658u);
}

TEST_F(StringTableTest, TrickyRowsAreExact)
{
    FillAll();
    struct Row
    {
        int id;
        const wchar_t* rus;
        const wchar_t* enu;
    };
    // Blanks at either end, format marks and odd spellings are part of the expected text; the
    // marks are compared as they stand, with no arguments filled in. In row 42019 the escape \x61
    // spells out the Latin letter, which looks just like the Cyrillic one, and the blank after it
    // ends the escape.
    const Row rows[] = {
        // trailing and leading blanks
        {41093, L"Не завершается ", L"No end "},
        {41098, L" - ошибка при подключении к USB порту", L" - error open USB port"},
        {41104, L" - USB порт занят", L" - USB port is busy"},
        {41179, L" на %ls,%ls этажах", L" in %ls,%ls floor"},
        {41180, L" на %ls этаже", L" in %ls floor"},
        {41228, L". Продолжить сохранение ?", L". Continue saving ?"},
        {43087, L"Режим ", L"Mode "},
        {43302, L"Приняты данные от устройства %ls от %ls, устройству назначен IP ",
         L"Receive data from device %ls from IP %ls, device have IP "},
        {42009, L" - Повторное указание диспетчерской", L" - repeated definition control room"},
        {42060, L"Плавное откл. ", L"Gradual shutdowns "},
        {25016, L"Связь ", L"Link "},
        // formats
        {41159, L"Сообщение %d (%x) станции управления", L"Message %d (%x) MCS"},
        {41160, L"Сообщение %d:%02X%02X станции управления", L"Message %d:%02X%02X MCS"},
        {41162, L"Вставлен СК %u %ls", L"Inserted SK %u %ls"},
        {42021, L"Рестарт ЛБ - код рестарта 0x%02X", L"Restart LU - code 0x%02X"},
        {42049, L"- нужно %d.%d", L"- necessary %d.%d"},
        {43303,
         L"Новый IP:порт для устройства %ls %ls игнорируется, т.к. со времени предыдущей смены прошло < 3 сек. "
         L"(сейчас %ls:%u)",
         L"New IP:port from device %ls %ls exist %ls|%u - ignored, because time from previous < 3 sec"},
        // inner quotes
        {41166, L"Зажата кнопка СТОП в кабине лифта", L"\u2018STOP\u2019 button clamped"},
        // Russian text in the English table, and the repeated English mode names
        {43028, L"Недопустимый режим изменения связей", L"Недопустимый режим изменения связей"},
        {43062, L"Ревизия", L"INSPECTION"},
        {43063, L"Управление из МП", L"INSPECTION"},
        {43066, L"МП2", L"INSPECTION"},
        {43072, L"Режим авария", L"INSPECTION"},
        // typos kept, and a Latin letter inside a Russian word
        {41175, L"Несанкционированое движение кабины", L"Unauthorized cabin movement"},
        {42004, L"Диспетчеркая", L"Control room"},
        {42019, L"Потерян\x61 связь с КЛШ в слоте %d:%d:%d", L"Lost link with LBC in slot %d:%d:%d"},
        {25054,
         L"MAC адрес должен быть длиной 12 символов, состоять из шестнадцатеричных цифр и не быть равным "
         L"000000000000 или FFFFFFFFFFFF",
         L"MAC addresses must be 12 symbols length and include only sexadecimal digits"},
        {25056, L"Номер слота должнен быть в диапазоне 0..7 или 10..14", L"Slot number must in range 0..7 or 10..14"},
        {25077, L"Произвести рестарт микропрограммы ?", L"Resart microprogram ?"},
        // one text for both languages
        {41072, L"ИТ", L"IT"},
        {25051, L"DHCP", L"DHCP"},
        {41253, L"SODIMAS", L"SODIMAS"},
        // the validators' messages
        {25000, L"Неверное значение IPv4 адреса", L"bad value IPv4 address"},
        {25001, L"Недопустимое значение", L"Invalid value"},
        {25002, L"Допустимый диапазон значений", L"Acceptable range of values"},
        {25003, L"Минимальная длина значения", L"Minimum value length"},
        {25117, L"Неверное значение IPv4 или IPv6 адреса", L"bad value IPv4 or IPv6 address"},
    };
    // The direct lookups are used so that both languages can be checked in one pass without
    // touching the language flag. The trace adds the id to any failure.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(LoadStringFromResource(r.id), DBString(r.rus));
        EXPECT_EQ(LoadStringFromResourceENU(r.id), DBString(r.enu));
    }
    // The maps hold the UTF-8 bytes themselves.
    EXPECT_EQ(g_StringLocale.at(41172), "\xD0\x92\xD1\x8B\xD0\xB7\xD0\xBE\xD0\xB2 "
                                        "\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBF\xD0\xB5\xD1\x82\xD1\x87\xD0\xB5\xD1\x80\xD0\xB0");
    // at() throws on a missing id, so a lost row ends the test instead of being added as an empty
    // string, as [] would do.
    EXPECT_EQ(g_StringLocaleENU.at(41093), "No end ");
}

// An id without a row gives the language prefix and the number, as 41091 does in a gap of the core
// table and 0 and 65535 do far outside the tables. The same id changes from "RUS41091" to
// "ENU41091" when the flag is set.
TEST_F(StringTableTest, ChosenLanguageAndPlaceholders)
{
    FillAll();
    EXPECT_EQ(_S_(41172), DBString(L"Вызов диспетчера"));
    EXPECT_EQ(_S_(41091), DBString(L"RUS41091"));
    EXPECT_EQ(_S_(0), DBString(L"RUS0"));
    EXPECT_EQ(_S_(65535), DBString(L"RUS65535"));
    g_StringENU = true;
    EXPECT_EQ(_S_(41172), DBString(L"Dispatcher call"));
    EXPECT_EQ(_S_(41091), DBString(L"ENU41091"));
    EXPECT_EQ(_S_(43028), DBString(L"Недопустимый режим изменения связей"));
    // The direct lookups ignore the flag.
    EXPECT_EQ(LoadStringFromResource(41172), DBString(L"Вызов диспетчера"));
    // The prefix follows the function that was called. The Russian lookup just above still returns
    // Russian text although the flag now chooses English.
    EXPECT_EQ(LoadStringFromResourceENU(7), DBString(L"ENU7"));
}

// The node configuration's link-list command 10230 reads "Restart" in both tables.
TEST_F(StringTableTest, TheLinkListsRestartCommandReadsRestartInBothLanguages)
{
    NodeCfg_rc();
    NodeCfgENU_rc();
    EXPECT_EQ(LoadStringFromResource(10230), DBString(L"Restart"));
    EXPECT_EQ(LoadStringFromResourceENU(10230), DBString(L"Restart"));
}

// Nothing is registered here, so ids that have rows in the library tables also fall back to
// placeholders.
TEST_F(StringTableTest, EmptyMapsGivePlaceholdersOnly)
{
    EXPECT_EQ(LoadStringFromResource(41172), DBString(L"RUS41172"));
    EXPECT_EQ(LoadStringFromResourceENU(25000), DBString(L"ENU25000"));
}

// Registers the core table twice and checks that the second pass changes no text and writes one
// line to standard error for each row.
TEST_F(StringTableTest, DuplicatesAreReportedAndTheFirstTextStays)
{
    TAVRLib_rc();
    const auto before = g_StringLocale;
    // Capturing starts after the first registration, so the text holds only what the second one
    // reported.
    testing::internal::CaptureStderr();
    TAVRLib_rc();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_StringLocale, before);

    std::istringstream lines(err);
    std::string line;
    std::set<int> reported;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const std::string head = "duplicate resource RUS identifier: ";
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // What follows the prefix must be the id.
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        reported.insert(std::stoi(line.substr(head.size())));
    }
    EXPECT_EQ(count, 428);
    // 428 lines together with a set equal to all 428 ids mean that no id was reported twice and
    // none was left out.
    EXPECT_EQ(reported, Keys(before));

    testing::internal::CaptureStderr();
    InsertStringENU(25000, "first");
    InsertStringENU(25000, "second");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "duplicate resource ENU identifier: 25000\n");
    EXPECT_EQ(g_StringLocaleENU.at(25000), "first");
    // An English insertion must not reach the Russian map. Only the core table was registered, so
    // id 25000 has no other way to get there.
    EXPECT_TRUE(g_StringLocale.find(25000) == g_StringLocale.end());
}

// Registration order decides who wins: the library already holds 25001, so the later text is
// refused and reported, while the new id 30000 goes in silently. Registering the program's rows
// first would keep the program's text instead.
TEST_F(StringTableTest, ProgramTableRegisteredAfterTheLibraryKeepsLibraryTexts)
{
    FillAll();
    testing::internal::CaptureStderr();
    InsertStringRUS(30000, "Своя строка");
    InsertStringRUS(25001, "чужая");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "duplicate resource RUS identifier: 25001\n");
    EXPECT_EQ(_S_(30000), DBString(L"Своя строка"));
    EXPECT_EQ(_S_(25001), DBString(L"Недопустимое значение"));
}

// The rows that the library's own naming and message code looks up.
TEST_F(StringTableTest, RowsUsedByTheLibraryExistInBothLanguages)
{
    FillAll();
    std::set<int> used;
    // Both ends are included, so range(41093, 41104) adds 12 ids. Gaps must be left out by
    // splitting the ranges: 41091, for one, has no row and would fail the check below.
    auto range = [&used](int a, int b) {
        for (int i = a; i <= b; ++i)
            used.insert(i);
    };
    // XML failures, link and port errors
    range(41074, 41090);
    range(41093, 41104);
    range(41110, 41125);
    // slot device and network type names
    range(41127, 41157);
    range(41288, 41295);
    used.insert(43309);
    // lift state bits and messages
    range(41158, 41216);
    range(41227, 41229);
    // unit models, terminal devices and lift controllers
    range(41000, 41009);
    for (int i : {41040, 41071, 41072, 41073, 41242, 41296, 43310})
        used.insert(i);
    for (int i : {43006, 43007, 43008, 43009, 43010, 43011, 43023, 43024, 43091, 43097})
        used.insert(i);
    range(43473, 43478);
    range(43610, 43614);
    range(43851, 43853);
    range(43970, 43971);
    range(43040, 43045);
    range(43051, 43058);
    range(41243, 41287);
    range(41311, 41317);
    // Many of these ids stand three apart, from 41320 to 41350, so a range would also demand the
    // numbers between them.
    for (int i : {41320, 41323, 41326, 41329, 41332, 41335, 41338, 41341, 41344, 41347, 41350, 41382, 41383,
                  41386, 41389, 41392, 43132, 43133, 43298, 43511, 43850})
        used.insert(i);
    range(41369, 41377);
    range(43012, 43022);
    range(43035, 43039);
    range(43046, 43050);
    range(43323, 43328);
    range(43501, 43510);
    range(43603, 43609);
    range(43617, 43619);
    // link editing of V7 units, modes, call places, V7 receiver
    range(43025, 43034);
    range(43059, 43090);
    range(43092, 43096);
    range(43299, 43308);
    used.insert(43471);
    used.insert(43472);
    // count() looks without inserting, and the checks are not fatal, so one run names every id
    // missing from either language.
    for (int id : used) {
        EXPECT_TRUE(g_StringLocale.count(id)) << id;
        EXPECT_TRUE(g_StringLocaleENU.count(id)) << id;
    }
}
