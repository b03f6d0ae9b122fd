// The console's text tables: both languages carry the same numbers, the texts the
// console builds messages from keep their blanks, quotes and formats, and the Russian
// texts that other parts of the console quote are the ones in the table.
#include "ZandorStrings.h"
#include "support/ZandorTestSupport.h"

#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

class ZandorStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zandortest::ResetStringTables();
        Zandor_rc();
        ZandorENU_rc();
    }
    void TearDown() override { zandortest::ResetStringTables(); }

    static std::string Ru(int id) { return g_StringLocale.at(id); }
    static std::string En(int id) { return g_StringLocaleENU.at(id); }
};

// The console's own texts (the panes' names, what a refused command tells the operator)
// follow the transcribed rows.
constexpr int s_FirstOwn = 36000;

TEST_F(ZandorStrings, BothTablesHoldTheSameNumbersInTheirRanges)
{
    EXPECT_EQ(g_StringLocale.size(), g_StringLocaleENU.size());
    auto ru = g_StringLocale.begin();
    for (const auto& [id, text] : g_StringLocaleENU) {
        ASSERT_NE(ru, g_StringLocale.end());
        EXPECT_EQ(ru->first, id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_FALSE(ru->second.empty()) << id;
        ++ru;
    }
    // Rows per range of numbers.
    const struct { int from, to; size_t rows; } ranges[] = {
        {29000, 29033, 34}, {30000, 30025, 25}, {30026, 30064, 37}, {30065, 30090, 25},
        {30091, 30236, 146}, {30237, 30249, 13}, {30250, 30276, 27}, {30277, 30319, 43},
        {30320, 30441, 121}, {30442, 30603, 162}, {33120, 33135, 7}, {33151, 33194, 6},
        {33458, 33527, 32}, {34091, 34129, 16}, {34187, 34332, 30}, {35000, 35121, 122},
    };
    size_t total = 0, own = 0;
    for (const auto& row : g_StringLocaleENU)
        own += row.first >= s_FirstOwn;
    EXPECT_GT(own, 0u);
    EXPECT_EQ(g_StringLocaleENU.size(), 846u + own);
    for (const auto& r : ranges) {
        size_t n = 0;
        for (const auto& row : g_StringLocaleENU)
            n += row.first >= r.from && row.first <= r.to;
        EXPECT_EQ(n, r.rows) << r.from << "-" << r.to;
        total += n;
    }
    EXPECT_EQ(total, 846u);
    for (int absent : {30015, 30036, 30037, 30076, 30338})
        EXPECT_EQ(g_StringLocaleENU.count(absent), 0u) << absent;
}

TEST_F(ZandorStrings, OnlySipReadsTheSameInBothLanguages)
{
    std::vector<int> same;
    for (const auto& [id, text] : g_StringLocaleENU)
        if (Ru(id) == text)
            same.push_back(id);
    EXPECT_EQ(same, std::vector<int>{30384});
}

TEST_F(ZandorStrings, TextsKeepTheirBlanksQuotesAndLineBreaks)
{
    const std::pair<int, const char*> english[] = {
        {30026, "&About Zandor"},
        {30115, "Delete "},
        {30177, "Move the Lift "},
        {30180, " to "},
        {30492, "as the default profile and  cannot be deleted"},
        {30495, "    Profile: "},
        {30341, "Invalid key.\n\nA valid key:\n"},
        {34187, "The connection is terminated "},
        {34326, "mode enabled \"response only to the call\""},
        {35113, "UDP Net \"Zevr\" port"},
        {35114, "Valid Net \"Zevr\" UDP port value is 5000...65535"},
        {35003, "Sound files(*.wav)|*.wav||"},
        {35103, "Maps (bmp, 8bit)|*.bmp||"},
        {34091, "Changed the number of available elevators, for display correctly entered "
                "into the database changes, you must restart the Hubrik"},
        {30547, "Not available for "},
        {30548, "Available for "},
    };
    for (const auto& [id, text] : english)
        EXPECT_EQ(En(id), text) << id;
    EXPECT_EQ(Ru(30171), "д.");
    EXPECT_EQ(Ru(30495), "    Профиль: ");
    EXPECT_EQ(Ru(35003), "Звуковые файлы(*.wav)|*.wav||");
    EXPECT_EQ(Ru(35103), "Подложка (bmp, 8bit)|*.bmp||");
    // The five parts of the key message join into one text.
    std::string ru, en;
    for (int id = 30341; id <= 30345; ++id) {
        ru += Ru(id);
        en += En(id);
    }
    EXPECT_EQ(en, "Invalid key.\n\nA valid key:\n1. Length 8 or more characters\n2. Contains at "
                  "least one letter\n3. Contains at least one digit\n4. Does not contain more "
                  "than two identical characters consecutively");
    EXPECT_EQ(ru, "Недопустимый ключ.\n\nДопустимый ключ:\n1. Длина 8 и более символов\n"
                  "2. Содержит хотя бы одну букву\n3. Содержит хотя бы одну цифру\n"
                  "4. Не содержит более двух одинаковых символов, идущих подряд");
}

// The printf conversions of a text, in order ("%ls" and "%s" count alike).
std::vector<std::string> Conversions(const std::string& text)
{
    static const std::regex conv("%(l?s|d)");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), conv), end; it != end; ++it)
        out.push_back(it->str() == "%ls" ? "%s" : it->str());
    return out;
}

TEST_F(ZandorStrings, FormatsCarryTheSamePlaceholdersInBothLanguages)
{
    const int formats[] = {30439, 30440, 30559, 34195, 34215, 34216,
                           35045, 35046, 35047, 35048, 35107, 35108};
    for (int id : formats) {
        EXPECT_FALSE(Conversions(En(id)).empty()) << id;
        EXPECT_EQ(Conversions(En(id)), Conversions(Ru(id))) << id;
    }
    // No other transcribed row has a conversion a formatter would read; the own texts carry
    // the same ones in both languages.
    for (const auto& [id, text] : g_StringLocaleENU) {
        if (id >= s_FirstOwn) {
            EXPECT_EQ(Conversions(text), Conversions(Ru(id))) << id;
            continue;
        }
        if (std::find(std::begin(formats), std::end(formats), id) != std::end(formats))
            continue;
        EXPECT_EQ(text.find('%'), std::string::npos) << id;
        EXPECT_EQ(Ru(id).find('%'), std::string::npos) << id;
    }
    EXPECT_EQ(En(35045), "%d %ls,from: %dh,interval: %dh");
    EXPECT_EQ(Ru(35045), "%d %s,от: %dч,интервал: %dч");
    // Both forms take the same wide argument.
    wchar_t out[128];
    std::swprintf(out, 128, _S_(35107).c_str(), 10, 2, 3);
    EXPECT_EQ(DBString(out).ToStr(), "Всего ЛБ: 10, вызовов 2, неисправных 3");
}

TEST_F(ZandorStrings, RussianTextsQuotedByTheConsoleMatchTheTable)
{
    // Texts that the console's dialogs, logs and messages are described with elsewhere.
    const std::pair<int, const char*> quoted[] = {
        {29000, "Вставить описание сервисного ключа"},
        {30008, "Исключить выделенную неисправность из списка"},
        {30011, "Исключить выделенные неисправности из списка"},
        {30026, "&О Zandor"},
        {30039, "Имя пользователя"},
        {30040, "Пароль пользователя"},
        {30043, "Не указано имя пользователя"},
        {30044, " - подключение к серверу диспетчеризации"},
        {30045, "Подключение"},
        {30053, "UDP порт сервера"},
        {30074, "Отменить"},
        {30185, "Снять выделение"},
        {30186, "Выделить"},
        {30257, "Выносной модуль управления"},
        {30316, "На вкл.(кор.)"},
        {30328, "Адрес ЛБ в сети 'Зевр'"},
        {30555, "Продолжить"},
        {30572, "Понедельник"},
        {33122, "Оператор"},
        {33154, "На лифте нет неисправностей"},
        {33462, "д. "},
        {33490, "Номер"},
        {33496, "Указанный номер ключа уже используется, сохранение невозможно"},
        {33526, "Говорите, отпустите левый Ctrl чтобы слушать"},
        {33527, "Слушайте, нажмите и удерживайте левый Ctrl чтобы говорить"},
        {34117, "Статистика не получена"},
        {34123, "Неопознанный пользователь"},
        {34124, "Неопознанный пользователь или профиль"},
        {34125, ", либо недоступен TAVRCloud"},
        {34187, "Связь прервалась "},
        {34188, "- сервер не отвечает"},
        {34189, "- сервер отключил"},
        {34194, "Уже работает другой администратор"},
        {34254, "Служба поддержки Орвек"},
        {34302, "Включение ГГС с приямком"},
        {34326, "включен режим \"реакция только на вызов\""},
        {34327, "выключен режим \"реакция только на вызов\""},
        {35001, "Отменить"},
        {35002, "Подключение"},
        {35028, "Общие параметры"},
        {35031, "вс"},
        {35073, "7.Отключение лифта по распоряжению владельца…(ссылка на документ)"},
        {35113, "UDP порт сети \"Зевр\""},
        {35114, "Допустимое значение UDP порта сети \"Зевр\" 5000 ... 65535"},
        {35117, "в информаторе TAVR Alert"},
    };
    for (const auto& [id, text] : quoted)
        EXPECT_EQ(Ru(id), text) << id;
}

TEST_F(ZandorStrings, LookupFollowsTheChosenLanguageWithoutFallBack)
{
    EXPECT_EQ(_S_(30026).ToStr(), "&О Zandor");
    EXPECT_EQ(_S_(30015).ToStr(), "RUS30015");
    g_StringENU = true;
    EXPECT_EQ(_S_(30026).ToStr(), "&About Zandor");
    EXPECT_EQ(_S_(30015).ToStr(), "ENU30015");
    EXPECT_EQ(_S_(30004).ToStr(), "Allow sound and blink on new messages");
    EXPECT_EQ(_S_(30006).ToStr(), "Allow sound, blink on new message and write in the online log");
}

TEST_F(ZandorStrings, FillingTwiceKeepsTheFirstTextsAndReportsEachRow)
{
    g_StringLocale[30026] = "changed";
    testing::internal::CaptureStderr();
    const size_t rows = g_StringLocale.size();
    Zandor_rc();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_StringLocale.size(), rows);
    EXPECT_EQ(Ru(30026), "changed");
    size_t lines = 0;
    for (size_t p = err.find("duplicate resource RUS identifier: "); p != std::string::npos;
         p = err.find("duplicate resource RUS identifier: ", p + 1))
        ++lines;
    EXPECT_EQ(lines, rows);
    EXPECT_NE(err.find("duplicate resource RUS identifier: 35121\n"), std::string::npos);
}

}  // namespace
