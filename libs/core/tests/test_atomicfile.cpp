// The one file writer: whole files or none, the modes kept, the faults of the field.
#include "base/FileSave.h"
#include "file/AtomicFile.h"
#include "file/ErrnoText.h"
#include "file/testing/WriteFaults.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using writefaults::Entries;
using writefaults::ReadAll;

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tavr-atomic-XXXXXX";
        m_Dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    std::string Path(const char* name) const { return m_Dir + "/" + name; }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    std::string m_Dir;
};

TEST_F(AtomicFileTest, PiecesBecomeOneFileOnlyAtTheCommit)
{
    const std::string path = Path("report.lbt");
    writefaults::WriteAll(path, "old");
    CAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    // More than the writer gathers before it writes, so some bytes are on disk already.
    const std::string big(200 * 1024, 'a');
    EXPECT_TRUE(file.Write("&1;head\n"));
    EXPECT_TRUE(file.Write(big));
    EXPECT_TRUE(file.Write("@\n"));
    EXPECT_EQ(ReadAll(path), "old") << "the target changed before the commit";
    EXPECT_EQ(Entries(m_Dir).size(), 2u) << "the temporary file lies beside the target";
    EXPECT_TRUE(file.WriteAt(1, "2", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(path), "&2;head\n" + big + "@\n");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"report.lbt"});
    EXPECT_EQ(file.Size(), 8 + big.size() + 2);
}

TEST_F(AtomicFileTest, AFileNotCommittedLeavesTheOldOneAndNothingElse)
{
    const std::string path = Path("TAVRClient.xml");
    writefaults::WriteAll(path, "old");
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        file.Write("half a file");
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"TAVRClient.xml"});

    // A writer that gives up makes the commit fail.
    const int error = CAtomicFile::WriteWith(path, [](CAtomicFile& f) { return f.Write("partial") && false; });
    EXPECT_EQ(error, CAtomicFile::errContent);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"TAVRClient.xml"});
}

TEST_F(AtomicFileTest, ModesAreKeptOrNarrowed)
{
    const mode_t mask = ::umask(022);
    struct Case
    {
        const char* name;
        bool old;
        mode_t oldMode;
        CAtomicFile::typMode mode;
        mode_t expected;
    } cases[] = {
        {"new plain file: 0666 less the umask", false, 0, CAtomicFile::modeKeep, 0644},
        {"old file's mode kept", true, 0640, CAtomicFile::modeKeep, 0640},
        {"new file with secrets", false, 0, CAtomicFile::modePrivate, 0600},
        {"old open file with secrets narrowed", true, 0644, CAtomicFile::modePrivate, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("f");
        fs::remove(path);
        if (c.old) {
            writefaults::WriteAll(path, "old");
            ::chmod(path.c_str(), c.oldMode);
        }
        EXPECT_EQ(CAtomicFile::WriteWhole(path, "new", c.mode), 0);
        EXPECT_EQ(ModeOf(path), c.expected);
        EXPECT_EQ(ReadAll(path), "new");
    }
    ::umask(mask);
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStaysALink)
{
    fs::create_directory(Path("real"));
    const std::string target = Path("real") + "/ConnectionList.xml";
    writefaults::WriteAll(target, "old");
    const std::string link = Path("ConnectionList.xml");
    fs::create_symlink(target, link);
    EXPECT_EQ(CAtomicFile::WriteWhole(link, "new"), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(Entries(Path("real")), std::set<std::string>{"ConnectionList.xml"});
}

// Which links the writer follows, in a folder others may write (sticky, like /tmp) and in
// one of the user's own. The cases need a link of another user: as root, the test gives
// them away with lchown.
TEST_F(AtomicFileTest, AnotherUsersLinkInASharedFolderIsNeverFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of another user can be made only as root";
    const uid_t other = writefaults::s_OtherUser;
    const std::string shared = Path("shared");
    const std::string own = Path("own");
    const std::string privateFile = own + "/ConnectionList.xml";
    fs::create_directory(shared);
    fs::create_directory(own);
    ::chmod(shared.c_str(), 01777);
    struct Case
    {
        const char* name;
        const char* folder;     // where the link lies: "shared" or "own"
        uid_t linkOwner;        // 0: the user's own (the test runs as root)
        uid_t folderOwner;
        const char* through;    // the name saved, under the folder
        int error;              // 0: followed and written through
    } const cases[] = {
        {"the user's own link in the shared folder", "shared", 0, 0, "f", 0},
        {"another user's link in the shared folder", "shared", other, 0, "f", CAtomicFile::errForeignLink},
        {"the shared folder's owner's link", "shared", other, other, "f", 0},
        {"another user's link in the user's own folder, once open to others", "own", other, 0, "f",
         CAtomicFile::errForeignLink},
        {"the user's own link in the user's own folder", "own", 0, 0, "f", 0},
        {"another user's link to a folder, on the way to the file", "shared", other, 0, "f/ConnectionList.xml",
         CAtomicFile::errForeignLink},
        {"the user's own link to another user's link", "shared", other, 0, "chain", CAtomicFile::errForeignLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writefaults::WriteAll(privateFile, "secret");
        ::chmod(privateFile.c_str(), 0600);
        const std::string folder = Path(c.folder);
        ::chown(folder.c_str(), c.folderOwner, c.folderOwner);
        const std::string link = folder + "/f";
        const bool toFolder = std::string(c.through).find('/') != std::string::npos;
        fs::remove(link);
        fs::remove(folder + "/chain");
        ASSERT_EQ(::symlink(toFolder ? own.c_str() : privateFile.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        if (std::string(c.through) == "chain") {
            ASSERT_EQ(::symlink(link.c_str(), (folder + "/chain").c_str()), 0);
        }
        EXPECT_EQ(CAtomicFile::WriteWhole(folder + "/" + c.through, "new", CAtomicFile::modePrivate), c.error);
        EXPECT_EQ(ReadAll(privateFile), c.error == 0 ? "new" : "secret");
        EXPECT_EQ(ModeOf(privateFile), 0600u);
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
        fs::remove(own + "/f");
        EXPECT_EQ(Entries(own), std::set<std::string>{"ConnectionList.xml"}) << "entries left behind";
        ::chown(folder.c_str(), 0, 0);
    }
    EXPECT_EQ(FileErrorReason(CAtomicFile::errForeignLink, true), "the file's name is a link that another user made");
}

// A save killed before its rename leaves its hidden temporary file; the next save of the
// same file removes it, but never a temporary file that a live save still writes, nor one
// of another file or another user.
TEST_F(AtomicFileTest, TheNextSaveRemovesTheTemporaryFileOfAKilledOne)
{
    const std::string path = Path("Wrenlo.046");
    writefaults::WriteAll(path, "old");
    {
        // A save that stops for ever in the middle, as a kill leaves it.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            CAtomicFile file(path);
            if (file.Open() && file.Write(std::string(100 * 1024, 'x')))
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_EQ(Entries(m_Dir).size(), 2u) << "the killed save left its temporary file";
    // One of another file, one of another user and one a live save holds.
    writefaults::WriteAll(Path(".Wrenlo.047.abcdEFGH"), "x");
    writefaults::WriteAll(Path(".Wrenlo.046.otherUSR"), "x");
    const bool root = ::geteuid() == 0;
    if (root) {
        ::chown(Path(".Wrenlo.046.otherUSR").c_str(), writefaults::s_OtherUser, writefaults::s_OtherUser);
    }
    CAtomicFile live(path);
    ASSERT_TRUE(live.Open());
    std::set<std::string> expected = Entries(m_Dir);
    for (auto it = expected.begin(); it != expected.end();)
        it = it->size() == std::string(".Wrenlo.046.12345678").size() && it->rfind(".Wrenlo.046.", 0) == 0 &&
                     *it != ".Wrenlo.046.otherUSR"
                 ? expected.erase(it)
                 : std::next(it);
    if (!root)
        expected.erase(".Wrenlo.046.otherUSR");
    expected.insert(fs::path(fs::path(path).filename()).string());

    // The live save runs in this process: its lock is seen only by another open file, so
    // the next save runs in a child, as the next copy of a program would.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(CAtomicFile::WriteWhole(path, "new") == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(path), "new");
    std::set<std::string> now = Entries(m_Dir);
    EXPECT_EQ(now.count(".Wrenlo.047.abcdEFGH"), 1u) << "another file's temporary file was removed";
    if (root) {
        EXPECT_EQ(now.count(".Wrenlo.046.otherUSR"), 1u) << "another user's temporary file was removed";
    }
    EXPECT_EQ(now.size(), root ? 4u : 3u) << "left: the target, the live save's file and the two others";
    ASSERT_TRUE(live.Write("live") && live.Commit()) << "the live save lost its temporary file";
    EXPECT_EQ(ReadAll(path), "live");
}

// Past the file size limit the kernel raises SIGXFSZ, which ends a process that does not
// catch it: the writer takes it as a failed write that the user is told, whatever the
// process does with the signal.
TEST_F(AtomicFileTest, AFileSizeLimitIsAFailureToTellNotTheEndOfTheProgram)
{
    const std::string path = Path("dump.bin");
    writefaults::WriteAll(path, "old");
    const int code = writefaults::RunChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int first = CAtomicFile::WriteWhole(path, std::string(200 * 1024, 'x'));
        // The thread's mask is as it was, and nothing of the signal is left to kill the
        // process later.
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        sigset_t pending;
        ::sigpending(&pending);
        if (sigismember(&mask, SIGXFSZ) || sigismember(&pending, SIGXFSZ))
            return 9;
        return first == EFBIG ? 0 : 8;
    });
    EXPECT_EQ(code, 0) << "-1: the program died of the signal; 8: another error; 9: the signal was left";
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"dump.bin"});
}

TEST_F(AtomicFileTest, APipeOrDeviceInTheFilesPlaceIsRefusedAtOnce)
{
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CAtomicFile::WriteWhole(fifo, "new"), CAtomicFile::errNotRegular);
    EXPECT_EQ(CAtomicFile::WriteWhole("", "new"), ENOENT);
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"pipe"});
}

TEST_F(AtomicFileTest, TheStreamFormCommitsWhatWasStreamed)
{
    const std::string path = Path("saved.tbl");
    CAtomicOStream out(path);
    ASSERT_TRUE(out.Open());
    out << "{{*1;0;0}}" << 42 << '\n';
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadAll(path), "{{*1;0;0}}42\n");

    CAtomicOStream nowhere(Path("missing") + "/saved.tbl");
    EXPECT_FALSE(nowhere.Open());
    nowhere << "text";
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(nowhere.Error(), ENOENT);
}

TEST_F(AtomicFileTest, TheFaultsOfTheFieldLeaveTheOldFile)
{
    writefaults::Target t;
    t.name = "Wrenlo.046";
    t.save = [](const std::string& path) {
        return CAtomicFile::WriteWhole(path, std::string(64, '\x12')) == 0;
    };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t), std::string(64, '\x12'));
}

TEST(FileErrorReason, SaysWhyInEitherLanguage)
{
    EXPECT_EQ(FileErrorReason(ENOSPC, false), "на диске нет места");
    EXPECT_EQ(FileErrorReason(ENOSPC, true), "no space left on the disk");
    EXPECT_EQ(FileErrorReason(EISDIR, true), "a folder is in the file's place");
    // The others in the general words of the program's language, never the locale's: a
    // number without words of its own still names itself.
    EXPECT_EQ(FileErrorReason(EXDEV, false), SysErrorText(EXDEV, false));
    EXPECT_EQ(FileErrorReason(4000, true), "system error 4000");
}

TEST(SaveFailureText, NamesTheFileAndTheReasonInTheProgramsLanguage)
{
    if (g_StringLocale.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLibENU_rc();
    const bool old = g_StringENU;
    g_StringENU = true;
    EXPECT_EQ(SaveFailureText("/home/u/TAVR/etc/ConnectionList.xml", ENOSPC).ToStr(),
              "The file was not saved: /home/u/TAVR/etc/ConnectionList.xml - no space left on the disk");
    EXPECT_EQ(SaveError("/x/TAVRClient.xml", EACCES).m_Text.ToStr(),
              "Error XMLDOMSave->save: /x/TAVRClient.xml - permission denied");
    EXPECT_EQ(SaveError("/x/TAVRClient.xml", EACCES).m_Code, 0);
    g_StringENU = false;
    EXPECT_EQ(SaveFailureText("/tmp/r.tbl", EISDIR).ToStr(),
              "Файл не сохранён: /tmp/r.tbl - на месте файла находится папка");
    g_StringENU = old;
}

TEST(XMLSaveDocFile, WritesWhatLibxml2WouldAndKeepsTheOldFileOnAFault)
{
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST "ListServers", nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNode* server = xmlNewChild(root, nullptr, BAD_CAST "Server", nullptr);
    xmlSetProp(server, BAD_CAST "Name", BAD_CAST "Диспетчерская");
    char tmpl[] = "/tmp/tavr-xmlsave-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const std::string reference = dir + "/reference.xml";
    ASSERT_GE(xmlSaveFormatFileEnc(reference.c_str(), doc, "utf-8", 1), 0);
    ASSERT_EQ(XMLSaveDocFile(doc, dir + "/ours.xml"), 0);
    EXPECT_EQ(ReadAll(dir + "/ours.xml"), ReadAll(reference));
    fs::remove_all(dir);

    writefaults::Target t;
    t.name = "ConnectionList.xml";
    t.save = [doc](const std::string& path) { return XMLSaveDocFile(doc, path, CAtomicFile::modePrivate) == 0; };
    writefaults::ExpectOldFileKept(t);
    xmlFreeDoc(doc);
}

}  // namespace
