// Installation keys: where they are read from, and that every broken file gives an
// error naming the file and the value, never the key bytes.

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using tavrtest::ScopedHome;

namespace {

std::string ErrorText(const char* name, size_t len)
{
    try
    {
        CInstallKeys::Get(name, len);
    }
    catch (const ErrorXML& e)
    {
        EXPECT_EQ(e.m_Code, 0);
        return e.m_Text.ToStr();
    }
    ADD_FAILURE() << "no error for " << name;
    return {};
}

std::string KeysFile(const ScopedHome& home) { return home.EtcDir() + "/TAVRKeys.xml"; }

}  // namespace

TEST(InstallKeys, ReadsEveryValueOfTheTestFile)
{
    ScopedHome home;
    std::string path = tavrtest::WriteTestKeys();
    EXPECT_EQ(path, KeysFile(home));
    EXPECT_EQ(CInstallKeys::FileName(), path);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::pair<const char*, size_t> values[] = {
        {"DispMask", 16}, {"KeyNet", 16}, {"ForKeySYS", 16}, {"DefaultKey", 16}, {"CloudKey", 16},
        {"KeyPro", 16},   {"V7Table", 256}, {"V7Init", 1},  {"V7Chain", 16},   {"DumpKey", 32},
        {"DumpIV", 16}};
    for (auto [name, len] : values)
    {
        std::vector<std::uint8_t> got = CInstallKeys::Get(name, len);
        EXPECT_EQ(got, tavrtest::TestKey(name)) << name;
        EXPECT_EQ(got.size(), len) << name;
    }
    std::uint8_t buf[16] = {};
    CInstallKeys::Get(CInstallKeys::s_DispMask, buf, sizeof buf);
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 16), tavrtest::TestKey("DispMask"));
}

TEST(InstallKeys, DecodesHexDigitsExactly)
{
    ScopedHome home;
    tavrtest::WriteFile(KeysFile(home), "<TAVRKeys A=\"00FF7f10\" B=\"A5\"/>", 0600);
    EXPECT_EQ(CInstallKeys::Get("A", 4), (std::vector<std::uint8_t>{0x00, 0xFF, 0x7F, 0x10}));
    EXPECT_EQ(CInstallKeys::Get("B", 1), (std::vector<std::uint8_t>{0xA5}));
}

TEST(InstallKeys, HomeFileIsPreferredOverTheSystemFile)
{
    ScopedHome home;
    std::string system = home.Path() + "/etc-TAVR/TAVRKeys.xml";
    CInstallKeys::SetSystemFile(system);
    tavrtest::WriteFile(system, "<TAVRKeys KeyNet=\"11111111111111111111111111111111\"/>", 0600);

    // Only the system file: it is used.
    EXPECT_EQ(CInstallKeys::FileName(), system);
    EXPECT_EQ(CInstallKeys::Get("KeyNet", 16), std::vector<std::uint8_t>(16, 0x11));

    // A file in HOME wins, once the cached values are forgotten.
    tavrtest::WriteTestKeys();
    EXPECT_EQ(CInstallKeys::FileName(), KeysFile(home));
    EXPECT_EQ(CInstallKeys::Get("KeyNet", 16), tavrtest::TestKey("KeyNet"));
}

TEST(InstallKeys, NoFileAtAllNamesBothPlacesAndTheValue)
{
    ScopedHome home;
    std::string system = home.Path() + "/nowhere/TAVRKeys.xml";
    CInstallKeys::SetSystemFile(system);
    EXPECT_EQ(CInstallKeys::FileName(), "");
    std::string text = ErrorText("DispMask", 16);
    EXPECT_NE(text.find("DispMask"), std::string::npos) << text;
    EXPECT_NE(text.find(KeysFile(home)), std::string::npos) << text;
    EXPECT_NE(text.find(system), std::string::npos) << text;
}

TEST(InstallKeys, BrokenFilesGiveClearErrors)
{
    // The secret-looking value must never be echoed in an error text.
    const std::string secret = "C0FFEEC0FFEEC0FFEEC0FFEEC0FFEE00";
    struct Case
    {
        const char* what;
        std::string file;
        const char* expect;
    } cases[] = {
        {"missing value", "<TAVRKeys KeyNet=\"" + secret + "\"/>", "has no attribute DispMask"},
        {"bad hex", "<TAVRKeys DispMask=\"" + secret.substr(0, 30) + "G1\"/>", "not a hexadecimal digit"},
        {"blank inside", "<TAVRKeys DispMask=\"" + secret.substr(0, 14) + "  " + secret.substr(16) + "\"/>",
         "not a hexadecimal digit"},
        {"odd digits", "<TAVRKeys DispMask=\"" + secret.substr(0, 31) + "\"/>", "whole number of bytes"},
        {"empty value", "<TAVRKeys DispMask=\"\"/>", "whole number of bytes"},
        {"too short", "<TAVRKeys DispMask=\"" + secret.substr(0, 30) + "\"/>", "has 15 bytes, 16 expected"},
        {"too long", "<TAVRKeys DispMask=\"" + secret + "AB\"/>", "has 17 bytes, 16 expected"},
        {"wrong root", "<TAVRKey DispMask=\"" + secret + "\"/>", "no root element TAVRKeys"},
        {"not XML", "<TAVRKeys DispMask=\"" + secret + "\"", "not well-formed"},
        {"empty file", "", "not well-formed"},
    };
    for (const Case& c : cases)
    {
        ScopedHome home;
        tavrtest::WriteFile(KeysFile(home), c.file, 0600);
        std::string text = ErrorText("DispMask", 16);
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("DispMask"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(KeysFile(home)), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find(secret.substr(0, 12)), std::string::npos) << c.what << ": " << text;
    }
}

// A program with its tables filled refuses in its own language; the file and the value are
// named in both.
TEST(InstallKeys, RefusalsSpeakTheProgramsLanguage)
{
    ScopedHome home;
    tavrtest::ResetStringTables();
    TAVRKeysLib_rc();
    TAVRKeysLibENU_rc();
    CInstallKeys::SetSystemFile(home.Path() + "/nowhere/TAVRKeys.xml");
    const struct
    {
        bool english;
        std::string keys;  // the keys file; none when empty
        std::string text;
    } cases[] = {
        {false, "", "Ключ установки DispMask: нет ни файла " + KeysFile(home) + ", ни файла " + home.Path() +
                        "/nowhere/TAVRKeys.xml"},
        {true, "", "Installation key DispMask: neither " + KeysFile(home) + " nor " + home.Path() +
                       "/nowhere/TAVRKeys.xml exists"},
        {false, "<TAVRKeys DispMask=\"00FF\"/>",
         "Ключ установки DispMask: значение в файле " + KeysFile(home) + " содержит байтов: 2, ожидается 16"},
        {true, "<TAVRKeys DispMask=\"00FF\"/>",
         "Installation key DispMask: value in " + KeysFile(home) + " has 2 bytes, 16 expected"},
        {false, "<TAVRKeys KeyNet=\"00FF\"/>",
         "Ключ установки DispMask: в файле " + KeysFile(home) + " нет атрибута DispMask"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(KeysFile(home));
        if (!c.keys.empty())
            tavrtest::WriteFile(KeysFile(home), c.keys, 0600);
        CInstallKeys::Reset();
        g_StringENU = c.english;
        EXPECT_EQ(ErrorText("DispMask", 16), c.text);
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
    CInstallKeys::Reset();
}

TEST(InstallKeys, ValuesAreKeptUntilReset)
{
    ScopedHome home;
    std::string path = tavrtest::WriteTestKeys();
    EXPECT_EQ(CInstallKeys::Get("CloudKey", 16), tavrtest::TestKey("CloudKey"));
    std::filesystem::remove(path);
    EXPECT_EQ(CInstallKeys::Get("KeyPro", 16), tavrtest::TestKey("KeyPro"));
    CInstallKeys::Reset();
    EXPECT_NE(ErrorText("KeyPro", 16).find("neither"), std::string::npos);

    // A failed read is not kept either: the file appearing later is picked up.
    tavrtest::WriteTestKeys();
    EXPECT_EQ(CInstallKeys::Get("KeyPro", 16), tavrtest::TestKey("KeyPro"));
}

TEST(InstallKeys, ConcurrentFirstReadsAgree)
{
    ScopedHome home;
    tavrtest::WriteTestKeys();
    std::vector<std::thread> threads;
    std::vector<std::vector<std::uint8_t>> got(8);
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&got, i] { got[i] = CInstallKeys::Get("V7Table", 256); });
    for (auto& t : threads)
        t.join();
    for (const auto& g : got)
        EXPECT_EQ(g, tavrtest::TestKey("V7Table"));
}

TEST(InstallKeys, TestTableIsAPermutation)
{
    std::vector<std::uint8_t> t = tavrtest::TestKey("V7Table");
    std::vector<bool> seen(256);
    for (std::uint8_t b : t)
        seen[b] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(ScopedHomeTest, SetsAndRestoresHome)
{
    const char* before = std::getenv("HOME");
    std::string old = before ? before : "";
    std::string path;
    {
        ScopedHome home;
        path = home.Path();
        EXPECT_EQ(std::string(std::getenv("HOME")), path);
        EXPECT_TRUE(std::filesystem::is_directory(path));
        tavrtest::WriteTestKeys();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    const char* after = std::getenv("HOME");
    EXPECT_EQ(std::string(after ? after : ""), old);
}
