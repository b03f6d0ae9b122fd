// The configurator's string tables, the masking of secrets and the request heads of the
// configuration interface, and the shapes of the packet-log lines.
#include "server/CfgPort.h"
#include "shell/MerovaxLogs.h"

#include "support/MerovaxTestSupport.h"

#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <regex>

using namespace merovaxtest;

namespace {

TEST(MerovaxTables, ShapeAndDuplicates)
{
    tavrtest::ResetStringTables();
    Merovax_rc();
    MerovaxENU_rc();
    EXPECT_EQ(g_StringLocale.size(), 552u);
    EXPECT_EQ(g_StringLocaleENU.size(), 552u);
    EXPECT_EQ(g_StringLocale.begin()->first, 10000);
    EXPECT_EQ(g_StringLocale.rbegin()->first, 10555);
    EXPECT_EQ(g_StringLocaleENU.rbegin()->first, 10555);
    for (int id : {10349, 10511, 10527, 10528})
    {
        EXPECT_EQ(g_StringLocale.count(id), 0u) << id;
        EXPECT_EQ(g_StringLocaleENU.count(id), 0u) << id;
    }
    for (const auto& [id, text] : g_StringLocale)
    {
        EXPECT_EQ(g_StringLocaleENU.count(id), 1u) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    g_StringENU = true;
    EXPECT_EQ(_S_(10349), L"ENU10349");
    EXPECT_EQ(_S_(10284), L"Unable to connect to server\nThe server may not be running or is unavailable");
    g_StringENU = false;
    EXPECT_EQ(_S_(10349), L"RUS10349");
    EXPECT_EQ(_S_(10470), L"сохранено");

    testing::internal::CaptureStderr();
    const std::string before = g_StringLocale.at(10003);
    Merovax_rc();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_StringLocale.at(10003), before);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 552);
    EXPECT_NE(err.find("duplicate resource RUS identifier: 10000\n"), std::string::npos);
    tavrtest::ResetStringTables();
}

TEST(MerovaxTables, NoLatinWordsInRussianMessages)
{
    // Russian texts keep Latin letters only for names, codes and units (SIP, UDP, IP...).
    tavrtest::ResetStringTables();
    Merovax_rc();
    std::regex plainEnglish("\\b(the|and|of|not|is|for|with|to|from|please|save)\\b", std::regex::icase);
    for (const auto& [id, text] : g_StringLocale)
        EXPECT_FALSE(std::regex_search(text, plainEnglish)) << id << " " << text;
    tavrtest::ResetStringTables();
}

TEST(CfgPortText, SecretsAreMaskedInLogs)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<TAVRDOMAIN PassWD=\"db\" PassWDMail='m' PassWDSIP=\"s\" PassWDOPCKey=\"o\" User=\"u\"/>",
         "<TAVRDOMAIN PassWD=\"***\" PassWDMail='***' PassWDSIP=\"***\" PassWDOPCKey=\"***\" User=\"u\"/>"},
        {"<User Name=\"a\" PassWd=\"p w\"/><TestSIP Passwd=\"x\"/>",
         "<User Name=\"a\" PassWd=\"***\"/><TestSIP Passwd=\"***\"/>"},
        {"<Key Hash=\"0011\" Note=\"n\"/><Unit Key=\"AB\"/><TabLinkVUV KeyNet = \"CD\"/>",
         "<Key Hash=\"***\" Note=\"n\"/><Unit Key=\"***\"/><TabLinkVUV KeyNet = \"***\"/>"},
        {"<TabKey Key=\"1\" MyKey=\"2\" Keys=\"3\">Key=\"text\"</TabKey>",
         "<TabKey Key=\"***\" MyKey=\"2\" Keys=\"3\">Key=\"text\"</TabKey>"},
        {"GET /cfg/GetConfig HTTP/1.1\r\nHost: h\r\n\r\n", "GET /cfg/GetConfig HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"<a PassWD=\"unclosed", "<a PassWD=\"***"},
        {"", ""},
    };
    for (auto [in, want] : cases)
        EXPECT_EQ(CCfgPort::MaskSecrets(in), want) << in;
}

TEST(CfgPortText, RequestHeads)
{
    EXPECT_EQ(CCfgPort::Head("GET", "GetConfig", nullptr, "srv", 0),
              "GET /cfg/GetConfig HTTP/1.1\r\nHost: srv\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(CCfgPort::Head("GET", "GetConfigSlot", "net=1&um=2&slot=3", "srv", 0),
              "GET /cfg/GetConfigSlot?net=1&um=2&slot=3 HTTP/1.1\r\nHost: srv\r\nConnection: keep-alive\r\n"
              "Cache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(CCfgPort::Head("POST", "SetConfig", nullptr, "10.0.0.1", 42),
              "POST /cfg/SetConfig HTTP/1.1\r\nHost: 10.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
              "Content-Length: 42\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(CCfgPort::Head("POST", "SetConfigSlot", "net=1&um=2&slot=3", "h", 7),
              "POST /cfg/SetConfigSlot?net=1&um=2&slot=3 HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml; "
              "charset=utf-8\r\nContent-Length: 7\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n");
}

TEST(MerovaxLogsShape, PacketLines)
{
    in6_addr a{};
    ::inet_pton(AF_INET6, "::ffff:10.0.0.1", &a);
    const unsigned char bytes[] = {0x04, 0x00, 0xAB};
    const std::string pad(39 - 8, ' ');  // the address right-aligned in 39 characters, IPv4 as IPv4
    const std::string time = "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\.\\d\\d";
    const std::regex sent("^>" + pad + "10\\.0\\.0\\.1\\|48000 " + time + " 04 00 AB $");
    const std::regex received("^ " + pad + "10\\.0\\.0\\.1\\|00007 " + time + "<04 00 AB $");
    EXPECT_TRUE(std::regex_match(CDispLog::Line(typRecSend, a, 48000, bytes, 3), sent))
        << CDispLog::Line(typRecSend, a, 48000, bytes, 3);
    EXPECT_TRUE(std::regex_match(CDispLog::Line(typRecReceive, a, 7, bytes, 3), received))
        << CDispLog::Line(typRecReceive, a, 7, bytes, 3);
    const std::regex v7("^" + time + " " + pad + "10\\.0\\.0\\.1\\|48000 > 04 00 AB $");
    EXPECT_TRUE(std::regex_match(CPortLog::Line(typRecSend, a, 48000, bytes, 3), v7))
        << CPortLog::Line(typRecSend, a, 48000, bytes, 3);
}

TEST(MerovaxLogsShape, ErrorLogFilterAndEmptyTexts)
{
    Env env;
    EXPECT_TRUE(env.Log().PutErr(L"", 0, false));
    env.Log().Put(L"same failure", false);
    env.Log().Put(L"same failure", false);
    env.Log().PutErr(L"open", 2, false);
    CDispLog drv(CAppStart::PathLogs("Merovax"));
    drv.Open("C", "log");
    in6_addr a{};
    drv.Put(typRecSend, a, 1, nullptr, 0);
    drv.Close();
    EXPECT_EQ(env.LogWith("same failure").size(), 1u);
    EXPECT_EQ(env.LogWith("open: 2 - "), std::vector<std::string>{"open: 2 - No such file or directory"});
    EXPECT_FALSE(FileExists(CAppStart::PathLogs("Merovax") + "drv/C0000001.log") &&
                 !ReadFile(CAppStart::PathLogs("Merovax") + "drv/C0000001.log").empty());
}

}  // namespace
