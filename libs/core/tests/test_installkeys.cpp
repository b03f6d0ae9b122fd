// Installation keys: where they are read from, and that every broken file gives an
// error naming the file and the value, never the key bytes.

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// What an account that may not read the keys file is told. Root reads any file, so as root
// the reading runs in a child process as the account nobody (uid and gid 65534, no other
// groups).
std::string RefusalOfUnreadable()
{
    if (::geteuid() != 0)
        return ErrorText("DispMask", 16);
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string text = "cannot become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                CInstallKeys::Get("DispMask", 16);
                text = "no error";
            } catch (const ErrorXML& e) {
                text = e.m_Text.ToStr();
            }
        }
        const ssize_t n = ::write(fds[1], text.data(), text.size());
        ::_exit(n < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

// A group the reading account is not in: any but root's and nobody's (as root), the
// account's own (otherwise, where the owner's missing right is what refuses).
gid_t OtherGroup()
{
    if (::geteuid() != 0)
        return ::getegid();
    gid_t gid = 0;
    ::setgrent();
    while (struct group* g = ::getgrent())
        if (g->gr_gid != 0 && g->gr_gid != 65534) {
            gid = g->gr_gid;
            break;
        }
    ::endgrent();
    return gid;
}

std::string GroupName(gid_t gid)
{
    const struct group* g = ::getgrgid(gid);
    return g != nullptr ? g->gr_name : "";
}

}  // namespace

// The machine's keys are root's and their group's (0640): an account outside the group is
// told that it lacks the permission and which group gives it, not that the file is broken.
TEST(InstallKeys, AnUnreadableFileIsToldAsAPermissionWithItsGroup)
{
    ScopedHome home;
    // A folder every account may pass through; the home's own keys file does not exist.
    ASSERT_EQ(::chmod(home.Path().c_str(), 0711), 0);
    const std::string file = home.Path() + "/system/TAVRKeys.xml";
    tavrtest::WriteFile(file, tavrtest::ReadFile(tavrtest::WriteTestKeys(home.Path() + "/other")), 0640);
    ASSERT_EQ(::chmod((home.Path() + "/system").c_str(), 0755), 0);
    CInstallKeys::SetSystemFile(file);
    const gid_t gid = OtherGroup();
    ASSERT_NE(gid, 0u) << "no group to give the file";
    const std::string group = GroupName(gid);
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(::chown(file.c_str(), ::geteuid(), gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), ::geteuid() == 0 ? 0640 : 0040), 0);

    tavrtest::ResetStringTables();
    TAVRKeysLib_rc();
    TAVRKeysLibENU_rc();
    g_StringENU = true;
    EXPECT_EQ(RefusalOfUnreadable(), "Installation key DispMask: no permission to read file " + file +
                                         ". The members of the group " + group +
                                         " read it: add the account to that group (sudo usermod -aG " + group +
                                         " NAME) and log in again");
    g_StringENU = false;
    CInstallKeys::Reset();
    EXPECT_EQ(RefusalOfUnreadable(), "Ключ установки DispMask: нет права на чтение файла " + file +
                                         ". Его читают участники группы " + group +
                                         ": добавьте учётную запись в эту группу (sudo usermod -aG " + group +
                                         " ИМЯ) и войдите в систему заново");

    // A file that no group reads (a user's own keys, 0600): the permission alone.
    ASSERT_EQ(::chmod(file.c_str(), ::geteuid() == 0 ? 0600 : 0000), 0);
    CInstallKeys::Reset();
    g_StringENU = true;
    EXPECT_EQ(RefusalOfUnreadable(), "Installation key DispMask: no permission to read file " + file);
    g_StringENU = false;
    tavrtest::ResetStringTables();
    CInstallKeys::SetSystemFile("");
}

// A program with its tables filled refuses in its own language; the file and the value are
// named in both. A file that is there and cannot be used is told with what to do about it,
// the commands for the file it is (the account's own or the machine's): it used to be told
// without any.
TEST(InstallKeys, RefusalsSpeakTheProgramsLanguage)
{
    ScopedHome home;
    tavrtest::ResetStringTables();
    TAVRKeysLib_rc();
    TAVRKeysLibENU_rc();
    CInstallKeys::SetSystemFile(home.Path() + "/nowhere/TAVRKeys.xml");
    auto remedyRu = [](const std::string& own, const std::string& sources) {
        return ". Восстановите его из резервной копии установки: в нём ключи сервера и устройств. Без копии новый "
               "набор делает " +
               own + " (установленный пакет) или " + sources +
               " (сборка из исходников); прежний файл остаётся рядом, но сервер и устройства с прежними ключами "
               "станут недоступны";
    };
    const std::string homeRu = remedyRu("tavr-make-keys --force", "scripts/make-keys --force");
    const std::string homeEn =
        ". Restore it from the installation's backup: it holds the keys of the server and the devices. Without a "
        "backup a new set is made by tavr-make-keys --force (the installed package) or scripts/make-keys --force (a "
        "build from the sources); the old file stays beside it, but the server and the devices that hold the old "
        "keys can no longer be reached";
    const struct
    {
        bool english;
        std::string keys;  // the keys file; none when empty
        std::string text;
    } cases[] = {
        {false, "", "Ключ установки DispMask: нет ни файла " + KeysFile(home) + ", ни файла " + home.Path() +
                        "/nowhere/TAVRKeys.xml. Ключи установки делает sudo tavr-make-keys --system "
                        "(установленный пакет) или scripts/make-keys (сборка из исходников)"},
        {true, "", "Installation key DispMask: neither " + KeysFile(home) + " nor " + home.Path() +
                       "/nowhere/TAVRKeys.xml exists. The installation keys are made by sudo tavr-make-keys "
                       "--system (the installed package) or scripts/make-keys (a build from the sources)"},
        {false, "<TAVRKeys DispMask=\"00FF\"/>",
         "Ключ установки DispMask: значение в файле " + KeysFile(home) + " содержит байтов: 2, ожидается 16" + homeRu},
        {true, "<TAVRKeys DispMask=\"00FF\"/>",
         "Installation key DispMask: value in " + KeysFile(home) + " has 2 bytes, 16 expected" + homeEn},
        {false, "<TAVRKeys KeyNet=\"00FF\"/>",
         "Ключ установки DispMask: в файле " + KeysFile(home) + " нет атрибута DispMask" + homeRu},
        {false, "<TAVRKeys DispMask=",
         "Ключ установки DispMask: файл " + KeysFile(home) + " не читается или не является правильным XML" + homeRu},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(KeysFile(home));
        if (!c.keys.empty())
            tavrtest::WriteFile(KeysFile(home), c.keys, 0600);
        CInstallKeys::Reset();
        g_StringENU = c.english;
        EXPECT_EQ(ErrorText("DispMask", 16), c.text);
    }
    // The machine's file, broken: the commands that write it.
    std::filesystem::remove(KeysFile(home));
    const std::string system = home.Path() + "/system/TAVRKeys.xml";
    tavrtest::WriteFile(system, "<TAVRKey DispMask=\"00\"/>", 0600);
    CInstallKeys::SetSystemFile(system);
    g_StringENU = false;
    EXPECT_EQ(ErrorText("DispMask", 16),
              "Ключ установки DispMask: в файле " + system + " нет корневого элемента TAVRKeys" +
                  remedyRu("sudo tavr-make-keys --system --force", "sudo scripts/make-keys --system --force"));
    tavrtest::ResetStringTables();
    CInstallKeys::SetSystemFile("");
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

// Something in the keys file's place that is no file to read: the program is never held
// by a pipe, and the refusal names the file and why, as for a broken file.
TEST(InstallKeys, APipeOrAFolderInTheFilesPlaceIsRefusedWithoutWaiting)
{
    struct Row
    {
        const char* what;
        bool fifo;
        const char* why;
    };
    const Row rows[] = {{"a pipe", true, "something other than a file"}, {"a folder", false, "a folder"}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        ScopedHome home;
        CInstallKeys::SetSystemFile(home.Path() + "/nowhere/TAVRKeys.xml");
        const std::string file = KeysFile(home);
        ASSERT_EQ(r.fifo ? ::mkfifo(file.c_str(), 0600) : ::mkdir(file.c_str(), 0700), 0);
        CInstallKeys::Reset();
        const std::string text = ErrorText("DispMask", 16);
        EXPECT_NE(text.find("DispMask"), std::string::npos) << text;
        EXPECT_NE(text.find(file), std::string::npos) << text;
        EXPECT_NE(text.find(r.why), std::string::npos) << text;
        struct stat st{};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), r.fifo) << "left where it is";
        CInstallKeys::Reset();
    }
}
