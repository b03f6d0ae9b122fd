// Who ended a tool's link, as its command line names the unit: the unit itself over V7, or the
// starter's relay with the unit it reached (by lift code or by bus address), in both languages.
#include "DeviceSilence.h"

#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cerrno>

#include <string>

namespace {

in6_addr Addr(const char* text)
{
    in6_addr a{};
    inet_pton(AF_INET6, text, &a);
    return a;
}

}  // namespace

TEST(DeviceSilence, TheEndOfALinkNamesWhoEndedItAndTheUnit)
{
    struct Case
    {
        const char* name;
        devsilence::ToolPeer peer;
        const char* rus;
        const char* enu;
    };
    devsilence::ToolPeer unit;
    unit.node = 4711;
    unit.address = Addr("::1");
    unit.port = 14101;
    devsilence::ToolPeer unitV4 = unit;  // an IPv4 unit, kept v4-mapped: named as IPv4
    unitV4.address = Addr("::ffff:127.0.0.1");
    devsilence::ToolPeer lift;
    lift.liftCode = 15;
    lift.relayPort = 40001;  // no relay address given: the starter on loopback
    devsilence::ToolPeer device;
    device.subnet = 1;
    device.unit = 2;
    device.slot = 3;
    device.device = 4;
    device.relay = Addr("fd00::5");
    device.relayPort = 40002;
    const Case cases[] = {
        {"a unit over V7", unit, "ЛБ 4711 (::1, порт 14101) закрыл связь", "the LU 4711 (::1, port 14101) closed the link"},
        {"an IPv4 unit over V7", unitV4, "ЛБ 4711 (127.0.0.1, порт 14101) закрыл связь",
         "the LU 4711 (127.0.0.1, port 14101) closed the link"},
        {"a lift code behind the relay", lift, "ретранслятор (::1, порт 40001) закрыл связь с ЛБ лифта с кодом 15",
         "the relay (::1, port 40001) closed the link to the LU of lift code 15"},
        {"a unit by bus address behind a relay at an address", device,
         "ретранслятор (fd00::5, порт 40002) закрыл связь с устройством 1:2:3:4",
         "the relay (fd00::5, port 40002) closed the link to the device 1:2:3:4"},
    };
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_StringENU = false;
        EXPECT_EQ(devsilence::Closed(c.peer).ToStr(), c.rus);
        g_StringENU = true;
        EXPECT_EQ(devsilence::Closed(c.peer).ToStr(), c.enu);
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
}

// A silent V7 unit is named where the tool reaches it: reached directly, with its own address
// and what to check there; behind the starter's V7 relay that answers, with the relay's address
// as the relay's and the starter's link to the unit to check.
TEST(DeviceSilence, ASilentUnitIsNamedAsTheToolReachesIt)
{
    struct Case
    {
        const char* name;
        const char* address;
        bool behindRelay;
        const char* rus;
        const char* enu;
    };
    const Case cases[] = {
        {"reached directly", "fd00::7", false, "ЛБ 4711 (fd00::7, порт 14101) не ответил: проверьте адрес, порт и ключ",
         "the LU 4711 (fd00::7, port 14101) did not answer: check the address, port and key"},
        {"reached directly on this machine", "::ffff:127.0.0.2", false,
         "ЛБ 4711 (127.0.0.2, порт 14101) не ответил: проверьте адрес, порт и ключ",
         "the LU 4711 (127.0.0.2, port 14101) did not answer: check the address, port and key"},
        {"behind the starter's relay", "::1", true,
         "ЛБ 4711 (ретранслятор ::1, порт 14101) не ответил: проверьте, что блок включён и запустившая программа на "
         "связи с ним",
         "the LU 4711 (relay ::1, port 14101) did not answer: check that the unit is on and reachable from the "
         "program that started this one"},
    };
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devsilence::ToolPeer unit;
        unit.node = 4711;
        unit.address = Addr(c.address);
        unit.port = 14101;
        unit.behindRelay = c.behindRelay;
        g_StringENU = false;
        EXPECT_EQ(devsilence::Peer(unit).ToStr(), c.rus);
        g_StringENU = true;
        EXPECT_EQ(devsilence::Peer(unit).ToStr(), c.enu);
        // Its end is told by the unit itself, wherever the tool reaches it.
        EXPECT_EQ(devsilence::Closed(unit).ToStr().rfind("the LU 4711 (", 0), 0u) << devsilence::Closed(unit).ToStr();
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
}

// A link every send of which the system refused reached nobody: the job's end says so, with
// the address, the port and the system's words, never that the unit did not answer; standing
// alone in a box, the sentence starts with a capital.
TEST(DeviceSilence, SendsTheSystemRefusedAreToldInPlaceOfASilence)
{
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    const in6_addr broadcast = Addr("::ffff:255.255.255.255");
    g_StringENU = false;
    const DBString rus = devsilence::SendsRefused(broadcast, 5000, EACCES);
    EXPECT_EQ(rus.ToStr(), "ничего не дошло до 255.255.255.255, порт 5000: система не дала отправить данные (нет прав "
                           "доступа); проверьте адрес и межсетевой экран");
    EXPECT_EQ(devsilence::SendsRefusedAlone(broadcast, 5000, EACCES).ToStr(), "Н" + rus.ToStr().substr(2));
    g_StringENU = true;
    const DBString enu = devsilence::SendsRefused(broadcast, 5000, EACCES);
    EXPECT_EQ(enu.ToStr(), "nothing reached 255.255.255.255, port 5000: the system refused to send (permission "
                           "denied); check the address and the firewall");
    EXPECT_EQ(devsilence::SendsRefusedAlone(broadcast, 5000, EACCES).ToStr(), "N" + enu.ToStr().substr(1));
    g_StringENU = false;
    tavrtest::ResetStringTables();

    const struct
    {
        const wchar_t* text;
        const wchar_t* started;
    } rows[] = {
        {L"", L""},
        {L"the LU 4711", L"The LU 4711"},
        {L"ЛБ 4711", L"ЛБ 4711"},
        {L"ёлка", L"Ёлка"},
        {L"устройство", L"Устройство"},
        {L"ящик", L"Ящик"},
        {L"2 units", L"2 units"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(devsilence::SentenceStart(DBString(row.text)), DBString(row.started)) << DBString(row.text).ToStr();
}

// The programmers' words for what a device refused or a batch left, as rows in both languages:
// a write into the page the unit runs is told as that (it read as a busy unit, "another
// program may be loading it"); a busy unit keeps its own words.
TEST(DeviceSilence, TheWordsOfARefusalAndOfAPageLeftAreWhatHappened)
{
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    struct Row
    {
        bool enu;
        DBString (*text)();
        const char* expected;
    };
    const Row rows[] = {
        {false, devsilence::ActivePage,
         "блок работает по этой странице, писать в неё нельзя: обновите состояние и выберите другую страницу"},
        {true, devsilence::ActivePage, "the unit runs this page, it cannot be written: refresh and choose another page"},
        {false, devsilence::OtherTool,
         "блок занят другим запросом: возможно, его загружает другая программа; дождитесь её конца и повторите"},
        {true, devsilence::OtherTool,
         "the unit is busy with another request: another program may be loading it; wait for it to end and try again"},
    };
    for (const Row& r : rows) {
        g_StringENU = r.enu;
        EXPECT_EQ(r.text().ToStr(), r.expected);
    }
    g_StringENU = false;
    EXPECT_EQ(devsilence::PageLeft(2, DBString(L"LB5TEST"), 6144).ToStr(),
              "страница 2 оставлена как есть: в ней программа с тем же именем и длиной (LB5TEST, 6144), но её версию и "
              "содержимое нельзя проверить, и она не делается текущей; образ записывается заново");
    g_StringENU = true;
    EXPECT_EQ(devsilence::PageLeft(2, DBString(L"LB5TEST"), 6144).ToStr(),
              "page 2 is left as it is: it holds a program of the same name and length (LB5TEST, 6144), but its "
              "version and content cannot be checked, and it is not made current; the image is written anew");
    g_StringENU = false;
    tavrtest::ResetStringTables();
}
