// The one file writer: whole files or none, the modes kept, the faults of the field.
#include "base/FileSave.h"
#include "file/AtomicFile.h"
#include "file/ErrnoText.h"
#include "file/testing/WriteFaults.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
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
