// The logs the tools share: the error log's repeat filter and boxes, and the packet line
// layouts.

#include "base/DBTime.h"
#include "base/SysErrorText.h"
#include "base/ToolLogs.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using tavrtest::ReadFile;
using tavrtest::ScopedHome;

namespace {

std::time_t FixedClock() { return 1700000000; }

class BoxLog : public CToolErrorLog
{
public:
    BoxLog(const std::string& dir, bool filtered) : CToolErrorLog(dir, 3, filtered) {}
    std::vector<std::string> boxes;

protected:
    void ShowBox(const DBString& text) override { boxes.push_back(text.ToStr()); }
};

// A repeated text is written once only by a filtered log; every box asked for is shown
// either way, and an empty error text writes and shows nothing.
TEST(ToolErrorLogTest, FilterAndBoxes)
{
    DBTime::SetClockForTest(&FixedClock);
    const std::string s = DBTime(FixedClock()).DatTimStr();
    for (bool filtered : {false, true}) {
        ScopedHome home;
        const std::string dir = home.Path() + "/TAVR/logs/Tool/bad";
        BoxLog log(dir, filtered);
        ASSERT_TRUE(log.Open("C", "log"));
        log.Put(DBString(L"Link lost"), true);
        log.Put(DBString(L"Link lost"), true);
        log.PutErr(L"", 0, true);
        const unsigned char bytes[] = {0x0A, 0xFF};
        log.PutMes(L"Pack", bytes, 2, false);
        log.Close();
        const std::string once = s + "Link lost\n";
        EXPECT_EQ(ReadFile(dir + "/C0000001.log"), (filtered ? once : once + once) + s + "Pack 0A FF\n") << filtered;
        EXPECT_EQ(log.boxes, (std::vector<std::string>{"Link lost", "Link lost"})) << filtered;
    }
    DBTime::SetClockForTest(nullptr);
}

// A message with the bytes it came with: the log keeps them after the text, the box shows
// the text alone (nobody at a box can use a run of hex pairs).
TEST(ToolErrorLogTest, AMessagesBytesGoToTheLogNotToItsBox)
{
    DBTime::SetClockForTest(&FixedClock);
    const std::string s = DBTime(FixedClock()).DatTimStr();
    ScopedHome home;
    const std::string dir = home.Path() + "/TAVR/logs/Tool/bad";
    BoxLog log(dir, false);
    ASSERT_TRUE(log.Open("C", "log"));
    const unsigned char bytes[] = {0x04, 0x43, 0x00, 0xD2};
    log.PutMes(L"Write refused (7)", bytes, 4, true);
    log.Close();
    EXPECT_EQ(ReadFile(dir + "/C0000001.log"), s + "Write refused (7) 04 43 00 D2\n");
    EXPECT_EQ(log.boxes, std::vector<std::string>{"Write refused (7)"});
    DBTime::SetClockForTest(nullptr);
}

// A failure's box is worded in the program's language whatever the process's locale says
// (a Russian desktop used to put its own words for the code into an English box); the log
// keeps the library's words.
TEST(ToolErrorLogTest, AnErrorsBoxSpeaksTheProgramsLanguage)
{
    DBTime::SetClockForTest(&FixedClock);
    const std::string s = DBTime(FixedClock()).DatTimStr();
    const bool english = g_StringENU;
    for (bool enu : {false, true}) {
        g_StringENU = enu;
        ScopedHome home;
        const std::string dir = home.Path() + "/TAVR/logs/Tool/bad";
        BoxLog log(dir, false);
        ASSERT_TRUE(log.Open("C", "log"));
        log.PutErr(L"USB port lost usb-node", EIO, true);
        log.PutErr(L"Error tcdrain", EIO, false);
        log.Close();
        EXPECT_EQ(log.boxes, std::vector<std::string>{enu ? "USB port lost usb-node: 5 - input/output error"
                                                         : "USB port lost usb-node: 5 - ошибка ввода-вывода"});
        EXPECT_EQ(ReadFile(dir + "/C0000001.log"),
                  s + "USB port lost usb-node: 5 - " + std::strerror(EIO) + "\n" + s + "Error tcdrain: 5 - " +
                      std::strerror(EIO) + "\n");
    }
    g_StringENU = english;
    DBTime::SetClockForTest(nullptr);
}

TEST(SysErrorTextTest, WordsInBothLanguagesAndNumbersWithout)
{
    struct Case
    {
        int error;
        const char* rus;
        const char* enu;
    };
    const Case cases[] = {
        {ENOENT, "нет такого файла или папки", "no such file or folder"},
        {EACCES, "нет прав доступа", "permission denied"},
        {EBUSY, "устройство или ресурс занят", "the device or resource is busy"},
        {ENOSPC, "на диске нет места", "no space left on the disk"},
        {ECONNREFUSED, "в соединении отказано", "the connection was refused"},
        // Words of our own are missing: the number and the library's name, never its text.
        {ENOLINK, "системная ошибка 67 (ENOLINK)", "system error 67 (ENOLINK)"},
        {4321, "системная ошибка 4321", "system error 4321"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysErrorText(c.error, false), c.rus) << c.error;
        EXPECT_EQ(SysErrorText(c.error, true), c.enu) << c.error;
    }
    EXPECT_EQ(ResolverErrorText(EAI_NONAME, false), "имя узла не известно");
    EXPECT_EQ(ResolverErrorText(EAI_AGAIN, true), "the name service does not answer for now");
    EXPECT_EQ(ResolverErrorText(-12345, true), "name service error -12345");
    const bool english = g_StringENU;
    g_StringENU = true;
    EXPECT_EQ(CnvErrShown(L"Open", 0), DBString(L"Open"));
    EXPECT_EQ(CnvErrShown(L"Open", EACCES), DBString(L"Open: 13 - permission denied"));
    g_StringENU = english;
}

TEST(ToolPacketLogTest, LineLayouts)
{
    in6_addr v4{};
    ASSERT_EQ(inet_pton(AF_INET6, "::ffff:10.0.0.5", &v4), 1);
    const unsigned char bytes[] = {0x01, 0xAB};
    const std::string peer = CBaseLog::ToStr(v4, 2875);
    struct Case
    {
        CToolPacketLog::typLine layout;
        int rec;
        std::string line;
    };
    const Case cases[] = {
        {CToolPacketLog::lineV7, 2, "0>" + peer + "T 01 AB "},
        {CToolPacketLog::lineV7, 1, "0 " + peer + "T<01 AB "},
        {CToolPacketLog::lineAddrFirst, 2, ">" + peer + "T 01 AB "},
        {CToolPacketLog::lineAddrFirst, 1, " " + peer + "T<01 AB "},
        {CToolPacketLog::lineTimeFirst, 2, "T>" + peer + " 01 AB "},
        {CToolPacketLog::lineTimeFirst, 1, "T " + peer + "<01 AB "},
        // Neither direction: both marks blank.
        {CToolPacketLog::lineV7, 9, "0 " + peer + "T 01 AB "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CToolPacketLog::Line(c.layout, c.rec, v4, 2875, bytes, 2, "T"), c.line)
            << c.layout << " " << c.rec;
}

}  // namespace
